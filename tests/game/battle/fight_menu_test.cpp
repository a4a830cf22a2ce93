// The battle scene: set-up, auras, the turn loop's order inside a frame, deaths and drops, the
// countdown, the speed buttons, surrender and revive.

#include "game/screens/battle/fight_menu.h"

#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/battle_record.h"
#include "game/screens/battle/battle_effects.h"
#include "game/screens/battle/creature_actor.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/battle/fight_test_env.h"

namespace battletest {
namespace {

// Drives whole battles on simulated frames and checks the state and events they leave. The usual
// path is that start() builds a scene from a FightSetup, untilStarted() steps past the start
// animation, and further frames run the turn loop. Results are then read from fight_->core(), the
// actors, the widgets, or an EventLog attached to the set-up before the start. The creature
// tables, the speed and the tutorial step are shared static state, so tests change them before
// start(). Events carry a tick and a frame: ticks stand still during an attack while frames go on,
// so order checks need both.
class FightMenuTest : public FightTest {};

// A chapter holds eleven stages counted from 1, which matches (stage - 1) / 11 + 1 in whole
// numbers: stage 11 gives 10 / 11 + 1 = 1 and stage 12 gives 11 / 11 + 1 = 2. The cases sit at
// chapter edges, where an off-by-one would show.
TEST_F(FightMenuTest, ChapterOfAStage) {
  struct Case {
    int stage, chapter;
  };
  for (Case c : {Case{1, 1}, Case{11, 1}, Case{12, 2}, Case{22, 2}, Case{23, 3}, Case{121, 11},
                 Case{122, 12}, Case{131, 12}, Case{132, 12}}) {
    EXPECT_EQ(FightMenu::chapterOf(c.stage), c.chapter) << c.stage;
  }
}

// Places are measured from the middle of a 1024-wide field: a friend in slot n stands at 512 - 100
// * n and an enemy at 512 + 100 * n, so slot 1 gives 412 and 612.
TEST_F(FightMenuTest, BattlefieldRecordsLoadTheirAnimationAndPlaces) {
  auto a = CreatureActor::create(0, "enemy1", 1, 49, 1, 612);
  EXPECT_EQ(a->animationName(), "Quantum1");  // the English name without "+"
  ASSERT_NE(a->armature(), nullptr);
  EXPECT_EQ(a->armature()->getArmatureName(), "Quantum1");
  EXPECT_EQ(a->armature()->getAnimation()->getCurrentMovementID(), "Quantum1_stand");
  EXPECT_FLOAT_EQ(a->view->getPositionX(), 612);
  EXPECT_FLOAT_EQ(a->view->getPositionY(), 179);
  EXPECT_FLOAT_EQ(a->view->getScaleX(), 1);
  EXPECT_EQ(BattleEffects::skillName(49), "quantum1");
  // A friend's view is mirrored with an x scale of -1, where the enemy above keeps 1.
  EXPECT_FLOAT_EQ(CreatureActor::create(0, "friend1", 0, 1, 1, 412)->view->getScaleX(), -1);
  // An unknown species still yields an actor, but its view is null, so code that uses view has to
  // allow for that.
  EXPECT_EQ(CreatureActor::create(0, "enemy1", 1, 95, 1, 612)->view, nullptr);  // no species
  // A wider window keeps the field centred: (1366 - 1024) / 2 = 171 is added to both teams'
  // places.
  driver().director().setWindowSize({1366, 768});
  EXPECT_EQ(BattleEffects::slotX(1, 0), 412 + 171);
  EXPECT_EQ(BattleEffects::slotX(2, 1), 712 + 171);
}

TEST_F(FightMenuTest, FlagBonusIsTheSetUpsLevelNotTheStoresAndOnlyForThePlayer) {
  auto profile = UserProfileManager::loadProfile();
  // The saved profile says level 3 for the whole test. The second pass sets the set-up's level to
  // 0 and must see no bonus, which fails if the battle reads the profile instead.
  profile->buildingFlag = 3;
  UserProfileManager::saveProfile(profile.get());
  // A value of 0.5 in this row raises the base 100 hp by half, to the 150 expected below at level
  // 3.
  Helper::allBuildingData()->at(14)->value = 0.5f;
  for (int level : {3, 0}) {
    auto s = setup({owned(76, 1)}, {foe(76)});
    s.flagLevel = level;
    start(s);
    EXPECT_EQ(fight_->core().creatures[0].maxHp, level == 3 ? 150 : 100) << level;
    EXPECT_EQ(fight_->core().creatures[1].maxHp, 100) << level;
  }
}

// Reaching the start does not decide the battle. The check for a finished side runs in the next
// frame, so one more step is needed before the outcome is set.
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
  // Slot 0 means the creature is owned but not fielded. It must produce no actor, so the team
  // counts as empty although the roster is not.
  s.team->push_back(owned(76, 0));  // in the roster, not in the team
  start(s);
  EXPECT_EQ(fight_->friends->size(), 0u);
  untilStarted();
  driver().stepFrames(1);
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kDefeat);
  // The defeat comes before any turn is played, so the clock has not moved.
  EXPECT_EQ(fight_->core().fightTick, 0);
}

