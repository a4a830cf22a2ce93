#pragma once
// Single-touch dispatch to targeted handlers. Handlers are tried by priority (lower number
// first; equal priority: the one registered first). A handler that accepts "began" gets the
// rest of that touch; a swallowing handler that accepts it hides the touch from the rest.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/geometry.h"

namespace eng {

class Node;

struct Touch {
  Vec2 location;       // design points, origin bottom-left
  Vec2 startLocation;  // where it began
  Vec2 previousLocation;
  int id = 0;
};

struct TouchHandler {
  std::function<bool(const Touch&)> onBegan;
  std::function<void(const Touch&)> onMoved;
  std::function<void(const Touch&)> onEnded;
  std::function<void(const Touch&)> onCancelled;
  int priority = 0;
  bool swallows = false;
  bool enabled = true;
};

class TouchDispatcher {
 public:
  enum class Phase { Began, Moved, Ended, Cancelled };

  // `owner` may be null; a node's handlers are registered while it is in the running tree.
  void add(std::shared_ptr<TouchHandler> handler, const Node* owner);
  void remove(const TouchHandler* handler);
  void removeAllOf(const Node* owner);
  void removeAll();

  // Called by the director once per queued touch event.
  void dispatch(Phase phase, Vec2 location);
  bool isTouching() const { return active_; }
  // While disabled (a scene transition runs) new touches are ignored.
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  size_t handlerCount() const { return handlers_.size(); }
  // The node whose handler first accepted the current (or last) touch's "began"; null when
  // none did or the handler has no node. For telling what took a touch; never dereference a
  // stale one.
  const Node* firstClaimant() const { return firstClaimant_; }

 private:
  struct Entry {
    std::shared_ptr<TouchHandler> handler;
    const Node* owner;
    uint64_t order;
  };
  std::vector<Entry> handlers_;
  std::vector<std::shared_ptr<TouchHandler>> claimed_;  // accepted "began" of the current touch
  Touch touch_;
  bool active_ = false;
  bool enabled_ = true;
  const Node* firstClaimant_ = nullptr;
  uint64_t nextOrder_ = 0;
  int nextTouchId_ = 1;
};

}  // namespace eng
