/*
 * Gets a species' animation name and standing figure from creaturefigure, and mirrors the figure
 * by setting its horizontal scale to -1.
 */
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

}  // namespace growthui
