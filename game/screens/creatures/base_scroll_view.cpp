/*
 * Shows a roster as a horizontal table with two tiles to a column, and acts on a tapped creature
 * according to the stage name in Helper::selectStage(). initLayer() stores the roster and the
 * remove mode, then builds the table, which calls back for its column count and cells. In remove
 * mode an extra tile without a creature comes first and moves the creatures on by one place. The
 * team handlers load the profile, change it, save it and then leave. Scene changes go through
 * leaveFor(), whose flag makes later taps on the tiles do nothing.
 */
#include "game/screens/creatures/base_scroll_view.h"

#include "engine/actions/interval.h"
#include "engine/core/director.h"
#include "game/rules/creature_lists.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/creatures/creature_screens.h"
#include "game/screens/creatures/touch_sprite.h"
#include "game/screens/screens.h"
#include "game/screens/tap.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {
// Measured without the screen's horizontal offset, which initLayer() adds to x.
constexpr eng::Vec2 kTutorialTile{345, 458};
constexpr eng::Size kTutorialSize{112, 113};
constexpr int kTutorialCreature = 2;  // the third creature of the roster
}  // namespace

eng::RefPtr<BaseScrollView> BaseScrollView::create() {
  auto view = eng::make<BaseScrollView>();
  view->setName("BaseScrollView");
  return view;
}

void BaseScrollView::initLayer(eng::RefPtr<CreatureRoster> creatures) {
  // A null roster becomes an empty one, so the table callbacks can use creatures_ without a check.
  creatures_ = creatures ? std::move(creatures) : eng::make<CreatureRoster>();
  const OwnedCreature* current = Helper::currentCreature().get();
  // With no current creature the empty slot's id stands in. The flag has to be set before
  // reloadData(), because the tiles are laid out by it, and tileOf() later relies on the same
  // value.
  removeMode_ = rules::isRemoveMode(Helper::selectStage(),
                                    current ? current->id : std::string(rules::kEmptySlotId));
  const float x0 = static_cast<float>(ViewPopupHelper::horizontalOffset());
  // Calling this again replaces the table instead of laying a second one over the first.
  if (table_) table_->removeFromParentAndCleanup(true);
  table_ = eng::TableView::create(this, {kViewWidth, kViewHeight});
  table_->setName("creature_TableView");
  table_->setDirection(eng::TableView::Direction::Horizontal);
  table_->setPosition(x0 + kViewX, kViewY);
  table_->setDelegate(this);
  addChild(table_);
  table_->reloadData();

  // A reference, so the additions below change the shared tutorial progress itself. It moves on as
  // soon as the hot spot is shown, not when it is tapped: 2 becomes 4 and 15 becomes 17, so
  // building this layer again does not repeat the step.
  int& step = TutorialHelper::tutorialIndex();
  if (step == 2) {
    TutorialHelper::addTutorialToStage(
        this, [this](eng::Node* s) { tutorial2ClickCallback(s); },
        {x0 + kTutorialTile.x, kTutorialTile.y}, kTutorialSize, 1, 0);
    step += 2;
  }
  if (step == 15) {
    TutorialHelper::addTutorialToStage(
        this, [this](eng::Node* s) { tutorial15ClickCallback(s); },
        {x0 + kTutorialTile.x, kTutorialTile.y}, kTutorialSize, 1, 0);
    step += 2;
  }
}

unsigned BaseScrollView::numberOfCellsInTableView(eng::TableView*) {
  return static_cast<unsigned>(rules::gridColumns(static_cast<int>(creatures_->size())));
}

eng::RefPtr<eng::TableViewCell> BaseScrollView::tableCellAtIndex(eng::TableView* table,
                                                                 unsigned idx) {
  eng::RefPtr<eng::TableViewCell> cell = table->dequeueCell();
  if (!cell) {
    cell = eng::TableViewCell::create();
    cell->setContentSize({kCellWidth, kCellHeight});
  }
  // A reused cell may still hold the tiles of another column, so it is emptied before it is
  // filled.
  cell->removeAllChildrenWithCleanup(true);
  fillColumn(cell.get(), idx);
  return cell;
}

