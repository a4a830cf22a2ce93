// The battle scene: set-up, auras, the turn loop's order inside a frame, deaths and drops, the
// countdown, the speed buttons, surrender and revive.

#include "game/screens/battle/fight_menu.h"

#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/battle_record.h"
#include "tests/game/battle/fight_test_env.h"

namespace battletest {
namespace {

class FightMenuTest : public FightTest {};

TEST_F(FightMenuTest, ChapterOfAStage) {
  struct Case {
    int stage, chapter;
  };
  for (Case c : {Case{1, 1}, Case{11, 1}, Case{12, 2}, Case{22, 2}, Case{23, 3}, Case{121, 11},
                 Case{122, 12}, Case{131, 12}, Case{132, 12}}) {
    EXPECT_EQ(FightMenu::chapterOf(c.stage), c.chapter) << c.stage;
  }
}

TEST_F(FightMenuTest, RewardPercentIsAWholePercentAgainstADraw) {
  eng::Random::shared().seed(3);
  std::vector<float> draws;
  for (int i = 0; i < 500; ++i) draws.push_back(Helper::getRandom(100));
  eng::Random::shared().seed(3);
  int wins = 0, expected = 0;
  for (int i = 0; i < 500; ++i) {
    wins += FightMenu::checkRewardPercent(0.3f);
    expected += draws[i] < 30;
  }
  EXPECT_EQ(wins, expected);
  EXPECT_FALSE(FightMenu::checkRewardPercent(0));
}

TEST_F(FightMenuTest, EmptyStageIsWonOnTheFirstFrameAfterTheStart) {
  start(setup({owned(76, 1)}, {}));
  untilStarted();
  EXPECT_FALSE(fight_->isOver());
  driver().stepFrames(1);
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kVictory);
  EXPECT_EQ(fight_->dropList, "");
  EXPECT_FLOAT_EQ(driver().director().getScheduler().getTimeScale(), 1);
}

TEST_F(FightMenuTest, EmptyTeamLosesOnTheFirstFrameAfterTheStart) {
  auto s = setup({}, {foe(76)});
  s.team->push_back(owned(76, 0));  // in the roster, not in the team
  start(s);
  EXPECT_EQ(fight_->friends->size(), 0u);
  untilStarted();
  driver().stepFrames(1);
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kDefeat);
  EXPECT_EQ(fight_->fightTick, 0);
}

TEST_F(FightMenuTest, SetUpBuildsBothTeamsWithIdsPanelsAndPlaces) {
  start(setup({owned(76, 2), owned(77, 1)}, {foe(78), nullptr, foe(79)}));
  ASSERT_EQ(fight_->friends->size(), 2u);
  EXPECT_EQ(fight_->friends->at(0)->id, "friend2");  // roster order
  EXPECT_EQ(fight_->friends->at(1)->id, "friend1");
  ASSERT_EQ(fight_->enemies->size(), 2u);
  EXPECT_EQ(fight_->enemies->at(1)->id, "enemy3");
  EXPECT_EQ(fight_->friendsAlive, 2);
  EXPECT_EQ(fight_->enemiesAlive, 2);
  EXPECT_FLOAT_EQ(fight_->friends->at(0)->view->getPositionX(), 312);
  EXPECT_FLOAT_EQ(fight_->enemies->at(1)->view->getPositionX(), 812);
  EXPECT_EQ(fight_->targetList, fight_->friends.get());
  eng::UILayer* ui = fight_->getUILayer();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->getWidgetByName("friend2_Panel")->isVisible());
  EXPECT_FALSE(ui->getWidgetByName("friend3_Panel")->isVisible());
  EXPECT_TRUE(ui->getWidgetByName("enemy3_Panel")->isVisible());
  EXPECT_FALSE(ui->getWidgetByName("enemy2_Panel")->isVisible());
  auto* head = eng::seek<eng::ImageView>(ui->getWidgetByName("enemy1_Panel"), "head_ImageView");
  EXPECT_EQ(head->getTexture(), "head_sp78_L.png");
  head = eng::seek<eng::ImageView>(ui->getWidgetByName("friend1_Panel"), "head_ImageView");
  EXPECT_EQ(head->getTexture(), "head_sp77.png");
  EXPECT_TRUE(fight_->x1Button->isEnabled());
  EXPECT_FALSE(fight_->x2Button->isEnabled());
}

