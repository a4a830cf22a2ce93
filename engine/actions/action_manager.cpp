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
  Element* e = find(target);
  if (!e) {
    auto owned = std::make_unique<Element>();
    e = owned.get();
    e->target = target;
    e->paused = paused;
    target->retain();
    index_.emplace(target, e);
    elements_.push_back(std::move(owned));
  }
  Action* a = action.get();
  e->actions.push_back({std::move(action), updating_ ? tick_ : 0});
  a->startWithTarget(target);
}

void ActionManager::detach(Element& e, size_t i) {
  RefPtr<Action> a = std::move(e.actions[i].action);
  e.actions[i].action = nullptr;
  a->stop();
  graveyard_.push_back(std::move(a));
  needsCompact_ = true;
}

void ActionManager::removeAction(Action* action) {
  if (!action) return;
  auto removeFrom = [&](Element& e) {
    for (size_t i = 0; i < e.actions.size(); ++i) {
      if (e.actions[i].action.get() == action) {
        detach(e, i);
        return true;
      }
    }
    return false;
  };
  bool removed = false;
  if (Element* e = find(action->getTarget())) removed = removeFrom(*e);
  // A stopped action has lost its target: look everywhere.
  for (size_t k = 0; !removed && k < elements_.size(); ++k) removed = removeFrom(*elements_[k]);
  if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (size_t i = 0; i < e->actions.size(); ++i)
    if (e->actions[i].action) detach(*e, i);
  if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (size_t i = 0; i < e->actions.size(); ++i) {
    if (e->actions[i].action && e->actions[i].action->getTag() == tag) {
      detach(*e, i);
      break;
    }
  }
  if (!updating_) compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  Element* e = find(target);
  if (!e) return;
  for (size_t i = 0; i < e->actions.size(); ++i)
    if (e->actions[i].action && e->actions[i].action->getTag() == tag) detach(*e, i);
  if (!updating_) compact();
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
  for (size_t k = 0; k < elements_.size(); ++k) {
    Element& e = *elements_[k];
    for (size_t i = 0; i < e.actions.size(); ++i)
      if (e.actions[i].action) detach(e, i);
  }
  if (!updating_) compact();
}

void ActionManager::update(float dt) {
  if (updating_) return;  // a tick from inside a tick would step actions twice
  updating_ = true;
  ++tick_;
  // Elements are never erased during the tick (only emptied), so indexes and pointers hold;
  // targets added during the tick are appended and wait for the next one.
  const size_t count = elements_.size();
  for (size_t k = 0; k < count; ++k) {
    Element* e = elements_[k].get();
    for (size_t i = 0; i < e->actions.size() && !e->paused; ++i) {
      if (!e->actions[i].action || e->actions[i].addedInTick == tick_) continue;
      RefPtr<Action> a = e->actions[i].action;  // alive through its own step
      a->step(dt);
      if (e->actions[i].action == a && a->isDone()) detach(*e, i);
    }
  }
  updating_ = false;
  compact();
}

void ActionManager::compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  std::vector<Node*> released;
  for (auto& e : elements_) {
    std::erase_if(e->actions, [](const Slot& s) { return !s.action; });
    if (e->actions.empty()) {
      index_.erase(e->target);
      released.push_back(e->target);
    }
  }
  std::erase_if(elements_, [](const std::unique_ptr<Element>& e) { return e->actions.empty(); });
  // The manager is consistent now: destroying actions or nodes may call back into it.
  std::vector<RefPtr<Action>> dead;
  dead.swap(graveyard_);
  dead.clear();
  for (Node* n : released) n->release();
}

}  // namespace eng