void BaseScrollView::fillColumn(eng::TableViewCell* cell, unsigned column) {
  const int n = static_cast<int>(creatures_->size());
  for (int position = 0; position < 2; ++position) {
    const rules::GridTile tile =
        rules::gridTile(static_cast<int>(column), position, n, removeMode_);
    if (tile.kind == rules::GridTile::Kind::kNone) break;
    if (tile.kind == rules::GridTile::Kind::kRemove) {
      // No creature is set on this tile; that is how removeTile() recognises it and how tileOf()
      // passes over it. Its tag is 0, the same as that of the creature at index 0, which can share
      // the column, so the tag alone would not tell them apart.
      auto remove = TouchSprite::createWithPic(kTileFrame, static_cast<int>(column), 0,
                                               [this](TouchSprite* s) { spriteClickDebus(s); });
      remove->setName("removeTile");
      remove->setAnchorPoint({0, 0});
      remove->setPosition(kTileX, kTopTileY);
      auto head = eng::Sprite::createWithSpriteFrameName(kRemoveFrame);
      head->setPosition(37, 37);
      head->setScale(0.75f);
      remove->addChild(head, 0, kHeadTag);
      cell->addChild(remove, 0, 0);
      continue;
    }
    addCreatureTile(cell, column, position, tile.creature);
  }
}

void BaseScrollView::addCreatureTile(eng::TableViewCell* cell, unsigned column, int position,
                                     int index) {
  OwnedCreature* c = creatures_->at(static_cast<size_t>(index));
  auto tile = TouchSprite::createWithPic(kTileFrame, static_cast<int>(column), position,
                                         [this](TouchSprite* s) { spriteClickCallBack(s); });
  tile->setCreature(c);
  tile->setName("creatureTile");
  tile->setAnchorPoint({0, 0});
  tile->setPosition(kTileX, position == 0 ? kTopTileY : kBottomTileY);
  // The heads are drawn larger than the tile's frame; three quarters keep them inside it.
  auto head = eng::Sprite::createWithSpriteFrameName(
      Helper::getCreatureNameEn(c->category, "head_", ".png"));
  head->setPosition(37, 37);
  head->setScale(0.75f);
  tile->addChild(head, 0, kHeadTag);
  // A location other than 0 means the creature holds a team slot.
  if (c->location != 0) {
    auto used = eng::Sprite::createWithSpriteFrameName(kUsedFrame);
    used->setScale(0.8f);
    used->setPosition(35, 35);
    tile->addChild(used, 1, kUsedTag);
  }
  if (rules::showsGrowthMarker(*c)) {
    auto marker = eng::Sprite::createWithSpriteFrameName(kMarkerFrame);
    marker->setPosition(11, 10);
    // Starts invisible to match the first fade-in; the pulse then repeats every two seconds.
    marker->setOpacity(0);
    marker->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::FadeIn::create(1), eng::FadeOut::create(1)})));
    tile->addChild(marker, 2, kMarkerTag);
  }
  // The roster index is the tag that tileOf() searches for.
  cell->addChild(tile, 0, index);
}

TouchSprite* BaseScrollView::tileOf(int index) const {
  if (!table_ || index < 0) return nullptr;
  // The remove tile takes place 0. Index 3 is therefore place 4, column 2, in remove mode, and
  // place 3, column 1, without it.
  const int p = removeMode_ ? index + 1 : index;
  eng::TableViewCell* cell = table_->cellAtIndex(static_cast<unsigned>(p / 2));
  // Null means that the table has no cell for this column at the moment; it does not prove that
  // the roster lacks the creature.
  if (!cell) return nullptr;
  for (const auto& child : cell->getChildren()) {
    auto* tile = dynamic_cast<TouchSprite*>(child.get());
    if (tile && tile->getCreature() && child->getTag() == index) return tile;
  }
  return nullptr;
}

