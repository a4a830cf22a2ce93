#pragma once
// The scene-graph node. A node owns its children; it is "running" while it is part of the
// running scene. Schedules and actions of a node run only while it is running; removing a node
// with clean-up ends them for good.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/ref.h"
#include "engine/core/scheduler.h"
#include "engine/core/touch.h"

namespace eng {

class Action;
class Director;
class Renderer;

// What a node keeps to reach its director. One per director, shared by its nodes; it outlives
// the director and then reads null, so a node held past its director's end does not reach into
// freed memory.
struct DirectorLink : Ref {
  Director* director = nullptr;
};

class Node : public Ref {
 public:
  Node();
  ~Node() override;

  static RefPtr<Node> create() { return make<Node>(); }

  // Geometry
  void setPosition(Vec2 p) {
    position_ = p;
    dirty_ = true;
  }
  void setPosition(float x, float y) { setPosition({x, y}); }
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition({x, position_.y}); }
  void setPositionY(float y) { setPosition({position_.x, y}); }
  void setAnchorPoint(Vec2 a) {
    anchor_ = a;
    dirty_ = true;
  }
  Vec2 getAnchorPoint() const { return anchor_; }
  Vec2 getAnchorPointInPoints() const {
    return {anchor_.x * size_.width, anchor_.y * size_.height};
  }
  // Layers and scenes place their origin at their position whatever the anchor.
  void setIgnoreAnchorPointForPosition(bool on) {
    ignoreAnchor_ = on;
    dirty_ = true;
  }
  bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
  virtual void setContentSize(Size s) {
    size_ = s;
    dirty_ = true;
  }
  Size getContentSize() const { return size_; }
  void setScale(float s) {
    scaleX_ = scaleY_ = s;
    dirty_ = true;
  }
  void setScaleX(float s) {
    scaleX_ = s;
    dirty_ = true;
  }
  void setScaleY(float s) {
    scaleY_ = s;
    dirty_ = true;
  }
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees, clockwise.
  void setRotation(float deg) {
    rotation_ = deg;
    dirty_ = true;
  }
  float getRotation() const { return rotation_; }

