/*
 * Paints a panel's background colour and picture, and with clipping on wraps the normal visit in a
 * stencil cut to the panel's rectangle.
 */
#include "engine/ui/layout.h"

#include "engine/core/renderer.h"

namespace eng {

void Layout::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  Size s = getContentSize();
  Rect box(0, 0, s.width, s.height);
  if (bgType_ == BackGroundColorType::Solid) {
    // The product is computed as int before the division: 128 and 128 give 16384 / 255 = 64.
    auto a = static_cast<uint8_t>(bgOpacity_ * opacity / 255);
    r.drawRect(world, box, {bgColor_.r, bgColor_.g, bgColor_.b, a});
  }
  if (!bgImage_.empty()) r.drawImage(world, bgImage_, box, getColor(), opacity, getName());
}

void Layout::visit(Renderer& r, const Affine& parentWorld, float parentOpacity) {
  if (!clipping_) {
    Widget::visit(r, parentWorld, parentOpacity);
    return;
  }
  // Leaving before beginStencil() keeps the begin and end calls paired.
  if (!isEnabled() || !isVisible()) return;
  Affine world = nodeToParentTransform().then(parentWorld);
  Size s = getContentSize();
  r.beginStencil(false);
  r.drawRect(world, Rect(0, 0, s.width, s.height), {255, 255, 255, 255});
  r.beginClippedContent();
  Widget::visit(r, parentWorld, parentOpacity);
  r.endStencil();
}

}  // namespace eng
