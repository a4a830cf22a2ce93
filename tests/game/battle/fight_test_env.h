/*
 * Gives battle tests a running FightMenu without any input from a player. owned() and foe() make
 * creatures, setup() places them in a FightSetup, and start() turns that into the director's
 * current scene and keeps it in fight_. The until helpers then step frames to a known point.
 */
#pragma once
// A battle scene fixture: the shipped resources on the search path, sound off, and helpers that
// build a team, enemy slots and a battle of them.

#include "engine/assets/particle_system.h"
#include "game/screens/battle/fight_menu.h"
#include "game/screens/ui/view_popup_helper.h"
#include "tests/game/battle/battle_test_env.h"

namespace battletest {

class FightTest : public BattleTest {
 protected:
  void SetUp() override {
    BattleTest::SetUp();
    eng::FileUtils::shared().setSearchPaths({LONGGU_RESOURCES, LONGGU_TEST_DATA, dir()});
    Helper::isEffect() = false;
    Helper::isBackgroundMusic() = false;
  }
  void TearDown() override {
    // The reference is dropped before the base class tears down, so the battle does not outlive
    // what it runs on.
    fight_ = nullptr;
    BattleTest::TearDown();
  }

  static eng::RefPtr<OwnedCreature> owned(int species, int slot, int level = 1, int addHp = 0) {
    auto c = eng::make<OwnedCreature>();
    // Species and slot together form the id: species 76 in slot 1 becomes "creature761".
    c->id = "creature" + std::to_string(species * 10 + slot);
    c->category = species;
    c->level = level;
    c->location = slot;
    c->addHp = addHp;
    return c;
  }

  static eng::RefPtr<LevelCreature> foe(int species, float drop = 0, int addHp = 0,
                                        int addDamage = 0) {
    auto e = eng::make<LevelCreature>();
    e->category = species;
    e->level = 1;
    e->dropChance = drop;
    e->addHp = addHp;
    e->addDamage = addDamage;
    return e;
  }

  static FightSetup setup(std::vector<eng::RefPtr<OwnedCreature>> team,
                          std::vector<eng::RefPtr<LevelCreature>> foes, int stage = 5) {
    FightSetup s;
    s.stage = stage;
    s.customEnemies = true;
    // Entry i fills slot i + 1. A null leaves a gap, and entries after the fourth are ignored.
    for (size_t i = 0; i < foes.size() && i < 4; ++i) s.enemies[i] = foes[i];
    s.team = eng::make<CreatureRoster>();
    for (auto& c : team) s.team->push_back(c);
    s.showResults = false;
    return s;
  }

  FightMenu* start(const FightSetup& s) {
    auto scene = FightMenu::scene(s);
    fight_ = static_cast<FightMenu*>(scene->getChildByName(FightMenu::kScreen));
    driver().director().replaceScene(scene);
    // One frame lets the replacement take effect, so the battle is built on return.
    driver().stepFrames(1);
    return fight_.get();
  }

  // Steps until the clock has started (the start animation has played).
  void untilStarted() {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(driver().stepUntil([&] { return fight_->isStarted(); }, 400));
  }
  // At normal speed the countdown ends a battle after 300 * 60 = 18000 frames, well inside this
  // limit.
  void untilOver(int maxFrames = 40000) {
    ASSERT_TRUE(driver().stepUntil([&] { return fight_->isOver(); }, maxFrames));
  }

  eng::RefPtr<FightMenu> fight_;
};

}  // namespace battletest
