/*
 * Sets text on either kind of label and greys out widget trees, keeping no state of its own.
 */
#include "game/screens/tap.h"

#include "engine/ui/label.h"

namespace screens {

bool setText(eng::Widget* widget, const std::string& text) {
  if (auto* label = dynamic_cast<eng::Label*>(widget)) {
    label->setText(text);
    return true;
  }
  if (auto* bm = dynamic_cast<eng::LabelBMFont*>(widget)) {
    bm->setText(text);
    return true;
  }
  return false;
}

void greyOut(eng::Widget* widget) {
  if (!widget) return;
  widget->setBright(false);
  widget->setTouchEnabled(false);
  // Recursion reaches nested widgets at any depth, not just direct children.
  for (eng::Widget* child : widget->getWidgetChildren()) greyOut(child);
}

}  // namespace screens
