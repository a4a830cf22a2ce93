/*
 * Turns armature descriptors and the species table into plain values for the battle core.
 * Descriptors are registered with the shared armature manager first and their frame counts read
 * afterwards, so both loaders depend on the creature data being loaded already. Both result lists
 * are indexed by species number.
 */
#include "game/screens/battle/battle_timing.h"

#include <algorithm>
#include <string>

#include "engine/assets/armature_data.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"

namespace {

// Frames of a movement as an armature of that name plays it: a placeholder's when the armature
// has no descriptor, kMissing when its descriptor lacks the movement.
int frames(const std::string& armature, const std::string& movement, bool ownLoop) {
  auto data = eng::ArmatureDataManager::shared().getArmatureData(armature);
  if (!data) return 30;
  const eng::MovementData* md = data->movement(movement);
  if (!md) return battle::kMissing;
  // A loop is reported only to a caller that asks for it; the others get the plain length of a
  // looping movement.
  if (ownLoop && md->loop) return battle::kLoops;
  return md->length;
}

}  // namespace

battle::Timing loadBattleTiming() { return loadBattleTiming(nullptr); }

battle::Timing loadBattleTiming(const std::vector<int>* only) {
  // Must run before the first frames() call, which would otherwise find no descriptor and answer
  // 30.
  ViewPopupHelper::initMenuAnimation("FightMenu");
  battle::Timing t;
  t.start = frames("fighting_start", "fighting_start", true);
  t.marker = frames("attack", "attack", false);
  t.lost = frames("lost", "Animation1", false);
  const int n = Helper::allCreatureData() ? static_cast<int>(Helper::allCreatureData()->size()) : 0;
  // Species skipped below, without a record or not in `only`, keep these 30 frames.
  t.attack.assign(static_cast<size_t>(n), 30);
  for (int i = 0; i < n; ++i) {
    const CreatureBaseData* d = Helper::creatureData(i);
    if (!d) continue;
    if (only && std::find(only->begin(), only->end(), i) == only->end()) continue;
    std::string name = d->nameEn;
    Helper::string_replace(name, "+", "");
    eng::ArmatureDataManager::shared().addArmatureFileInfo("creature_animation/" + name +
                                                           ".ExportJson");
    t.attack[static_cast<size_t>(i)] = frames(name, name + "_attack", false);
  }
  return t;
}

std::vector<battle::SpeciesStats> loadSpeciesStats() {
  std::vector<battle::SpeciesStats> out;
  const int n = Helper::allCreatureData() ? static_cast<int>(Helper::allCreatureData()->size()) : 0;
  out.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const CreatureBaseData* d = Helper::creatureData(i);
    // A gap in the table leaves a default row, so later species keep their index.
    if (!d) continue;
    battle::SpeciesStats& s = out[static_cast<size_t>(i)];
    s.present = true;
    s.attack = d->attack;
    s.stamina = d->stamina;
    s.speed = d->speed;
    s.attackGrowth = d->attackGrowth;
    s.staminaGrowth = d->staminaGrowth;
    s.speedGrowth = d->speedGrowth;
    s.skillChance = d->skillChance;
  }
  return out;
}
