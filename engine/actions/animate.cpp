/*
 * Turns the progress of an interval action into a sprite frame: startWithTarget() remembers the
 * sprite and its picture, update() picks the frame for the time, and stop() can put the picture
 * back.
 */
#include "engine/actions/animate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/sprite.h"
#include "engine/services/log.h"

namespace eng {

// The base is initialised first, so size() is read before the vector is moved into frames_.
Animate::Animate(std::vector<std::string> frames, float delayPerFrame, bool restore)
    : ActionInterval(static_cast<float>(frames.size()) * std::max(delayPerFrame, 0.f)),
      frames_(std::move(frames)),
      delay_(std::max(delayPerFrame, 0.f)),
      restore_(restore) {}

RefPtr<Animate> Animate::create(std::vector<std::string> frames, float delayPerFrame,
                                bool restore) {
  if (frames.empty()) log("Animate::create: no frames; the sprite will not change");
  return make<Animate>(std::move(frames), delayPerFrame, restore);
}

RefPtr<FiniteTimeAction> Animate::reverse() const {
  return create({frames_.rbegin(), frames_.rend()}, delay_, restore_);
}

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  sprite_ = dynamic_cast<Sprite*>(target);
  if (!sprite_) log("Animate: the node is not a sprite; nothing is shown");
  original_ = sprite_ ? sprite_->getImage() : std::string();
  shown_ = 0;
}

void Animate::stop() {
  // Must come before sprite_ is cleared.
  if (sprite_ && restore_) sprite_->setImage(original_);
  sprite_ = nullptr;
  ActionInterval::stop();
}

void Animate::update(float t) {
  if (!sprite_ || frames_.empty()) return;
  const size_t n = frames_.size();
  // Frame i shows from i/n of the way; the last one stays on at the end.
  float at = std::clamp(t, 0.f, 1.f) * static_cast<float>(n);
  // With 4 frames, t = 0.6 gives 2.4 and so frame 2; t = 1 gives 4, which is capped to 3.
  size_t i = std::min(static_cast<size_t>(at), n - 1);
  // Skips setting the image again while the same frame lasts.
  if (shown_ == i + 1) return;
  shown_ = i + 1;
  sprite_->setImage(frames_[i]);
}

}  // namespace eng
