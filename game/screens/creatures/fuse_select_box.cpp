/*
 * Shows the roster as a sideways scrolling grid and collects the ids of the creatures to consume.
 * FuseSelectBox loads the frames, the profile and the layout, then hands the roster to
 * FuseScrollView, which serves the table with columns of up to two tiles. A tick changes
 * selection_ and copies it to Helper::fuseCreatureList, so the select button has nothing left to
 * store and just returns to the hub, while the close button empties that list first. The grid does
 * not read the session list when it opens.
 */
#include "game/screens/creatures/fuse_select_box.h"

#include "engine/actions/actions.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/core/sprite.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/fusion.h"
#include "game/rules/growth.h"
#include "game/rules/store.h"
#include "game/screens/base/top_banner_menu.h"
#include "game/screens/creatures/growth_figures.h"
#include "game/screens/screens.h"
#include "game/screens/tap.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

float x0() { return static_cast<float>(ViewPopupHelper::horizontalOffset()); }

// Makes a new sprite per call, since a node can have only one parent. The position is in the
// tile's own coordinates.
eng::RefPtr<eng::Sprite> tick() {
  auto mark = eng::Sprite::createWithSpriteFrameName(FuseScrollView::kTickFrame);
  mark->setPosition(70, 70);
  return mark;
}

}  // namespace

// --- The grid ----------------------------------------------------------------------------------

eng::RefPtr<FuseScrollView> FuseScrollView::create() {
  auto grid = eng::make<FuseScrollView>();
  grid->setName("FuseScrollView");
  return grid;
}