// List position and slot are separate things here. Actors are listed in roster order with the gaps
// left out, while ids, panels and places use the slot: enemy3 is at index 1 because slot 2 is
// null, yet it stands at 512 + 300 = 812.
TEST_F(FightMenuTest, SetUpBuildsBothTeamsWithIdsPanelsAndPlaces) {
  start(setup({owned(76, 2), owned(77, 1)}, {foe(78), nullptr, foe(79)}));
  ASSERT_EQ(fight_->friends->size(), 2u);
  EXPECT_EQ(fight_->friends->at(0)->id, "friend2");  // roster order
  EXPECT_EQ(fight_->friends->at(1)->id, "friend1");
  ASSERT_EQ(fight_->enemies->size(), 2u);
  EXPECT_EQ(fight_->enemies->at(1)->id, "enemy3");
  EXPECT_EQ(fight_->core().alive[0], 2);
  EXPECT_EQ(fight_->core().alive[1], 2);
  EXPECT_FLOAT_EQ(fight_->friends->at(0)->view->getPositionX(), 312);
  EXPECT_FLOAT_EQ(fight_->enemies->at(1)->view->getPositionX(), 812);
  EXPECT_EQ(fight_->core().targetList, 0);
  eng::UILayer* ui = fight_->getUILayer();
  ASSERT_NE(ui, nullptr);
  EXPECT_TRUE(ui->getWidgetByName("friend2_Panel")->isVisible());
  EXPECT_FALSE(ui->getWidgetByName("friend3_Panel")->isVisible());
  EXPECT_TRUE(ui->getWidgetByName("enemy3_Panel")->isVisible());
  EXPECT_FALSE(ui->getWidgetByName("enemy2_Panel")->isVisible());
  auto* head = eng::seek<eng::ImageView>(ui->getWidgetByName("enemy1_Panel"), "head_ImageView");
  // Enemy heads use the "_L" picture of a species and friends the plain one, as the next check
  // shows.
  EXPECT_EQ(head->getTexture(), "head_sp78_L.png");
  head = eng::seek<eng::ImageView>(ui->getWidgetByName("friend1_Panel"), "head_ImageView");
  EXPECT_EQ(head->getTexture(), "head_sp77.png");
  EXPECT_TRUE(fight_->x1Button->isEnabled());
  EXPECT_FALSE(fight_->x2Button->isEnabled());
}

TEST_F(FightMenuTest, TeamAurasStackInListOrderOnTheirOwnTeam) {
  start(setup({owned(52, 1), owned(64, 2)}, {foe(76)}));
  for (auto& a : *fight_->friends) {
    const battle::Creature& c = fight_->creature(a.get());
    // 52: interval, attack and hp +2%; then 64: hp +10% of the raised hp.
    EXPECT_DOUBLE_EQ(c.interval, 66 - 66 * 0.02);
    EXPECT_EQ(c.attack, 10);
    EXPECT_EQ(c.maxHp, 112);
    EXPECT_EQ(c.hp, 112);
  }
  EXPECT_EQ(fight_->creature(fight_->enemies->at(0)).maxHp, 100);
}

