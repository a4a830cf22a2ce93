/*
 * Turns a touch on a sprite into a click report, with a highlight while the finger is down.
 * createWithPic wires the four touch phases only when a handler is given. A press clears isMoved_,
 * a large step sets it, and the release calls the handler if it is still clear.
 */
#include "game/screens/creatures/touch_sprite.h"

#include "game/rules/creature_lists.h"

eng::RefPtr<TouchSprite> TouchSprite::createWithPic(const std::string& frame, int row, int cell,
                                                    Handler handler) {
  auto sprite = eng::make<TouchSprite>();
  sprite->setImage(frame);
  sprite->setScale(kScale);
  sprite->rowIndex_ = row;
  sprite->cellIndex_ = cell;
  sprite->handler_ = std::move(handler);
  if (sprite->handler_) {
    eng::TouchHandler h;
    h.priority = kTouchPriority;
    h.swallows = true;
    TouchSprite* self = sprite.get();  // the handler lives and dies with the sprite
    h.onBegan = [self](const eng::Touch& t) { return self->ccTouchBegan(t); };
    h.onMoved = [self](const eng::Touch& t) { self->ccTouchMoved(t); };
    h.onEnded = [self](const eng::Touch& t) { self->ccTouchEnded(t); };
    h.onCancelled = [self](const eng::Touch& t) { self->ccTouchCancelled(t); };
    sprite->addTouchHandler(std::move(h));
  }
  return sprite;
}

bool TouchSprite::isClickSprite(const eng::Touch& touch) const {
  const eng::Node* parent = getParent();
  if (!parent) return false;
  return getBoundingBox().contains(parent->convertToNodeSpace(touch.location));
}

bool TouchSprite::ccTouchBegan(const eng::Touch& touch) {
  isMoved_ = false;
  if (!isVisible() || !isClickSprite(touch)) return false;
  removeChildByTag(kClickedTag);
  auto clicked = eng::Sprite::createWithSpriteFrameName(kClickedFrame);
  clicked->setAnchorPoint({0, 0});
  // The offset is in the sprite's own space, so at scale 1.5 the -15 shows as 22.5 points in the
  // parent. Any other scale on either axis takes -20.
  const float at = getScaleX() == kScale && getScaleY() == kScale ? -15.f : -20.f;
  clicked->setPosition(at, at);
  addChild(clicked, 0, kClickedTag);
  return true;
}

void TouchSprite::ccTouchMoved(const eng::Touch& touch) {
  const eng::Vec2 step = touch.location - touch.previousLocation;
  // One large step marks the whole touch as a drag; later small steps do not undo it.
  if (rules::isDragStep(step.x, step.y)) isMoved_ = true;
}

void TouchSprite::ccTouchEnded(const eng::Touch&) {
  removeChildByTag(kClickedTag);
  if (isMoved_ || !handler_) return;
  eng::RefPtr<TouchSprite> keep(this);  // the handler may take the grid down
  // Called through a copy, so the function stays alive even if the handler_ member is replaced
  // during the call.
  Handler handler = handler_;
  handler(this);
}

void TouchSprite::ccTouchCancelled(const eng::Touch&) { removeChildByTag(kClickedTag); }