TEST_F(FightMenuTest, TeamAurasStackInListOrderOnTheirOwnTeam) {
  start(setup({owned(52, 1), owned(64, 2)}, {foe(76)}));
  for (auto& c : *fight_->friends) {
    // 52: interval, attack and hp +2%; then 64: hp +10% of the raised hp.
    EXPECT_DOUBLE_EQ(c->interval, 66 - 66 * 0.02);
    EXPECT_EQ(c->attack, 10);
    EXPECT_EQ(c->maxHp, 112);
    EXPECT_EQ(c->hp, 112);
  }
  EXPECT_EQ(fight_->enemies->at(0)->maxHp, 100);
}

TEST_F(FightMenuTest, TiesGoToThePlayerAndWithinATeamToTheListOrder) {
  EventLog log;
  start(setup({owned(76, 2), owned(77, 1)}, {foe(78, 0, 100)}));
  untilStarted();
  ASSERT_TRUE(driver().stepUntil([&] { return log.count(BattleEventKind::kAct) >= 3; }, 2000));
  auto acts = log.of(BattleEventKind::kAct);
  EXPECT_EQ(acts[0].actor, "friend2");
  EXPECT_EQ(acts[1].actor, "friend1");
  EXPECT_EQ(acts[2].actor, "enemy1");
  // All three were due at tick 67; each waited for the attack before it, and the clock gains
  // one more tick in the frame an attack starts.
  EXPECT_EQ(acts[0].tick, 67);
  EXPECT_EQ(acts[1].tick, 68);
  EXPECT_EQ(acts[2].tick, 69);
  EXPECT_LT(acts[0].frame, acts[1].frame);
}

TEST_F(FightMenuTest, AttackWaitsForTheMarkerAndThenTheAttackersMovement) {
  for (int speed : {1, 2}) {
    EventLog log;
    Helper::speedUp() = speed;
    start(setup({owned(76, 1)}, {foe(78, 0, 100)}));
    untilStarted();
    ASSERT_TRUE(driver().stepUntil([&] { return log.count(BattleEventKind::kStrike) >= 1; }, 500));
    auto act = log.of(BattleEventKind::kAct)[0];
    auto strike = log.of(BattleEventKind::kStrike)[0];
    // 20 frames of the "attack" marker, then the 30-frame placeholder of the attack movement,
    // both on the scaled clock; the movement starts in the frame the marker ends.
    EXPECT_EQ(strike.frame - act.frame, speed == 1 ? 50u : 25u) << speed;
    EXPECT_EQ(strike.tick, act.tick);  // the clock stands still while the attack plays
    auto damage = log.of(BattleEventKind::kDamage);
    ASSERT_FALSE(damage.empty());
    EXPECT_EQ(damage[0].tick, strike.tick);
    EXPECT_EQ(damage[0].frame, strike.frame);
    EXPECT_EQ(damage[0].actor, "friend1");
    EXPECT_EQ(damage[0].target, "enemy1");
  }
}

TEST_F(FightMenuTest, ClockGainsOneTwoOrThreeTicksPerFrameAndTheCountdownFollowsTheScale) {
  for (int speed : {1, 2, 3}) {
    Helper::speedUp() = speed;
    start(setup({owned(76, 1)}, {foe(78)}));
    untilStarted();
    driver().stepFrames(2);
    int t0 = fight_->fightTick;
    driver().stepFrames(10);
    EXPECT_EQ(fight_->fightTick - t0, 10 * speed);
    EXPECT_FLOAT_EQ(driver().director().getScheduler().getTimeScale(), static_cast<float>(speed));
    driver().stepFrames(48);  // one real second since the start
    EXPECT_EQ(fight_->countdown, 300 - speed) << speed;
  }
}

