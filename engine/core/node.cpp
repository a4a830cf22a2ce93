#include "engine/core/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/action.h"
#include "engine/core/director.h"
#include "engine/core/renderer.h"

namespace eng {

namespace {
uint64_t nextArrival() {
  static uint64_t counter = 0;
  return ++counter;
}
}  // namespace

Node::Node() = default;

Node::~Node() {
  // Children outlive nothing: detach them so they do not point back at us.
  for (auto& c : children_) c->parent_ = nullptr;
  if (Director* d = Director::current()) {
    d->getScheduler().unscheduleAllForTarget(this);
    d->getTouchDispatcher().removeAllOf(this);
  }
}

void Node::setLocalZOrder(int z) {
  if (parent_) {
    parent_->reorderChild(this, z);
  } else {
    z_ = z;
  }
}

void Node::addChild(const RefPtr<Node>& child) { addChild(child, child ? child->z_ : 0); }

void Node::addChild(const RefPtr<Node>& child, int z) { insertChild(child, z); }

void Node::addChild(const RefPtr<Node>& child, int z, int tag) {
  if (child) child->tag_ = tag;
  insertChild(child, z);
}

void Node::addChild(const RefPtr<Node>& child, int z, const std::string& name) {
  if (child) child->name_ = name;
  insertChild(child, z);
}

void Node::insertChild(const RefPtr<Node>& child, int z) {
  if (!child || child->parent_ || child.get() == this) return;
  child->z_ = z;
  child->arrival_ = nextArrival();
  child->parent_ = this;
  children_.push_back(child);
  childrenDirty_ = true;
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
}

void Node::reorderChild(Node* child, int z) {
  child->z_ = z;
  child->arrival_ = nextArrival();
  childrenDirty_ = true;
}

void Node::sortChildren() const {
  if (!childrenDirty_) return;
  std::stable_sort(children_.begin(), children_.end(),
                   [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
                     if (a->z_ != b->z_) return a->z_ < b->z_;
                     return a->arrival_ < b->arrival_;
                   });
  childrenDirty_ = false;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
  sortChildren();
  return children_;
}

void Node::detachChild(size_t index, bool cleanup) {
  RefPtr<Node> child = children_[index];
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  child->parent_ = nullptr;
  children_.erase(children_.begin() + static_cast<long>(index));
  if (Director* d = Director::current()) d->deferRelease(child);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) {
      detachChild(i, cleanup);
      return;
    }
  }
}