TEST_F(FightMenuTest, TiesGoToThePlayerAndWithinATeamToTheListOrder) {
  EventLog log;
  // The roster lists slot 2 before slot 1, so the expected order can come from the list but not
  // from slot numbers. The enemy's extra hp lets it live long enough to take the third turn.
  start(log.on(setup({owned(76, 2), owned(77, 1)}, {foe(78, 0, 100)})));
  untilStarted();
  ASSERT_TRUE(driver().stepUntil([&] { return log.count(battle::EventKind::kAct) >= 3; }, 2000));
  auto acts = log.of(battle::EventKind::kAct);
  EXPECT_EQ(acts[0].actor, "friend2");
  EXPECT_EQ(acts[1].actor, "friend1");
  EXPECT_EQ(acts[2].actor, "enemy1");
  // All three were due at tick 67; each waited for the attack before it, and the clock gains
  // one more tick in the frame an attack starts.
  EXPECT_EQ(acts[0].tick, 67);
  EXPECT_EQ(acts[1].tick, 68);
  EXPECT_EQ(acts[2].tick, 69);
  // Equal due times still never share a frame here, since one attack has to finish before the next
  // begins.
  EXPECT_LT(acts[0].frame, acts[1].frame);
}

TEST_F(FightMenuTest, AttackWaitsForTheMarkerAndThenTheAttackersMovement) {
  for (int speed : {1, 2}) {
    EventLog log;
    // The speed is set before start(), which takes it over as the scheduler's scale. The log is
    // declared inside the loop so that index 0 below belongs to this pass.
    Helper::speedUp() = speed;
    start(log.on(setup({owned(76, 1)}, {foe(78, 0, 100)})));
    untilStarted();
    ASSERT_TRUE(
        driver().stepUntil([&] { return log.count(battle::EventKind::kStrike) >= 1; }, 500));
    auto act = log.of(battle::EventKind::kAct)[0];
    auto strike = log.of(battle::EventKind::kStrike)[0];
    // 20 frames of the "attack" marker, then the 30-frame placeholder of the attack movement,
    // both on the scaled clock; the movement starts in the frame the marker ends.
    EXPECT_EQ(strike.frame - act.frame, speed == 1 ? 50u : 25u) << speed;
    EXPECT_EQ(strike.tick, act.tick);  // the clock stands still while the attack plays
    auto damage = log.of(battle::EventKind::kDamage);
    ASSERT_FALSE(damage.empty());
    // Damage lands in the very frame and tick of the strike, not when the attack begins.
    EXPECT_EQ(damage[0].tick, strike.tick);
    EXPECT_EQ(damage[0].frame, strike.frame);
    EXPECT_EQ(damage[0].actor, "friend1");
    EXPECT_EQ(damage[0].target, "enemy1");
  }
}

// The turn clock counts frames times speed, while the countdown runs on scaled seconds. The two
// are checked apart because an attack holds the clock but not the countdown.
TEST_F(FightMenuTest, ClockGainsOneTwoOrThreeTicksPerFrameAndTheCountdownFollowsTheScale) {
  for (int speed : {1, 2, 3}) {
    Helper::speedUp() = speed;
    start(setup({owned(76, 1)}, {foe(78)}));
    untilStarted();
    // The measured window must end before the first attack, which is due at tick 67 and would stop
    // the clock. At speed 3 the 12 frames up to the second reading reach about tick 36, well short
    // of that.
    driver().stepFrames(2);
    int t0 = fight_->core().fightTick;
    driver().stepFrames(10);
    EXPECT_EQ(fight_->core().fightTick - t0, 10 * speed);
    EXPECT_FLOAT_EQ(driver().director().getScheduler().getTimeScale(), static_cast<float>(speed));
    // 2 + 10 + 48 makes 60 frames, one real second, in which the countdown loses as many seconds
    // as the speed.
    driver().stepFrames(48);  // one real second since the start
    EXPECT_EQ(fight_->core().countdown, 300 - speed) << speed;
  }
}

TEST_F(FightMenuTest, APausedDirectorPausesTheBattle) {
  start(setup({owned(76, 1)}, {foe(78, 0, 100)}));
  untilStarted();
  // Both counters are kept because the tick alone proves little: it also stands still during an
  // attack, while the frame count does not.
  const uint32_t frame = fight_->core().frame;
  const int tick = fight_->core().fightTick;
  driver().director().pause();
  driver().stepFrames(120);
  EXPECT_EQ(fight_->core().frame, frame);
  EXPECT_EQ(fight_->core().fightTick, tick);
  driver().director().resume();
  driver().stepFrames(1);
  EXPECT_EQ(fight_->core().frame, frame + 1) << "no frames caught up after the pause";
}

