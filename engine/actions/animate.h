#pragma once
// Frame animation of a sprite: shows a list of sprite frames, each for the same time.

#include <string>
#include <vector>

#include "engine/actions/interval.h"

namespace eng {

class Sprite;

class Animate : public ActionInterval {
 public:
  // Lasts frames x delayPerFrame. With `restore` the sprite shows its original picture again
  // when the action ends or is stopped.
  Animate(std::vector<std::string> frames, float delayPerFrame, bool restore = false);
  static RefPtr<Animate> create(std::vector<std::string> frames, float delayPerFrame,
                                bool restore = false);
  RefPtr<Action> clone() const override { return create(frames_, delay_, restore_); }
  RefPtr<FiniteTimeAction> reverse() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  const std::vector<std::string>& getFrames() const { return frames_; }

 private:
  std::vector<std::string> frames_;
  float delay_;
  bool restore_;
  Sprite* sprite_ = nullptr;  // the target when it is a sprite
  std::string original_;
  size_t shown_ = 0;  // index of the frame on show + 1; 0 before the first
};

}  // namespace eng
