#include <algorithm>

#include "engine/actions/action.h"
#include "engine/core/node.h"
#include "engine/services/log.h"

namespace eng {

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) {
  auto it = index_.find(target);
  return it == index_.end() ? nullptr : it->second;
}

const ActionManager::Element* ActionManager::find(const Node* target) const {
  auto it = index_.find(target);
  return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
  if (!action || !target) {
    log("ActionManager::addAction: %s is null; nothing was added", action ? "target" : "action");
    return;
  }
  if (action->getTarget()) {
    log("ActionManager::addAction: the action is already running on a node; run a clone instead");
    return;
  }
  Batch batch(*this);
  Element* e = find(target);
  if (!e) {
    auto owned = std::make_unique<Element>();
    e = owned.get();
    e->target = target;
    e->paused = paused;
    index_.emplace(target, e);
    elements_.push_back(std::move(owned));
  }
  Action* a = action.get();
  e->actions.push_back({std::move(action), updating_ ? tick_ : 0});
  a->startWithTarget(target);
}

void ActionManager::detach(Element& e, size_t i) {
  RefPtr<Action> a = std::move(e.actions[i].action);
  if (!e.dirty) {
    e.dirty = true;
    dirty_.push_back(&e);
  }
  a->stop();
  graveyard_.push_back(std::move(a));
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  Batch batch(*this);
  auto removeFrom = [&](Element& e) {
    for (size_t i = 0; i < e.actions.size(); ++i) {
      if (e.actions[i].action.get() == action) {
        detach(e, i);
        return true;
      }
    }
    return false;
  };
  if (Element* e = find(action->getTarget()); e && removeFrom(*e)) return;
  // A finished or stopped action has lost its target: look everywhere.
  for (size_t k = 0; k < elements_.size(); ++k)
    if (elements_[k]->target && removeFrom(*elements_[k])) return;
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* e = find(target);
  if (!e) return;
  Batch batch(*this);
  for (size_t i = 0; i < e->actions.size(); ++i)
    if (e->actions[i].action) detach(*e, i);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Element* e = find(target);
  if (!e) return;
  Batch batch(*this);
  for (size_t i = 0; i < e->actions.size(); ++i) {
    if (e->actions[i].action && e->actions[i].action->getTag() == tag) {
      detach(*e, i);
      return;
    }
  }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  Element* e = find(target);
  if (!e) return;
  Batch batch(*this);
  for (size_t i = 0; i < e->actions.size(); ++i)
    if (e->actions[i].action && e->actions[i].action->getTag() == tag) detach(*e, i);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
  const Element* e = find(target);
  if (!e) return nullptr;
  for (const Slot& s : e->actions)
    if (s.action && s.action->getTag() == tag) return s.action.get();
  return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
  const Element* e = find(target);
  if (!e) return 0;
  return static_cast<size_t>(
      std::count_if(e->actions.begin(), e->actions.end(), [](const Slot& s) { return s.action; }));
}

void ActionManager::pauseTarget(Node* target) {
  if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  if (Element* e = find(target)) e->paused = false;
}

void ActionManager::removeAllActions() {
  Batch batch(*this);
  // Stopping an action may add elements (a callback running a new action): index, not iterator.
  for (size_t k = 0; k < elements_.size(); ++k) {
    Element& e = *elements_[k];
    if (!e.target) continue;
    for (size_t i = 0; i < e.actions.size(); ++i)
      if (e.actions[i].action) detach(e, i);
  }
}

void ActionManager::forgetTarget(Node* target) {
  Element* e = find(target);
  if (!e) return;
  Batch batch(*this);
  for (Slot& s : e->actions) {
    if (!s.action) continue;
    s.action->abandonTarget();
    graveyard_.push_back(std::move(s.action));
  }
  // Dead at once: the node's memory may not be looked at again.
  index_.erase(target);
  e->target = nullptr;
  ++dead_;
  if (!e->dirty) {
    e->dirty = true;
    dirty_.push_back(e);
  }
}

void ActionManager::transferTarget(Node* target, ActionManager& to) {
  Element* e = find(target);
  if (!e || &to == this) return;
  Batch batch(*this);
  for (Slot& s : e->actions) {
    if (!s.action) continue;
    Element* dest = to.find(target);
    if (!dest) {
      auto owned = std::make_unique<Element>();
      dest = owned.get();
      dest->target = target;
      dest->paused = e->paused;
      to.index_.emplace(target, dest);
      to.elements_.push_back(std::move(owned));
    }
    dest->actions.push_back({std::move(s.action), to.updating_ ? to.tick_ : 0});
  }
  index_.erase(target);
  e->target = nullptr;
  ++dead_;
  if (!e->dirty) {
    e->dirty = true;
    dirty_.push_back(e);
  }
}

void ActionManager::update(float dt) {
  if (updating_) return;   // a tick from inside a tick would step actions twice
  if (!(dt >= 0)) dt = 0;  // time never runs backwards (nor as NaN)
  Batch batch(*this);
  updating_ = true;
  ++tick_;
  // Nothing is erased during the tick (slots are only emptied), so indexes and pointers hold;
  // targets added during the tick are appended and wait for the next one.
  const size_t count = elements_.size();
  for (size_t k = 0; k < count; ++k) {
    Element* e = elements_[k].get();
    if (!e->target || e->paused) continue;
    // The target lives through its own steps (an action may drop the last hold on it); a node
    // that is not reference counted (refs 0) is left alone.
    RefPtr<Node> keep;
    if (e->target->referenceCount() > 0) keep = e->target;
    for (size_t i = 0; e->target && !e->paused && i < e->actions.size(); ++i) {
      if (!e->actions[i].action || e->actions[i].addedInTick == tick_) continue;
      RefPtr<Action> a = e->actions[i].action;  // alive through its own step
      a->step(dt);
      if (e->actions[i].action == a && a->isDone()) detach(*e, i);
    }
  }
  updating_ = false;
}

void ActionManager::tidy() {
  if (dirty_.empty()) return;
  std::vector<Element*> dirty;
  dirty.swap(dirty_);
  for (Element* e : dirty) {
    e->dirty = false;
    std::erase_if(e->actions, [](const Slot& s) { return !s.action; });
    if (e->actions.empty() && e->target) {
      index_.erase(e->target);
      e->target = nullptr;
      ++dead_;
    }
  }
  // Sweep dead elements once they outnumber the live ones: every tick walks the whole list, and
  // a sweep costs no more than the removals since the last one, so a removal stays cheap.
  if (dead_ * 2 > elements_.size()) {
    std::erase_if(elements_, [](const std::unique_ptr<Element>& e) { return !e->target; });
    dead_ = 0;
  }
  // The manager is consistent now: destroying actions or nodes may call back into it.
  ++depth_;
  std::vector<RefPtr<Action>> graveyard;
  graveyard.swap(graveyard_);
  graveyard.clear();
  --depth_;
  if (depth_ == 0 && !dirty_.empty()) tidy();
}

}  // namespace eng
