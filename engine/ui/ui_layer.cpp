/*
 * Finds the widget under a touch by walking the running scene in reverse drawing order, then sends
 * the later phases of that touch to it. Two layers can be involved: the one whose handler was
 * called keeps routedTo_, and the one that took the touch keeps the target and its interceptors.
 * Control runs from began through topmostTaker to start, then from moved and ended to routeMoved
 * and routeEnded on the taker. Listeners may remove layers or widgets at any step, so state is
 * copied or cleared before they run.
 */
#include "engine/ui/ui_layer.h"

#include <algorithm>
#include <functional>

#include "engine/core/director.h"
#include "engine/ui/layout_reader.h"

namespace eng {

namespace {

// The UI layers in the running tree.
std::vector<UILayer*>& liveLayers() {
  // Raw pointers: onEnter adds a layer, onExit and the destructor erase it.
  static std::vector<UILayer*> layers;
  return layers;
}

// Compares addresses without dereferencing, so the pointer may belong to a layer already
// destroyed.
bool isLive(const UILayer* l) {
  auto& v = liveLayers();
  return std::find(v.begin(), v.end(), l) != v.end();
}

// Drawing order of the whole tree: children below zero, the node, the others.
void drawOrder(Node* n, std::vector<Node*>& out) {
  // Relies on the children being sorted by z-order: the first loop stops at the first child that
  // is not below zero.
  const auto& kids = n->getChildren();
  size_t i = 0;
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) drawOrder(kids[i].get(), out);
  out.push_back(n);
  for (; i < kids.size(); ++i) drawOrder(kids[i].get(), out);
}

// Topmost first: the reverse of drawing order. Disabled widgets hide their subtree.
Widget* hitBelow(Node* n, Vec2 world) {
  auto* w = dynamic_cast<Widget*>(n);
  if (w && !w->isEnabled()) return nullptr;
  if (w && w->clipsChildren() && !w->containsWorldPoint(world)) return nullptr;
  const auto& kids = n->getChildren();
  // With children at z -1, 0 and 2 the order asked is 2, 0, the node itself, then -1.
  size_t firstAbove = 0;
  while (firstAbove < kids.size() && kids[firstAbove]->getLocalZOrder() < 0) ++firstAbove;
  for (size_t i = kids.size(); i > firstAbove; --i)
    if (Widget* hit = hitBelow(kids[i - 1].get(), world)) return hit;
  if (w && w->hitsAt(world)) return w;
  for (size_t i = firstAbove; i > 0; --i)
    if (Widget* hit = hitBelow(kids[i - 1].get(), world)) return hit;
  return nullptr;
}

}  // namespace

UILayer::UILayer() {
  root_ = Layout::create();
  root_->setName("root");
  root_->setAnchorPoint({0, 0});
  root_->setContentSize(Director::currentWinSize());
  Node::addChild(root_);
  installHandler();
}

// Covers a layer destroyed while still listed; erasing one that is already gone does nothing.
UILayer::~UILayer() { std::erase(liveLayers(), this); }

void UILayer::installHandler() {
  TouchHandler h;
  h.priority = priority_;
  h.swallows = true;
  h.onBegan = [this](const Touch& t) { return began(t); };
  h.onMoved = [this](const Touch& t) { moved(t); };
  h.onEnded = [this](const Touch& t) { ended(t, false); };
  h.onCancelled = [this](const Touch& t) { ended(t, true); };
  handler_ = addTouchHandler(std::move(h));
}

void UILayer::setTouchPriority(int priority) {
  if (priority == priority_) return;
  // Must be set before installHandler, which copies it into the new handler.
  priority_ = priority;
  // The dispatcher orders handlers when they are added.
  removeTouchHandler(handler_);
  installHandler();
}

void UILayer::addWidget(const RefPtr<Widget>& widget) { root_->addChild(widget); }

void UILayer::removeWidget(Widget* widget) { root_->removeChild(widget); }

void UILayer::clear() { root_->removeAllChildren(); }

Widget* UILayer::addLayout(const std::string& screen, std::string* error) {
  RefPtr<Widget> w = LayoutReader::widgetFromScreen(screen, error);
  if (!w) return nullptr;
  addWidget(w);
  // The raw pointer outlives the local reference because the root now holds the widget.
  return w.get();
}

Widget* UILayer::getWidgetByName(const std::string& name) const {
  return seekWidgetByName(root_.get(), name);
}

Widget* UILayer::getWidgetByTag(int tag) const { return seekWidgetByTag(root_.get(), tag); }

Widget* UILayer::widgetAt(Vec2 world) const { return hitBelow(root_.get(), world); }

void UILayer::onEnter() {
  Layer::onEnter();
  if (!isLive(this)) liveLayers().push_back(this);
}

void UILayer::onExit() {
  dropTouch(nullptr);
  std::erase(liveLayers(), this);
  // A layer that re-enters during the same touch would pass isLive again, so routes to it are cut
  // here.
  for (UILayer* l : liveLayers())
    if (l->routedTo_ == this) l->routedTo_ = nullptr;
  Layer::onExit();
}

