// Battle edge cases: what a revive leaves in force, a source's second heal cut, the drop
// marker's two movements, teardown on a scene change, the chapter decorations of the shipped
// resources and the attack sound's name.

#include <functional>

#include "engine/assets/armature.h"
#include "engine/assets/particle_system.h"
#include "engine/services/audio.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/battle/battle_effects.h"
#include "game/screens/battle/fight_menu.h"
#include "game/screens/ui/view_popup_helper.h"
#include "tests/game/battle/fight_test_env.h"

namespace battletest {
namespace {

// Drives battles through FightMenu to pin rules that show up in rare situations, both on the core
// state and on the nodes that display it. The usual path is to edit the species table, build a
// battle with start(setup(...)), wait for untilStarted, then apply operations to the core through
// CoreOps or let the battle run. To have such operations drawn, a test passes the collected events
// to showEvents. Creature indices count the player's team first, then the enemies. Audio goes to a
// recorder that the engine owns and audio_ borrows.
class FightEdgeTest : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    auto recording = std::make_unique<eng::RecordingAudio>();
    // Taken before the move, because recording is null afterwards.
    audio_ = recording.get();
    eng::AudioEngine::shared().setBackend(std::move(recording));
  }
  void TearDown() override {
    eng::AudioEngine::shared().setBackend(nullptr);
    audio_ = nullptr;
    FightTest::TearDown();
  }

  // The battle layer's armatures of `name` (the creatures' views are armatures too).
  std::vector<eng::Armature*> armatures(const std::string& name) const {
    std::vector<eng::Armature*> out;
    for (auto& child : fight_->getChildren()) {
      auto* a = dynamic_cast<eng::Armature*>(child.get());
      if (a && a->getArmatureName() == name) out.push_back(a);
    }
    return out;
  }

  std::vector<eng::ParticleBatchNode*> particleBatches() const {
    std::vector<eng::ParticleBatchNode*> out;
    for (auto& child : fight_->getChildren()) {
      if (auto* b = dynamic_cast<eng::ParticleBatchNode*>(child.get())) out.push_back(b);
    }
    return out;
  }

  std::vector<std::string> attackSounds() const {
    std::vector<std::string> out;
    const std::string prefix = "playEffect music/creature/";
    for (const std::string& call : audio_->calls) {
      // rfind from position 0 is a prefix test. "playEffect music/creature/galioAttack.mp3" comes
      // back as "galioAttack.mp3", and the order of the calls is kept.
      if (call.rfind(prefix, 0) == 0) out.push_back(call.substr(prefix.size()));
    }
    return out;
  }

  eng::RecordingAudio* audio_ = nullptr;
};

