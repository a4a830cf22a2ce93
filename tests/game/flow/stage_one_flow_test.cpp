// Plays stage 1 with a new player's team on the shipped content, from the start animation to
// the victory menu and on to the stage screen, and checks what was saved.
#include <gtest/gtest.h>

#include "engine/services/random.h"
#include "engine/testing/test_driver.h"
#include "game/screens/battle/fight_menu.h"
#include "game/screens/battle/win_menu.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/data/game_test_env.h"

namespace {

// Runs the real battle scenes on the shipped data tables instead of fixture data, with a driver
// that steps frames and taps widgets as a player would.
class StageOneFlow : public gametest::GameTestEnv {
 protected:
  void SetUp() override {
    GameTestEnv::SetUp();
    // The search paths must be set before the loads below, which pass bare file names. A failed
    // ASSERT in SetUp keeps the test body from running.
    eng::FileUtils::shared().setSearchPaths({LONGGU_RESOURCES, dir()});
    ASSERT_TRUE(Helper::loadCreatureData("KVA Monster List.json"));
    ASSERT_TRUE(Helper::loadLevelData("game level.json"));
    ASSERT_TRUE(Helper::loadBuildingData("building.json"));
    ASSERT_TRUE(Helper::loadMinePercent("minePercent.json"));
    ASSERT_TRUE(Helper::loadNestPercent("nestPercent.json"));
  }

  template <class T>
  T* find() {
    T* found = nullptr;
    driver_.walk([&](eng::Node* n, int) {
      if (!found) found = dynamic_cast<T*>(n);
    });
    return found;
  }

  eng::TestDriver driver_{{1366, 768}};
};

TEST_F(StageOneFlow, NewPlayersTeamWinsStageOneAndTheRewardsAreSaved) {
  eng::RefPtr<UserProfile> before = UserProfileManager::initUserProfile();
  UserProfileManager::saveProfile(before.get());
  // Reading the profile back makes the baseline what the store really holds, so later differences
  // come from the battle and not from saving.
  before = UserProfileManager::loadProfile();
  const LevelBaseData* stage = Helper::levelData(1);
  ASSERT_NE(stage, nullptr);
  ASSERT_EQ(before->gameLevel, 1);

  // Seeding before the scene is created makes the battle's draws from this generator repeat from
  // run to run.
  eng::Random::shared().seed(20261222);
  Helper::currentLevel() = 1;
  Helper::speedUp() = 1;
  driver_.director().runWithScene(FightMenu::scene());
  driver_.stepFrames(1);
  FightMenu* fight = find<FightMenu>();
  ASSERT_NE(fight, nullptr) << driver_.dumpTree();
  EXPECT_FALSE(fight->isStarted()) << "the clock waits for the start animation";
  ASSERT_TRUE(driver_.stepUntil([&] { return fight->isStarted(); }, 600));
  EXPECT_EQ(fight->core().alive[0], 2);  // slots 1 and 4 of the starter roster

  // The limit is 18060 frames: 300 seconds at 60 frames a second, and one second more.
  ASSERT_TRUE(driver_.stepUntil([&] { return fight->isOver(); }, 300 * 60 + 60));
  ASSERT_EQ(fight->getOutcome(), FightMenu::Outcome::kVictory)
      << "stage 1 must be won by a new player's team";
  EXPECT_FLOAT_EQ(driver_.director().getScheduler().getTimeScale(), 1.0f);

  WinMenu* win = nullptr;
  ASSERT_TRUE(driver_.stepUntil(
      [&] {
        // The menu appears only some time after the battle ends, so it is looked up anew on each
        // try until it exists and its layer is built.
        win = find<WinMenu>();
        return win && win->isLayerBuilt();
      },
      600));

  eng::RefPtr<UserProfile> after = UserProfileManager::loadProfile();
  float castle = Helper::buildingData(before->buildingCastle)->value;
  // The castle's value is a fraction added on top, and the sum is cut to a whole number: 50 with a
  // value of 0.05 gives 52.5, so 52.
  int expGain = static_cast<int>(float(stage->ex) + float(stage->ex) * castle);
  EXPECT_EQ(after->gold, before->gold + stage->gold);
  EXPECT_EQ(after->gameLevel, 2);
  EXPECT_EQ(Helper::currentLevel(), 2);
  EXPECT_NE(after->firstLevels.find("level1"), std::string::npos);
  EXPECT_EQ(after->userEx, before->userEx + expGain);
  for (const auto& c : before->creatureList->items()) {
    if (c->location == 0) continue;
    bool seen = false;
    for (const auto& d : after->creatureList->items()) {
      // Creatures are matched by id because captures can make the roster longer.
      if (d->id != c->id) continue;
      seen = true;
      // Each creature in a slot gets a quarter of the player's gain, cut off once more: 54 gives
      // 13.
      EXPECT_EQ(d->ex, c->ex + static_cast<int>(float(expGain) * 0.25f)) << c->id;
      EXPECT_EQ(d->level, Helper::getCreatureLevel(d->category, d->ex)) << c->id;
    }
    EXPECT_TRUE(seen) << c->id;
  }
  int captured = static_cast<int>(after->creatureList->size() - before->creatureList->size());
  // The id counter moves by two for each captured creature, so it does not keep step with the
  // roster size.
  EXPECT_EQ(after->creatureId, before->creatureId + 2 * captured);

  // The button has to accept touches before the tap, or the tap would not reach it.
  ASSERT_TRUE(driver_.stepUntil([&] { return driver_.widgetTouchEnabled("confirm_Button"); }, 300));
  ASSERT_TRUE(driver_.tapWidget("confirm_Button")) << driver_.lastError();
  EXPECT_TRUE(driver_.stepUntil([&] { return driver_.runningSceneName() == "NewLevel"; }, 120))
      << driver_.runningSceneName();
}

}  // namespace
