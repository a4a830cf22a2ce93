#pragma once
// Small tables for the result menus, built in code so every number in a test is visible here:
// five species, five stages and the castle rows.

#include <string>

#include "engine/services/random.h"
#include "game/model/user_profile.h"
#include "game/services/helper.h"
#include "tests/game/ui/ui_test_env.h"

namespace resultstest {

struct Species {
  const char* nameEn;
  int maxLevel;
  const char* evolutionStuff;
};

// Species numbers are positions: 0 evolves with tier-1 stones, 1 and 2 cap at level 2 (1 can
// evolve, 2 cannot), 3 and 4 are plain.
inline const Species kSpecies[] = {{"Fire+Dragon", 30, "一阶进化石"},
                                   {"Tiny", 2, "二阶进化石"},
                                   {"Stub", 2, ""},
                                   {"Walker", 20, "一阶进化石"},
                                   {"Giant", 40, ""}};

inline float kCastleValues[] = {0, 0.1f, 0.25f, 0.5f};

class ResultsEnv : public gametest::UiTestEnv {
 protected:
  void SetUp() override {
    UiTestEnv::SetUp();
    auto creatures = eng::make<eng::RefArray<CreatureBaseData>>();
    int id = 1;
    for (const Species& s : kSpecies) {
      auto d = eng::make<CreatureBaseData>();
      d->name = std::string("怪") + s.nameEn;
      d->id = id++;
      d->nameEn = s.nameEn;
      d->maxLevel = s.maxLevel;
      d->evolutionStuff = s.evolutionStuff;
      creatures->push_back(d);
    }

    auto stages = stages_ = eng::make<eng::RefArray<LevelBaseData>>();
    for (int n = 1; n <= 5; ++n) {
      auto st = eng::make<LevelBaseData>();
      st->stage = n;
      st->ex = 100;
      st->gold = 500 + n;
      st->times = 3;
      st->dropStuff = "一阶进化石";
      st->dropPercent = -1;  // no stone unless a test asks for one
      stages->push_back(st);
    }

    auto buildings = eng::make<eng::RefArray<BuildingBaseData>>();
    for (float v : kCastleValues) {
      auto b = eng::make<BuildingBaseData>();
      b->category = "城堡";
      b->value = v;
      buildings->push_back(b);
    }
    changeData([&](GameData& d) {
      d.creatures = creatures;
      d.levels = stages;
      d.buildings = buildings;
    });
    eng::Random::shared().seed(7);
  }

  // The test's own stage record, to set up before the menu reads it.
  LevelBaseData* stage(int n) { return stages_->at(static_cast<size_t>(n - 1)); }

  // A profile with defaults and the given team: species and slot per member.
  static eng::RefPtr<UserProfile> profileWith(std::initializer_list<std::pair<int, int>> team) {
    auto p = eng::make<UserProfile>();
    p->baseDataInit();
    int n = 0;
    for (auto [species, slot] : team) {
      auto c = eng::make<OwnedCreature>();
      c->id = "creature" + std::to_string(++n);
      c->category = species;
      c->location = slot;
      p->creatureList->push_back(c);
    }
    return p;
  }

 private:
  eng::RefPtr<eng::RefArray<LevelBaseData>> stages_;
};

}  // namespace resultstest