// The whole scene is searched, not just this layer, so it does not matter which of several
// equal-priority handlers is called first. Layers of another priority are skipped.
UILayer* UILayer::topmostTaker(const Touch& t, Widget** hit) const {
  Director* d = getDirector();
  Scene* scene = d ? d->getRunningScene() : nullptr;
  if (!scene) return nullptr;
  std::vector<Node*> order;
  drawOrder(scene, order);
  for (size_t i = order.size(); i > 0; --i) {
    auto* l = dynamic_cast<UILayer*>(order[i - 1]);
    if (!l || !isLive(l) || !l->touchEnabled_ || l->priority_ != priority_) continue;
    if (!l->isVisibleInTree()) continue;
    if (Widget* w = l->widgetAt(t.location)) {
      *hit = w;
      return l;
    }
  }
  return nullptr;
}

bool UILayer::began(const Touch& t) {
  routedTo_ = nullptr;
  Widget* hit = nullptr;
  UILayer* taker = topmostTaker(t, &hit);
  if (!taker) return false;
  // Recorded before start: a Began listener may take the taker off the screen, and its onExit has
  // to find this route to clear it.
  routedTo_ = taker;
  taker->start(hit, t);
  return true;
}

void UILayer::moved(const Touch& t) {
  if (routedTo_ && isLive(routedTo_)) routedTo_->routeMoved(t);
}

void UILayer::ended(const Touch& t, bool cancelled) {
  UILayer* to = routedTo_;
  routedTo_ = nullptr;
  if (to && isLive(to)) to->routeEnded(t, cancelled);
}

void UILayer::start(Widget* hit, const Touch& t) {
  RefPtr<UILayer> keep(this);
  // A layer follows one touch at a time, so a widget still held by an earlier touch is cancelled
  // first.
  dropTouch(&t);
  target_ = hit;
  // The walk stops at the layer, so the root widget is the last interceptor.
  for (Node* n = hit->getParent(); n && n != this; n = n->getParent())
    if (auto* w = dynamic_cast<Widget*>(n)) interceptors_.push_back(w);
  // A copy, because a listener that removes the layer clears interceptors_ through dropTouch
  // during the loop. For the same reason target_ is tested again afterwards.
  auto watchers = interceptors_;
  for (auto& w : watchers) w->interceptTouch(TouchEventType::Began, t, hit);
  if (target_) target_->onTouchBegan(t);
}

void UILayer::routeMoved(const Touch& t) {
  RefPtr<UILayer> keep(this);
  if (interceptor_) {
    RefPtr<Widget> w = interceptor_;
    w->interceptTouch(TouchEventType::Moved, t, nullptr);
    return;
  }
  RefPtr<Widget> target = target_;
  if (!target) return;
  // A target removed or disabled while held gets its cancel now, without waiting for the release.
  if (!target->isRunning() || !target->isEnabledInTree()) {
    dropTouch(&t);
    return;
  }
  auto watchers = interceptors_;
  for (auto& w : watchers) {
    // The nearest ancestor to return true wins and those further out are not asked. The new state
    // is stored before the cancel, since that call can run a listener.
    if (w->interceptTouch(TouchEventType::Moved, t, target.get())) {
      interceptor_ = w;
      target_.reset();
      interceptors_.clear();
      target->onTouchCancelled(t);
      return;
    }
  }
  target->onTouchMoved(t);
}

void UILayer::routeEnded(const Touch& t, bool cancelled) {
  RefPtr<UILayer> keep(this);
  TouchEventType type = cancelled ? TouchEventType::Cancelled : TouchEventType::Ended;
  // The touch state is moved out before any call, so a listener finds the layer holding no touch
  // and dropTouch has nothing to cancel a second time.
  RefPtr<Widget> interceptor = std::move(interceptor_);
  RefPtr<Widget> target = std::move(target_);
  auto watchers = std::move(interceptors_);
  interceptor_.reset();
  target_.reset();
  interceptors_.clear();
  if (interceptor) {
    interceptor->interceptTouch(type, t, nullptr);
    return;
  }
  for (auto& w : watchers) w->interceptTouch(type, t, target.get());
  if (!target) return;
  // A widget that left the screen or was disabled while held cannot be clicked any more.
  if (!target->isRunning() || !target->isEnabledInTree()) cancelled = true;
  if (cancelled)
    target->onTouchCancelled(t);
  else
    target->onTouchEnded(t);
}

void UILayer::dropTouch(const Touch* t) {
  RefPtr<Widget> target = std::move(target_);
  target_.reset();
  interceptors_.clear();
  interceptor_.reset();
  // A target whose Began has not run yet is not touching, so it gets no Cancelled without a Began.
  if (target && target->isTouching()) {
    Touch at = t ? *t : Touch{};
    target->onTouchCancelled(at);
  }
}

}  // namespace eng
