#pragma once
// Battle tests: a fresh headless director, a species table whose numbers are easy to follow
// (every species: attack 10, hp 100, interval 66, no growth, chance 0.5), a building table of
// zeros and the random source seeded, in the fresh session of the game test environment.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/testing/test_driver.h"
#include "game/rules/battle/battle_core.h"
#include "game/rules/battle/battle_ops.h"
#include "game/screens/battle/creature_actor.h"
#include "game/screens/battle/fight_setup.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/services/helper.h"
#include "game/services/timer_helper.h"
#include "tests/game/data/game_test_env.h"

namespace battletest {

inline eng::RefPtr<eng::RefArray<CreatureBaseData>> speciesTable() {
  auto table = eng::make<eng::RefArray<CreatureBaseData>>();
  for (int i = 0; i < 92; ++i) {
    auto d = eng::make<CreatureBaseData>();
    d->id = i + 1;
    d->name = "怪" + std::to_string(i);
    d->nameEn = "Sp" + std::to_string(i);
    d->maxLevel = 99;
    d->star = 1;
    d->attack = 10;
    d->stamina = 10;
    d->speed = 100;
    d->skillChance = 0.5f;
    table->push_back(d);
  }
  table->at(49)->nameEn = "Quantum+1";
  return table;
}

inline eng::RefPtr<eng::RefArray<BuildingBaseData>> buildingTable() {
  auto table = eng::make<eng::RefArray<BuildingBaseData>>();
  for (int i = 0; i < 55; ++i) {
    auto b = eng::make<BuildingBaseData>();
    b->level = i % 11;
    table->push_back(b);
  }
  return table;
}

// Chance values that make every roll certain: a roll is r <= p with r in {0, 1}.
constexpr float kAlways = 1.0f;
constexpr float kNever = -1.0f;

class BattleTest : public gametest::GameTestEnv {
 protected:
  void SetUp() override {
    gametest::GameTestEnv::SetUp();
    driver_ = std::make_unique<eng::TestDriver>();
    changeData([](GameData& d) {
      d.creatures = speciesTable();
      d.buildings = buildingTable();
    });
    eng::Random::shared().seed(20240601);
    scene_ = eng::Scene::create();
    layer_ = eng::Layer::create();
    scene_->addChild(layer_);
    driver_->director().runWithScene(scene_);
    driver_->stepFrames(1);
  }

  void TearDown() override {
    layer_ = nullptr;
    scene_ = nullptr;
    driver_.reset();
    gametest::GameTestEnv::TearDown();
  }

  static std::string entry(const std::string& id, int species, int level = 1, int slot = 1,
                           int addDamage = 0, int addHp = 0, int addSpeed = 0) {
    return id + "_" + std::to_string(species) + "_" + std::to_string(level) + "_" +
           std::to_string(slot) + "_" + std::to_string(addDamage) + "_" + std::to_string(addHp) +
           "_" + std::to_string(addSpeed) + "_0";
  }

  static uint64_t draws() { return eng::Random::shared().draws(); }

  eng::TestDriver& driver() { return *driver_; }
  eng::Layer* layer() { return layer_.get(); }

 private:
  std::unique_ptr<eng::TestDriver> driver_;
  eng::RefPtr<eng::Scene> scene_;
  eng::RefPtr<eng::Layer> layer_;
};

// One logged event of a battle, with its creatures named.
struct LoggedEvent {
  battle::EventKind kind;
  std::string actor, target;  // "friend1" .. "enemy4", "-" for none
  int amount = 0, value = 0, drop = -1;
  int tick = 0;
  uint32_t frame = 0;
};

// Collects the logged events of the battle of a set-up it is attached to.
class EventLog {
 public:
  void attach(FightSetup& s) {
    s.onEvent = [this](const battle::State& st, const battle::Event& e) {
      events.push_back({e.kind, battle::creatureId(st, e.actor), battle::creatureId(st, e.target),
                        e.amount, e.value, e.drop, e.tick, e.frame});
    };
  }
  // The set-up with this log attached.
  FightSetup on(FightSetup s) {
    attach(s);
    return s;
  }
  int count(battle::EventKind kind) const {
    int n = 0;
    for (auto& e : events) n += e.kind == kind;
    return n;
  }
  std::vector<LoggedEvent> of(battle::EventKind kind) const {
    std::vector<LoggedEvent> out;
    for (auto& e : events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  std::vector<LoggedEvent> events;
};

// Whether a recovery timer of `source` is waiting on the battle's clock.
inline bool pending(const battle::State& s, battle::Timer::Kind kind, int source) {
  for (int i = 0; i < s.timerCount; ++i) {
    const battle::Timer& t = s.timers[static_cast<size_t>(i)];
    if (!t.dead && t.kind == kind && t.source == source) return true;
  }
  return false;
}

// The battle's operations on a core state between frames, as a species handler would call them.
struct CoreOps {
  explicit CoreOps(battle::State& s) : ops{s, events} {}
  battle::Events events;
  battle::Ops ops;
};

}  // namespace battletest
