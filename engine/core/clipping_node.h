#pragma once
// Clips its children to the shape its stencil node draws (or to everything outside it).

#include "engine/core/node.h"

namespace eng {

class ClippingNode : public Node {
 public:
  ClippingNode() = default;
  static RefPtr<ClippingNode> create(RefPtr<Node> stencil = nullptr);
  void setStencil(RefPtr<Node> stencil);
  Node* getStencil() const { return stencil_.get(); }
  void setInverted(bool on) { inverted_ = on; }
  bool isInverted() const { return inverted_; }
  void setAlphaThreshold(float t) { alphaThreshold_ = t; }
  float getAlphaThreshold() const { return alphaThreshold_; }
  // Whether a world point is visible through the clip (inside the stencil, or outside when
  // inverted).
  bool passes(Vec2 world) const;

  void onEnter() override;
  void onExit() override;
  void visit(Renderer& r, const Affine& parentWorld, float parentOpacity) override;

 private:
  RefPtr<Node> stencil_;
  bool inverted_ = false;
  float alphaThreshold_ = 1;
};

}  // namespace eng
