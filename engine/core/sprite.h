#pragma once
// Sprite: a picture by file name or sprite-frame name. Content size follows the picture.

#include "engine/core/node.h"

namespace eng {

class Sprite : public Node {
 public:
  Sprite() = default;
  // A picture file ("loading_bg.png") or, when a sprite frame of that name is cached, the frame.
  static RefPtr<Sprite> create(const std::string& file);
  static RefPtr<Sprite> createWithSpriteFrameName(const std::string& frame);

  void setImage(const std::string& name);
  void setSpriteFrame(const std::string& frameName) { setImage(frameName); }
  const std::string& getImage() const { return image_; }
  // Mirrors without touching the scale.
  void setFlipX(bool on) { flipX_ = on; }
  bool isFlipX() const { return flipX_; }
  void setFlipY(bool on) { flipY_ = on; }
  bool isFlipY() const { return flipY_; }
  // Label drawn on a placeholder when the picture is missing.
  void setPlaceholderLabel(std::string text) { placeholder_ = std::move(text); }

  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

 private:
  std::string image_;
  std::string placeholder_;
  bool flipX_ = false, flipY_ = false;
};

}  // namespace eng
