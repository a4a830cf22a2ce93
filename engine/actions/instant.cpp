/*
 * Each effect lives in update, which step calls once with 1, or a composite calls directly without
 * going through step.
 */
#include "engine/actions/instant.h"

#include "engine/core/node.h"

namespace eng {

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float) {
  // Set before update, so that if a callback restarts this action, the reset made by
  // startWithTarget survives.
  done_ = true;
  update(1);
}

RefPtr<FiniteTimeAction> Show::reverse() const { return Hide::create(); }

void Show::update(float) {
  if (target_) target_->setVisible(true);
}

void Hide::update(float) {
  if (target_) target_->setVisible(false);
}

void Place::update(float) {
  if (target_) target_->setPosition(at_);
}

void CallFunc::update(float) {
  if (fn_) fn_();
}

void CallFuncN::update(float) {
  if (fn_ && target_) fn_(target_);
}

void RemoveSelf::update(float) {
  if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace eng
