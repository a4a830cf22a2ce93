#pragma once
// ScrollView: a clipped window onto a larger inner container. Children added to the scroll view
// go into the inner container. Dragging moves the container within its bounds; a drag that
// starts on a child widget takes the touch over once it passes a small distance, and the child
// sees its touch cancelled. scrollToPercent* animate on the engine clock.

#include <string>

#include "engine/ui/layout.h"

namespace eng {

enum class ScrollDirection { None, Vertical, Horizontal, Both };

class ScrollView : public Layout {
 public:
  // A drag of more than this many points (along the scroll direction) takes the touch over.
  static constexpr float kDragThreshold = 8;

  ScrollView();
  static RefPtr<ScrollView> create() { return make<ScrollView>(); }
  const char* kind() const override { return "ScrollView"; }

  void setDirection(ScrollDirection d) { direction_ = d; }
  ScrollDirection getDirection() const { return direction_; }
  // At least the view's size; the container keeps its place within the new bounds.
  void setInnerContainerSize(Size s);
  Size getInnerContainerSize() const;
  Layout* getInnerContainer() const { return inner_.get(); }
  void setSize(Size s) override;
  void setContentSize(Size s) override;

  // Children live in the inner container.
  bool addChild(const RefPtr<Node>& child);
  bool addChild(const RefPtr<Node>& child, int z);
  bool addChild(const RefPtr<Node>& child, int z, int tag);
  bool addChild(const RefPtr<Node>& child, int z, const std::string& name);
  void removeAllChildren();
  Widget* getChildByName(const std::string& name) const;
  Widget* getChildByTag(int tag) const;

  // 0 shows the left (top) edge of the container, 100 the right (bottom) edge. Percentages are
  // clamped to 0..100. time <= 0 jumps at once; `attenuated` eases out (fast start, slow stop),
  // otherwise the motion is linear.
  void scrollToPercentHorizontal(float percent, float time, bool attenuated);
  void scrollToPercentVertical(float percent, float time, bool attenuated);
  void scrollToLeft(float time, bool attenuated) { scrollToPercentHorizontal(0, time, attenuated); }
  void scrollToRight(float time, bool attenuated) {
    scrollToPercentHorizontal(100, time, attenuated);
  }
  void scrollToTop(float time, bool attenuated) { scrollToPercentVertical(0, time, attenuated); }
  void scrollToBottom(float time, bool attenuated) {
    scrollToPercentVertical(100, time, attenuated);
  }
  // Where the container stands now, as the percentages above (0 when it cannot move).
  float getScrolledPercentHorizontal() const;
  float getScrolledPercentVertical() const;
  bool isAutoScrolling() const { return autoScrolling_; }
  void stopAutoScroll();

  // Touches on the view itself (outside any child) drag it.
  bool onTouchBegan(const Touch& t) override;
  void onTouchMoved(const Touch& t) override;
  void onTouchEnded(const Touch& t) override;
  void onTouchCancelled(const Touch& t) override;
  bool interceptTouch(TouchEventType type, const Touch& t, Widget* target) override;

 private:
  void moveInnerBy(Vec2 delta);
  void dragTo(Vec2 at);
  void clampInner();
  void startAutoScroll(Vec2 to, float time, bool attenuated);
  void autoScrollStep(float dt);
  Vec2 minInnerPosition() const;  // most negative position the container may take

  RefPtr<Layout> inner_;
  ScrollDirection direction_ = ScrollDirection::Horizontal;
  bool dragging_ = false;
  Vec2 dragStart_, lastPoint_;
  bool autoScrolling_ = false;
  Vec2 autoFrom_, autoTo_;
  float autoTime_ = 0, autoElapsed_ = 0;
  bool autoAttenuated_ = false;
};

}  // namespace eng
