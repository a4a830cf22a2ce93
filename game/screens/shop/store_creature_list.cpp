/*
 * Shows a roster as a row of tiles and turns a tap into either a tick or a browse callback. The
 * table asks this class for a count and for cells; a cell is laid out once, then fill writes the
 * roster entry's data into it, again on each reuse. Ticks are kept outside the list, in the
 * caller's string of ids, so a tile that scrolls away and returns still shows its mark. A tap
 * changes that string first and then has the one tile redrawn.
 */
#include "game/screens/shop/store_creature_list.h"

#include "engine/core/scene.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "game/model/game_type.h"
#include "game/rules/store.h"
#include "game/services/helper.h"

namespace {

// Children of a tile, by tag.
enum Tag { kBack = 1, kHead, kName, kLevel, kSlot, kTick };

class Tile : public eng::TableViewCell {
 public:
  void reset() override { TableViewCell::reset(); }
};

eng::RefPtr<eng::Label> text(const std::string& font, float size, eng::Color3B colour) {
  auto label = eng::Label::create("", font, size);
  label->setColor(colour);
  return label;
}

}  // namespace

// Only the address of the selection is stored, so in sell mode the caller's string must outlive
// the list. With a null selection no tile is ticked and taps in sell mode do nothing.
eng::RefPtr<StoreCreatureList> StoreCreatureList::create(eng::RefPtr<CreatureRoster> roster,
                                                         bool selecting, std::string* selection,
                                                         eng::Size view, Browse browse) {
  auto list = eng::make<StoreCreatureList>();
  list->setName("StoreCreatureList");
  // A null roster becomes an empty one, which lets the other methods dereference roster_ without a
  // check.
  list->roster_ = roster ? std::move(roster) : eng::make<CreatureRoster>();
  list->selecting_ = selecting;
  list->selection_ = selection;
  list->browse_ = std::move(browse);
  list->table_ = eng::TableView::create(list.get(), view);
  list->table_->setDirection(eng::TableView::Direction::Horizontal);
  list->table_->setDelegate(list.get());
  list->addChild(list->table_);
  // Loading comes last because the table then calls back for the count and the cells, and those
  // read roster_, selecting_ and selection_.
  list->table_->reloadData();
  return list;
}

unsigned StoreCreatureList::numberOfCellsInTableView(eng::TableView*) {
  return static_cast<unsigned>(roster_->size());
}

eng::RefPtr<eng::TableViewCell> StoreCreatureList::tableCellAtIndex(eng::TableView* table,
                                                                    unsigned idx) {
  eng::RefPtr<eng::TableViewCell> cell = table->dequeueCell();
  // Children are created only when there is no cell to reuse. Whatever differs between creatures
  // is left to fill, which finds the children by tag.
  if (!cell) {
    cell = eng::make<Tile>();
    cell->setContentSize({kTileWidth, kTileHeight});
    auto back =
        eng::ColorLayer::create(eng::Color4B{40, 36, 52, 220}, kTileWidth - 10, kTileHeight - 10);
    back->setPosition(5, 5);
    cell->addChild(back, 0, kBack);
    // Named by its index ("storeHead_ImageView" + index), so that tests find a tile.
    auto head = eng::ImageView::create("head_none.png", eng::TextureResType::Plist);
    head->setPosition(kTileWidth / 2, kTileHeight - 70);
    cell->addChild(head, 1, kHead);
    auto name = text("微软雅黑", 18, {235, 225, 200});
    name->setPosition(kTileWidth / 2, 80);
    cell->addChild(name, 1, kName);
    auto level = text("微软雅黑", 18, {250, 210, 90});
    level->setPosition(kTileWidth / 2, 52);
    cell->addChild(level, 1, kLevel);
    auto slot = text("微软雅黑", 16, {140, 230, 140});
    slot->setPosition(kTileWidth / 2, 26);
    cell->addChild(slot, 1, kSlot);
    auto tick = text("微软雅黑", 30, {120, 250, 120});
    tick->setString("✔");
    tick->setPosition(kTileWidth - 26, kTileHeight - 26);
    cell->addChild(tick, 2, kTick);
  }
  fill(cell.get(), idx);
  return cell;
}

void StoreCreatureList::fill(eng::TableViewCell* cell, unsigned idx) {
  const OwnedCreature* c = idx < roster_->size() ? roster_->at(idx) : nullptr;
  if (!c) return;
  cell->setName("storeTile_" + std::to_string(idx));
  if (auto* head = dynamic_cast<eng::ImageView*>(cell->getChildByTag(kHead))) {
    head->loadTexture(Helper::getCreatureNameEn(c->category, "head_", ".png"),
                      eng::TextureResType::Plist);
    head->setName("storeHead_ImageView" + std::to_string(idx));
  }
  // A category outside the name table shows "?" instead of reading past its end.
  const bool known =
      c->category >= 0 && static_cast<size_t>(c->category) < GameType::kCreatureCategoryCount;
  static_cast<eng::Label*>(cell->getChildByTag(kName))
      ->setString(known ? GameType::CreatureCategoryValue[c->category] : "?");
  static_cast<eng::Label*>(cell->getChildByTag(kLevel))
      ->setString("Lv " + Helper::intToString(c->level));
  // The empty string matters too: it wipes the team mark that a reused cell may carry from another
  // creature.
  static_cast<eng::Label*>(cell->getChildByTag(kSlot))->setString(c->location > 0 ? "出战" : "");
  const bool ticked = selecting_ && selection_ && rules::inSelection(*selection_, c->id);
  cell->getChildByTag(kTick)->setVisible(ticked);
}

eng::Node* StoreCreatureList::tileOf(unsigned index) const { return table_->cellAtIndex(index); }

// Goes through the touch handler, so the rules of a real tap apply; an entry without a tile on
// screen is ignored.
void StoreCreatureList::pick(unsigned index) {
  if (eng::TableViewCell* cell = table_->cellAtIndex(index)) tableCellTouched(table_.get(), cell);
}

void StoreCreatureList::tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) {
  const unsigned idx = cell ? cell->getIdx() : eng::TableViewCell::kInvalidIndex;
  if (idx >= roster_->size()) return;
  const OwnedCreature& c = *roster_->at(idx);
  if (!selecting_) {
    if (browse_) browse_(c);
    return;
  }
  if (!selection_ || c.location != 0) return;  // a team member is never ticked
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  // Unticking rebuilds the string from the other ids. Whole ids are compared, so removing 1 leaves
  // 12 in place.
  if (rules::inSelection(*selection_, c.id)) {
    std::string kept;
    for (const std::string& id : Helper::splitString(*selection_, "_"))
      if (id != c.id) kept += id + "_";
    *selection_ = kept;
  } else {
    *selection_ += c.id + "_";
  }
  // The redraw must follow the change, since fill reads the tick from the string.
  table->updateCellAtIndex(idx);
}
