/*
 * Draws a subtree through a mask made by another node, the stencil. The stencil is held apart from
 * the child list, so its enter, exit and draw calls are forwarded by hand. Drawing brackets the
 * stencil and then the ordinary children between the renderer's stencil calls, while passes()
 * judges a point by content rectangles alone.
 */
#include "engine/core/clipping_node.h"

#include "engine/core/renderer.h"

namespace eng {

RefPtr<ClippingNode> ClippingNode::create(RefPtr<Node> stencil) {
  auto c = make<ClippingNode>();
  c->setStencil(std::move(stencil));
  return c;
}

void ClippingNode::setStencil(RefPtr<Node> stencil) {
  if (stencil_ && running_) stencil_->onExit();
  stencil_ = std::move(stencil);
  if (stencil_ && running_) stencil_->onEnter();
}

bool ClippingNode::passes(Vec2 world) const {
  if (!stencil_) return !inverted_;
  // The stencil is laid out in this node's space.
  Affine t = stencil_->nodeToParentTransform().then(nodeToWorldTransform());
  Vec2 p = t.inverse().apply(world);
  Size s = stencil_->getContentSize();
  bool inside = Rect(0, 0, s.width, s.height).contains(p);
  for (auto& c : stencil_->getChildren()) {
    Affine ct = c->nodeToParentTransform().then(t);
    Vec2 q = ct.inverse().apply(world);
    Size cs = c->getContentSize();
    if (Rect(0, 0, cs.width, cs.height).contains(q)) inside = true;
  }
  return inverted_ ? !inside : inside;
}

void ClippingNode::onEnter() {
  Node::onEnter();
  if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
  if (stencil_) stencil_->onExit();
  Node::onExit();
}

void ClippingNode::visit(Renderer& r, const Affine& parentWorld, float parentOpacity) {
  if (!visible_) return;
  if (!stencil_) {
    if (!inverted_) return;  // an empty mask shows nothing; inverted shows everything
    Node::visit(r, parentWorld, parentOpacity);
    return;
  }
  Affine world = nodeToParentTransform().then(parentWorld);
  r.beginStencil(inverted_);
  // The stencil lives in this node's space, so it gets `world`; Node::visit below applies this
  // node's transform itself and must get parentWorld, or the transform would count twice.
  stencil_->visit(r, world, 1.0f);
  r.beginClippedContent();
  Node::visit(r, parentWorld, parentOpacity);
  r.endStencil();
}

}  // namespace eng
