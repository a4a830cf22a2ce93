// The PvP battle: the opponent's stored team with its flag level's bonus, no drops, the PvP
// result as the only ending, the tutorial's PvP step.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/button.h"
#include "game/screens/pvp/pvp_end.h"
#include "game/screens/pvp/pvp_fight.h"
#include "game/services/pvp_helper.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/battle/fight_test_env.h"

namespace {

// Builds an opponent record from text, starts a PvP fight against it and checks how the fight
// ends. startPvp turns the record and the player's team into a setup, builds the scene from that
// and makes it the running one. It sets the inherited fight_ to the same screen as pvp_, so the
// base class's waiting helpers follow this fight. Both are plain pointers into the scene, so a new
// startPvp replaces them and TearDown clears pvp_ first.
class PvpBattle : public battletest::FightTest {
 protected:
  // The stored record of an opponent from its creature list text and flag level.
  static eng::RefPtr<PvpData> opponent(const std::string& creatures, int flagLevel = 0) {
    auto r = eng::make<PvpData>();
    r->username = "rival";
    r->flagLevel = flagLevel;
    r->creatureList = UserProfileManager::StringToArray(creatures);
    return r;
  }
  PvpFight* startPvp(const PvpData* rival, std::vector<eng::RefPtr<OwnedCreature>> team) {
    auto roster = eng::make<CreatureRoster>();
    for (auto& c : team) roster->push_back(c);
    FightSetup s = PvpFight::setupFor(rival, roster.get());
    auto scene = PvpFight::scene(s);
    pvp_ = static_cast<PvpFight*>(scene->getChildByName(PvpFight::kScreen));
    fight_ = pvp_;
    driver().director().replaceScene(scene);
    driver().stepFrames(1);
    return pvp_;
  }
  // Side 1 is the opponent. The -1 for an empty place cannot be mistaken for a creature's health.
  int enemyMaxHp(int home) const {
    for (int i = 0; i < pvp_->core().count; ++i) {
      const battle::Creature& c = pvp_->core().creatures[static_cast<size_t>(i)];
      if (c.side == 1 && c.home == home) return c.maxHp;
    }
    return -1;
  }
  void TearDown() override {
    pvp_ = nullptr;
    FightTest::TearDown();
  }
  PvpFight* pvp_ = nullptr;
};

TEST_F(PvpBattle, AnOpponentWithNobodyInATeamSlotIsBeatenRightAfterTheStart) {
  // The fourth number of a record is the team place: 0 here leaves both creatures out of the
  // fight, while a 2 makes one stand at home 2.
  auto rival = opponent("creature1_5_3_0_0_0_0_0;creature2_6_3_0_0_0_0_0;");
  startPvp(rival.get(), {owned(3, 1)});
  EXPECT_EQ(pvp_->core().alive[1], 0);
  // Nobody is alive on the other side, yet the fight is not decided before it has started.
  EXPECT_FALSE(pvp_->isOver());
  untilStarted();
  ASSERT_TRUE(driver().stepUntil([&] { return pvp_->isOver(); }, 5));
  EXPECT_EQ(pvp_->getOutcome(), battle::Outcome::kVictory);
  ASSERT_NE(pvp_->result(), nullptr);
  EXPECT_NE(dynamic_cast<PvpEnd*>(pvp_->result()), nullptr);
  EXPECT_FALSE(pvp_->surrenderButton->isEnabled());
}

TEST_F(PvpBattle, TheOpposingTeamFightsWithItsOwnFlagLevelsBonus) {
  // Fills rows 11 to 21 with 0, 0.1 and so on up to 1.0, so flag level 3 reads row 14 and gets
  // 0.3.
  changeData([](GameData& d) {
    for (int row = 11; row <= 21; ++row)
      d.buildings->at(static_cast<size_t>(row))->value = 0.1f * (row - 11);
  });
  struct Case {
    int flagLevel;
    float bonus;
  } cases[] = {{0, 0.0f}, {3, 0.3f}, {10, 1.0f}};
  for (const Case& c : cases) {
    // The player's own flag stays at 0 (row 11): its creature is the reference.
    auto rival = opponent("creature1_3_1_2_0_0_0_0;", c.flagLevel);
    startPvp(rival.get(), {owned(3, 1)});
    const int reference = pvp_->creature(pvp_->friends->at(0)).maxHp;
    // Worked out in float and then cut to a whole number: a reference of 155 with a bonus of 0.3
    // gives 201.5 and so 201.
    EXPECT_EQ(enemyMaxHp(2), static_cast<int>(static_cast<float>(reference) * (1 + c.bonus)))
        << "flag level " << c.flagLevel;
    EXPECT_EQ(pvp_->enemies->size(), 1u);
  }
}

TEST_F(PvpBattle, NothingDropsAndTheDefeatShowsThePvpResult) {
  auto rival = opponent("creature1_3_90_1_1000_1000_0_0;creature2_4_90_3_1000_1000_0_0;");
  startPvp(rival.get(), {owned(3, 1)});
  untilOver();
  EXPECT_EQ(pvp_->getOutcome(), battle::Outcome::kDefeat);
  EXPECT_NE(dynamic_cast<PvpEnd*>(pvp_->result()), nullptr);
  // Looks for digits anywhere in the list, whatever else the text holds.
  EXPECT_EQ(pvp_->dropList.find_first_of("0123456789"), std::string::npos);
}

TEST_F(PvpBattle, AWonFightDropsNothing) {
  auto rival = opponent("creature1_3_1_1_0_0_0_0;creature2_4_1_2_0_0_0_0;");
  startPvp(rival.get(), {owned(3, 1, 90, 1000), owned(5, 2, 90, 1000)});
  untilOver();
  EXPECT_EQ(pvp_->getOutcome(), battle::Outcome::kVictory);
  EXPECT_EQ(pvp_->dropList, "empty_empty_");
}

TEST_F(PvpBattle, AtTutorialStepSevenTheSurrenderButtonDoesNothing) {
  // Set before the fight is built, because building it places the step and moves the counter to 8.
  TutorialHelper::tutorialIndex() = 7;
  auto rival = opponent("creature1_3_1_1_0_0_0_0;");
  startPvp(rival.get(), {owned(3, 1)});
  EXPECT_EQ(TutorialHelper::tutorialIndex(), 8);
  untilStarted();
  // The tap itself succeeds; it is the fight that must ignore it.
  ASSERT_TRUE(driver().tapWidget("surrender_Button"));
  driver().stepFrames(2);
  EXPECT_FALSE(pvp_->isOver());
  // Same fight with the tutorial off, to show that the button does surrender otherwise.
  TutorialHelper::tutorialIndex() = -1;
  startPvp(rival.get(), {owned(3, 1)});
  untilStarted();
  ASSERT_TRUE(driver().tapWidget("surrender_Button"));
  driver().stepFrames(2);
  EXPECT_EQ(pvp_->getOutcome(), battle::Outcome::kSurrender);
  EXPECT_NE(dynamic_cast<PvpEnd*>(pvp_->result()), nullptr);
}

TEST_F(PvpBattle, TheBackgroundIsDrawnFromAllEleven) {
  std::set<int> seen;
  for (int i = 0; i < 60; ++i) {
    // Neither a rival nor a team is needed to draw a background.
    FightSetup s = PvpFight::setupFor(nullptr, nullptr);
    ASSERT_GE(s.background, 1);
    ASSERT_LE(s.background, 11);
    seen.insert(s.background);
  }
  // The set drops repeats and the range is checked above, so a size of 11 means each number from 1
  // to 11 came up.
  EXPECT_EQ(seen.size(), 11u);
}

}  // namespace
