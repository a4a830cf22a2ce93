/*
 * Sets up full-window containers with a centred anchor that does not shift their origin, and draws
 * a colour layer as one filled rectangle.
 */
#include "engine/core/scene.h"

#include "engine/core/director.h"
#include "engine/core/renderer.h"

namespace eng {

Scene::Scene() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::currentWinSize());
}

Layer::Layer() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::currentWinSize());
}

ColorLayer::ColorLayer(Color4B color) : ColorLayer(color, -1, -1) {}

ColorLayer::ColorLayer(Color4B color, float width, float height) {
  // One negative dimension is enough to replace both with the window size, so (-1, 50) ignores the
  // 50.
  if (width < 0 || height < 0) {
    Size s = Director::currentWinSize();
    width = s.width;
    height = s.height;
  }
  setContentSize({width, height});
  color_ = {color.r, color.g, color.b};
  opacity_ = color.a;
}

void ColorLayer::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  r.drawRect(world, {0, 0, size_.width, size_.height}, {color_.r, color_.g, color_.b, opacity});
}

}  // namespace eng