// The button left enabled is the one for the current speed, and pressing it moves on to the next:
// 1, 2, 3, then back to 1. A press has to update three things together: the shared speed, the
// buttons and the scheduler's scale.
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
  // A speed outside 1 to 3 is refused by returning false, and the current speed stays 3, as the
  // last check confirms.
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
  start(log.on(setup({owned(36, 1)}, {foe(78, 1.0f), foe(79, 0), foe(80, 1.0f)})));
  untilOver();
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kVictory);
  auto deaths = log.of(battle::EventKind::kDeath);
  ASSERT_EQ(deaths.size(), 3u);
  // One death is handled per frame, so three creatures killed by the same blow take three frames
  // in a row to be counted.
  EXPECT_EQ(deaths[1].frame, deaths[0].frame + 1);
  EXPECT_EQ(deaths[2].frame, deaths[1].frame + 1);
  // Pieces follow the order of the deaths. A drop chance of 1 adds the species number and a chance
  // of 0 adds "empty", each closed by an underscore.
  EXPECT_EQ(fight_->dropList, "78_empty_80_");
  EXPECT_EQ(fight_->core().alive[1], 0);
  for (auto& e : *fight_->enemies) {
    // Dead creatures stay in the list and are told apart by their location. Code that walks the
    // enemies has to test it rather than rely on the list's size.
    EXPECT_EQ(fight_->creature(e.get()).location, battle::kDeadLocation);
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
  // An addHp of -5 takes the base 100 hp down to 50, so one point counts for ten hp.
  auto team = {owned(76, 1, 1, -5), owned(77, 2)};
  start(log.on(setup(team, {foe(16, 0, 100)})));
  untilStarted();
  ASSERT_TRUE(driver().stepUntil([&] { return log.count(battle::EventKind::kStrike) >= 1; }, 500));
  CreatureActor* first = fight_->friends->at(0);
  // Hp is already 0, but being out of hp and being counted as dead are two steps. Until the second
  // one, the creature keeps its slot and its place in the alive count.
  EXPECT_EQ(fight_->creature(first).hp, 0);
  driver().stepFrames(3);
  EXPECT_EQ(fight_->creature(first).location, 1);  // the death check still scans the enemies
  EXPECT_EQ(fight_->core().alive[0], 2);
  // friend2 strikes next; the death is seen once the enemy's attack on the friends has begun.
  ASSERT_TRUE(driver().stepUntil([&] { return log.count(battle::EventKind::kDeath) >= 1; }, 800));
  auto acts = log.of(battle::EventKind::kAct);
  // Exactly three attacks prove that friend1, at 0 hp but not yet counted, took no second turn in
  // between.
  ASSERT_EQ(acts.size(), 3u);
  EXPECT_EQ(acts[1].actor, "friend2");
  EXPECT_EQ(acts[2].actor, "enemy1");
  auto death = log.of(battle::EventKind::kDeath)[0];
  EXPECT_EQ(death.actor, "friend1");
  // The scan turns to the friends when the enemy starts its attack, and finds the death in the
  // frame after that.
  EXPECT_EQ(death.frame, acts[2].frame + 1);
  EXPECT_EQ(fight_->core().alive[0], 1);
}

// At speed 3 the 300 scaled seconds take 100 real ones, which is 6000 frames at 60 per second. The
// huge hp on both sides keeps a death from ending the battle sooner.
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
  // Ending a battle resets the clock and the time scale, so the screens that follow run at normal
  // speed. Only the chosen speed survives.
  EXPECT_EQ(fight_->core().fightTick, 0);
  EXPECT_EQ(TimerHelper::fightTime(), 0);
  EXPECT_FLOAT_EQ(driver().director().getScheduler().getTimeScale(), 1);
  EXPECT_EQ(Helper::speedUp(), 3);  // kept for the next battle
}

TEST_F(FightMenuTest, SurrenderEndsTheBattleOnceAndStopsTheClock) {
  EventLog log;
  start(log.on(setup({owned(76, 1)}, {foe(78, 0, 100)})));
  untilStarted();
  driver().stepFrames(30);
  fight_->surrender();
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kSurrender);
  EXPECT_EQ(fight_->core().fightTick, 0);
  int acts = log.count(battle::EventKind::kAct);
  // 200 frames are about three times the 67 ticks a first attack needs, so a clock still running
  // would show up as a new act.
  driver().stepFrames(200);
  EXPECT_EQ(log.count(battle::EventKind::kAct), acts);
  // A second surrender has to do nothing: the end event is sent once per battle.
  fight_->surrender();
  EXPECT_EQ(log.count(battle::EventKind::kEnd), 1);
}