TEST_F(FightMenuTest, SpeedButtonsCycleAndSetTheScaleAndTheSharedSpeed) {
  start(setup({owned(76, 1)}, {foe(78, 0, 100)}));
  untilStarted();
  fight_->x1_ButtonCallback(fight_->x1Button, eng::TouchEventType::Ended);
  EXPECT_EQ(Helper::speedUp(), 2);
  EXPECT_TRUE(fight_->x2Button->isEnabled());
  EXPECT_FALSE(fight_->x1Button->isEnabled());
  EXPECT_FLOAT_EQ(driver().director().getScheduler().getTimeScale(), 2);
  fight_->x2_ButtonCallback(fight_->x2Button, eng::TouchEventType::Ended);
  EXPECT_EQ(Helper::speedUp(), 3);
  EXPECT_TRUE(fight_->x3Button->isEnabled());
  fight_->x3_ButtonCallback(fight_->x3Button, eng::TouchEventType::Ended);
  EXPECT_EQ(Helper::speedUp(), 1);
  EXPECT_TRUE(fight_->x1Button->isEnabled());
  EXPECT_TRUE(fight_->setSpeed(3));
  EXPECT_EQ(fight_->currentSpeed(), 3);
  EXPECT_FALSE(fight_->setSpeed(4));
  // Only a touch that ends acts.
  fight_->x3_ButtonCallback(fight_->x3Button, eng::TouchEventType::Began);
  EXPECT_EQ(fight_->currentSpeed(), 3);
}

TEST_F(FightMenuTest, DeathsAreCountedOnePerFrameAndEachAddsOneDropPiece) {
  EventLog log;
  // AttackAll at ratio 0.3 with attack 400: every roll kills everyone. The enemies are slow,
  // so none of them (dead but not yet counted) acts in between.
  Helper::allCreatureData()->at(36)->attack = 400;
  Helper::allCreatureData()->at(36)->skillChance = kAlways;
  for (int s : {78, 79, 80}) Helper::allCreatureData()->at(s)->speed = 1;
  start(setup({owned(36, 1)}, {foe(78, 1.0f), foe(79, 0), foe(80, 1.0f)}));
  untilOver();
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kVictory);
  auto deaths = log.of(BattleEventKind::kDeath);
  ASSERT_EQ(deaths.size(), 3u);
  EXPECT_EQ(deaths[1].frame, deaths[0].frame + 1);
  EXPECT_EQ(deaths[2].frame, deaths[1].frame + 1);
  EXPECT_EQ(fight_->dropList, "78_empty_80_");
  EXPECT_EQ(fight_->enemiesAlive, 0);
  for (auto& e : *fight_->enemies) {
    EXPECT_EQ(e->location, BaseActor::kDeadLocation);
    EXPECT_FALSE(e->view->isVisible());
  }
  auto* panel = fight_->getUILayer()->getWidgetByName("enemy2_Panel");
  EXPECT_EQ(eng::seek<eng::ImageView>(panel, "head_ImageView")->getTexture(), "f_dead.png");
  EXPECT_FLOAT_EQ(eng::seek<eng::LoadingBar>(panel, "hp_LoadingBar")->getPercent(), 0);
}

TEST_F(FightMenuTest, AThornKillIsCountedWhenTheAttackersTeamIsNextAttacked) {
  EventLog log;
  // The enemy (species 16, thorns 60) outlasts two hits; our attacker has 50 hp and always
  // rolls, so its first strike kills it by thorns.
  Helper::allCreatureData()->at(76)->skillChance = kAlways;
  auto team = {owned(76, 1, 1, -5), owned(77, 2)};
  start(setup(team, {foe(16, 0, 100)}));
  untilStarted();
  ASSERT_TRUE(driver().stepUntil([&] { return log.count(BattleEventKind::kStrike) >= 1; }, 500));
  CreatureActor* first = fight_->friends->at(0);
  EXPECT_EQ(first->hp, 0);
  driver().stepFrames(3);
  EXPECT_EQ(first->location, 1);  // the death check still scans the enemies
  EXPECT_EQ(fight_->friendsAlive, 2);
  // friend2 strikes next; the death is seen once the enemy's attack on the friends has begun.
  ASSERT_TRUE(driver().stepUntil([&] { return log.count(BattleEventKind::kDeath) >= 1; }, 800));
  auto acts = log.of(BattleEventKind::kAct);
  ASSERT_EQ(acts.size(), 3u);
  EXPECT_EQ(acts[1].actor, "friend2");
  EXPECT_EQ(acts[2].actor, "enemy1");
  auto death = log.of(BattleEventKind::kDeath)[0];
  EXPECT_EQ(death.actor, "friend1");
  EXPECT_EQ(death.frame, acts[2].frame + 1);
  EXPECT_EQ(fight_->friendsAlive, 1);
}

