/*
 * Turns a species number into a playing armature, going through the animation name that picks the
 * file, the armature and its movement.
 */
#include "game/screens/creatures/creature_figure.h"

#include "engine/assets/armature_data.h"
#include "game/services/helper.h"

namespace creaturefigure {

std::string animationName(int species) {
  const CreatureBaseData* s = Helper::creatureData(species);
  if (!s) return "";
  std::string name = s->nameEn;
  Helper::string_replace(name, "+", "");
  return name;
}

eng::RefPtr<eng::Armature> standing(int species) {
  const std::string name = animationName(species);
  // Registered before Armature::create looks the name up. An empty name has no file and falls back
  // to "none" and "none_stand".
  if (!name.empty())
    eng::ArmatureDataManager::shared().addArmatureFileInfo("creature_animation/" + name +
                                                           ".ExportJson");
  auto figure = eng::Armature::create(name.empty() ? "none" : name);
  figure->setName("creatureFigure");
  figure->getAnimation()->play((name.empty() ? "none" : name) + "_stand");
  return figure;
}

}  // namespace creaturefigure