// Giving up during the start animation leaves the battle over but not started. The end of the
// animation must not start it then, so reviveTeam() has to do that itself; otherwise the revived
// battle would stand still.
TEST_F(FightMenuTest, ARevivePaidAfterSurrenderingDuringTheStartStartsTheClock) {
  EventLog log;
  start(log.on(setup({owned(76, 1)}, {foe(78, 0, 100)})));
  driver().stepFrames(5);
  ASSERT_FALSE(fight_->isStarted());
  fight_->surrender();
  ASSERT_TRUE(fight_->isOver());
  // The start armature is cleared when its animation is finished, which makes null the sign that
  // the moment for a normal start has passed.
  ASSERT_TRUE(driver().stepUntil([&] { return fight_->startArmature == nullptr; }, 600));
  EXPECT_FALSE(fight_->isStarted()) << "a battle given up before its start stays over";
  // Both revive tests add this mark before they call reviveTeam(), so keep that order.
  fight_->reviveMarks += "reborn_";
  fight_->reviveTeam();
  EXPECT_FALSE(fight_->isOver());
  EXPECT_TRUE(fight_->isStarted());
  // 120 frames at speed 1 go past tick 67, enough for at least one attack if the clock runs.
  driver().stepFrames(120);
  EXPECT_GT(fight_->core().fightTick, 0);
  EXPECT_GT(log.count(battle::EventKind::kAct), 0);
}

TEST_F(FightMenuTest, SurrenderButtonHasNoActionAtTutorialStepEight) {
  TutorialHelper::tutorialIndex() = 8;
  start(setup({owned(76, 1)}, {foe(78)}));
  EXPECT_FALSE(fight_->surrenderButton->hasTouchEventListener());
  TutorialHelper::tutorialIndex() = -1;
  // A new battle is started after the step changes, so the listener is looked for on a newly built
  // button rather than on the one from step 8.
  start(setup({owned(76, 1)}, {foe(78)}));
  EXPECT_TRUE(fight_->surrenderButton->hasTouchEventListener());
}

TEST_F(FightMenuTest, ReviveHealsRestoresAndResumesTheBattle) {
  // An attack of 1000 kills a friend per hit, and the enemy's extra hp keeps it alive through both
  // halves of the test.
  Helper::allCreatureData()->at(78)->attack = 1000;
  start(setup({owned(76, 1), owned(77, 2)}, {foe(78, 0, 1000)}));
  untilOver();
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kDefeat);
  battle::Creature& a = fight_->core().creatures[0];
  // A mark is planted by hand so that the check for markCount 0 after the revive has something to
  // clear.
  a.marks[0] = 24;
  a.markCount = 1;
  fight_->reviveMarks += "reborn_";
  fight_->reviveTeam();
  EXPECT_FALSE(fight_->isOver());
  EXPECT_EQ(fight_->core().alive[0], 2);
  EXPECT_EQ(fight_->core().countdown, 300);
  // This name hides the creature reference above; here it is the actor. Death had moved each
  // friend to the dead location and hidden its view, so the revive must undo both and not just
  // refill hp.
  for (auto& a : *fight_->friends) {
    const battle::Creature& c = fight_->creature(a.get());
    EXPECT_EQ(c.hp, c.maxHp);
    EXPECT_EQ(c.location, a->homeSlot());
    EXPECT_TRUE(a->view->isVisible());
    EXPECT_FLOAT_EQ(a->view->getPositionX(), static_cast<float>(512 - 100 * a->homeSlot()));
    EXPECT_EQ(c.markCount, 0);
    EXPECT_EQ(c.turn, 1);
    // Turn 1 with a clock base of 0 puts a creature back at the start of its schedule. The enemy's
    // turn is reset as well, so both sides begin again together.
    EXPECT_EQ(c.clockBase, 0);
  }
  EXPECT_EQ(fight_->creature(fight_->enemies->at(0)).turn, 1);
  // Losing a second time shows that the loop really runs again and that new deaths are counted
  // from the restored alive count.
  untilOver();
  EXPECT_EQ(fight_->getOutcome(), FightMenu::Outcome::kDefeat);
}

