/*
 * Slides an inner container behind a clipped window. With y growing upward, the container's
 * position runs on both axes from a negative minimum up to 0, and clampInner brings it back into
 * that range after resizes, drags and jumps. Touches arrive on the view itself or through
 * interceptTouch, and both routes share dragTo with its start and last points. Timed scrolls go
 * through startAutoScroll and a scheduled step, until they arrive or stopAutoScroll ends them.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
const char* const kAutoScrollKey = "ScrollView.autoScroll";
}

ScrollView::ScrollView() {
  setAnchorPoint({0, 0});
  touchEnabled_ = true;
  setClippingEnabled(true);
  inner_ = Layout::create();
  inner_->setAnchorPoint({0, 0});
  inner_->setName("innerContainer");
  // Node::addChild is named outright because this class's own addChild would try to put the
  // container into itself.
  Node::addChild(inner_);
}

void ScrollView::setSize(Size s) { setContentSize(s); }

void ScrollView::setContentSize(Size s) {
  Layout::setContentSize(s);
  // A size set before the constructor has made the container has nothing to fit yet.
  if (!inner_) return;
  Size in = inner_->getContentSize();
  // The container grows to fill the view but does not shrink here: 100x500 in a view resized to
  // 300x300 becomes 300x500.
  inner_->setContentSize({std::max(in.width, s.width), std::max(in.height, s.height)});
  clampInner();
}

void ScrollView::setInnerContainerSize(Size s) {
  Size view = getContentSize();
  Size old = inner_->getContentSize();
  Size now{std::max(s.width, view.width), std::max(s.height, view.height)};
  // Keep the top edge where it was: content is laid out from the top.
  Vec2 p = inner_->getPosition();
  inner_->setContentSize(now);
  // The top edge is y plus height, so growth is taken off y: at y -100, going from 400 to 600 high
  // gives y -300 and the top stays at 300.
  inner_->setPosition(p.x, p.y + (old.height - now.height));
  clampInner();
}

Size ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

bool ScrollView::addChild(const RefPtr<Node>& child) { return inner_->addChild(child); }
bool ScrollView::addChild(const RefPtr<Node>& child, int z) { return inner_->addChild(child, z); }
bool ScrollView::addChild(const RefPtr<Node>& child, int z, int tag) {
  return inner_->addChild(child, z, tag);
}
bool ScrollView::addChild(const RefPtr<Node>& child, int z, const std::string& name) {
  return inner_->addChild(child, z, name);
}
void ScrollView::removeAllChildren() { inner_->removeAllChildren(); }
Widget* ScrollView::getChildByName(const std::string& name) const {
  return inner_->getChildByName(name);
}
Widget* ScrollView::getChildByTag(int tag) const { return inner_->getChildByTag(tag); }

// A view 200 high over a container 600 high gives -400. Capping at 0 keeps the lower bound from
// passing the upper one, which std::clamp requires.
Vec2 ScrollView::minInnerPosition() const {
  Size view = getContentSize(), in = inner_->getContentSize();
  return {std::min(0.0f, view.width - in.width), std::min(0.0f, view.height - in.height)};
}

void ScrollView::clampInner() {
  Vec2 lo = minInnerPosition();
  Vec2 p = inner_->getPosition();
  inner_->setPosition(std::clamp(p.x, lo.x, 0.0f), std::clamp(p.y, lo.y, 0.0f));
}

void ScrollView::moveInnerBy(Vec2 delta) {
  bool h = direction_ == ScrollDirection::Horizontal || direction_ == ScrollDirection::Both;
  bool v = direction_ == ScrollDirection::Vertical || direction_ == ScrollDirection::Both;
  Vec2 p = inner_->getPosition();
  inner_->setPosition(p.x + (h ? delta.x : 0), p.y + (v ? delta.y : 0));
  clampInner();
}

static float clampPercent(float p) {
  // std::clamp hands NaN back unchanged, and it would end up in the container's position.
  if (std::isnan(p)) return 0;
  return std::clamp(p, 0.0f, 100.0f);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
  Vec2 lo = minInnerPosition();
  startAutoScroll({lo.x * clampPercent(percent) / 100.0f, inner_->getPositionY()}, time,
                  attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
  Vec2 lo = minInnerPosition();
  // The lowest y shows the top, so the percentage is reversed: with a minimum of -400, 25 percent
  // gives -300 and 100 percent gives 0.
  startAutoScroll({inner_->getPositionX(), lo.y * (1 - clampPercent(percent) / 100.0f)}, time,
                  attenuated);
}

float ScrollView::getScrolledPercentHorizontal() const {
  float lo = minInnerPosition().x;
  return lo < 0 ? inner_->getPositionX() / lo * 100.0f : 0.0f;
}

float ScrollView::getScrolledPercentVertical() const {
  float lo = minInnerPosition().y;
  return lo < 0 ? (1 - inner_->getPositionY() / lo) * 100.0f : 0.0f;
}

void ScrollView::startAutoScroll(Vec2 to, float time, bool attenuated) {
  stopAutoScroll();
  // The negated test also sends a NaN time down the jump path, and leaves autoScrollStep a
  // positive divisor.
  if (!(time > 0)) {
    inner_->setPosition(to);
    clampInner();
    return;
  }
  autoScrolling_ = true;
  autoFrom_ = inner_->getPosition();
  autoTo_ = to;
  autoTime_ = time;
  autoElapsed_ = 0;
  autoAttenuated_ = attenuated;
  schedule([this](float dt) { autoScrollStep(dt); }, 0, kAutoScrollKey);
}

void ScrollView::stopAutoScroll() {
  if (!autoScrolling_) return;
  autoScrolling_ = false;
  unschedule(kAutoScrollKey);
}

void ScrollView::autoScrollStep(float dt) {
  autoElapsed_ += dt;
  float t = std::min(1.0f, autoElapsed_ / autoTime_);
  if (t >= 1.0f - 1e-6f) t = 1;
  // Cubic ease-out: halfway through the time, 1 - 0.5 * 0.5 * 0.5 puts the container at 87.5
  // percent of the way.
  float e = autoAttenuated_ ? 1 - (1 - t) * (1 - t) * (1 - t) : t;
  inner_->setPosition(autoFrom_ + (autoTo_ - autoFrom_) * e);
  if (t >= 1) {
    inner_->setPosition(autoTo_);
    // The target was worked out when the scroll began, so it is clamped again in case the sizes
    // have changed since.
    clampInner();
    stopAutoScroll();
  }
}

// Drags. The view drags itself when touched between its children, and takes a child's touch
// over once the finger has moved far enough along the scroll direction.

static float alongDirection(ScrollDirection d, Vec2 delta) {
  switch (d) {
    case ScrollDirection::Horizontal:
      return std::fabs(delta.x);
    case ScrollDirection::Vertical:
      return std::fabs(delta.y);
    case ScrollDirection::Both:
      return delta.length();
    case ScrollDirection::None:
      break;
  }
  return 0;
}

bool ScrollView::onTouchBegan(const Touch& t) {
  stopAutoScroll();
  dragStart_ = t.location;
  lastPoint_ = t.location;
  dragging_ = false;
  return Layout::onTouchBegan(t);
}

void ScrollView::dragTo(Vec2 at) {
  // lastPoint_ stays at the start until the threshold is passed, so the first move catches up in
  // full: a finger going from 100 to 105 moves nothing, then at 110 the container moves by 10.
  if (!dragging_ && alongDirection(direction_, at - dragStart_) > kDragThreshold) dragging_ = true;
  if (!dragging_) return;
  moveInnerBy(at - lastPoint_);
  lastPoint_ = at;
}

void ScrollView::onTouchMoved(const Touch& t) {
  dragTo(t.location);
  Layout::onTouchMoved(t);
}

void ScrollView::onTouchEnded(const Touch& t) {
  dragging_ = false;
  Layout::onTouchEnded(t);
}

void ScrollView::onTouchCancelled(const Touch& t) {
  dragging_ = false;
  Layout::onTouchCancelled(t);
}

bool ScrollView::interceptTouch(TouchEventType type, const Touch& t, Widget* target) {
  if (direction_ == ScrollDirection::None) return false;
  switch (type) {
    case TouchEventType::Began:
      stopAutoScroll();
      dragStart_ = lastPoint_ = t.location;
      dragging_ = false;
      return false;
    case TouchEventType::Moved:
      dragTo(t.location);
      // True only when there is a child to take the touch from. If onTouchMoved also runs for the
      // same point, its dragTo adds nothing, since lastPoint_ is already there.
      return dragging_ && target != nullptr;
    case TouchEventType::Ended:
    case TouchEventType::Cancelled:
      dragging_ = false;
      return false;
  }
  return false;
}

}  // namespace eng
