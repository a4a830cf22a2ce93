/*
 * Implements the scene tree: nodes hold references to their children, combine transforms and
 * opacity on the way down, and place their timers, actions and touch handlers with the director
 * they are linked to. Adding to a running parent enters the child at once; removal exits it,
 * optionally cleans it up and hands it to the director's release pool. Calls that start work link
 * an unlinked node to the shared director, whereas calls that stop or query work do nothing
 * without one. Child order and the local transform are cached behind dirty flags and recomputed on
 * the next read.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/action.h"
#include "engine/core/director.h"
#include "engine/core/renderer.h"
#include "engine/services/log.h"

namespace eng {

namespace {
// Numbers grow with each add or reorder and break ties between siblings of equal z.
uint64_t nextArrival() {
  static uint64_t counter = 0;
  return ++counter;
}
}  // namespace

Node::Node() {
  if (Director* d = Director::current()) link_ = d->link();
}

Node::~Node() {
  // Children outlive nothing: detach them so they do not point back at us.
  for (auto& c : children_) c->parent_ = nullptr;
  // The director may be gone already, as its destructor clears the link. If it is alive, its
  // services must drop their pointers to this node before the memory goes.
  if (Director* d = getDirector()) {
    d->getScheduler().unscheduleAllForTarget(this);
    d->getTouchDispatcher().removeAllOf(this);
    d->getActionManager().forgetTarget(this);
  }
}

// Never fails: a node without a live director adopts the shared one, which is created if needed.
// The const_cast is there because adopting changes link_ here and in the children.
Director& Node::director() const {
  if (Director* d = getDirector()) return *d;
  const_cast<Node*>(this)->adoptDirector(Director::shared());
  return *link_->director;
}

void Node::adoptDirector(Director& d) {
  Director* old = getDirector();
  if (old != &d) {
    if (old) {
      // Timers and actions move to the new director with the node. Touch handlers are only dropped
      // from the old one; the loop below registers them with the new one if the node is running.
      old->getScheduler().transferTarget(this, d.getScheduler());
      old->getActionManager().transferTarget(this, d.getActionManager());
      old->getTouchDispatcher().removeAllOf(this);
    }
    link_ = d.link();
    if (running_)
      for (auto& h : touchHandlers_) d.getTouchDispatcher().add(h, this);
  }
  // Done even when this node's director did not change, since a child may still be linked to
  // another.
  for (auto& c : children_) c->adoptDirector(d);
}

std::string Node::describe(const Node* n) {
  if (!n) return "null";
  return n->name_.empty() ? "an unnamed node (tag " + std::to_string(n->tag_) + ")"
                          : "\"" + n->name_ + "\"";
}

void Node::setLocalZOrder(int z) {
  if (parent_) {
    // Setting the same z again still takes a new arrival number, which moves the node behind its
    // equals in the list, so it is drawn after them.
    parent_->reorderChild(this, z);
  } else {
    z_ = z;
  }
}

bool Node::addChild(const RefPtr<Node>& child) {
  return insertChild(child, child ? child->z_ : 0, nullptr, nullptr);
}

bool Node::addChild(const RefPtr<Node>& child, int z) {
  return insertChild(child, z, nullptr, nullptr);
}

bool Node::addChild(const RefPtr<Node>& child, int z, int tag) {
  return insertChild(child, z, &tag, nullptr);
}

bool Node::addChild(const RefPtr<Node>& child, int z, const std::string& name) {
  return insertChild(child, z, nullptr, &name);
}

bool Node::insertChild(const RefPtr<Node>& child, int z, const int* tag, const std::string* name) {
  // Refusals are loud: a silently dropped child shows as a missing widget far from its cause,
  // and a cycle would send every walk of the tree round forever.
  const char* why = nullptr;
  if (!child) {
    why = "the child is null";
  } else {
    for (const Node* a = this; a && !why; a = a->parent_)
      if (a == child.get())
        why = a == this ? "a node cannot be its own child"
                        : "it is an ancestor of the parent: adding it would make a cycle";
    if (!why && child->parent_) why = "it already has a parent; remove it from there first";
    if (!why && child->running_) why = "it is running as a scene";
  }
  if (why) {
    log("Error: Node::addChild of %s to %s refused: %s", describe(child.get()).c_str(),
        describe(this).c_str(), why);
    return false;
  }
  // Nothing on the child changes until every check has passed, so a refused child keeps its tag,
  // name and z.
  if (tag) child->tag_ = *tag;
  if (name) child->name_ = *name;
  child->z_ = z;
  child->arrival_ = nextArrival();
  child->parent_ = this;
  children_.push_back(child);
  childrenDirty_ = true;
  // Must come before onEnter, so that whatever the child starts there goes to this tree's
  // director.
  if (Director* d = getDirector(); d && child->getDirector() != d) child->adoptDirector(*d);
  if (running_) {
    child->onEnter();
    child->onEnterTransitionDidFinish();
  }
  return true;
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
                     // Lower z first, then earlier arrival: (z 0, arrival 5), (z -1, arrival 7),
                     // (z 0, arrival 2) come out as arrivals 7, 2, 5.
                     if (a->z_ != b->z_) return a->z_ < b->z_;
                     return a->arrival_ < b->arrival_;
                   });
  childrenDirty_ = false;
}

// Returns the live list, not a copy. Code that may add or remove children while walking it has to
// copy it first, as onEnter does.
const std::vector<RefPtr<Node>>& Node::getChildren() const {
  sortChildren();
  return children_;
}

void Node::detachChild(size_t index, bool cleanup) {
  // This reference keeps the child alive through its exit and the erase; deferRelease then holds
  // it until the end of the frame, so a node can be removed from within its own callback.
  RefPtr<Node> child = children_[index];
  if (child->running_) child->onExit();
  // Without cleanup, timers and actions are only paused by onExit, and they resume if the child is
  // kept and added to a running parent again.
  if (cleanup) child->cleanup();
  child->parent_ = nullptr;
  children_.erase(children_.begin() + static_cast<long>(index));
  if (Director* d = getDirector()) d->deferRelease(child);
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
  // Looks at direct children only; with duplicate tags the first in drawing order is returned.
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
  // Depth first: a child's whole subtree is searched before its next sibling. This node's own name
  // is not tested.
  for (auto& c : getChildren()) {
    if (c->name_ == name) return c.get();
    if (Node* n = c->findDescendantByName(name)) return n;
  }
  return nullptr;
}

void Node::onEnter() {
  running_ = true;
  Director& d = director();
  for (auto& h : touchHandlers_) d.getTouchDispatcher().add(h, this);
  resumeSchedulerAndActions();
  // Copy: a child's onEnter may change the list.
  auto kids = getChildren();
  // The checks skip a child that a sibling's onEnter has removed, and one that addChild has
  // already entered because running_ is set by now.
  for (auto& c : kids)
    if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
  running_ = false;
  if (Director* d = getDirector()) d->getTouchDispatcher().removeAllOf(this);
  pauseSchedulerAndActions();
  auto kids = getChildren();
  for (auto& c : kids)
    if (c->running_) c->onExit();
}

// Covers the whole subtree, running or not. Touch handlers stay stored and register again on the
// next onEnter.
void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  auto kids = children_;
  for (auto& c : kids) c->cleanup();
}

Affine Node::nodeToParentTransform() const {
  if (!dirty_) return localTransform_;
  Affine t;
  // Negated so that positive degrees turn clockwise with y pointing up: 90 gives cs 0 and sn -1,
  // so at scale 1 the x axis maps to (a, b) = (0, -1), downwards.
  float rad = -rotation_ * std::numbers::pi_v<float> / 180.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  t.a = cs * scaleX_;
  t.b = sn * scaleX_;
  t.c = -sn * scaleY_;
  t.d = cs * scaleY_;
  // Ignoring the anchor puts the node's origin on the position. Otherwise an unrotated, unscaled
  // node at (200, 100) whose anchor is (50, 25) in points gets tx 150 and ty 75.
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

// Tested in node space, so a rotated or scaled node is hit on its own rectangle. Visibility is not
// considered; Menu::itemAt checks that separately.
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
  // Passing paused_ makes an update scheduled on a paused node wait for resumeSchedulerAndActions,
  // which onEnter calls. The timers and actions below do the same.
  director().getScheduler().scheduleUpdate(
      [](void* self, float dt) { static_cast<Node*>(self)->update(dt); }, this, priority, paused_);
}

void Node::unscheduleUpdate() {
  if (Director* d = getDirector()) d->getScheduler().unscheduleUpdate(this);
}

void Node::schedule(Scheduler::Callback cb, float interval, const std::string& key) {
  schedule(std::move(cb), interval, kRepeatForever, 0, key);
}

void Node::schedule(Scheduler::Callback cb, float interval, unsigned repeat, float delay,
                    const std::string& key) {
  director().getScheduler().schedule(std::move(cb), this, key, interval, repeat, delay, paused_);
}

void Node::scheduleOnce(Scheduler::Callback cb, float delay, const std::string& key) {
  director().getScheduler().scheduleOnce(std::move(cb), this, key, delay, paused_);
}

void Node::unschedule(const std::string& key) {
  if (Director* d = getDirector()) d->getScheduler().unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
  if (Director* d = getDirector()) d->getScheduler().unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
  Director* d = getDirector();
  return d && d->getScheduler().isScheduled(key, this);
}

void Node::pauseSchedulerAndActions() {
  paused_ = true;
  if (Director* d = getDirector()) {
    d->getScheduler().pauseTarget(this);
    d->getActionManager().pauseTarget(this);
  }
}

void Node::resumeSchedulerAndActions() {
  paused_ = false;
  if (Director* d = getDirector()) {
    d->getScheduler().resumeTarget(this);
    d->getActionManager().resumeTarget(this);
  }
}

Action* Node::runAction(const RefPtr<Action>& action) {
  if (!action) return nullptr;
  director().getActionManager().addAction(action, this, paused_);
  return action.get();
}

void Node::stopAllActions() {
  if (Director* d = getDirector()) d->getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
  if (Director* d = getDirector()) d->getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
  if (Director* d = getDirector()) d->getActionManager().removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
  if (Director* d = getDirector()) d->getActionManager().removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
  Director* d = getDirector();
  return d ? d->getActionManager().getActionByTag(tag, const_cast<Node*>(this)) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
  Director* d = getDirector();
  return d ? d->getActionManager().numberOfRunningActionsInTarget(this) : 0;
}

std::shared_ptr<TouchHandler> Node::addTouchHandler(TouchHandler handler) {
  auto h = std::make_shared<TouchHandler>(std::move(handler));
  touchHandlers_.push_back(h);
  // The dispatcher knows a node's handlers only while the node runs, so one added earlier waits in
  // touchHandlers_ for onEnter.
  if (running_) director().getTouchDispatcher().add(h, this);
  return h;
}

void Node::removeTouchHandler(const std::shared_ptr<TouchHandler>& handler) {
  // Both entries have to go: one left in touchHandlers_ would be registered again on the next
  // onEnter.
  std::erase(touchHandlers_, handler);
  if (Director* d = getDirector()) d->getTouchDispatcher().remove(handler.get());
}

void Node::removeAllTouchHandlers() {
  touchHandlers_.clear();
  if (Director* d = getDirector()) d->getTouchDispatcher().removeAllOf(this);
}

void Node::visit(Renderer& r, const Affine& parentWorld, float parentOpacity) {
  if (!visible_) return;
  Affine world = nodeToParentTransform().then(parentWorld);
  // The flag decides whether this node takes its parent's opacity; op goes down to the children
  // either way. Opacity 128 under a parent at 0.5 gives about 0.251, drawn as 64; without
  // cascading it is drawn as 128.
  float op = cascadeOpacity_ ? parentOpacity * (opacity_ / 255.0f) : opacity_ / 255.0f;
  const auto& kids = getChildren();
  size_t i = 0;
  // Copy of the references: drawing never changes the tree, but keep it safe.
  for (; i < kids.size() && kids[i]->z_ < 0; ++i) kids[i]->visit(r, world, op);
  // Children with negative z are already drawn and so lie behind this node; those from 0 up follow
  // and cover it. The split relies on the list being sorted by z.
  draw(r, world, static_cast<uint8_t>(std::lround(op * 255)));
  for (; i < kids.size(); ++i) kids[i]->visit(r, world, op);
}

}  // namespace eng