TEST_F(FightEdgeTest, ReviveKeepsHealCutAndSlowRatioInForceUntilTheirTimersEnd) {
  EventLog log;
  for (int s : {76, 77, 78}) Helper::allCreatureData()->at(s)->skillChance = kNever;
  start(log.on(setup({owned(76, 1, 1, 100000), owned(77, 2, 1, 100000)}, {foe(78, 0, 100000)})));
  untilStarted();
  const int hero = 0, other = 1, enemy = 2;
  battle::State& st = fight_->core();
  auto c = [&](int i) -> battle::Creature& { return st.creatures[static_cast<size_t>(i)]; };
  using Kind = battle::Timer::Kind;
  CoreOps core(st);
  // The first argument is the source and the second the target. The enemy slows and heal-cuts the
  // hero while the other friend slows the enemy, so both sides have something in force at the
  // revive.
  core.ops.speedDown(enemy, hero, 0.5, 30);
  core.ops.hurtDebuffDown(enemy, hero, 0.3, 30);
  core.ops.speedDown(other, enemy, 0.5, 30);
  // Half of an interval of 66 is 33, which goes on the slowed creature's delay.
  ASSERT_EQ(c(enemy).delay, 33);
  // Let the slowed enemy act once, so that its schedule has moved on.
  ASSERT_TRUE(driver().stepUntil(
      [&] {
        for (auto& e : log.of(battle::EventKind::kStrike))
          if (e.actor == "enemy1") return true;
        return false;
      },
      1000));
  ASSERT_GT(c(enemy).turn, 1);
  // Once the enemy has acted, its clock base holds those 33 and its turn is past 1. The revive has
  // to undo both, so the test makes sure they are set first.
  ASSERT_EQ(c(enemy).clockBase, 33);
  fight_->surrender();
  ASSERT_TRUE(fight_->isOver());

  fight_->reviveMarks += "reborn_";
  fight_->reviveTeam();
  EXPECT_FALSE(fight_->isOver());
  // The revive clears marks, delays and clock bases and puts the turn back to 1, but leaves the
  // ratios and the timers that end them. A creature can thus carry a slow ratio of 0.5 with a
  // delay of 0.
  EXPECT_EQ(c(hero).markCount, 0);
  EXPECT_EQ(c(hero).delay, 0);
  EXPECT_DOUBLE_EQ(c(hero).slowRatio, 0.5);
  EXPECT_DOUBLE_EQ(c(hero).healCut, 0.3);
  EXPECT_EQ(c(enemy).delay, 0);
  EXPECT_EQ(c(enemy).clockBase, 0);
  EXPECT_EQ(c(enemy).turn, 1);
  EXPECT_DOUBLE_EQ(c(enemy).slowRatio, 0.5);
  // Pending timers are looked up by source, not by target: two belong to the enemy and one to the
  // other friend.
  EXPECT_TRUE(pending(st, Kind::kSlowRecover, enemy));
  EXPECT_TRUE(pending(st, Kind::kHealCutRecover, enemy));
  EXPECT_TRUE(pending(st, Kind::kSlowRecover, other));
  // A weaker slow is still refused while the old ratio stands.
  core.ops.speedDown(other, hero, 0.4, 5);
  // An accepted slow would show as a delay above 0, as the 33 did earlier.
  EXPECT_EQ(c(hero).delay, 0);

  // The three timers were started 30 scheduler seconds before they end; the battle ran for
  // less than that before the revive.
  ASSERT_TRUE(driver().stepUntil([&] { return c(hero).healCut == 0; }, 30 * 60));
  // The slow timers were started in the same step as the heal cut, so one more frame lets them end
  // too, whatever their order.
  driver().stepFrames(1);
  EXPECT_DOUBLE_EQ(c(hero).slowRatio, 0);
  EXPECT_DOUBLE_EQ(c(enemy).slowRatio, 0);
  // A slow that ends after a revive must leave the delay at 0; taking the earlier 33 off again
  // would make it negative.
  EXPECT_EQ(c(enemy).delay, 0);
  EXPECT_EQ(c(hero).markCount, 0);
  EXPECT_EQ(c(enemy).markCount, 0);
  EXPECT_EQ(c(enemy).healCutTarget, -1);
  EXPECT_EQ(c(enemy).slowedTarget, -1);
  EXPECT_FALSE(fight_->isOver());
}

// Each source follows one slowed and one heal-cut creature: a second target takes the timer,
// and the first keeps what it was given.
TEST_F(FightEdgeTest, SecondTargetOfOneSourceLeavesTheFirstInForce) {
  // One row per effect: apply puts it on a target and effect reads it back, so both kinds go
  // through the same steps.
  struct Case {
    const char* what;
    std::function<void(battle::Ops&, int, int)> apply;
    std::function<double(const battle::Creature&)> effect;
    double applied;
  };
  const Case cases[] = {
      {"slow", [](battle::Ops& o, int s, int t) { o.speedDown(s, t, 0.5, 10); },
       [](const battle::Creature& t) { return t.slowRatio; }, 0.5},
      {"heal cut", [](battle::Ops& o, int s, int t) { o.hurtDebuffDown(s, t, 0.3, 10); },
       [](const battle::Creature& t) { return t.healCut; }, 0.3},
  };
  for (int s : {76, 78}) Helper::allCreatureData()->at(s)->skillChance = kNever;
  for (const Case& c : cases) {
    start(setup({owned(76, 1, 1, 100000)}, {foe(78, 0, 100000), foe(78, 0, 100000)}));
    untilStarted();
    battle::State& st = fight_->core();
    const battle::Creature& first = st.creatures[1];
    const battle::Creature& second = st.creatures[2];
    CoreOps core(st);
    c.apply(core.ops, 0, 1);
    // The second target is hit 4 s into the first one's 10 s. The check 10.1 s later, at 14.1 s,
    // is past the end of both periods, so a first target with a timer of its own would have
    // recovered by then.
    driver().stepSeconds(4);
    c.apply(core.ops, 0, 2);
    driver().stepSeconds(10.1f);
    EXPECT_DOUBLE_EQ(c.effect(second), 0) << c.what;
    EXPECT_EQ(second.markCount, 0) << c.what;
    EXPECT_DOUBLE_EQ(c.effect(first), c.applied) << c.what;
    // Stops here on a wrong count, because the next line reads marks[0]. The mark is the species
    // of the source.
    ASSERT_EQ(first.markCount, 1) << c.what;
    EXPECT_EQ(first.marks[0], 76) << c.what;
    driver().stepSeconds(60);
    EXPECT_DOUBLE_EQ(c.effect(first), c.applied) << c.what << ": for the rest of the battle";
  }
}

