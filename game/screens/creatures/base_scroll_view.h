#pragma once
// The creature grid of the selection screen: a horizontal table of columns of two tiles, the
// player's creatures in roster order, built only for the visible columns (cells are reused), so
// a roster of hundreds opens and scrolls as fast as one of ten. What a click means depends on
// the screen that asked (Helper::selectStage): a creature to feed, a team slot to fill, a
// fusion receiver. For a team slot that holds a creature the first tile removes it.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/ui/table_view.h"
#include "game/model/owned_creature.h"

class TouchSprite;

class BaseScrollView : public eng::Layer,
                       public eng::TableViewDataSource,
                       public eng::TableViewDelegate {
 public:
  static constexpr float kViewWidth = 770;
  static constexpr float kViewHeight = 350;
  static constexpr float kViewX = 150;  // from the screen offset
  static constexpr float kViewY = 200;
  static constexpr float kCellWidth = 130;
  static constexpr float kCellHeight = 71;
  static constexpr float kTileX = 10;
  static constexpr float kTopTileY = 200;
  static constexpr float kBottomTileY = 50;
  static constexpr int kHeadTag = 1;
  static constexpr int kUsedTag = 2;
  static constexpr int kMarkerTag = 3;
  static constexpr const char* kTileFrame = "monsterUnder.png";
  static constexpr const char* kRemoveFrame = "head_debus.png";
  static constexpr const char* kUsedFrame = "used.png";
  static constexpr const char* kMarkerFrame = "levelPointup.png";
  static constexpr const char* kNoLeadership = "统御力不足!";

  static eng::RefPtr<BaseScrollView> create();
  // Shows `creatures` (kept for the grid's life) and places the grid's tutorial steps.
  void initLayer(eng::RefPtr<CreatureRoster> creatures);

  eng::Size cellSizeForTable(eng::TableView*) override { return {kCellWidth, kCellHeight}; }
  eng::RefPtr<eng::TableViewCell> tableCellAtIndex(eng::TableView* table, unsigned idx) override;
  unsigned numberOfCellsInTableView(eng::TableView* table) override;
  void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}
  void scrollViewDidScroll(eng::TableView*) override {}
  void scrollViewDidZoom(eng::TableView*) override {}

  void spriteClickCallBack(TouchSprite* sprite);
  void spriteClickDebus(TouchSprite* sprite);
  void tutorial2ClickCallback(eng::Node* sender);
  void tutorial15ClickCallback(eng::Node* sender);

  eng::TableView* getTable() const { return table_.get(); }
  CreatureRoster* getCreatures() const { return creatures_.get(); }
  bool isRemoveMode() const { return removeMode_; }
  // The visible tile of roster entry `index`, or the remove tile; null when not on screen.
  TouchSprite* tileOf(int index) const;
  TouchSprite* removeTile() const;

 private:
  void fillColumn(eng::TableViewCell* cell, unsigned column);
  void addCreatureTile(eng::TableViewCell* cell, unsigned column, int position, int index);
  // Leaves the selection for `scene` with a fade, once.
  void leaveFor(const eng::RefPtr<eng::Scene>& scene);

  eng::RefPtr<CreatureRoster> creatures_;
  eng::RefPtr<eng::TableView> table_;
  bool removeMode_ = false;
  bool leaving_ = false;
};
