// The tutorial's overlay. The steps' own actions belong to the screens that place them.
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

}  // namespace

void TutorialHelper::addTutorialToStage(eng::Node* layer, std::function<void(eng::Node*)> callback,
                                        eng::Vec2 centre, eng::Size size, float scale,
                                        float pointerOffsetY) {
  if (!layer) return;
  // The sheet has to be in the cache before the hand is created, because the sprite and its
  // animation look their frames up by name.
  eng::SpriteFrameCache::shared().addSpriteFramesWithFile(kHandSheet, kHandTexture);
  const std::vector<std::string> frames = handFrames();

  layer->removeChildByTag(kHandTag);
  auto hand = eng::Sprite::createWithSpriteFrameName(frames.front());
  hand->runAction(eng::RepeatForever::create(eng::Animate::create(frames, kHandFrameTime)));
  hand->setTag(kHandTag);
  hand->setPosition(centre + eng::Vec2(0, pointerOffsetY));
  hand->setScale(scale);

  // Parts of an earlier step go first, so that each tag names one child and disableHotSpot and
  // removeTutorial find the current ones.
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

  auto stencil = eng::ColorLayer::create(eng::Color4B{255, 255, 255, 255}, size.width, size.height);
  // The stencil is placed by its lower left corner, hence the half sizes: a 200 x 100 spot centred
  // at (512, 300) starts at (412, 250).
  stencil->setPosition(centre.x - size.width / 2, centre.y - size.height / 2);
  auto clip = eng::ClippingNode::create(stencil);
  clip->setInverted(true);
  clip->setTag(kClipTag);
  layer->addChild(clip);

  // The callback gets the layer, not the tapped item. It is captured as a plain pointer because
  // the item lives below that layer; an owning one would form a cycle.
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
  // Child order matters here: the menu follows the blocker so that the cover does not lie over the
  // hot spot, and the hand comes last.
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