TouchSprite* BaseScrollView::removeTile() const {
  eng::TableViewCell* cell = table_ ? table_->cellAtIndex(0) : nullptr;
  if (!cell || !removeMode_) return nullptr;
  for (const auto& child : cell->getChildren()) {
    auto* tile = dynamic_cast<TouchSprite*>(child.get());
    if (tile && !tile->getCreature()) return tile;
  }
  return nullptr;
}

void BaseScrollView::leaveFor(const eng::RefPtr<eng::Scene>& scene) {
  // A null scene returns before the flag is set, so the screen keeps answering taps.
  if (leaving_ || !scene) return;
  leaving_ = true;
  ViewPopupHelper::sceneTransition(scene);
}

void BaseScrollView::spriteClickCallBack(TouchSprite* sprite) {
  if (leaving_ || !sprite || !sprite->getCreature()) return;
  screens::clickSound();
  // Stored before the stage is looked at, so the selection changes even when the placement below
  // is refused or the stage name matches no branch.
  Helper::selectCreature() = sprite->getCreature();
  const std::string& stage = Helper::selectStage();
  if (stage == "FeedMenu") {
    leaveFor(screens::sceneNamed("FeedMenu"));
  } else if (stage == "TeamMenu") {
    eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
    eng::RefPtr<OwnedCreature> current = Helper::currentCreature();
    if (!current) {
      current = eng::make<OwnedCreature>();
      current->id = rules::kEmptySlotId;
    }
    // The tapped creature is passed by id and placed in the roster of the profile loaded here,
    // which is the one saved afterwards. Unchanged and refused placements return without saving or
    // leaving, so the player can pick another creature.
    switch (rules::placeInSlot(Helper::data(), *profile->creatureList, profile->userLevel, *current,
                               sprite->getCreature()->id)) {
      case rules::Placement::kUnchanged:
        return;
      case rules::Placement::kRefused:
        creaturescreens::message(getParent() ? getParent() : this, kNoLeadership);
        return;
      case rules::Placement::kPlaced:
        break;
    }
    // Saved before teamScene() is called, so that a scene reading the stored profile finds the new
    // team.
    UserProfileManager::saveProfile(profile.get());
    leaveFor(creaturescreens::teamScene());
  } else if (stage == "FuseMenu") {
    leaveFor(MainMenu::scene());
  }
}

void BaseScrollView::spriteClickDebus(TouchSprite*) {
  if (leaving_) return;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  const OwnedCreature* current = Helper::currentCreature().get();
  // Without a current creature nobody is removed, but the profile is still saved and the team
  // screen still opens.
  if (current) rules::removeFromTeam(*profile->creatureList, current->id);
  UserProfileManager::saveProfile(profile.get());
  leaveFor(creaturescreens::teamScene());
}

void BaseScrollView::tutorial2ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  screens::clickSound();
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // Index 2 needs at least three creatures. With fewer, nothing is changed or saved, and the
  // tutorial still goes on to the team screen.
  if (profile->creatureList->size() > static_cast<size_t>(kTutorialCreature)) {
    // Sets the slot directly, without the leadership refusal that a normal tap can meet in
    // placeInSlot().
    profile->creatureList->at(kTutorialCreature)->location = 2;
    UserProfileManager::saveProfile(profile.get());
  }
  leaveFor(creaturescreens::teamScene());
}

void BaseScrollView::tutorial15ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  screens::clickSound();
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // This step selects a creature and leaves the profile unchanged, so there is nothing to save.
  // With fewer than three creatures the earlier selection stays.
  if (profile->creatureList->size() > static_cast<size_t>(kTutorialCreature))
    Helper::selectCreature() = profile->creatureList->at(kTutorialCreature);
  leaveFor(screens::sceneNamed("FeedMenu"));
}
