/*
 * Shows the species by race, either as a fixed tree of head buttons or as a sideways list two
 * tiles high. A tab callback calls showTab, which looks up the tab's data, fills the tree or makes
 * sample creatures, and passes the result to initScrollView to swap the texts, the list and the
 * focused tab. A tap on a tree head or a list tile ends in growthui::showDetail with a species
 * number. Buttons carry that number as their tag, tiles through their creature.
 */
#include "game/screens/creatures/encyclopedia_menu.h"

#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/encyclopedia.h"
#include "game/screens/base/under_banner_menu.h"
#include "game/screens/creatures/growth_figures.h"
#include "game/screens/screens.h"
#include "game/screens/tap.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"

namespace {

float x0() { return static_cast<float>(ViewPopupHelper::horizontalOffset()); }

// Changes only A to Z, which is enough for the race names used in widget paths.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// --- The list ----------------------------------------------------------------------------------

eng::RefPtr<EncyclopediaScrollView> EncyclopediaScrollView::create() {
  auto list = eng::make<EncyclopediaScrollView>();
  list->setName("EncyclopediaScrollView");
  return list;
}

void EncyclopediaScrollView::initLayer(eng::RefPtr<CreatureRoster> creatureArray) {
  // A null roster becomes an empty one. It has to be set before reloadData below, which asks this
  // object for its columns and cells.
  creatures_ = creatureArray ? std::move(creatureArray) : eng::make<CreatureRoster>();
  table_ = eng::TableView::create(this, {800, 290});
  table_->setDirection(eng::TableView::Direction::Horizontal);
  table_->setPosition(x0() + 170, 330);
  table_->setDelegate(this);
  addChild(table_);
  table_->reloadData();
}

// Two creatures share a column, so five creatures need three. The null check covers a call before
// initLayer.
unsigned EncyclopediaScrollView::numberOfCellsInTableView(eng::TableView*) {
  return static_cast<unsigned>(
      rules::encyclopediaColumns(static_cast<int>(creatures_ ? creatures_->size() : 0)));
}

eng::RefPtr<eng::TableViewCell> EncyclopediaScrollView::tableCellAtIndex(eng::TableView* table,
                                                                         unsigned idx) {
  eng::RefPtr<eng::TableViewCell> cell = table->dequeueCell();
  if (!cell) cell = eng::TableViewCell::create();
  // A reused cell still holds the tiles of the column it showed before.
  cell->removeAllChildrenWithCleanup(true);
  for (unsigned k = 0; k < 2; ++k) {
    // Column 3 holds entries 6 and 7. With an odd number of creatures the last column stops after
    // its first tile.
    const unsigned index = 2 * idx + k;
    if (index >= creatures_->size()) break;
    OwnedCreature* c = creatures_->at(index);
    // The tile is given a plain pointer to the creature. The list keeps the roster, and so the
    // creature, while its tiles exist.
    auto head = growthui::touchHead(Helper::getCreatureNameEn(c->category, "head_", ".png"),
                                    static_cast<int>(idx), static_cast<int>(k), c,
                                    [this](eng::Node* s) { spriteClickCallBack(s); });
    head->setScale(1.0f);
    head->setAnchorPoint({0, 0});
    // The first tile of a column is the upper one, at y = 100, and the second sits below it at 10.
    head->setPosition(30, k == 0 ? 100 : 10);
    cell->addChild(head, 0, static_cast<int>(index));
  }
  return cell;
}

void EncyclopediaScrollView::spriteClickCallBack(eng::Node* sprite) {
  OwnedCreature* c = growthui::creatureOf(sprite);
  if (!c) return;
  screens::clickSound();
  // Two levels up from the list is the menu's parent, normally the scene, so the detail is placed
  // beside the menu and not inside the list. A list that is not nested that deep holds it itself.
  eng::Node* holder = getParent() ? getParent()->getParent() : nullptr;
  growthui::showDetail(holder ? holder : this, c->category);
}

// --- The screen --------------------------------------------------------------------------------

eng::RefPtr<eng::Scene> EncyclopediaMenu::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<EncyclopediaMenu> EncyclopediaMenu::create() {
  auto menu = eng::make<EncyclopediaMenu>();
  menu->init();
  return menu;
}

bool EncyclopediaMenu::init() {
  setName(kName);
  initLayer(true);
  return true;
}

const kit::WidgetTable<EncyclopediaMenu>& EncyclopediaMenu::widgetTable() {
  using M = EncyclopediaMenu;
  static const kit::WidgetTable<M> table = [] {
    const kit::TapStyle own{false, false};
    std::vector<kit::WidgetTable<M>::Entry> e = {
        {"Encyclopedia_Panel", "Panel"},
        {"Encyclopedia_Panel/info_Label", "Label"},
        {"Encyclopedia_Panel/description_TextArea", "TextArea"},
        {"Encyclopedia_Panel/race_LabelBMFont", "LabelBMFont"},
        {"Encyclopedia_Panel/dragonTab_Button", "Button", &M::btnDragonCallback, own},
        {"Encyclopedia_Panel/undeadTab_Button", "Button", &M::btnUndeadCallback, own},
        {"Encyclopedia_Panel/spiritTab_Button", "Button", &M::btnSpiritCallback, own},
        {"Encyclopedia_Panel/puppetTab_Button", "Button", &M::btnPuppetCallback, own},
        {"Encyclopedia_Panel/heroTab_Button", "Button", &M::btnHeroCallback, own},
        {"Encyclopedia_Panel/otherTab_Button", "Button", &M::btnOtherCallback, own},
        {"tree_Panel", "Panel"}};
    // The heads get no callback here. initLayer gives them a touch listener instead, because
    // headCallback has to see the start and the cancelling of a touch as well as its end.
    for (int k = 1; k <= 12; ++k)
      e.push_back({"tree_Panel/head_Button" + std::to_string(k), "Button"});
    return kit::WidgetTable<M>(kLayout, std::move(e));
  }();
  return table;
}

void EncyclopediaMenu::initLayer(bool) {
  auto ui = eng::UILayer::create();
  ui->setName("EncyclopediaMenu_UILayer");
  ui->setPosition(x0(), 0);
  addChild(ui);
  uiLayer_ = ui.get();
  const bool bound = widgetTable().load(this, uiLayer_, widgets_) != nullptr;
  // Without the layout no tab is opened and the screen consists of the banner alone.
  if (bound) {
    for (int k = 1; k <= 12; ++k) {
      eng::Widget* head = widget("tree_Panel/head_Button" + std::to_string(k));
      head->setTouchEnabled(true);
      head->addTouchEventListener(
          [this](eng::Ref* s, eng::TouchEventType type) { headCallback(s, type); });
    }
    widget("Encyclopedia_Panel/heroTab_Button")->setFocused(true);
    showTab("Hero");
    widget("tree_Panel")->setEnabled(false);
  }
  // The z order of 111 keeps the banner above the list at 1 and the touch mark at 5.
  addChild(UnderBannerMenu::create(), 111);
}

void EncyclopediaMenu::showTab(const std::string& race) {
  const rules::EncyclopediaTab* tab = rules::encyclopediaTab(race);
  // An unknown race, or a layout that was not bound, leaves the screen as it is.
  if (!tab || widgets_.empty()) return;
  eng::Widget* tree = widget("tree_Panel");
  // Stays empty for a tree tab, which makes initScrollView remove the previous list without adding
  // a new one.
  auto creatures = eng::make<CreatureRoster>();
  if (tab->tree) {
    tree->setEnabled(true);
    tree->setVisible(true);
    // Species k goes to button k + 1, so the first one lands on head_Button1. Only 12 head buttons
    // are bound, so a tree tab may have at most 12 species.
    for (size_t k = 0; k < tab->species.size(); ++k) {
      const int species = tab->species[k];
      btnView(Helper::getCreatureNameEn(species, "head_", ".png"),
              widget("tree_Panel/head_Button" + std::to_string(k + 1)), species);
    }
  } else {
    tree->setEnabled(false);
    // The list works on owned creatures, so each species gets a level 1 sample that is not part of
    // the player's roster.
    for (int species : tab->species) creatures->push_back(createCreature(species));
  }
  initScrollView(tab->race, tab->info, tab->description, creatures);
}

void EncyclopediaMenu::btnDragonCallback(eng::Node*) {
  screens::clickSound();
  showTab("Dragon");
}
void EncyclopediaMenu::btnUndeadCallback(eng::Node*) {
  screens::clickSound();
  showTab("Undead");
}
void EncyclopediaMenu::btnSpiritCallback(eng::Node*) {
  screens::clickSound();
  showTab("Spirit");
}
void EncyclopediaMenu::btnPuppetCallback(eng::Node*) {
  screens::clickSound();
  showTab("Puppet");
}
void EncyclopediaMenu::btnHeroCallback(eng::Node*) {
  screens::clickSound();
  showTab("Hero");
}
void EncyclopediaMenu::btnOtherCallback(eng::Node*) {
  screens::clickSound();
  showTab("Other");
}

void EncyclopediaMenu::initScrollView(const std::string& race, const std::string& info,
                                      const std::string& description,
                                      eng::RefPtr<CreatureRoster> creatureArray) {
  // Focus is taken from all tabs first, so only the one chosen at the end keeps it.
  for (const rules::EncyclopediaTab& t : rules::encyclopediaTabs())
    widget(std::string("Encyclopedia_Panel/") + t.button)->setFocused(false);
  screens::setText(widget("Encyclopedia_Panel/race_LabelBMFont"), race);
  screens::setText(widget("Encyclopedia_Panel/info_Label"), info);
  screens::setText(widget("Encyclopedia_Panel/description_TextArea"), description);
  // The tag marks the one list the menu may have. Removing the old list first keeps getChildByTag
  // unambiguous.
  if (eng::Node* old = getChildByTag(kListTag)) old->removeFromParentAndCleanup(true);
  if (creatureArray && !creatureArray->empty()) {
    auto list = EncyclopediaScrollView::create();
    list->initLayer(creatureArray);
    list->setPosition(-50, -10);
    addChild(list, 1, kListTag);
  }
  // The race name doubles as part of the widget path: "Undead" becomes
  // Encyclopedia_Panel/undeadTab_Button. A new race needs a button named in the same way.
  eng::Widget* tab = widget("Encyclopedia_Panel/" + lower(race) + "Tab_Button");
  tab->setFocused(true);
  tab->setTouchEnabled(true);
}

// One texture serves all three button states, so the button itself does not change when pressed;
// headCallback adds a mark for that. The tag holds the species that headCallback reads back.
void EncyclopediaMenu::btnView(const std::string& texture, eng::Widget* button, int tag) {
  if (auto* b = dynamic_cast<eng::Button*>(button))
    b->loadTextures(texture, texture, texture, eng::TextureResType::Plist);
  button->setTag(tag);
}

eng::RefPtr<OwnedCreature> EncyclopediaMenu::createCreature(int species) {
  auto c = eng::make<OwnedCreature>();
  c->category = species;
  c->level = 1;
  return c;
}

// Null while a tree tab is open, since no list is added for it.
EncyclopediaScrollView* EncyclopediaMenu::list() const {
  return dynamic_cast<EncyclopediaScrollView*>(getChildByTag(kListTag));
}

void EncyclopediaMenu::headCallback(eng::Ref* sender, eng::TouchEventType type) {
  auto* button = dynamic_cast<eng::Widget*>(sender);
  if (!button) return;
  switch (type) {
    case eng::TouchEventType::Began: {
      // Clears a mark left by another touch, so there is never more than one.
      if (eng::Node* old = getChildByTag(kClickedTag)) old->removeFromParentAndCleanup(true);
      auto mark = eng::Sprite::createWithSpriteFrameName("monster_clicked.png");
      // The button's position is relative to tree_Panel, but the mark is a child of the menu, so
      // an offset is added. With x0() = 0, a button at (10, 20) puts the mark at (113, 323).
      mark->setPosition(button->getPosition() + eng::Vec2(x0() + 103, 303));
      addChild(mark, 5, kClickedTag);
      break;
    }
    // A cancelled touch only clears the mark, with no sound and no detail.
    case eng::TouchEventType::Cancelled:
      if (eng::Node* old = getChildByTag(kClickedTag)) old->removeFromParentAndCleanup(true);
      break;
    case eng::TouchEventType::Ended:
      if (eng::Node* old = getChildByTag(kClickedTag)) old->removeFromParentAndCleanup(true);
      screens::clickSound();
      // The tag is the species set by btnView. The popup goes to the menu's parent, or to the menu
      // itself when it has none.
      growthui::showDetail(getParent() ? getParent() : this, button->getTag());
      break;
    case eng::TouchEventType::Moved:
      break;
  }
}
