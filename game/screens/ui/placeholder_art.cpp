#include "game/screens/ui/placeholder_art.h"

#include "engine/assets/texture_cache.h"
#include "engine/core/renderer.h"
#include "game/services/helper.h"

namespace {

// Evolution families of six (0 to 47), hero families of four (48 to 75), then the singles.
int familyOf(int species) {
  if (species < 48) return species / 6;
  if (species < 76) return 8 + (species - 48) / 4;
  return 15;
}

const eng::Color3B kFamilyColours[16] = {
    {196, 72, 56},   {86, 110, 168}, {98, 140, 84},  {150, 96, 170},
    {70, 150, 160},  {190, 150, 60}, {160, 80, 120}, {110, 110, 110},
    {220, 180, 70},  {90, 170, 210}, {200, 110, 60}, {130, 190, 110},
    {170, 120, 200}, {210, 90, 90},  {80, 130, 110}, {140, 120, 90}};

const eng::Color3B kChapterColours[12] = {{58, 86, 60}, {70, 64, 48}, {92, 44, 36}, {44, 56, 88},
                                          {80, 72, 40}, {40, 76, 84}, {72, 48, 80}, {48, 60, 70},
                                          {90, 60, 40}, {36, 66, 52}, {56, 56, 72}, {84, 36, 52}};

}  // namespace

void registerPlaceholderArt(const GameData& data) {
  eng::PlaceholderHints& hints = eng::PlaceholderHints::shared();
  if (data.creatures) {
    for (size_t i = 0; i < data.creatures->size(); ++i) {
      const CreatureBaseData* d = data.creatures->at(i);
      const int species = static_cast<int>(i);
      eng::PlaceholderHint hint{kFamilyColours[familyOf(species)], d->name};
      std::string armature = d->nameEn;
      Helper::string_replace(armature, "+", "");
      hints.set(armature, hint);
      for (const char* prefix : {"head_", "ability_", "f_", "skill_", "stuff_"})
        hints.set(Helper::getCreatureNameEn(data, species, prefix, ".png"), hint);
      hints.set(Helper::getCreatureNameEn(data, species, "head_", "_L.png"), hint);
    }
  }
  for (int n = 1; n <= 12; ++n) {
    const std::string picture = "stage_bg/stage_" + std::to_string(n) + ".png";
    hints.set(picture, {kChapterColours[n - 1], "第" + std::to_string(n) + "章"});
    // Wide enough for the widest window the fixed height allows in practice.
    eng::TextureCache::shared().setPlaceholderSize(picture, {1366, 768});
  }
}