  // Look
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  uint8_t getOpacity() const { return opacity_; }
  virtual void setColor(Color3B c) { color_ = c; }
  Color3B getColor() const { return color_; }
  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  // Cascading opacity: the drawn opacity is multiplied down the tree.
  void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }

  // Identity
  void setTag(int t) { tag_ = t; }
  int getTag() const { return tag_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& getName() const { return name_; }
  void setLocalZOrder(int z);
  void setZOrder(int z) { setLocalZOrder(z); }
  int getLocalZOrder() const { return z_; }
  int getZOrder() const { return z_; }
  uint64_t getOrderOfArrival() const { return arrival_; }

  // Tree. Adding a node that already has a parent, is running as a scene, is this node or one of
  // its ancestors (a cycle) is refused with a log line naming both, and returns false.
  bool addChild(const RefPtr<Node>& child);
  bool addChild(const RefPtr<Node>& child, int z);
  bool addChild(const RefPtr<Node>& child, int z, int tag);
  bool addChild(const RefPtr<Node>& child, int z, const std::string& name);
  // Removal puts the node in the frame's release pool, so a callback may remove its own node.
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);
  void removeChild(Node* child, bool cleanup = true);
  void removeChildByTag(int tag, bool cleanup = true);
  void removeChildByName(const std::string& name, bool cleanup = true);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void removeAllChildrenWithCleanup(bool cleanup);
  Node* getChildByTag(int tag) const;
  Node* getChildByName(const std::string& name) const;
  // Depth-first search of the whole subtree.
  Node* findDescendantByName(const std::string& name) const;
  template <class T>
  T* getChildByTagAs(int tag) const {
    return dynamic_cast<T*>(getChildByTag(tag));
  }
  // Children in drawing order (z, then order of arrival).
  const std::vector<RefPtr<Node>>& getChildren() const;
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  bool isRunning() const { return running_; }
  void reorderChild(Node* child, int z);

  // The director whose tree holds this node: the one current when the node was made until the
  // node joins a tree, then that tree's (its schedules and actions move along). Null when no
  // director has been reached yet or it has ended.
  Director* getDirector() const { return link_ ? link_->director : nullptr; }
  // Makes `d` the director of this node and its subtree, moving their schedules, actions and
  // touch handlers over. Directors call it for the scenes they run; addChild for new children.
  void adoptDirector(Director& d);

  // Lifecycle hooks: a node enters when it joins the running tree and exits when it leaves.
  virtual void onEnter();
  virtual void onEnterTransitionDidFinish() {}
  virtual void onExit();
  // Stops this node's and its children's actions and schedules.
  virtual void cleanup();

  // Transforms
  Affine nodeToParentTransform() const;
  Affine nodeToWorldTransform() const;
  Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
  Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
  Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
  // In the parent's space.
  Rect getBoundingBox() const;
  // Whether a world point falls inside the content rectangle.
  bool hitTest(Vec2 world) const;
  // Visible in the tree: this node and all its ancestors.
  bool isVisibleInTree() const;

  // Scheduling (on the director's scheduler; paused while the node is not running)
  void scheduleUpdate(int priority = 0);
  void unscheduleUpdate();
  virtual void update(float) {}
  void schedule(Scheduler::Callback cb, float interval, const std::string& key);
  void schedule(Scheduler::Callback cb, float interval, unsigned repeat, float delay,
                const std::string& key);
  void scheduleOnce(Scheduler::Callback cb, float delay, const std::string& key);
  void unschedule(const std::string& key);
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;
  void pauseSchedulerAndActions();
  void resumeSchedulerAndActions();

  // Actions
  Action* runAction(const RefPtr<Action>& action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionByTag(int tag);
  void stopAllActionsByTag(int tag);
  Action* getActionByTag(int tag) const;
  size_t getNumberOfRunningActions() const;

  // Touch: handlers live while the node is running.
  std::shared_ptr<TouchHandler> addTouchHandler(TouchHandler handler);
  void removeTouchHandler(const std::shared_ptr<TouchHandler>& handler);
  void removeAllTouchHandlers();

  // Drawing
  virtual void visit(Renderer& r, const Affine& parentWorld, float parentOpacity);
  virtual void draw(Renderer&, const Affine&, uint8_t) {}

  // Free-form user data (not owned).
  void setUserData(void* p) { userData_ = p; }
  void* getUserData() const { return userData_; }
  void setUserObject(RefPtr<Ref> o) { userObject_ = std::move(o); }
  Ref* getUserObject() const { return userObject_.get(); }

 protected:
  void sortChildren() const;
  bool insertChild(const RefPtr<Node>& child, int z, const int* tag, const std::string* name);
  // The director to schedule on: the node's own, else (a node made before any director) the
  // process's, which it then adopts.
  Director& director() const;
  static std::string describe(const Node* n);
  void detachChild(size_t index, bool cleanup);

  Vec2 position_;
  Vec2 anchor_;
  Size size_;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  uint8_t opacity_ = 255;
  Color3B color_;
  bool visible_ = true;
  bool ignoreAnchor_ = false;
  bool cascadeOpacity_ = true;
  int tag_ = -1;
  int z_ = 0;
  uint64_t arrival_ = 0;
  std::string name_;
  Node* parent_ = nullptr;
  mutable std::vector<RefPtr<Node>> children_;
  mutable bool childrenDirty_ = false;
  bool running_ = false;
  // Schedules and actions added now start paused: the node is not running or was paused.
  bool paused_ = true;
  mutable bool dirty_ = true;
  mutable Affine localTransform_;
  std::vector<std::shared_ptr<TouchHandler>> touchHandlers_;
  void* userData_ = nullptr;
  RefPtr<Ref> userObject_;
  mutable RefPtr<DirectorLink> link_;
};

}  // namespace eng
