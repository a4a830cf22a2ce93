/*
 * Chooses one of three pictures from the button's state at each draw and paints it over the
 * content box, with the title on top. Loading stores names, and only the normal picture affects
 * the button's size.
 */
#include "engine/ui/button.h"

#include "engine/ui/image_view.h"

namespace eng {

Button::Button() {
  touchEnabled_ = true;
  titleStyle_.size = 20;
}

RefPtr<Button> Button::create(const std::string& normal, const std::string& pressed,
                              const std::string& disabled, TextureResType type) {
  auto b = make<Button>();
  b->loadTextures(normal, pressed, disabled, type);
  return b;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled, TextureResType type) {
  normal_ = normal;
  pressed_ = pressed;
  disabled_ = disabled;
  resType_ = type;
  sizeToNormal();
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
  normal_ = name;
  // One resource type serves all three pictures, so the latest load call decides it.
  resType_ = type;
  sizeToNormal();
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
  pressed_ = name;
  resType_ = type;
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
  disabled_ = name;
  resType_ = type;
}

void Button::sizeToNormal() {
  // Without a normal picture the current size is kept, because pictureSize would give zero for an
  // empty name.
  if (scale9_ || normal_.empty()) return;
  setContentSize(pictureSize(normal_));
}

const std::string& Button::currentTexture() const {
  // Tested first, so a dimmed button does not look pressed even while highlighted or focused.
  if (!bright_) return disabled_.empty() ? normal_ : disabled_;
  if ((highlighted_ || focused_) && !pressed_.empty()) return pressed_;
  return normal_;
}

void Button::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  Size s = getContentSize();
  Rect box(0, 0, s.width, s.height);
  Color3B tint = getColor();
  // Without a disabled picture a dimmed button is drawn darker.
  if (!bright_ && disabled_.empty())
    tint = {uint8_t(tint.r / 2), uint8_t(tint.g / 2), uint8_t(tint.b / 2)};
  const std::string& picture = currentTexture();
  if (!picture.empty())
    r.drawImage(world, picture, box, tint, opacity, title_.empty() ? getName() : std::string());
  // Only the picture is darkened; the title keeps its own colour on a dimmed button.
  if (!title_.empty()) r.drawText(world, title_, box, titleStyle_, opacity);
}

}  // namespace eng
