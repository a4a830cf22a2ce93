#include "game/screens/creatures/growth_figures.h"

#include "engine/assets/armature_data.h"
#include "game/services/helper.h"

namespace growthui {

std::string figureName(int species) {
  const CreatureBaseData* s = Helper::creatureData(species);
  std::string name = s ? s->nameEn : std::string();
  Helper::string_replace(name, "+", "");
  return name;
}

eng::RefPtr<eng::Armature> standingFigure(int species, bool mirrored) {
  const std::string name = figureName(species);
  eng::ArmatureDataManager::shared().addArmatureFileInfo("creature_animation/" + name +
                                                         ".ExportJson");
  auto figure = eng::Armature::create(name);
  figure->getAnimation()->play(name + "_stand");
  if (mirrored) figure->setScaleX(-1);
  return figure;
}

int expPercent(const OwnedCreature& c) {
  const CreatureBaseData* s = Helper::creatureData(c.category);
  if (s && c.level >= s->maxLevel) return 100;
  const LevelProgress p = Helper::creatureLevelProgress(c.category, c.ex);
  if (p.nextLevelNeedEx <= 0) return 0;
  return RuleHelper::saturatingInt(static_cast<double>(
      static_cast<float>(p.currentEx) / static_cast<float>(p.nextLevelNeedEx) * 100.0f));
}

}  // namespace growthui
