#pragma once
// The screen kit. A screen declares one table of the widgets it binds from its layout (name,
// kind, tap handler); binding checks them all once and fails clearly, naming the layout and the
// widget, so the screen never null-checks a widget again. The asset check reads the same
// tables. `onTap` carries the tap convention: act on release, make the widget untouchable so a
// second tap cannot run the action twice, play the click sound.

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/ui/ui_layer.h"
#include "engine/ui/widget.h"

namespace kit {

inline constexpr const char* kClickSound = "music/menu/click.mp3";

struct TapStyle {
  bool lock = true;   // untouchable once tapped; the action calls unlock() when it is refused
  bool click = true;  // the click sound (silent while effects are off)
};

using TapAction = std::function<void(eng::Node* sender)>;

// Runs `action` when a touch that began on `widget` ends on it, by the tap convention.
void onTap(eng::Widget* widget, TapAction action, TapStyle style = {});
// Makes a locked widget touchable again (a refused action).
void unlock(eng::Widget* widget);

// A widget's name and kind as the layout file spells them ("Button", "Label", ...). A name may
// be a path "outer/inner": the first step is found anywhere in the layout, each later one among
// the direct children of the one before (for the widgets of one name inside several panels).
struct WidgetName {
  std::string name;
  std::string kind;
};

// What a screen binds from one layout: the layout's screen name ("Export/UI/" + layout +
// ".ExportJson") and its widgets.
struct LayoutWidgets {
  std::string layout;
  std::vector<WidgetName> widgets;
};

// The widgets found by a bind, by name; every one of the table is there after a success.
class Bound {
 public:
  template <class T = eng::Widget>
  T* get(const std::string& name) const {
    auto it = widgets_.find(name);
    return it == widgets_.end() ? nullptr : dynamic_cast<T*>(it->second);
  }
  bool empty() const { return widgets_.empty(); }
  void clear() { widgets_.clear(); }

 private:
  friend bool findAll(const LayoutWidgets&, eng::Widget*, Bound&, std::string*);
  std::map<std::string, eng::Widget*> widgets_;  // owned by the layout tree
};

// Finds every widget of `table` under `root` with its kind. On the first missing or mistyped
// widget: false, `out` empty and one logged error naming the layout and the widget.
bool findAll(const LayoutWidgets& table, eng::Widget* root, Bound& out, std::string* error);

template <class Screen>
class WidgetTable {
 public:
  struct Entry {
    std::string name;
    std::string kind;
    void (Screen::*tap)(eng::Node* sender) = nullptr;  // wired with onTap when given
    TapStyle style = {};
  };

  WidgetTable(const char* layout, std::initializer_list<Entry> entries)
      : WidgetTable(layout, std::vector<Entry>(entries)) {}
  WidgetTable(const char* layout, std::vector<Entry> entries) : entries_(std::move(entries)) {
    names_.layout = layout;
    for (const Entry& e : entries_) names_.widgets.push_back({e.name, e.kind});
  }

  const std::string& layout() const { return names_.layout; }
  const LayoutWidgets& names() const { return names_; }

  // Finds the widgets and wires each handler to `screen` (which the widgets must not outlive).
  bool bind(Screen* screen, eng::Widget* root, Bound& out, std::string* error = nullptr) const {
    if (!findAll(names_, root, out, error)) return false;
    for (const Entry& e : entries_) {
      if (!e.tap) continue;
      auto handler = e.tap;
      onTap(
          out.get(e.name), [screen, handler](eng::Node* sender) { (screen->*handler)(sender); },
          e.style);
    }
    return true;
  }

  // Adds the layout to `ui` and binds it. On failure the layout is taken out again and null
  // returned, so the screen shows its fallback instead of a half-working layout.
  eng::Widget* load(Screen* screen, eng::UILayer* ui, Bound& out,
                    std::string* error = nullptr) const {
    std::string e;
    eng::Widget* root = ui ? ui->addLayout(names_.layout, &e) : nullptr;
    if (root && bind(screen, root, out, &e)) return root;  // (the reader logged a bad file)
    if (root) ui->removeWidget(root);
    out.clear();
    if (error) *error = e;
    return nullptr;
  }

 private:
  std::vector<Entry> entries_;
  LayoutWidgets names_;
};

}  // namespace kit
