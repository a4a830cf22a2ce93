/*
 * Builds a creature's standing animation from its species record and hands it out as a plain node
 * or as an armature.
 */
#include "game/screens/battle/creature_actor.h"

#include "engine/assets/armature_data.h"
#include "game/screens/battle/battle_effects.h"
#include "game/services/helper.h"

CreatureActor::CreatureActor(int index_, const std::string& id_, int side_, int category_,
                             int level_, int x)
    : index(index_), id(id_), side(side_), category(category_), level(level_), placeX(x) {
  const CreatureBaseData* data = Helper::creatureData(category);
  // Without a record the view stays null and the animation name empty, so users of either must
  // allow for that.
  if (!data) return;
  animationName_ = data->nameEn;
  Helper::string_replace(animationName_, "+", "");
  eng::ArmatureDataManager::shared().addArmatureFileInfo("creature_animation/" + animationName_ +
                                                         ".ExportJson");
  eng::RefPtr<eng::Armature> arm = eng::Armature::create(animationName_);
  arm->getAnimation()->play(animationName_ + "_stand");
  arm->setPosition(static_cast<float>(BattleEffects::offsetX() + x), static_cast<float>(kPlaceY));
  if (side == 0) arm->setScaleX(-1);
  view = arm;
}

// The cast also gives null for a view that is not an armature.
eng::Armature* CreatureActor::armature() const { return dynamic_cast<eng::Armature*>(view.get()); }
