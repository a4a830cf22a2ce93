/*
 * Builds the battle's shakes, hit effects, numbers, banners and particles as nodes, and leaves
 * engine actions, timers and callbacks to run them. A local RefPtr holds a new node until addChild
 * gives the parent its own hold; the raw pointers returned are borrowed and last only while the
 * node stays in the tree. Effects take themselves away when done, except the skill banner, which
 * stays until bannerDone is called on it.
 */
#include "game/screens/battle/battle_effects.h"

#include "engine/actions/ease.h"
#include "engine/actions/instant.h"
#include "engine/actions/interval.h"
#include "engine/assets/armature.h"
#include "engine/assets/particle_system.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_layer.h"
#include "game/services/helper.h"
#include "game/services/session.h"

namespace BattleEffects {

namespace {

constexpr int kParticleCapacity = 500;

// A particle effect in its own batch at `at` in `parent`; the batch goes once the effect has
// burnt out. Null when the descriptor gave nothing to show.
eng::ParticleBatchNode* particlesAt(eng::Node* parent, const std::string& file, eng::Vec2 at) {
  if (!parent) return nullptr;
  eng::RefPtr<eng::ParticleSystem> system = eng::ParticleSystem::create(file);
  if (!system) return nullptr;
  eng::RefPtr<eng::ParticleBatchNode> batch =
      eng::ParticleBatchNode::create(system->getTexture(), kParticleCapacity);
  batch->addChild(system);
  batch->setPosition(at);
  parent->addChild(batch);
  eng::ParticleBatchNode* raw = batch.get();
  // Checks twice a second whether the particle system has left the batch, so an empty batch can
  // linger for up to half a second. The capture is a raw pointer because a counted one, held by
  // the batch's own timer, would keep the batch alive.
  raw->schedule(
      [raw](float) {
        if (raw->getChildrenCount() == 0) raw->removeFromParent();
      },
      0.5f, "reap");
  return raw;
}

}  // namespace

int offsetX() {
  float width = eng::Director::shared().getWinSize().width;
  return static_cast<int>((width - 1024) * 0.5);
}

// Has to give the same x as Ability::backLocation: a knock-back places the view with that one, and
// the next shake puts it back with this one.
int slotX(int slot, int side) { return slot * (side == 0 ? -100 : 100) + offsetX() + 512; }

std::string skillName(int species) { return Helper::getCreatureNameEn(species, "", ""); }

bool playable(eng::Armature* arm, const std::string& movement) {
  return arm && (arm->isPlaceholder() || arm->getAnimation()->hasMovement(movement));
}

void removeWhenDone(eng::Armature* armature, eng::MovementEventType type, const std::string&) {
  if (type == eng::MovementEventType::COMPLETE && armature) armature->removeFromParent();
}

void shake(eng::Node* view, int side, int slot) {
  // This stops everything the view is running, not just an earlier shake.
  view->stopAllActions();
  // An interrupted shake would leave the view turned and off its slot: start from rest.
  view->setRotation(0);
  if (slot >= 1 && slot <= 4) view->setPositionX(static_cast<float>(slotX(slot, side)));
  float d = side == 0 ? -1.0f : 1.0f;
  // The relative moves cancel out, so the view ends where it began: in a 1280-wide window, slot 2
  // of side 1 goes from 840 to 850 and back, and side 0 from 440 to 430 and back.
  auto out = eng::EaseElasticOut::create(eng::Spawn::create(eng::MoveBy::create(0.5f, {10 * d, 0}),
                                                            eng::RotateBy::create(0.5f, 15 * d)));
  auto back = eng::Spawn::create(eng::MoveBy::create(0.05f, {-10 * d, 0}),
                                 eng::RotateBy::create(0.01f, -15 * d));
  view->runAction(eng::Sequence::create(out, back));
}

void hitEffect(eng::Node* view, int side, const std::string& name, bool dying) {
  if (name.empty()) {
    eng::RefPtr<eng::Armature> hurt = eng::Armature::create("hurt");
    hurt->getAnimation()->setMovementEventCallFunc(
        [dying](eng::Armature* a, eng::MovementEventType type, const std::string&) {
          if (type != eng::MovementEventType::COMPLETE || !a) return;
          if (eng::Node* v = a->getParent(); v && dying) v->setVisible(false);
          a->removeFromParent();
        });
    hurt->getAnimation()->play("Animation1", 0);
    // The armature is a child of the view, so this position is relative to the view and the effect
    // moves with it.
    hurt->setPosition(0, view->getContentSize().height * 0.5f);
    view->addChild(hurt, 100);
    return;
  }
  // An empty name means the default effect above, so showing nothing needs an explicit "none" or a
  // "*".
  if (name == "none" || name.find('*') != std::string::npos) return;
  eng::Node* parent = view->getParent();
  if (!parent) return;
  // Named effects are siblings of the view, so its position can be used as it is, and hiding the
  // view does not hide them.
  eng::Vec2 at = view->getPosition();
  if (name != "fighting_knockback") at.y += 100;
  eng::Armature* effect = playOnce(name, name, parent, at, 1000);
  if (side == 0) effect->setScaleX(-1);
}

void setFloatingNumbersShown(bool shown) { Session::current().floatingNumbersShown = shown; }

void floatingNumber(eng::Node* view, int amount, int height) {
  if (!Session::current().floatingNumbersShown || !view) return;
  eng::Node* parent = view->getParent();
  if (!parent) return;
  bool gain = amount > 0;
  // The digits carry no sign: the atlas starts at "0" and has no glyph for a minus, so the icon
  // tells a gain from a loss. A change of -57 shows "57" beside "reduce.png", and an amount of 0
  // takes the loss look.
  eng::RefPtr<eng::LabelAtlas> digits =
      eng::LabelAtlas::create(std::to_string(gain ? amount : -amount),
                              gain ? "number_heal.png" : "number_hurt.png", 44, 60, "0");
  eng::RefPtr<eng::ImageView> icon = eng::ImageView::create(gain ? "add.png" : "reduce.png");
  icon->setPosition(-20, 0);
  // As a child of the digits, the icon moves and scales with them.
  digits->addChild(icon);
  digits->setAnchorPoint({0, 0.5f});
  digits->setScale(0.7f);
  eng::Vec2 at = view->getPosition();
  digits->setPosition(at.x, at.y + static_cast<float>(height));
  if (gain) {
    particlesAt(parent, "Particles/fighting_heal.plist",
                {at.x, at.y + view->getContentSize().height * 0.5f});
  }
  eng::RefPtr<eng::UILayer> layer = eng::UILayer::create();
  layer->addWidget(digits);
  parent->addChild(layer, 1000);
  // The digits' action captures the layer raw; a counted pointer would form a cycle from layer to
  // digits to action and back. Removing the layer takes the digits and icon with it.
  eng::UILayer* raw = layer.get();
  // Hidden at the top, then taken away: numbers do not pile up over a long battle.
  digits->runAction(eng::Sequence::create(
      eng::MoveTo::create(2.0f, {at.x, static_cast<float>(height) + 350}), eng::Hide::create(),
      eng::CallFunc::create([raw] { raw->removeFromParent(); })));
}

eng::Armature* skillBanner(const std::string& skillName, eng::Node* layer, int side,
                           eng::Vec2 offset) {
  eng::Size win = eng::Director::shared().getWinSize();
  eng::RefPtr<eng::Armature> banner = eng::Armature::create("fighting_skill");
  banner->getAnimation()->play("fighting_skill");
  layer->addChild(banner);

  eng::RefPtr<eng::Sprite> portrait =
      eng::Sprite::createWithSpriteFrameName("f_" + skillName + ".png");
  portrait->setOpacity(0);
  // Anchored by its right edge at x 0, the portrait starts wholly behind the banner's origin and
  // slides inward from there.
  portrait->setAnchorPoint({1, 0});
  portrait->setPosition(0, -89);
  banner->addChild(portrait, 10);
  portrait->runAction(
      eng::Spawn::create(eng::MoveBy::create(0.3f, {336, 0}), eng::FadeIn::create(0.3f)));

  float travel = 600, finalScale = 1;
  if (side == 0) {
    banner->setPosition(eng::Vec2(0, win.height * 0.5f) + offset);
  } else {
    // Mirroring the banner also mirrors its children's motion, so a positive x leads inward from
    // either edge of the window.
    banner->setScaleX(-1);
    banner->setPosition(eng::Vec2(win.width, win.height * 0.5f) + offset);
    // The title is flipped a second time so that it reads the right way round in the mirrored
    // banner. Flipped about its right-edge anchor, it extends beyond the anchor instead of before
    // it, which goes with the shorter travel: a title 400 wide ends up spanning 200 to 600 on both
    // sides.
    travel = 200;
    finalScale = -1;
  }

  eng::RefPtr<eng::Sprite> title =
      eng::Sprite::createWithSpriteFrameName("skill_" + skillName + ".png");
  title->setAnchorPoint({1, 0.5f});
  title->setPosition(0, 20);
  title->setOpacity(0);
  // The starting scale has the sign of the final one, so the title grows without turning over on
  // the way.
  title->setScaleX(finalScale * 0.5f);
  title->setScaleY(0.5f);
  banner->addChild(title, 11);
  title->runAction(eng::Spawn::create(eng::MoveBy::create(0.3f, {travel, 0}),
                                      eng::FadeIn::create(0.3f),
                                      eng::ScaleTo::create(0.3f, finalScale, 1)));
  return banner.get();
}

void bannerDone(eng::Armature* banner) {
  if (!banner) return;
  banner->runAction(eng::Sequence::create(eng::FadeOut::create(0.3f), eng::Hide::create(),
                                          eng::RemoveSelf::create()));
}

void travellingParticles(const std::string& file, eng::Node* from, eng::Node* to, float seconds) {
  if (!from || !to || !from->getParent()) return;
  // Both positions are read once, in the space of the first view's parent, so the two views need a
  // common parent and later movement of the target is not followed.
  eng::ParticleBatchNode* batch = particlesAt(from->getParent(), file, from->getPosition());
  if (!batch) return;
  // The batch may go before it arrives if its particles burn out first, through the timer set in
  // particlesAt.
  batch->runAction(eng::Sequence::create(eng::MoveTo::create(seconds, to->getPosition()),
                                         eng::Hide::create(), eng::RemoveSelf::create()));
}

eng::Armature* playOnce(const std::string& armature, const std::string& movement, eng::Node* parent,
                        eng::Vec2 at, int z) {
  eng::RefPtr<eng::Armature> arm = eng::Armature::create(armature);
  // The callback is set before play so that the completion which removes the armature cannot be
  // missed. The parent must not be null.
  arm->getAnimation()->setMovementEventCallFunc(&removeWhenDone);
  arm->getAnimation()->play(movement, 0);
  arm->setPosition(at);
  parent->addChild(arm, z);
  return arm.get();
}

}  // namespace BattleEffects
