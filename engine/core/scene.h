#pragma once
// Scene, Layer, ColorLayer: the full-window containers.

#include "engine/core/node.h"

namespace eng {

class Scene : public Node {
 public:
  Scene();
  static RefPtr<Scene> create() { return make<Scene>(); }
};

class Layer : public Node {
 public:
  Layer();
  static RefPtr<Layer> create() { return make<Layer>(); }
};

class ColorLayer : public Layer {
 public:
  // Window-sized when width and height are omitted.
  explicit ColorLayer(Color4B color);
  ColorLayer(Color4B color, float width, float height);
  static RefPtr<ColorLayer> create(Color4B color) { return make<ColorLayer>(color); }
  static RefPtr<ColorLayer> create(Color4B color, float w, float h) {
    return make<ColorLayer>(color, w, h);
  }
  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;
};

}  // namespace eng
