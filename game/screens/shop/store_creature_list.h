#pragma once
// The storage's list of owned creatures: one tile per creature (head, name, level, its team
// slot) in a horizontal table that builds only the visible tiles, so a roster of hundreds
// scrolls as fast as one of ten. In sell mode a tap ticks or unticks a creature that holds no
// team slot; in browse mode it reports the creature.

#include <functional>
#include <string>

#include "engine/core/ref.h"
#include "engine/ui/table_view.h"
#include "game/model/owned_creature.h"

class StoreCreatureList : public eng::Node,
                          public eng::TableViewDataSource,
                          public eng::TableViewDelegate {
 public:
  static constexpr float kTileWidth = 136;
  static constexpr float kTileHeight = 230;

  using Browse = std::function<void(const OwnedCreature& creature)>;

  // `selecting`: sell mode, ticks go to `selection` (ids each followed by "_").
  static eng::RefPtr<StoreCreatureList> create(eng::RefPtr<CreatureRoster> roster, bool selecting,
                                               std::string* selection, eng::Size view,
                                               Browse browse);

  eng::TableView* table() const { return table_.get(); }
  // The tile of roster entry `index` (tapping at its world centre picks it), or null when it is
  // not on screen.
  eng::Node* tileOf(unsigned index) const;
  // Taps roster entry `index` as a finger would (for scripts and tests).
  void pick(unsigned index);

  eng::Size cellSizeForTable(eng::TableView*) override { return {kTileWidth, kTileHeight}; }
  eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table, unsigned idx) override;
  unsigned numberOfCellsInTableView(eng::TableView*) override;
  void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

 private:
  void fill(eng::TableViewCell* cell, unsigned idx);

  eng::RefPtr<CreatureRoster> roster_;
  bool selecting_ = false;
  std::string* selection_ = nullptr;
  Browse browse_;
  eng::RefPtr<eng::TableView> table_;
};