TEST_F(FightMenuTest, TimeOutAfterThreeHundredSchedulerSecondsIsADefeat) {
  Helper::speedUp() = 3;
  start(setup({owned(76, 1, 1, 100000)}, {foe(78, 0, 100000)}));
  untilStarted();
  driver().stepFrames(5999);
  EXPECT_FALSE(fight_->isOver());
  EXPECT_EQ(fight_->timeLabel->getString(), "00:01");
  driver().stepFrames(1);
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kTimeout);
  EXPECT_EQ(fight_->timeLabel->getString(), "00:00");
  EXPECT_EQ(fight_->fightTick, 0);
  EXPECT_EQ(TimerHelper::fightTime(), 0);
  EXPECT_FLOAT_EQ(driver().director().getScheduler().getTimeScale(), 1);
  EXPECT_EQ(Helper::speedUp(), 3);  // kept for the next battle
}

TEST_F(FightMenuTest, SurrenderEndsTheBattleOnceAndStopsTheClock) {
  EventLog log;
  start(setup({owned(76, 1)}, {foe(78, 0, 100)}));
  untilStarted();
  driver().stepFrames(30);
  fight_->surrender();
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kSurrender);
  EXPECT_EQ(fight_->fightTick, 0);
  int acts = log.count(BattleEventKind::kAct);
  driver().stepFrames(200);
  EXPECT_EQ(log.count(BattleEventKind::kAct), acts);
  fight_->surrender();
  EXPECT_EQ(log.count(BattleEventKind::kEnd), 1);
}

TEST_F(FightMenuTest, ARevivePaidAfterSurrenderingDuringTheStartStartsTheClock) {
  EventLog log;
  start(setup({owned(76, 1)}, {foe(78, 0, 100)}));
  driver().stepFrames(5);
  ASSERT_FALSE(fight_->isStarted());
  fight_->surrender();
  ASSERT_TRUE(fight_->isOver());
  ASSERT_TRUE(driver().stepUntil([&] { return fight_->startArmature == nullptr; }, 600));
  EXPECT_FALSE(fight_->isStarted()) << "a battle given up before its start stays over";
  fight_->reviveMarks += "reborn_";
  fight_->reviveTeam();
  EXPECT_FALSE(fight_->isOver());
  EXPECT_TRUE(fight_->isStarted());
  driver().stepFrames(120);
  EXPECT_GT(fight_->fightTick, 0);
  EXPECT_GT(log.count(BattleEventKind::kAct), 0);
}

TEST_F(FightMenuTest, SurrenderButtonHasNoActionAtTutorialStepEight) {
  TutorialHelper::tutorialIndex() = 8;
  start(setup({owned(76, 1)}, {foe(78)}));
  EXPECT_FALSE(fight_->surrenderButton->hasTouchEventListener());
  TutorialHelper::tutorialIndex() = -1;
  start(setup({owned(76, 1)}, {foe(78)}));
  EXPECT_TRUE(fight_->surrenderButton->hasTouchEventListener());
}

TEST_F(FightMenuTest, ReviveHealsRestoresAndResumesTheBattle) {
  Helper::allCreatureData()->at(78)->attack = 1000;
  start(setup({owned(76, 1), owned(77, 2)}, {foe(78, 0, 1000)}));
  untilOver();
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kDefeat);
  CreatureActor* a = fight_->friends->at(0);
  a->debuffs = "24_";
  fight_->reviveMarks += "reborn_";
  fight_->reviveTeam();
  EXPECT_FALSE(fight_->isOver());
  EXPECT_EQ(fight_->friendsAlive, 2);
  EXPECT_EQ(fight_->countdown, 300);
  for (auto& c : *fight_->friends) {
    EXPECT_EQ(c->hp, c->maxHp);
    EXPECT_EQ(c->location, c->homeSlot());
    EXPECT_TRUE(c->view->isVisible());
    EXPECT_EQ(c->debuffs, "");
    EXPECT_EQ(c->turn, 1);
    EXPECT_EQ(c->clockBase, 0);
  }
  EXPECT_EQ(fight_->enemies->at(0)->turn, 1);
  untilOver();
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kDefeat);
}