std::string FuseScrollView::string_replace(std::string text, const std::string& from,
                                           const std::string& to) {
  // An empty pattern matches at every position, so the loop below would never end.
  if (from.empty()) return text;
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // replaced again: "a" to "aa" turns "aba" into "aabaa".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

void FuseScrollView::initLayer(eng::RefPtr<CreatureRoster> creatureArray) {
  // A null roster becomes an empty one, so the data source methods can use creatures_ unchecked.
  // It has to be set before the table asks for its cells.
  creatures_ = creatureArray ? std::move(creatureArray) : eng::make<CreatureRoster>();
  table_ = eng::TableView::create(this, {770, 350});
  table_->setDirection(eng::TableView::Direction::Horizontal);
  table_->setPosition(x0() + 130, 230);
  table_->setDelegate(this);
  addChild(table_);
  table_->reloadData();
  selection_.clear();
}

unsigned FuseScrollView::numberOfCellsInTableView(eng::TableView*) {
  return static_cast<unsigned>(rules::fuseGridColumns(static_cast<int>(creatures_->size())));
}

// Fills one column. Cells are recycled as the table scrolls, so the old tiles are removed and
// everything, ticks included, is drawn again from creatures_ and selection_.
eng::RefPtr<eng::TableViewCell> FuseScrollView::tableCellAtIndex(eng::TableView* table,
                                                                 unsigned idx) {
  eng::RefPtr<eng::TableViewCell> cell = table->dequeueCell();
  if (!cell) cell = eng::TableViewCell::create();
  cell->removeAllChildrenWithCleanup(true);
  for (unsigned k = 0; k < 2; ++k) {
    // Column 3 holds roster entries 6 and 7, the even one on top. With seven creatures, index 7 is
    // past the end and the column keeps a single tile.
    const unsigned index = 2 * idx + k;
    if (index >= creatures_->size()) break;
    OwnedCreature* c = creatures_->at(index);
    auto tile = growthui::touchHead("monsterUnder.png", static_cast<int>(idx), static_cast<int>(k),
                                    c, [this](eng::Node* s) { spriteClickCallBack(s); });
    tile->setAnchorPoint({0, 0});
    tile->setPosition(10, k == 0 ? 170 : 20);
    auto head = eng::Sprite::createWithSpriteFrameName(
        Helper::getCreatureNameEn(c->category, "head_", ".png"));
    head->setPosition(37, 37);
    head->setScale(kHeadScale);
    tile->addChild(head, 0, kHeadTag);
    // Restores the tick of a creature whose column was scrolled away and has come back.
    if (c->location == 0 && rules::inSelection(selection_, c->id))
      tile->addChild(tick(), 2, kTickTag);
    if (c->location != 0) {
      auto used = eng::Sprite::createWithSpriteFrameName("used.png");
      used->setScale(0.8f);
      used->setPosition(35, 35);
      tile->addChild(used, 1);
    }
    if (rules::hasUnspentPoints(*c)) {
      auto marker = eng::Sprite::createWithSpriteFrameName("levelPointup.png");
      marker->setPosition(11, 10);
      // Starts invisible because the endless sequence begins with a fade in; the marker then
      // pulses with one second each way.
      marker->setOpacity(0);
      marker->runAction(eng::RepeatForever::create(
          eng::Sequence::create({eng::FadeIn::create(1), eng::FadeOut::create(1)})));
      tile->addChild(marker, 1);
    }
    // The roster index is the tile's tag, which tileOf relies on to find it.
    cell->addChild(tile, 0, static_cast<int>(index));
  }
  return cell;
}

// Reverses the layout of tableCellAtIndex: entry 7 is looked up in column 3 under tag 7.
eng::Node* FuseScrollView::tileOf(unsigned index) const {
  eng::TableViewCell* cell = table_->cellAtIndex(index / 2);
  return cell ? cell->getChildByTag(static_cast<int>(index)) : nullptr;
}

void FuseScrollView::spriteClickCallBack(eng::Node* sprite) {
  OwnedCreature* c = growthui::creatureOf(sprite);
  if (!c) return;
  screens::clickSound();
  if (!Helper::isSelect()) {
    // The popup goes on the enclosing screen when there is one, so that it is not layered inside
    // the grid.
    growthui::showCreature(getParent() ? getParent() : this, *c);
    return;
  }
  if (c->location != 0) return;  // a team member is never ticked
  // Each id is stored with a trailing underscore, in the order of the taps: ticking 12 and then 7
  // gives "12_7_".
  const std::string token = c->id + "_";
  if (!rules::inSelection(selection_, c->id)) {
    sprite->addChild(tick(), 2, kTickTag);
    selection_ += token;
  } else {
    if (eng::Node* mark = sprite->getChildByTag(kTickTag)) mark->removeFromParentAndCleanup(true);
    selection_ = string_replace(selection_, token, "");
  }
  Helper::fuseCreatureList() = selection_;
}

// --- The screen --------------------------------------------------------------------------------

eng::RefPtr<eng::Scene> FuseSelectBox::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<FuseSelectBox> FuseSelectBox::create() {
  auto box = eng::make<FuseSelectBox>();
  box->init();
  return box;
}

bool FuseSelectBox::init() {
  setName(kName);
  initLayer(true);
  return true;
}

const kit::WidgetTable<FuseSelectBox>& FuseSelectBox::widgetTable() {
  using S = FuseSelectBox;
  static const kit::WidgetTable<S> table(
      kLayout, {{"close_Button", "Button", &S::closeCallback, {true, false}},
                {"store_Panel", "Panel"},
                {"store_Panel/select_Button", "Button", &S::selectCallback, {true, false}},
                {"tutorial_ImageView1", "ImageView"}});
  return table;
}

// Builds the screen from the bottom up: layout at the default z-order, grid at 1, banner at 2. The
// grid keeps its own reference to the roster, so the profile loaded here need not outlive the
// call.
void FuseSelectBox::initLayer(bool showSelect) {
  // The tiles' frames, as the selection loads them: a screen before this one may have purged
  // them, and without them every tile is a placeholder of the wrong size.
  for (const char* sheet : {"head.plist", "other.plist"})
    eng::SpriteFrameCache::shared().addSpriteFramesWithFile(sheet);
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  auto ui = eng::UILayer::create();
  ui->setName("FuseSelectBox_UILayer");
  ui->setPosition(x0(), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  if (widgetTable().load(this, uiLayer_, widgets_)) {
    widgets_.get("close_Button")->setPressedActionEnabled(true);
    eng::Widget* select = widgets_.get("store_Panel/select_Button");
    select->setVisible(showSelect);
    select->setEnabled(showSelect);
    select->setTouchEnabled(showSelect);
    if (profile->isTutorial) widgets_.get("tutorial_ImageView1")->setVisible(false);
  } else {
    // Without the layout there is no close button, so a tap area takes its place and the player
    // can still leave. closeCallback ignores its sender, so null is fine.
    uifallback::addTapArea(uiLayer_, "怪物列表无法显示", [this] { closeCallback(nullptr); });
  }
  removeChildByTag(kGridTag);
  auto grid = FuseScrollView::create();
  addChild(grid, 1, kGridTag);
  grid->initLayer(profile->creatureList);
  addChild(TopBannerMenu::create(), 2);
}

// Null as long as initLayer has not added a grid, and again after dispose.
FuseScrollView* FuseSelectBox::getGrid() const {
  return dynamic_cast<FuseScrollView*>(getChildByTag(kGridTag));
}

// Both buttons end here. leaving_ stops a second transition, and it stays false when the hub scene
// could not be made, so the buttons go on working.
void FuseSelectBox::backToHub() {
  if (leaving_) return;
  eng::RefPtr<eng::Scene> hub = screens::sceneNamed("MainMenu");
  if (!hub) return;
  leaving_ = true;
  ViewPopupHelper::sceneTransition(hub);
}

void FuseSelectBox::selectCallback(eng::Node*) {
  screens::clickSound();
  backToHub();
}

// Cancels the choice of creatures to consume; the receiver held in the session is untouched.
void FuseSelectBox::closeCallback(eng::Node*) {
  screens::clickSound();
  Helper::fuseCreatureList().clear();
  backToHub();
}

void FuseSelectBox::dispose() { removeAllChildrenWithCleanup(true); }
