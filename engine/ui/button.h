#pragma once
// Button: three pictures (normal, pressed, disabled) and an optional title. Touch is on by
// default. A button that is not bright shows its disabled picture and takes no touches.

#include <string>

#include "engine/core/renderer.h"
#include "engine/ui/widget.h"

namespace eng {

class Button : public Widget {
 public:
  Button();
  static RefPtr<Button> create() { return make<Button>(); }
  static RefPtr<Button> create(const std::string& normal, const std::string& pressed = "",
                               const std::string& disabled = "",
                               TextureResType type = TextureResType::Local);
  const char* kind() const override { return "Button"; }

  // An empty pressed or disabled picture falls back to the normal one. Unless scale 9 is on,
  // the button takes the normal picture's size.
  void loadTextures(const std::string& normal, const std::string& pressed,
                    const std::string& disabled, TextureResType type = TextureResType::Local);
  void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::Local);
  void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::Local);
  void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::Local);
  const std::string& getNormalTexture() const { return normal_; }
  const std::string& getPressedTexture() const { return pressed_; }
  const std::string& getDisabledTexture() const { return disabled_; }
  // The picture the button shows in its current state.
  const std::string& currentTexture() const;

  // Scale 9: the pictures stretch to the size set with setSize instead of sizing the button.
  void setScale9Enabled(bool on) { scale9_ = on; }
  bool isScale9Enabled() const { return scale9_; }
  void setCapInsets(Rect insets) { capInsets_ = insets; }
  Rect getCapInsets() const { return capInsets_; }

  void setTitleText(const std::string& text) { title_ = text; }
  const std::string& getTitleText() const { return title_; }
  void setTitleFontName(const std::string& font) { titleStyle_.font = font; }
  const std::string& getTitleFontName() const { return titleStyle_.font; }
  void setTitleFontSize(float size) { titleStyle_.size = size; }
  float getTitleFontSize() const { return titleStyle_.size; }
  void setTitleColor(Color3B c) { titleStyle_.color = c; }
  Color3B getTitleColor() const { return titleStyle_.color; }

  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

 protected:
  bool acceptsTouches() const override { return bright_; }

 private:
  void sizeToNormal();
  std::string normal_, pressed_, disabled_;
  TextureResType resType_ = TextureResType::Local;
  bool scale9_ = false;
  Rect capInsets_;
  std::string title_;
  TextStyle titleStyle_;
};

}  // namespace eng