TEST_F(FightMenuTest, HeadPanelsShowHpSpeedAndUpToThreeDebuffs) {
  start(setup({owned(76, 1)}, {foe(78, 0, 100)}));
  untilStarted();
  CreatureActor* e = fight_->enemies->at(0);
  e->hp = e->maxHp / 4;
  e->debuffs = "24_3_26_27_";
  driver().stepFrames(1);
  auto* panel = fight_->getUILayer()->getWidgetByName("enemy1_Panel");
  EXPECT_FLOAT_EQ(eng::seek<eng::LoadingBar>(panel, "hp_LoadingBar")->getPercent(), 25);
  EXPECT_GE(eng::seek<eng::LoadingBar>(panel, "speed_LoadingBar")->getPercent(), 0);
  EXPECT_EQ(eng::seek<eng::Label>(panel, "monsterName_TextArea")->getString(), "怪78");
  auto* d1 = eng::seek<eng::ImageView>(panel, "debuff_ImageView1");
  auto* d3 = eng::seek<eng::ImageView>(panel, "debuff_ImageView3");
  EXPECT_TRUE(d1->isVisible());
  EXPECT_EQ(d1->getTexture(), "ability_sp24.png");
  EXPECT_EQ(d3->getTexture(), "ability_sp26.png");
  e->debuffs = "24_";
  driver().stepFrames(1);
  EXPECT_TRUE(d1->isVisible());
  EXPECT_FALSE(d3->isVisible());
}

TEST_F(FightMenuTest, SameSeedSameBattle) {
  auto run = [&] {
    EventLog log;
    eng::Random::shared().seed(99);
    start(setup({owned(36, 1), owned(2, 2), owned(24, 3)},
                {foe(52, 0.5f, 50), foe(64, 0.5f, 50), foe(14, 0.5f)}));
    untilOver();
    std::string text;
    for (auto& e : log.events) text += e.describe() + "\n";
    return text + fight_->dropList;
  };
  std::string first = run();
  EXPECT_GT(first.size(), 1000u);
  EXPECT_EQ(first, run());
}

TEST_F(FightMenuTest, SetUpFromARecord) {
  BattleSetup record;
  record.stage = 3;
  record.enemies = "empty;小龙_3_0_0.5";
  record.team = {"creature1_12_5_1_0_0_0_0", "creature2_24_5_0_0_0_0_0"};
  record.flagLevel = 2;
  FightSetup s;
  std::string error;
  ASSERT_TRUE(FightSetup::fromRecord(record, s, error)) << error;
  EXPECT_TRUE(s.customEnemies);
  EXPECT_TRUE(s.enemies[0]->isEmpty);
  EXPECT_EQ(s.enemies[1]->category, 0);
  EXPECT_FLOAT_EQ(s.enemies[1]->dropChance, 0.5f);
  EXPECT_EQ(s.enemies[2], nullptr);
  EXPECT_EQ(s.team->size(), 2u);
  EXPECT_EQ(s.flagLevel, 2);

  record.enemies = "nobody_1_0_0";
  EXPECT_FALSE(FightSetup::fromRecord(record, s, error));
  EXPECT_NE(error.find("enemy slot 1"), std::string::npos);
  record.enemies = "";
  record.team = {"creature1_12_5_1"};
  EXPECT_FALSE(FightSetup::fromRecord(record, s, error));
  EXPECT_NE(error.find("creature1_12_5_1"), std::string::npos);
}

TEST_F(FightMenuTest, TeardownCancelsSlowTimersAndRestoresTheScale) {
  Helper::speedUp() = 2;
  start(setup({owned(76, 1)}, {foe(78)}));
  untilStarted();
  CreatureActor* a = fight_->friends->at(0);
  CreatureActor* e = fight_->enemies->at(0);
  a->speedDown(e, 0.5, 10);
  eng::RefPtr<CreatureActor> keep(a);
  driver().director().replaceScene(eng::Scene::create());
  driver().stepFrames(2);
  EXPECT_FALSE(a->isSpeedRecoverPending());
  EXPECT_FLOAT_EQ(driver().director().getScheduler().getTimeScale(), 1);
  EXPECT_EQ(fight_->friends, nullptr);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

TEST_F(FightMenuTest, LayoutAndBattleAssetsLoadWithoutComplaint) {
  gametest::LogLines log;
  start(setup({owned(76, 1)}, {foe(78)}));
  untilStarted();
  for (const std::string& line : log.lines) {
    EXPECT_EQ(line.find("FightMenu"), std::string::npos) << line;
    EXPECT_EQ(line.find("sprite sheet"), std::string::npos) << line;
    EXPECT_EQ(line.find("\"animation/"), std::string::npos) << line;
    EXPECT_EQ(line.find("no movement"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace battletest
