#pragma once
// The game's immutable data: the five tables and the species pools. Built once by the loaders
// (or by a test), then shared read-only by every session through a pointer to const.

#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/ref_array.h"
#include "game/model/records.h"

// Species pools: species numbers each followed by "_".
struct SpeciesPools {
  std::string star1, star2, star3, star4, star5, starHero;
};

struct GameData {
  eng::RefPtr<eng::RefArray<CreatureBaseData>> creatures;
  eng::RefPtr<eng::RefArray<LevelBaseData>> levels;
  eng::RefPtr<eng::RefArray<BuildingBaseData>> buildings;
  eng::RefPtr<eng::RefArray<MineData>> mine;
  eng::RefPtr<eng::RefArray<NestData>> nest;
  SpeciesPools pools;

  // Species record, or null when the table is unset or the number is out of range.
  const CreatureBaseData* creature(int species) const { return row(creatures, species); }
  // Stage record of stage number 1.., or null.
  const LevelBaseData* level(int stage) const { return row(levels, stage - 1); }
  // Building row (base + level), or null.
  const BuildingBaseData* building(int index) const { return row(buildings, index); }

  // An empty set of tables, shared by sessions made without data.
  static std::shared_ptr<const GameData> empty() {
    static const std::shared_ptr<const GameData> none = std::make_shared<const GameData>();
    return none;
  }

 private:
  template <class T>
  static const T* row(const eng::RefPtr<eng::RefArray<T>>& table, int index) {
    if (!table || index < 0 || static_cast<size_t>(index) >= table->size()) return nullptr;
    return table->at(static_cast<size_t>(index));
  }
};
