#include "game/screens/creatures/growth_figures.h"

#include "game/screens/creatures/creature_figure.h"
#include "game/services/helper.h"

namespace growthui {

std::string figureName(int species) { return creaturefigure::animationName(species); }

eng::RefPtr<eng::Armature> standingFigure(int species, bool mirrored) {
  eng::RefPtr<eng::Armature> figure = creaturefigure::standing(species);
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
