/*
 * Keeps its picture by name only: setting it takes the content size from the sprite frame or the
 * texture, and draw hands name, size and mirrored transform to the renderer.
 */
#include "engine/core/sprite.h"

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/renderer.h"

namespace eng {

RefPtr<Sprite> Sprite::create(const std::string& file) {
  auto s = make<Sprite>();
  s->setAnchorPoint({0.5f, 0.5f});
  s->setImage(file);
  return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frame) { return create(frame); }

void Sprite::setImage(const std::string& name) {
  image_ = name;
  // An empty name keeps the previous content size; draw then skips the sprite.
  if (name.empty()) return;
  if (const SpriteFrame* f = SpriteFrameCache::shared().getSpriteFrame(name)) {
    setContentSize(f->originalSize);
  } else {
    setContentSize(TextureCache::shared().sizeOf(name));
  }
}

void Sprite::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  if (image_.empty()) return;
  Affine w = world;
  if (flipX_ || flipY_) {
    Affine flip;
    flip.a = flipX_ ? -1.f : 1.f;
    flip.d = flipY_ ? -1.f : 1.f;
    // Negating x alone would put the picture left of its origin, so the width shifts it back: at
    // width 100, x = 30 lands at -30 + 100 = 70.
    flip.tx = flipX_ ? size_.width : 0;
    flip.ty = flipY_ ? size_.height : 0;
    w = flip.then(world);
  }
  r.drawImage(w, image_, {0, 0, size_.width, size_.height}, color_, opacity,
              placeholder_.empty() ? image_ : placeholder_);
}

}  // namespace eng
