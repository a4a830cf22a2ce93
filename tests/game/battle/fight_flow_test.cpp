// A whole campaign battle from the stored profile: the new player's team on stage 1, from the
// start animation to the victory menu, and the profile the victory saved.

#include "engine/ui/ui_layer.h"
#include "game/screens/battle/fight_menu.h"
#include "game/screens/battle/lost_menu.h"
#include "game/screens/battle/win_menu.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/battle/battle_test_env.h"

namespace battletest {
namespace {

// Plays campaign battles on the game's own tables and a stored profile, from building the scene to
// the menu that ends the battle, and then reads the profile back. A profile has to be saved before
// startStage, since the battle takes the player's team from the store. The tests step frames until
// the battle reports a state, then look up the menu among its direct children.
class FightFlowTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    eng::FileUtils::shared().setSearchPaths({LONGGU_RESOURCES, dir()});
    ASSERT_TRUE(Helper::loadCreatureData("KVA Monster List.json"));
    ASSERT_TRUE(Helper::loadLevelData("game level.json"));
    ASSERT_TRUE(Helper::loadBuildingData("building.json"));
    Helper::speedUp() = 1;
    Helper::isEffect() = false;
    Helper::isBackgroundMusic() = false;
  }
  void TearDown() override {
    // These settings are shared and outlive the test, so sound and music are switched back on for
    // the tests that follow.
    Helper::isEffect() = true;
    Helper::isBackgroundMusic() = true;
    BattleTest::TearDown();
  }

  // Returns the first direct child of type T, or null if there is none; deeper descendants are not
  // searched.
  template <class T>
  static T* child(eng::Node* parent) {
    for (auto& c : parent->getChildren()) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }

  FightMenu* startStage(int stage) {
    // The stage goes in through this shared value, because FightMenu::scene takes no argument, so
    // it must be set before the scene is built.
    Helper::currentLevel() = stage;
    auto scene = FightMenu::scene();
    driver().director().replaceScene(scene);
    driver().stepFrames(1);
    return child<FightMenu>(scene.get());
  }
};

TEST_F(FightFlowTest, NewPlayerWinsStageOneAndTheVictoryIsSaved) {
  auto profile = UserProfileManager::initUserProfile();
  UserProfileManager::saveProfile(profile.get());
  const int gold = profile->gold;
  const int gameLevel = profile->gameLevel;
  // A fixed seed keeps the random course of the battle the same from run to run, so that a victory
  // can be asserted.
  eng::Random::shared().seed(11);

  gametest::LogLines log;
  FightMenu* fight = startStage(1);
  for (const std::string& line : log.lines) {
    EXPECT_EQ(line.find("creature_animation"), std::string::npos) << line;
  }
  ASSERT_NE(fight, nullptr);
  EXPECT_EQ(fight->friends->size(), 2u);
  EXPECT_EQ(driver().runningScene()->getName(), FightMenu::kScreen);
  ASSERT_TRUE(driver().stepUntil([&] { return fight->isOver(); }, 40000));
  ASSERT_EQ(fight->getOutcome(), FightMenu::Outcome::kVictory);
  WinMenu* win = child<WinMenu>(fight);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->getLocalZOrder(), FightMenu::kResultsZ);
  EXPECT_EQ(win->getDropList(), fight->dropList);
  ASSERT_TRUE(driver().stepUntil([&] { return win->isLayerBuilt(); }, 600));

  auto saved = UserProfileManager::loadProfile();
  const LevelBaseData* stage = Helper::levelData(1);
  EXPECT_EQ(saved->gold, gold + stage->gold);
  EXPECT_NE(saved->firstLevels.find("level1"), std::string::npos);
  if (gameLevel == 1) {
    EXPECT_EQ(saved->gameLevel, 2);
  }
  // One piece per beaten enemy; captured creatures join the roster (up to four reward
  // pictures, one of which may be the stone).
  int pieces = 0, caught = 0;
  for (const std::string& p : Helper::splitString(fight->dropList, "_")) {
    ++pieces;
    caught += p != "empty";
  }
  // The list ends with "_", as in "empty_78_", which must count as two pieces and not three.
  EXPECT_EQ(pieces, static_cast<int>(fight->enemies->size()));
  int added = static_cast<int>(saved->creatureList->size()) - 2;
  // With 2 caught the roster grows by exactly 2; with 5 it may grow by 3 or 4, depending on
  // whether the stone takes a picture.
  EXPECT_GE(added, std::min(caught, 3));
  EXPECT_LE(added, std::min(caught, 4));
}

TEST_F(FightFlowTest, SurrenderShowsTheDefeatMenuWhichCanReviveTheBattle) {
  auto profile = UserProfileManager::initUserProfile();
  profile->cash = 100;
  UserProfileManager::saveProfile(profile.get());
  FightMenu* fight = startStage(1);
  ASSERT_TRUE(driver().stepUntil([&] { return fight->isStarted(); }, 400));
  driver().stepFrames(20);
  fight->surrender();
  LostMenu* lost = child<LostMenu>(fight);
  ASSERT_NE(lost, nullptr);
  ASSERT_TRUE(driver().stepUntil([&] { return lost->isLayerBuilt(); }, 600));
  lost->reBornCallback(nullptr);
  // The menu is gone after this frame, so lost must not be used again.
  driver().stepFrames(1);
  EXPECT_EQ(child<LostMenu>(fight), nullptr);
  EXPECT_FALSE(fight->isOver());
  EXPECT_EQ(LostMenu::countRevives(fight->reviveMarks), 1);
  // A revive costs 5 of the 100 cash, and reading the store shows that the payment was saved.
  EXPECT_EQ(UserProfileManager::loadProfile()->cash, 95);
  // The battle runs on from its revived state.
  int tick = fight->core().fightTick;
  driver().stepFrames(30);
  EXPECT_GT(fight->core().fightTick, tick);
}

}  // namespace
}  // namespace battletest