TEST_F(FightEdgeTest, HealCutLeftOnTheFirstTargetStillCutsItsHealing) {
  for (int s : {76, 78}) Helper::allCreatureData()->at(s)->skillChance = kNever;
  start(setup({owned(76, 1, 1, 100000)}, {foe(78, 0, 100000), foe(78, 0, 100000)}));
  untilStarted();
  battle::State& st = fight_->core();
  CoreOps core(st);
  core.ops.hurtDebuffDown(0, 1, 0.3, 10);
  // This cut takes over the source's timer, so when it ends target 2 is restored while target 1
  // keeps 0.3.
  core.ops.hurtDebuffDown(0, 2, 0.3, 10);
  driver().stepSeconds(10.1f);
  // From 50, the same cure of 20 gives 50 + 14 = 64 on the target still cut and 50 + 20 = 70 on
  // the other.
  st.creatures[1].hp = 50;
  st.creatures[2].hp = 50;
  core.ops.cureHp(0, 1, 0, 20);
  core.ops.cureHp(0, 2, 0, 20);
  EXPECT_EQ(st.creatures[1].hp, 64);  // int(20 x 0.7)
  EXPECT_EQ(st.creatures[2].hp, 70);
}

TEST_F(FightEdgeTest, HitsShakeAndFloatANumberAndAMortalOneHidesTheViewWhenItsEffectEnds) {
  for (int s : {76, 78}) {
    Helper::allCreatureData()->at(s)->skillChance = kNever;
    Helper::allCreatureData()->at(s)->speed = 1;  // nobody strikes meanwhile
  }
  start(setup({owned(76, 1, 1, 100000)}, {foe(78, 0, 100000), foe(78)}));
  untilStarted();
  CoreOps core(fight_->core());
  eng::Node* view = fight_->enemies->at(0)->view.get();
  const size_t children = fight_->getChildrenCount();
  core.ops.hurt(0, 1, 0, 10);
  fight_->showEvents(core.events);
  // The number's own UI layer joins the battle layer; the shake runs on the view.
  EXPECT_EQ(fight_->getChildrenCount(), children + 1);
  EXPECT_GT(view->getNumberOfRunningActions(), 0u);
  driver().stepFrames(10);
  // A second hit starts the shake over from rest, in its slot.
  core.ops.hurt(0, 1, 0, 10);
  fight_->showEvents(core.events);
  EXPECT_FLOAT_EQ(view->getRotation(), 0);
  // The shake moves the view, so a restart must first put it back in its slot; starting from the
  // displaced position could leave the creature out of place.
  EXPECT_FLOAT_EQ(view->getPositionX(), static_cast<float>(BattleEffects::slotX(1, 1)));
  // Numbers go once they have risen (2 s).
  driver().stepSeconds(2.5);
  EXPECT_EQ(fight_->getChildrenCount(), children);

  eng::Node* doomed = fight_->enemies->at(1)->view.get();
  // Damage far above the hit points stops at 0. The core records the death at once, yet the view
  // stays visible until the hit effect is over.
  core.ops.hurt(0, 2, 0, 100000);
  fight_->showEvents(core.events);
  EXPECT_EQ(fight_->core().creatures[2].hp, 0);
  EXPECT_TRUE(doomed->isVisible());
  ASSERT_TRUE(driver().stepUntil([&] { return !doomed->isVisible(); }, 60));
}

