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
#include "game/screens/battle/abilities.h"
#include "game/screens/battle/battle_events.h"
#include "game/screens/battle/creature_actor.h"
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

// Chance values that make every roll certain: getRandomPoint(p) is r <= p with r in {0, 1}.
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
    BattleEvents::setListener(nullptr);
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

  // A creature of `species` in `slot` of a side (0 player, 1 opponent); its view is on the
  // test's battle layer, so its hp changes are shown.
  eng::RefPtr<CreatureActor> actor(int species, int side, int slot, float chance = kNever) {
    std::string id = (side == 0 ? "friend" : "enemy") + std::to_string(slot);
    auto a = CreatureActor::create(slot, entry(id, species, 1, slot), side,
                                   side == 0 ? 512 - 100 * slot : 512 + 100 * slot, 0);
    a->skillChance = chance;
    if (a->view) layer_->addChild(a->view);
    return a;
  }

  static eng::RefPtr<BattleList> list(std::initializer_list<eng::RefPtr<CreatureActor>> items) {
    auto l = eng::make<BattleList>();
    for (auto& i : items) l->push_back(i);
    return l;
  }

  static uint64_t draws() { return eng::Random::shared().draws(); }

  eng::TestDriver& driver() { return *driver_; }
  eng::Layer* layer() { return layer_.get(); }

 private:
  std::unique_ptr<eng::TestDriver> driver_;
  eng::RefPtr<eng::Scene> scene_;
  eng::RefPtr<eng::Layer> layer_;
};

// Collects the battle's events while it exists.
class EventLog {
 public:
  EventLog() {
    BattleEvents::setListener([this](const BattleEvent& e) { events.push_back(e); });
  }
  ~EventLog() { BattleEvents::setListener(nullptr); }
  int count(BattleEventKind kind) const {
    int n = 0;
    for (auto& e : events) n += e.kind == kind;
    return n;
  }
  std::vector<BattleEvent> of(BattleEventKind kind) const {
    std::vector<BattleEvent> out;
    for (auto& e : events)
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  std::vector<BattleEvent> events;
};

}  // namespace battletest
