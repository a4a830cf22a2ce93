/*
 * Shows one named picture and looks up picture sizes, for buttons too. Unless scale 9 is on, the
 * content size follows the picture and setSize has no effect.
 */
#include "engine/ui/image_view.h"

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/renderer.h"

namespace eng {

Size pictureSize(const std::string& name) {
  if (name.empty()) return {};
  // A sprite frame takes precedence over a file of the same name.
  if (const SpriteFrame* f = SpriteFrameCache::shared().getSpriteFrame(name))
    return f->originalSize;
  return TextureCache::shared().sizeOf(name);
}

RefPtr<ImageView> ImageView::create(const std::string& image, TextureResType type) {
  auto v = make<ImageView>();
  v->loadTexture(image, type);
  return v;
}

void ImageView::loadTexture(const std::string& image, TextureResType type) {
  image_ = image;
  resType_ = type;
  sizeToPicture();
}

void ImageView::setScale9Enabled(bool on) {
  scale9_ = on;
  // Switching off returns to the picture's size; switching on keeps the current size until setSize
  // is called.
  sizeToPicture();
}

void ImageView::setSize(Size s) {
  // Only a stretched picture takes a size of its own.
  if (scale9_) setContentSize(s);
}

void ImageView::sizeToPicture() {
  if (!scale9_ && !image_.empty()) setContentSize(pictureSize(image_));
}

void ImageView::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  if (image_.empty()) return;
  Size s = getContentSize();
  Affine at = world;
  // Mirrors within the same box before the world transform: at width 100, x = 30 lands on 70.
  if (flipX_) at = Affine{-1, 0, 0, 1, s.width, 0}.then(world);
  Color3B tint = getColor();
  if (!bright_) tint = {uint8_t(tint.r / 2), uint8_t(tint.g / 2), uint8_t(tint.b / 2)};
  r.drawImage(at, image_, Rect(0, 0, s.width, s.height), tint, opacity, getName());
}

}  // namespace eng