TEST_F(FightEdgeTest, ADropPlaysDropThenTheReplayLoop) {
  struct Case {
    float chance;
    bool shown;
  };
  for (Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
    EventLog log;
    Helper::allCreatureData()->at(36)->attack = 400;
    Helper::allCreatureData()->at(36)->skillChance = kAlways;
    start(log.on(setup({owned(36, 1)}, {foe(78, c.chance)})));
    untilStarted();
    // A drop event comes whether or not something was dropped, so both cases can wait for it; they
    // differ in the dropList text and in the armature.
    ASSERT_TRUE(driver().stepUntil([&] { return log.count(battle::EventKind::kDrop) >= 1; }, 2000));
    auto drops = armatures("drop");
    if (!c.shown) {
      EXPECT_TRUE(drops.empty());
      EXPECT_EQ(fight_->dropList, "empty_");
      continue;
    }
    EXPECT_EQ(fight_->dropList, "78_");
    ASSERT_EQ(drops.size(), 1u);
    eng::Armature* drop = drops[0];
    EXPECT_FALSE(drop->isPlaceholder());
    EXPECT_FLOAT_EQ(drop->getPositionX(), fight_->enemies->at(0)->view->getPositionX());
    EXPECT_FLOAT_EQ(drop->getPositionY(), 240);
    EXPECT_EQ(drop->getAnimation()->getCurrentMovementID(), "drop");
    ASSERT_TRUE(driver().stepUntil(
        [&] { return drop->getAnimation()->getCurrentMovementID() != "drop"; }, 200));
    EXPECT_EQ(drop->getAnimation()->getCurrentMovementID(), "drop_replay");
    EXPECT_TRUE(drop->getAnimation()->isLooping());
    driver().stepFrames(200);
    EXPECT_EQ(drop->getAnimation()->getCurrentMovementID(), "drop_replay");
    EXPECT_TRUE(drop->getAnimation()->isPlaying());
  }
}

TEST_F(FightEdgeTest, ReplacingTheSceneHidesEnemyPanelsDisablesSurrenderAndResetsTheScale) {
  Helper::speedUp() = 3;
  // The null entry leaves slot 2 empty. Foe 79 still shows in panel 3, so panels go by slot and
  // not by a running count.
  start(setup({owned(76, 1)}, {foe(78), nullptr, foe(79)}));
  untilStarted();
  ASSERT_FLOAT_EQ(driver().director().getScheduler().getTimeScale(), 3);
  // Strong references keep the widgets alive after the scene is replaced; raw pointers could
  // dangle by the time their visibility is read below.
  std::vector<eng::RefPtr<eng::Widget>> panels;
  for (int s = 1; s <= 4; ++s) {
    eng::Widget* w = fight_->getUILayer()->getWidgetByName("enemy" + std::to_string(s) + "_Panel");
    ASSERT_NE(w, nullptr) << s;
    panels.emplace_back(w);
  }
  ASSERT_TRUE(panels[0]->isVisible());
  ASSERT_TRUE(panels[2]->isVisible());
  eng::RefPtr<eng::Widget> friendPanel(fight_->getUILayer()->getWidgetByName("friend1_Panel"));
  eng::RefPtr<eng::Button> surrender(fight_->surrenderButton);
  ASSERT_TRUE(surrender->isEnabled());
  // A heal cut still pending when the battle goes: its timer goes with the battle.
  CoreOps core(fight_->core());
  core.ops.hurtDebuffDown(1, 0, 0.3, 10);

  driver().director().replaceScene(eng::Scene::create());
  driver().stepFrames(2);
  for (int s = 0; s < 4; ++s) EXPECT_FALSE(panels[s]->isVisible()) << "enemy" << s + 1;
  EXPECT_TRUE(friendPanel->isVisible());  // only the enemy panels are hidden
  EXPECT_FALSE(surrender->isEnabled());
  EXPECT_FLOAT_EQ(driver().director().getScheduler().getTimeScale(), 1);
  EXPECT_EQ(fight_->enemies, nullptr);
  EXPECT_EQ(fight_->getChildrenCount(), 0u);
  // Runs past the 10 s of the heal cut, so that a timer which outlived the battle would fire here,
  // on a state already torn down.
  driver().stepSeconds(11);
}

