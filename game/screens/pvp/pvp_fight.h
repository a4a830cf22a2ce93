#pragma once
// The PvP battle: the player's team against the creatures of the opponent's stored record
// (PvpHelper::enemyData), with the bonus of the opponent's flag level, on a random stage
// background. It is the campaign battle's core and view with no drops and no revives; every
// ending shows the PvP result.

#include "engine/core/scene.h"
#include "game/model/pvp_data.h"
#include "game/model/user_profile.h"
#include "game/screens/battle/fight_menu.h"

class PvpFight : public FightMenu {
 public:
  static constexpr const char* kScreen = "PvpFight";
  static constexpr int kBackgrounds = 11;

  // A new scene holding a new battle against PvpHelper::enemyData with the stored roster.
  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<eng::Scene> scene(const FightSetup& setup);
  static eng::RefPtr<PvpFight> create(const FightSetup& setup);

  // The set-up against `opponent` (null: nobody) with `roster`'s team; the background is
  // drawn from the game's random source.
  static FightSetup setupFor(const PvpData* opponent, const CreatureRoster* roster);

  // The start animation, as the battle holds it.
  eng::Armature*& pvpArmature() { return startArmature; }
  // The result shown, or null.
  eng::Node* result() const { return result_; }

 protected:
  void showDefeat() override;
  void showVictory() override;

 private:
  void showResult(bool victory);
  eng::Node* result_ = nullptr;
};
