// The tutorial's overlay. The steps' own actions belong to the screens that place them.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/animate.h"
#include "engine/actions/interval.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/core/clipping_node.h"
#include "engine/core/director.h"
#include "engine/core/menu.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/core/touch.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/ui/tutorial_helper.h"

namespace {

const char* const kHandSheet = "animation/teach/teach.plist";
const char* const kHandTexture = "animation/teach/teach.png";
constexpr int kHandFrames = 26;
constexpr float kHandFrameTime = 0.03f;

// Builds the names teach0001.png to teach0026.png; at kHandFrameTime one round of the animation
// takes 26 x 0.03 = 0.78 s.
std::vector<std::string> handFrames() {
  std::vector<std::string> frames;
  for (int i = 1; i <= kHandFrames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "teach00%02d.png", i);
    frames.emplace_back(name);
  }
  return frames;
}

// Before menus (-128) and every other handler: the guard sees each touch first.
constexpr int kGuardPriority = -129;

// Drawing order of a tree: children below zero, the node, the others.
void drawOrder(eng::Node* n, std::vector<eng::Node*>& out) {
  const auto& kids = n->getChildren();
  size_t i = 0;
  for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) drawOrder(kids[i].get(), out);
  out.push_back(n);
  for (; i < kids.size(); ++i) drawOrder(kids[i].get(), out);
}

// Whether a UI layer drawn above `blocker` (a dialog or a popup opened over the step) would
// take a touch at `world`: that one stays usable.
bool takenAbove(eng::Node* blocker, eng::Vec2 world) {
  eng::Node* root = blocker;
  while (root->getParent()) root = root->getParent();
  std::vector<eng::Node*> order;
  drawOrder(root, order);
  auto it = std::find(order.begin(), order.end(), blocker);
  if (it == order.end()) return false;
  for (++it; it != order.end(); ++it) {
    auto* ui = dynamic_cast<eng::UILayer*>(*it);
    if (!ui || !ui->isTouchEnabled() || !ui->isVisibleInTree()) continue;
    // The blocker's own subtree is not above it.
    bool inside = false;
    for (eng::Node* n = ui; n; n = n->getParent()) inside = inside || n == blocker;
    if (!inside && ui->widgetAt(world)) return true;
  }
  return false;
}

// The blocker's touch widget covers the window for the UI layers below it; this guard also
// keeps menus and table views below it (a roster's tiles, say) from every touch outside the
// hot spot, and from touches on the hot spot once its step has fired.
void guardTouches(eng::Node* blocker, eng::Rect hotSpot) {
  eng::TouchHandler guard;
  guard.priority = kGuardPriority;
  guard.swallows = true;
  guard.onBegan = [blocker, hotSpot](const eng::Touch& t) {
    if (!blocker->isVisibleInTree()) return false;
    eng::Node* layer = blocker->getParent();
    auto* menu = layer ? dynamic_cast<eng::Menu*>(layer->getChildByTag(TutorialHelper::kHotSpotTag))
                       : nullptr;
    if (menu && menu->isEnabled() && hotSpot.contains(t.location)) return false;
    return !takenAbove(blocker, t.location);
  };
  guard.onMoved = [](const eng::Touch&) {};
  guard.onEnded = [](const eng::Touch&) {};
  guard.onCancelled = [](const eng::Touch&) {};
  blocker->addTouchHandler(std::move(guard));
}

}  // namespace

void TutorialHelper::addTutorialToStage(eng::Node* layer, std::function<void(eng::Node*)> callback,
                                        eng::Vec2 centre, eng::Size size, float scale,
                                        float pointerOffsetY) {
  // A finished (or never started) tutorial places nothing, whatever the counter says.
  if (!layer || tutorialIndex() < 0) return;
  if (UserProfileManager::loadProfile()->isTutorial) {
    tutorialIndex() = -1;
    return;
  }
  eng::SpriteFrameCache::shared().addSpriteFramesWithFile(kHandSheet, kHandTexture);
  const std::vector<std::string> frames = handFrames();

  layer->removeChildByTag(kHandTag);
  auto hand = eng::Sprite::createWithSpriteFrameName(frames.front());
  hand->runAction(eng::RepeatForever::create(eng::Animate::create(frames, kHandFrameTime)));
  hand->setTag(kHandTag);
  hand->setPosition(centre + eng::Vec2(0, pointerOffsetY));
  hand->setScale(scale);

  for (int tag : {kBlockerTag, kClipTag, kHotSpotTag}) layer->removeChildByTag(tag);
  eng::Size win = eng::Director::shared().getWinSize();
  auto blocker = eng::UILayer::create();
  auto cover = eng::Layout::create();
  cover->setName("tutorial_Panel");
  cover->setTouchEnabled(true);
  cover->setSize(win);
  blocker->addWidget(cover);
  blocker->setTag(kBlockerTag);
  layer->addChild(blocker);
  const eng::Vec2 corner =
      layer->convertToWorldSpace(centre - eng::Vec2(size.width / 2, size.height / 2));
  guardTouches(blocker.get(), eng::Rect(corner.x, corner.y, size.width, size.height));

  auto stencil = eng::ColorLayer::create(eng::Color4B{255, 255, 255, 255}, size.width, size.height);
  stencil->setPosition(centre.x - size.width / 2, centre.y - size.height / 2);
  auto clip = eng::ClippingNode::create(stencil);
  clip->setInverted(true);
  clip->setTag(kClipTag);
  layer->addChild(clip);

  eng::Node* target = layer;
  auto item = eng::MenuItem::create([target, callback](eng::MenuItem*) {
    if (callback) callback(target);
  });
  item->setContentSize(size);
  item->setAnchorPoint({0.5f, 0.5f});
  auto menu = eng::Menu::create();
  menu->setPosition(centre);
  menu->addChild(item);
  menu->setTag(kHotSpotTag);
  layer->addChild(menu);
  layer->addChild(hand);
}

void TutorialHelper::disableHotSpot(eng::Node* layer) {
  if (!layer) return;
  // The cast yields null when no overlay is placed. The blocker stays, so the screen remains
  // covered until removeTutorial or the next step.
  if (auto* menu = dynamic_cast<eng::Menu*>(layer->getChildByTag(kHotSpotTag)))
    menu->setEnabled(false);
}

void TutorialHelper::removeTutorial(eng::Node* layer) {
  if (!layer) return;
  for (int tag : {kBlockerTag, kClipTag, kHotSpotTag, kHandTag}) layer->removeChildByTag(tag);
}
