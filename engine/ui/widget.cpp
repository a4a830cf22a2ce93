/*
 * Implements widget state, tree lookups and the touch phases that become listener events. State
 * queries climb the parent chain, while searches descend through the children. The touch methods
 * share touching_ as a gate: onTouchBegan opens it, the end or cancel closes it before emitting,
 * and phases arriving while it is closed are ignored. The pressed look follows through
 * setHighlighted.
 */
#include "engine/ui/widget.h"

#include <algorithm>

namespace eng {

Widget::Widget() { setAnchorPoint({0.5f, 0.5f}); }

Widget::~Widget() = default;

void Widget::setEnabled(bool on) { enabled_ = on; }

void Widget::setBright(bool on) {
  if (bright_ == on) return;
  bright_ = on;
  onBrightChanged();
}

Widget* Widget::getChildByName(const std::string& name) const {
  // A node with the right name that is not a widget is passed over and the search goes on.
  for (auto& c : getChildren())
    if (c->getName() == name)
      if (auto* w = dynamic_cast<Widget*>(c.get())) return w;
  return nullptr;
}

Widget* Widget::getChildByTag(int tag) const {
  for (auto& c : getChildren())
    if (c->getTag() == tag)
      if (auto* w = dynamic_cast<Widget*>(c.get())) return w;
  return nullptr;
}

std::vector<Widget*> Widget::getWidgetChildren() const {
  std::vector<Widget*> out;
  for (auto& c : getChildren())
    if (auto* w = dynamic_cast<Widget*>(c.get())) out.push_back(w);
  return out;
}

const std::string& Widget::getLayoutFile() const {
  // The nearest non-empty name wins, so a layout nested in another reports its own file. With none
  // found, the empty member is returned, which keeps the reference valid.
  for (const Node* n = this; n; n = n->getParent())
    if (auto* w = dynamic_cast<const Widget*>(n); w && !w->layoutFile_.empty())
      return w->layoutFile_;
  return layoutFile_;
}

bool Widget::isEnabledInTree() const {
  // Ancestors that are not widgets are stepped over; the climb goes on to the top of the tree.
  for (const Node* n = this; n; n = n->getParent())
    if (auto* w = dynamic_cast<const Widget*>(n); w && !w->enabled_) return false;
  return true;
}

bool Widget::isShownInTree() const {
  if (!isRunning()) return false;
  for (const Node* n = this; n; n = n->getParent()) {
    // Visibility counts for plain nodes too, while the enabled flag exists on widgets alone.
    if (!n->isVisible()) return false;
    if (auto* w = dynamic_cast<const Widget*>(n); w && !w->enabled_) return false;
  }
  return true;
}

bool Widget::containsWorldPoint(Vec2 world) const {
  if (!hitTest(world)) return false;
  // A button scrolled half out of a clipping view is hit in the half that still shows.
  for (const Node* n = getParent(); n; n = n->getParent())
    if (auto* w = dynamic_cast<const Widget*>(n); w && w->clipsChildren() && !w->hitTest(world))
      return false;
  return true;
}

bool Widget::hitsAt(Vec2 world) const {
  return touchEnabled_ && acceptsTouches() && isEnabledInTree() && containsWorldPoint(world);
}

Vec2 Widget::getWorldCenter() const {
  Size s = getContentSize();
  return convertToWorldSpace({s.width / 2, s.height / 2});
}

void Widget::setHighlighted(bool on) {
  // Without this return a repeated press would take the zoomed scale as the resting one. At scale
  // 2 and zoom 0.1 a press gives 2.2 and release restores 2; a second press on top would save 2.2
  // and grow to 2.42.
  if (highlighted_ == on) return;
  highlighted_ = on;
  if (pressedZoom_) {
    if (on) {
      restScaleX_ = getScaleX();
      restScaleY_ = getScaleY();
      setScaleX(restScaleX_ * (1 + zoom_));
      setScaleY(restScaleY_ * (1 + zoom_));
    } else {
      setScaleX(restScaleX_);
      setScaleY(restScaleY_);
    }
  }
  onPressStateChanged();
}

void Widget::emit(TouchEventType type) {
  if (!listener_) return;
  RefPtr<Widget> keep(this);
  // A copy: the listener may replace itself or drop the widget.
  TouchEventCallback cb = listener_;
  cb(this, type);
}

bool Widget::onTouchBegan(const Touch&) {
  touching_ = true;
  setHighlighted(true);
  emit(TouchEventType::Began);
  return true;
}

void Widget::onTouchMoved(const Touch& t) {
  if (!touching_) return;
  // Sliding off the widget drops the pressed look and sliding back restores it; Moved is emitted
  // in both cases.
  setHighlighted(containsWorldPoint(t.location));
  emit(TouchEventType::Moved);
}

void Widget::onTouchEnded(const Touch& t) {
  if (!touching_) return;
  touching_ = false;
  // Measured before the highlight is removed, because that may shrink the widget. A 100-wide
  // widget zoomed by 0.1 reaches 55 from its centre, so a release at 52 still counts as inside.
  bool inside = containsWorldPoint(t.location);
  setHighlighted(false);
  emit(inside ? TouchEventType::Ended : TouchEventType::Cancelled);
}

void Widget::onTouchCancelled(const Touch&) {
  if (!touching_) return;
  touching_ = false;
  setHighlighted(false);
  emit(TouchEventType::Cancelled);
}

void Widget::visit(Renderer& r, const Affine& parentWorld, float parentOpacity) {
  // Leaving before Node::visit skips the children as well.
  if (!enabled_) return;
  Node::visit(r, parentWorld, parentOpacity);
}

namespace {

// Depth first, in child order. The match looks at the node first: the cast is paid only for a
// node that matches.
template <class Match>
Widget* seekBelow(Node* node, const Match& match) {
  // The node passed in is not tested, so callers check their root first. A match that is not a
  // widget is not returned, but its children are still searched.
  for (auto& c : node->getChildren()) {
    if (match(c.get()))
      if (auto* w = dynamic_cast<Widget*>(c.get())) return w;
    if (Widget* found = seekBelow(c.get(), match)) return found;
  }
  return nullptr;
}

}  // namespace

Widget* seekWidgetByName(Widget* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->getName() == name) return root;
  return seekBelow(root, [&](Node* n) { return n->getName() == name; });
}

Widget* seekWidgetByTag(Widget* root, int tag) {
  if (!root) return nullptr;
  if (root->getTag() == tag) return root;
  return seekBelow(root, [&](Node* n) { return n->getTag() == tag; });
}

Widget* seekWidgetByPath(Widget* root, const std::string& path) {
  Widget* at = root;
  size_t start = 0;
  while (at) {
    size_t slash = path.find('/', start);
    std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Empty parts are skipped, so "a//b" works as "a/b" and an empty path gives the root. Each
    // search includes the widget it starts from: "a/a" can stay on the first match. A part not
    // found makes the result null and ends the loop.
    if (!part.empty()) at = seekWidgetByName(at, part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return at;
}

}  // namespace eng
