/*
 * Wires taps and resolves layout widgets by name, so that a screen learns about a broken layout
 * once, at bind time. findAll fills the Bound that WidgetTable::bind then reads to attach each
 * handler through onTap. A locked widget stays dead until unlock is called, so an action that
 * leaves its screen up has to call it.
 */
#include "game/screens/kit/screen_kit.h"

#include "engine/services/log.h"
#include "engine/ui/layout_reader.h"
#include "game/services/helper.h"

namespace kit {

void onTap(eng::Widget* widget, TapAction action, TapStyle style) {
  if (!widget) return;
  widget->addTouchEventListener(
      [action = std::move(action), style](eng::Ref* sender, eng::TouchEventType type) {
        if (type != eng::TouchEventType::Ended) return;
        auto* w = dynamic_cast<eng::Widget*>(sender);
        if (!w) return;
        eng::RefPtr<eng::Widget> keep(w);  // the action may remove it from its tree
        // Locked before the action runs, so an unlock made inside the action is not undone
        // afterwards.
        if (style.lock) w->setTouchEnabled(false);
        if (style.click) Helper::soundManagerEffect(kClickSound, Helper::isEffect());
        if (action) action(w);
      });
}

void unlock(eng::Widget* widget) {
  if (widget) widget->setTouchEnabled(true);
}

bool findAll(const LayoutWidgets& table, eng::Widget* root, Bound& out, std::string* error) {
  out.widgets_.clear();
  // Clears what was found so far, so a failed bind never leaves a partly filled Bound.
  auto fail = [&](std::string e) {
    out.widgets_.clear();
    eng::logLine("Error: " + e);
    if (error) *error = std::move(e);
    return false;
  };
  const std::string file = eng::LayoutReader::pathForScreen(table.layout);
  if (!root) {
    const std::string& why = eng::LayoutReader::lastError();
    return fail(why.empty() ? file + ": the layout could not be read" : why);
  }
  for (const WidgetName& w : table.widgets) {
    eng::Widget* found = nullptr;
    // Walks the path step by step. For "a/b" the first pass takes "a" and moves from to 2, the
    // second takes "b" and moves it to 4, past the size of 3, which ends the loop.
    for (size_t from = 0, step = 0; from <= w.name.size(); ++step) {
      size_t slash = w.name.find('/', from);
      if (slash == std::string::npos) slash = w.name.size();
      const std::string part = w.name.substr(from, slash - from);
      found = step == 0 ? eng::seekWidgetByName(root, part)
                        : (found ? found->getChildByName(part) : nullptr);
      from = slash + 1;
    }
    if (!found) return fail(file + ": missing widget \"" + w.name + "\" (" + w.kind + ")");
    if (!w.kind.empty() && w.kind != found->kind())
      return fail(file + ": widget \"" + w.name + "\" is a " + found->kind() + ", not a " + w.kind);
    out.widgets_[w.name] = found;
  }
  return true;
}

}  // namespace kit