// The panels copy the battle's state once a frame, so values written straight into the core show
// only after another step.
TEST_F(FightMenuTest, HeadPanelsShowHpSpeedAndUpToThreeDebuffs) {
  start(setup({owned(76, 1)}, {foe(78, 0, 100)}));
  untilStarted();
  battle::Creature& e = fight_->core().creatures[1];
  e.hp = e.maxHp / 4;
  // Four marks meet three pictures: picture n shows marks[n - 1], so the third shows 26 and the
  // fourth mark, 27, has no place.
  e.markCount = 4;
  e.marks[0] = 24;
  e.marks[1] = 3;
  e.marks[2] = 26;
  e.marks[3] = 27;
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
  // Only the count is lowered and the old marks stay in the array. The panel must therefore go by
  // markCount and hide the pictures beyond it.
  e.markCount = 1;
  driver().stepFrames(1);
  EXPECT_TRUE(d1->isVisible());
  EXPECT_FALSE(d3->isVisible());
}

TEST_F(FightMenuTest, SameSeedSameBattle) {
  auto run = [&] {
    EventLog log;
    // Seeding inside run gives both battles the same random state before anything is rolled,
    // including whatever the set-up draws.
    eng::Random::shared().seed(99);
    start(log.on(setup({owned(36, 1), owned(2, 2), owned(24, 3)},
                       {foe(52, 0.5f, 50), foe(64, 0.5f, 50), foe(14, 0.5f)})));
    untilOver();
    std::string text;
    for (auto& e : log.events)
      text += std::string(battle::eventKindName(e.kind)) + " " + e.actor + " " + e.target + " " +
              std::to_string(e.amount) + " " + std::to_string(e.value) + " " +
              std::to_string(e.tick) + " " + std::to_string(e.frame) + "\n";
    // The drops are added to the text so that their rolls are compared too. Frames are part of it
    // as well, which works only because a battle counts them from its own start.
    return text + fight_->dropList;
  };
  std::string first = run();
  // Guards against a hollow pass, in which two almost empty logs would be equal.
  EXPECT_GT(first.size(), 1000u);
  EXPECT_EQ(first, run());
}

TEST_F(FightMenuTest, SetUpFromARecord) {
  BattleSetup record;
  record.stage = 3;
  // Slots are split by semicolons. "empty" yields an entry flagged isEmpty, while slots past the
  // end of the text stay null, so readers must handle both forms.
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
  // The message counts enemy slots from 1, although the array index is 0.
  EXPECT_NE(error.find("enemy slot 1"), std::string::npos);
  record.enemies = "";
  // Four fields where the valid entries above have eight. The whole record is refused and the
  // error quotes the entry. The bad enemy name was taken out first, so it cannot be the cause.
  record.team = {"creature1_12_5_1"};
  EXPECT_FALSE(FightSetup::fromRecord(record, s, error));
  EXPECT_NE(error.find("creature1_12_5_1"), std::string::npos);
}

// fight_ still holds a reference, so the battle object outlives its scene and can be inspected
// after it was taken down.
TEST_F(FightMenuTest, TeardownStopsTheBattleAndRestoresTheScale) {
  Helper::speedUp() = 2;
  start(setup({owned(76, 1)}, {foe(78)}));
  untilStarted();
  CoreOps core(fight_->core());
  // Leaves a timed slow-down pending when the scene goes. The 11 seconds stepped later give it
  // time to fire, which must neither crash nor move the battle.
  core.ops.speedDown(0, 1, 0.5, 10);
  const uint32_t frame = fight_->core().frame;
  driver().director().replaceScene(eng::Scene::create());
  driver().stepFrames(2);
  driver().stepSeconds(11);
  // One more frame is allowed, because the battle may step once before the new scene takes over.
  EXPECT_LE(fight_->core().frame, frame + 1) << "a battle that is gone no longer steps";
  EXPECT_FLOAT_EQ(driver().director().getScheduler().getTimeScale(), 1);
  EXPECT_EQ(fight_->friends, nullptr);
}

}  // namespace
}  // namespace battletest

namespace battletest {
namespace {

TEST_F(FightMenuTest, LayoutAndBattleAssetsLoadWithoutComplaint) {
  // Must exist before start(), since loading happens there and lines logged earlier would not be
  // caught.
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
