/*
 * Checks the scene tree's basic node behaviour: drawing order, lookup and removal, refused adds,
 * and the mapping between local, parent and world coordinates. The table-driven tests build a
 * small tree from each case and compare the result with values worked out by hand. A test driver
 * is created first in each test, giving the nodes a director and, for layers, a window size.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/test_driver.h"

using namespace eng;

namespace {

struct ZCase {
  const char* name;
  std::vector<int> zs;             // z of each child in the order added
  std::vector<int> expectedOrder;  // indices of children in drawing order
};

class ZOrder : public testing::TestWithParam<ZCase> {};

TEST_P(ZOrder, ChildrenSortByZThenArrival) {
  TestDriver d;
  auto parent = Node::create();
  // Plain pointers suffice for comparing identity, because the parent holds the children after
  // each loop pass ends.
  std::vector<Node*> kids;
  for (int z : GetParam().zs) {
    auto c = Node::create();
    parent->addChild(c, z);
    kids.push_back(c.get());
  }
  std::vector<int> order;
  // Translates the parent's child list back into insertion indices, so it can be compared with the
  // expected order.
  for (auto& c : parent->getChildren())
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i] == c.get()) order.push_back(static_cast<int>(i));
  EXPECT_EQ(order, GetParam().expectedOrder);
}

// In the mixed case the two children at z -1 come first as 1 and 4, then those at 0 as 0 and 3,
// then the one at 3 as 2; equal z keeps the order of arrival.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZOrder,
    testing::Values(ZCase{"ascending", {0, 1, 2}, {0, 1, 2}},
                    ZCase{"descending", {2, 1, 0}, {2, 1, 0}},
                    ZCase{"equalKeepsInsertion", {5, 5, 5, 5}, {0, 1, 2, 3}},
                    ZCase{"mixedWithNegative", {0, -1, 3, 0, -1}, {1, 4, 0, 3, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Node, ReorderMovesChildBehindLaterEqualZ) {
  TestDriver d;
  auto parent = Node::create();
  auto a = Node::create(), b = Node::create();
  parent->addChild(a, 1);
  parent->addChild(b, 1);
  a->setLocalZOrder(1);  // re-setting the same z counts as arriving again
  EXPECT_EQ(parent->getChildren().front().get(), b.get());
}

TEST(Node, FindByTagAndNameAndRemove) {
  TestDriver d;
  auto root = Node::create();
  auto a = Node::create();
  // The third argument's type picks the overload: an int sets the tag, a string sets the name.
  root->addChild(a, 0, 7);
  auto b = Node::create();
  root->addChild(b, 0, "b");
  auto deep = Node::create();
  b->addChild(deep, 0, "deep");
  EXPECT_EQ(root->getChildByTag(7), a.get());
  EXPECT_EQ(root->getChildByName("b"), b.get());
  // getChildByName looks at direct children only; findDescendantByName searches deeper.
  EXPECT_EQ(root->getChildByName("deep"), nullptr);
  EXPECT_EQ(root->findDescendantByName("deep"), deep.get());
  root->removeChildByTag(7);
  EXPECT_EQ(root->getChildByTag(7), nullptr);
  // The local reference keeps the removed node alive, so its cleared parent can still be read.
  EXPECT_EQ(a->getParent(), nullptr);
  root->removeAllChildren();
  EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST(Node, AddingAChildThatHasAParentIsRefused) {
  TestDriver d;
  auto p1 = Node::create(), p2 = Node::create(), c = Node::create();
  p1->addChild(c);
  // The returned false is ignored on purpose of the checks below, which look at the tree itself:
  // the child stays with its first parent.
  p2->addChild(c);
  EXPECT_EQ(c->getParent(), p1.get());
  EXPECT_EQ(p2->getChildrenCount(), 0u);
}

struct TransformCase {
  const char* name;
  Vec2 position, anchor;
  Size size;
  float scaleX, scaleY, rotation;
  Vec2 local, expectedWorld;
};

class Transform : public testing::TestWithParam<TransformCase> {};

TEST_P(Transform, LocalPointMapsToWorldAndBack) {
  TestDriver d;
  const auto& c = GetParam();
  auto parent = Node::create();
  parent->setPosition(100, 50);
  auto n = Node::create();
  n->setContentSize(c.size);
  n->setAnchorPoint(c.anchor);
  n->setPosition(c.position);
  n->setScaleX(c.scaleX);
  n->setScaleY(c.scaleY);
  n->setRotation(c.rotation);
  parent->addChild(n);
  Vec2 w = n->convertToWorldSpace(c.local);
  EXPECT_NEAR(w.x, c.expectedWorld.x, 1e-3);
  EXPECT_NEAR(w.y, c.expectedWorld.y, 1e-3);
  // The way back inverts the transform, so the scales in the cases must not be zero.
  Vec2 back = n->convertToNodeSpace(w);
  EXPECT_NEAR(back.x, c.local.x, 1e-3);
  EXPECT_NEAR(back.y, c.local.y, 1e-3);
}

// The parent sits at (100, 50), which is part of each expected point. In the mirrored case the
// anchor is at x = 5, so local x = 10 maps to (10 - 5) * -1 = -5 and lands at 95. In the centred
// case (20, 15) is the anchor itself, so it lands on the node's position, (110, 70).
INSTANTIATE_TEST_SUITE_P(
    Cases, Transform,
    testing::Values(
        TransformCase{"plain", {10, 20}, {0, 0}, {40, 30}, 1, 1, 0, {0, 0}, {110, 70}},
        TransformCase{
            "centreAnchor", {10, 20}, {0.5f, 0.5f}, {40, 30}, 1, 1, 0, {20, 15}, {110, 70}},
        TransformCase{"scaled", {0, 0}, {0, 0}, {10, 10}, 2, 3, 0, {10, 10}, {120, 80}},
        TransformCase{"mirrored", {0, 0}, {0.5f, 0}, {10, 10}, -1, 1, 0, {10, 0}, {95, 50}},
        // Positive rotation turns clockwise: the local x axis points down.
        TransformCase{"rotated90", {0, 0}, {0, 0}, {10, 10}, 1, 1, 90, {10, 0}, {100, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Node, BoundingBoxIsInParentSpace) {
  TestDriver d;
  auto n = Node::create();
  n->setContentSize({40, 20});
  n->setAnchorPoint({0.5f, 0.5f});
  n->setPosition(100, 100);
  n->setScale(2);
  // Scaling makes the box 80 by 40, and centring it on (100, 100) puts its lower corner at (60,
  // 80).
  Rect r = n->getBoundingBox();
  EXPECT_FLOAT_EQ(r.minX(), 60);
  EXPECT_FLOAT_EQ(r.minY(), 80);
  EXPECT_FLOAT_EQ(r.size.width, 80);
  EXPECT_FLOAT_EQ(r.size.height, 40);
}

TEST(Node, LayersIgnoreAnchorAndFillTheWindow) {
  TestDriver d(Size{1366, 768});
  auto layer = Layer::create();
  EXPECT_FLOAT_EQ(layer->getContentSize().width, 1366);
  layer->setPosition(171, 0);
  // The layer's local origin lands exactly on its position; an anchor that counted would shift it
  // by a share of the 1366-point width.
  EXPECT_NEAR(layer->convertToWorldSpace({0, 0}).x, 171, 1e-4);
}

}  // namespace
