#pragma once
// LoadingBar: a picture filled to a percentage from the left or from the right.

#include <string>

#include "engine/ui/widget.h"

namespace eng {

class LoadingBar : public Widget {
 public:
  enum class Direction { Left, Right };  // the side the fill starts from

  LoadingBar() = default;
  static RefPtr<LoadingBar> create() { return make<LoadingBar>(); }
  static RefPtr<LoadingBar> create(const std::string& image, float percent = 0);
  const char* kind() const override { return "LoadingBar"; }

  void loadTexture(const std::string& image, TextureResType type = TextureResType::Local);
  const std::string& getTexture() const { return image_; }
  // Values outside 0..100 are clamped; a value that is not a number reads as 0.
  void setPercent(float percent);
  float getPercent() const { return percent_; }
  void setDirection(Direction d) { direction_ = d; }
  Direction getDirection() const { return direction_; }
  void setScale9Enabled(bool on) { scale9_ = on; }
  bool isScale9Enabled() const { return scale9_; }
  void setSize(Size s) override;

  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

 private:
  std::string image_;
  TextureResType resType_ = TextureResType::Local;
  float percent_ = 0;
  Direction direction_ = Direction::Left;
  bool scale9_ = false;
};

}  // namespace eng
