#pragma once
// Layout (Panel): a rectangle that groups widgets, with an optional background colour or picture
// and optional clipping of its children to its rectangle.

#include <string>

#include "engine/ui/widget.h"

namespace eng {

class Layout : public Widget {
 public:
  enum class BackGroundColorType { None, Solid };

  // Anchored at the bottom-left corner, unlike other widgets.
  Layout() { setAnchorPoint({0, 0}); }
  static RefPtr<Layout> create() { return make<Layout>(); }
  const char* kind() const override { return "Panel"; }

  void setBackGroundColorType(BackGroundColorType t) { bgType_ = t; }
  BackGroundColorType getBackGroundColorType() const { return bgType_; }
  // Setting a colour turns the solid background on.
  void setBackGroundColor(Color3B c) {
    bgColor_ = c;
    bgType_ = BackGroundColorType::Solid;
  }
  Color3B getBackGroundColor() const { return bgColor_; }
  void setBackGroundColorOpacity(uint8_t o) { bgOpacity_ = o; }
  uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }
  void setBackGroundImage(const std::string& image, TextureResType type = TextureResType::Local) {
    bgImage_ = image;
    bgImageType_ = type;
  }
  const std::string& getBackGroundImage() const { return bgImage_; }
  void setBackGroundImageScale9Enabled(bool on) { bgScale9_ = on; }
  bool isBackGroundImageScale9Enabled() const { return bgScale9_; }

  void setClippingEnabled(bool on) { clipping_ = on; }
  bool isClippingEnabled() const { return clipping_; }
  bool clipsChildren() const override { return clipping_; }

  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;
  void visit(Renderer& r, const Affine& parentWorld, float parentOpacity) override;

 private:
  BackGroundColorType bgType_ = BackGroundColorType::None;
  Color3B bgColor_{0, 0, 0};
  uint8_t bgOpacity_ = 255;
  std::string bgImage_;
  TextureResType bgImageType_ = TextureResType::Local;
  bool bgScale9_ = false;
  bool clipping_ = false;
};

using Panel = Layout;

}  // namespace eng