void Node::removeChildByTag(int tag, bool cleanup) {
  if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
  if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
  while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

Node* Node::getChildByTag(int tag) const {
  for (auto& c : getChildren())
    if (c->tag_ == tag) return c.get();
  return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
  for (auto& c : getChildren())
    if (c->name_ == name) return c.get();
  return nullptr;
}

Node* Node::findDescendantByName(const std::string& name) const {
  for (auto& c : getChildren()) {
    if (c->name_ == name) return c.get();
    if (Node* n = c->findDescendantByName(name)) return n;
  }
  return nullptr;
}

void Node::onEnter() {
  running_ = true;
  Director& d = Director::shared();
  for (auto& h : touchHandlers_) d.getTouchDispatcher().add(h, this);
  resumeSchedulerAndActions();
  // Copy: a child's onEnter may change the list.
  auto kids = getChildren();
  for (auto& c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
  running_ = false;
  Director& d = Director::shared();
  d.getTouchDispatcher().removeAllOf(this);
  pauseSchedulerAndActions();
  auto kids = getChildren();
  for (auto& c : kids)
    if (c->running_) c->onExit();
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  auto kids = children_;
  for (auto& c : kids) c->cleanup();
}

Affine Node::nodeToParentTransform() const {
  if (!dirty_) return localTransform_;
  Affine t;
  float rad = -rotation_ * std::numbers::pi_v<float> / 180.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  t.a = cs * scaleX_;
  t.b = sn * scaleX_;
  t.c = -sn * scaleY_;
  t.d = cs * scaleY_;
  Vec2 ap = ignoreAnchor_ ? Vec2{} : getAnchorPointInPoints();
  // Translate so that the anchor lands on the position.
  t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
  t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
  localTransform_ = t;
  dirty_ = false;
  return t;
}

Affine Node::nodeToWorldTransform() const {
  Affine t = nodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->nodeToParentTransform());
  return t;
}

Rect Node::getBoundingBox() const {
  return nodeToParentTransform().applyRect({0, 0, size_.width, size_.height});
}

bool Node::hitTest(Vec2 world) const {
  Vec2 p = convertToNodeSpace(world);
  return Rect(0, 0, size_.width, size_.height).contains(p);
}

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

void Node::scheduleUpdate(int priority) {
  Director::shared().getScheduler().scheduleUpdate(
      [](void* self, float dt) { static_cast<Node*>(self)->update(dt); }, this, priority,
      !running_);
}

void Node::unscheduleUpdate() { Director::shared().getScheduler().unscheduleUpdate(this); }

void Node::schedule(Scheduler::Callback cb, float interval, const std::string& key) {
  schedule(std::move(cb), interval, kRepeatForever, 0, key);
}

void Node::schedule(Scheduler::Callback cb, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  Director::shared().getScheduler().schedule(std::move(cb), this, key, interval, repeat, delay,
                                             !running_);
}

void Node::scheduleOnce(Scheduler::Callback cb, float delay, const std::string& key) {
  Director::shared().getScheduler().scheduleOnce(std::move(cb), this, key, delay, !running_);
}

void Node::unschedule(const std::string& key) {
  Director::shared().getScheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
  Director::shared().getScheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
  return Director::shared().getScheduler().isScheduled(key, this);
}

void Node::pauseSchedulerAndActions() {
  Director& d = Director::shared();
  d.getScheduler().pauseTarget(this);
  d.getActionManager().pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
  Director& d = Director::shared();
  d.getScheduler().resumeTarget(this);
  d.getActionManager().resumeTarget(this);
}

Action* Node::runAction(const RefPtr<Action>& action) {
  if (!action) return nullptr;
  Director::shared().getActionManager().addAction(action, this, !running_);
  return action.get();
}

void Node::stopAllActions() {
  Director::shared().getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  Director::shared().getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
  Director::shared().getActionManager().removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
  Director::shared().getActionManager().removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
  return Director::shared().getActionManager().getActionByTag(tag, const_cast<Node*>(this));
}

size_t Node::getNumberOfRunningActions() const {
  return Director::shared().getActionManager().numberOfRunningActionsInTarget(this);
}

std::shared_ptr<TouchHandler> Node::addTouchHandler(TouchHandler handler) {
  auto h = std::make_shared<TouchHandler>(std::move(handler));
  touchHandlers_.push_back(h);
  if (running_) Director::shared().getTouchDispatcher().add(h, this);
  return h;
}

void Node::removeTouchHandler(const std::shared_ptr<TouchHandler>& handler) {
  std::erase(touchHandlers_, handler);
  Director::shared().getTouchDispatcher().remove(handler.get());
}

void Node::removeAllTouchHandlers() {
  touchHandlers_.clear();
  Director::shared().getTouchDispatcher().removeAllOf(this);
}

void Node::visit(Renderer& r, const Affine& parentWorld, float parentOpacity) {
  if (!visible_) return;
  Affine world = nodeToParentTransform().then(parentWorld);
  float op = cascadeOpacity_ ? parentOpacity * (opacity_ / 255.0f) : opacity_ / 255.0f;
  const auto& kids = getChildren();
  size_t i = 0;
  // Copy of the references: drawing never changes the tree, but keep it safe.
  for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(r, world, op);
  draw(r, world, static_cast<uint8_t>(std::lround(op * 255)));
  for (; i < kids.size(); ++i) kids[i]->visit(r, world, op);
}

}  // namespace eng