TEST_F(FightEdgeTest, ChapterDecorationsOnTheShippedResources) {
  struct Case {
    int chapter;
    const char* particles;  // null: the chapter's armature
    float x, y;
  };
  const Case cases[] = {
      {1, nullptr, 0, 0},
      {2, nullptr, 0, 0},
      {3, "stage_animation/stage_3.plist", 512, 400},
      {4, "stage_animation/stage_4.plist", 512, 350},
      {5, nullptr, 0, 0},
      {6, nullptr, 0, 0},
      {7, nullptr, 0, 0},
      {8, "stage_animation/stage_8_11.plist", 200, 768},
      {9, nullptr, 0, 0},
      {10, nullptr, 0, 0},
      {11, "stage_animation/stage_8_11.plist", 200, 768},
      {12, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    gametest::LogLines log;
    // Picks one stage per chapter, from 11 x 1 - 5 = 6 to 11 x 12 - 5 = 127; chapterOf confirms
    // the match.
    int stage = 11 * c.chapter - 5;
    ASSERT_EQ(FightMenu::chapterOf(stage), c.chapter);
    start(setup({owned(76, 1)}, {foe(78)}, stage));
    std::string name = "stage_" + std::to_string(c.chapter);
    auto batches = particleBatches();
    auto decos = armatures(name);
    // A chapter has a single decoration, either a particle batch or an armature named after it,
    // and the other kind must be absent.
    if (c.particles) {
      EXPECT_TRUE(decos.empty()) << name;
      ASSERT_EQ(batches.size(), 1u) << name;
      EXPECT_FLOAT_EQ(batches[0]->getPositionX(), c.x) << name;
      EXPECT_FLOAT_EQ(batches[0]->getPositionY(), c.y) << name;
      ASSERT_EQ(batches[0]->getChildrenCount(), 1u) << name;
      auto* system = dynamic_cast<eng::ParticleSystem*>(batches[0]->getChildren()[0].get());
      ASSERT_NE(system, nullptr) << name;
      EXPECT_EQ(system->getFile(), c.particles);
      EXPECT_TRUE(system->isValid()) << c.particles;
    } else {
      EXPECT_TRUE(batches.empty()) << name;
      ASSERT_EQ(decos.size(), 1u) << name;
      EXPECT_FALSE(decos[0]->isPlaceholder()) << name;
      EXPECT_EQ(decos[0]->getAnimation()->getCurrentMovementID(), name);
      EXPECT_TRUE(decos[0]->getAnimation()->isPlaying()) << name;
    }
    // A complaint about a decoration's resource would name its folder; the log was opened before
    // the battle was built in order to catch it.
    for (const std::string& line : log.lines) {
      EXPECT_EQ(line.find("stage_animation"), std::string::npos) << line;
    }
  }
}

TEST_F(FightEdgeTest, AttackSoundIsTheLowerCaseNameWithoutGradeMarks) {
  struct Case {
    const char* nameEn;
    const char* sound;
  };
  // The name loses "+2", "Ex" or a closing digit, is put in lower case and gets "Attack.mp3", so
  // "Striker3" gives "strikerAttack.mp3". "Galio" has no such ending and is just lowered.
  const Case cases[] = {
      {"FireDragon+2", "firedragonAttack.mp3"},   {"DarkDragonEx", "darkdragonAttack.mp3"},
      {"Quantum+1", "quantumAttack.mp3"},         {"Striker3", "strikerAttack.mp3"},
      {"EntropyAlien", "entropyalienAttack.mp3"}, {"Galio", "galioAttack.mp3"},
  };
  Helper::isEffect() = true;
  Helper::allCreatureData()->at(76)->skillChance = kNever;
  for (const Case& c : cases) {
    EventLog log;
    Helper::allCreatureData()->at(76)->nameEn = c.nameEn;
    start(log.on(setup({owned(76, 1)}, {foe(78, 0, 1000)})));
    untilStarted();
    // Drops what the start of the battle played, so the list covers just the way to the first
    // strike.
    audio_->calls.clear();
    ASSERT_TRUE(
        driver().stepUntil([&] { return log.count(battle::EventKind::kStrike) >= 1; }, 500));
    // The friend has to strike first; an enemy's strike would put the sound of species 78 in the
    // list.
    ASSERT_EQ(log.of(battle::EventKind::kStrike)[0].actor, "friend1");
    EXPECT_EQ(attackSounds(), std::vector<std::string>{c.sound}) << c.nameEn;
  }
  // Sounds off: the attack plays none.
  EventLog log;
  Helper::isEffect() = false;
  start(log.on(setup({owned(76, 1)}, {foe(78, 0, 1000)})));
  untilStarted();
  audio_->calls.clear();
  ASSERT_TRUE(driver().stepUntil([&] { return log.count(battle::EventKind::kStrike) >= 1; }, 500));
  EXPECT_TRUE(attackSounds().empty());
}

}  // namespace
}  // namespace battletest
