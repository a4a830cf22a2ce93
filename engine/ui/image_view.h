#pragma once
// ImageView: a picture by file or sprite-frame name; optionally stretched (scale 9) to a size.

#include <string>

#include "engine/ui/widget.h"

namespace eng {

class ImageView : public Widget {
 public:
  ImageView() = default;
  static RefPtr<ImageView> create() { return make<ImageView>(); }
  static RefPtr<ImageView> create(const std::string& image,
                                  TextureResType type = TextureResType::Local);
  const char* kind() const override { return "ImageView"; }

  // Without scale 9 the view takes the picture's size (a sprite frame's original size, a
  // file's size, or the placeholder size of a missing picture).
  void loadTexture(const std::string& image, TextureResType type = TextureResType::Local);
  const std::string& getTexture() const { return image_; }
  TextureResType getTextureResType() const { return resType_; }
  void setScale9Enabled(bool on);
  bool isScale9Enabled() const { return scale9_; }
  void setCapInsets(Rect insets) { capInsets_ = insets; }
  Rect getCapInsets() const { return capInsets_; }
  void setSize(Size s) override;
  void setFlipX(bool on) { flipX_ = on; }
  bool isFlipX() const { return flipX_; }

  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

 private:
  void sizeToPicture();
  std::string image_;
  TextureResType resType_ = TextureResType::Local;
  bool scale9_ = false;
  bool flipX_ = false;
  Rect capInsets_;
};

// Size of a picture by name: a cached sprite frame's original size, else the texture cache's.
Size pictureSize(const std::string& name);

}  // namespace eng
