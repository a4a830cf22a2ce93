/*
 * Routes one touch at a time to handlers kept sorted by priority and registration order. A Began
 * builds the list of claimants; the moves and the end or cancel that follow go to those alone.
 * Callbacks may change the registrations, so dispatch walks copies, and removal edits the
 * claimants as well.
 */
#include "engine/core/touch.h"

#include <algorithm>

#include "engine/core/node.h"

namespace eng {

void TouchDispatcher::add(std::shared_ptr<TouchHandler> handler, const Node* owner) {
  if (!handler) return;
  for (auto& e : handlers_)
    if (e.handler == handler) return;
  Entry e{std::move(handler), owner, nextOrder_++};
  // upper_bound relies on the list being sorted already, so a handler's priority must not change
  // while it is registered.
  auto pos =
      std::upper_bound(handlers_.begin(), handlers_.end(), e, [](const Entry& a, const Entry& b) {
        if (a.handler->priority != b.handler->priority)
          return a.handler->priority < b.handler->priority;
        return a.order < b.order;
      });
  handlers_.insert(pos, std::move(e));
}

void TouchDispatcher::remove(const TouchHandler* handler) {
  std::erase_if(handlers_, [&](const Entry& e) { return e.handler.get() == handler; });
  std::erase_if(claimed_,
                [&](const std::shared_ptr<TouchHandler>& h) { return h.get() == handler; });
}

void TouchDispatcher::removeAllOf(const Node* owner) {
  // Collected first because remove erases from handlers_, which would break a loop over it.
  std::vector<const TouchHandler*> gone;
  for (auto& e : handlers_)
    if (e.owner == owner) gone.push_back(e.handler.get());
  for (auto* h : gone) remove(h);
}

void TouchDispatcher::removeAll() {
  handlers_.clear();
  claimed_.clear();
  active_ = false;
}

void TouchDispatcher::dispatch(Phase phase, Vec2 location) {
  if (phase == Phase::Began) {
    // Checked before the cancel below, so a refused touch leaves an active one running.
    if (!enabled_) return;
    if (active_) {
      // A new touch while one is active: the old one is cancelled first.
      dispatch(Phase::Cancelled, touch_.location);
    }
    touch_ = Touch{location, location, location, nextTouchId_++};
    active_ = true;
    claimed_.clear();
    firstClaimant_ = nullptr;
    // Copy: a handler may register or remove handlers while it runs.
    auto entries = handlers_;
    for (auto& e : entries) {
      auto& h = e.handler;
      if (!h->enabled || !h->onBegan) continue;
      if (h->onBegan(touch_)) {
        if (claimed_.empty()) firstClaimant_ = e.owner;
        claimed_.push_back(h);
        // With priorities 0, 1 and 2 all accepting and only 1 swallowing, 0 and 1 claim the touch
        // and 2 is not asked.
        if (h->swallows) break;
      }
    }
    return;
  }
  if (!active_) return;
  touch_.previousLocation = touch_.location;
  touch_.location = location;
  // The copied shared_ptrs keep a handler alive through its own callback, even if it removes
  // itself there.
  auto claimed = claimed_;
  for (auto& h : claimed) {
    // Skip handlers removed during this dispatch.
    if (std::find(claimed_.begin(), claimed_.end(), h) == claimed_.end()) continue;
    switch (phase) {
      case Phase::Moved:
        if (h->onMoved) h->onMoved(touch_);
        break;
      case Phase::Ended:
        if (h->onEnded) h->onEnded(touch_);
        break;
      case Phase::Cancelled:
        if (h->onCancelled) h->onCancelled(touch_);
        break;
      case Phase::Began:
        break;
    }
  }
  if (phase == Phase::Ended || phase == Phase::Cancelled) {
    active_ = false;
    claimed_.clear();
  }
}

}  // namespace eng
