/*
 * Shows one chapter's stages, lets the player pick one and starts the fight. The choice lives in
 * screenstate::currentLevel(), which outlasts the screen: initLayer first fits it to the player's
 * progress, levelCallback changes it, and initLevelDetail and fightCallback read it. Stage buttons
 * carry their stage number in their tag. A fight is checked and its energy taken and saved here,
 * then a timer opens the battle; leaving_ blocks further taps once an exit has begun. Widgets are
 * looked up by name and tested for null, so a failed layout leaves the screen standing.
 */
#include "game/screens/campaign/new_level.h"

#include <algorithm>

#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/ui_layer.h"
#include "game/model/game_type.h"
#include "game/model/user_profile.h"
#include "game/rules/campaign.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/base/top_banner_menu.h"
#include "game/screens/battle/fight_menu.h"
#include "game/screens/campaign/chapter_menu.h"
#include "game/screens/screen_state.h"
#include "game/screens/tap.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/load_menu.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {
const char* const kCloseKey = "NewLevel.loadingClose";
const char* const kFightKey = "NewLevel.loadingDelayer";
constexpr int kSlots = rules::kStagesPerChapter;
}  // namespace

eng::RefPtr<eng::Scene> NewLevel::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<NewLevel> NewLevel::create() {
  auto layer = eng::make<NewLevel>();
  layer->init();
  return layer;
}

bool NewLevel::init() {
  setName(kName);
  ViewPopupHelper::initMenuAnimation("LevelMenu");
  initLayer();
  return true;
}

// Handlers and setup go through this lookup and test the result, since a name that was not bound
// gives null.
eng::Widget* NewLevel::widget(const std::string& name) const { return widgets_.get(name); }

const kit::WidgetTable<NewLevel>& NewLevel::widgetTable() {
  static const kit::WidgetTable<NewLevel> table = [] {
    // Every handler plays its own click and locks its own button (see the handlers).
    const kit::TapStyle own{false, false};
    using Entry = kit::WidgetTable<NewLevel>::Entry;
    std::vector<Entry> e = {{"chapterUnder_ImageView", "ImageView"},
                            {"tips_TextArea", "TextArea"},
                            {"close_Button", "Button", &NewLevel::closeCallback, own},
                            {"challenge_Label", "Label"},
                            {"energy_Label", "Label"},
                            {"fight_Button", "Button", &NewLevel::fightCallback, own},
                            {"sweep_Button", "Button", &NewLevel::sweepCallback, own},
                            {"tutorial_ImageView1", "ImageView"},
                            {"tutorial_ImageView2", "ImageView"}};
    for (int i = 1; i <= 4; ++i) {
      e.push_back({"enemyHead_ImageView_" + std::to_string(i), "ImageView"});
      e.push_back({"dropItem_ImageView_" + std::to_string(i), "ImageView"});
    }
    // The buttons of all chapters are bound up front, each under its chapter view's path, because
    // button names depend only on the slot and repeat from view to view.
    for (int c = 1; c <= rules::kChapterCount; ++c) {
      const std::string view = rules::stageViewName(c);
      e.push_back({view, "ImageView"});
      for (int j = 1; j <= kSlots; ++j)
        e.push_back(
            {view + "/" + rules::stageButtonName(j), "Button", &NewLevel::levelCallback, own});
    }
    return kit::WidgetTable<NewLevel>(kLayout, std::move(e));
  }();
  return table;
}

std::string NewLevel::getStuffNameEn(const std::string& name) {
  const auto* table = Helper::allCreatureData();
  // The count is the smaller of the two tables' lengths, so an index below it is valid in both.
  // Without creature data it is 0, which leaves no valid index for the second lambda and its null
  // table.
  const int count =
      table ? static_cast<int>(std::min<size_t>(table->size(), GameType::kCreatureCategoryCount))
            : 0;
  return rules::stuffPicture(
      name, count, [](int i) { return GameType::CreatureCategoryValue[i]; },
      [table](int i) { return table->at(static_cast<size_t>(i))->nameEn; });
}

void NewLevel::initLayer() {
  eng::AudioEngine::shared().backend().stopMusic();
  Helper::soundManagerBgSound("music/menu/levelBgm.mp3", screenstate::musicOn());

  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // The stage left from an earlier screen is adjusted to the player's progress before anything
  // uses it; the chapter, the buttons and the details below all follow from it.
  screenstate::currentLevel() =
      rules::openingStage(screenstate::currentLevel(), profile->gameLevel);

  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  auto ui = eng::UILayer::create();
  ui->setName("NewLevel_UILayer");
  ui->setPosition(offset, 0);
  addChild(ui);
  uiLayer_ = ui.get();
  // Without its layout the screen still has its banner; the bind logged why.
  widgetTable().load(this, ui.get(), widgets_);

  chapter_ = rules::chapterOfStage(screenstate::currentLevel());
  // Chapters count from 1 and the descriptions from 0, so chapter 1 reads entry 0.
  if (auto* tips = dynamic_cast<eng::Label*>(widget("tips_TextArea")))
    tips->setText(GameType::LevelDescription[chapter_ - 1]);
  initStageView(chapter_);
  // Read again rather than kept from above, because initStageView may have lowered the stage to
  // the frontier.
  initLevelDetail(screenstate::currentLevel());

  addChild(TopBannerMenu::create());

  // The two hints belong to separate visits. The else matters: the first branch sets the index to
  // 8, and an independent second test would then show both hints at once.
  if (screenstate::tutorialIndex() == 7) {
    TutorialHelper::addTutorialToStage(
        this, [this](eng::Node* s) { tutorial7ClickCallback(s); }, {offset + 843, 210}, {156, 108},
        1.5f, 0);
    if (auto* hint = widget("tutorial_ImageView1")) hint->setVisible(true);
    screenstate::tutorialIndex() = 8;
  } else if (screenstate::tutorialIndex() == 8) {
    TutorialHelper::addTutorialToStage(
        this, [this](eng::Node* s) { tutorial8ClickCallback(s); }, {offset + 900, 605}, {53, 54}, 1,
        0);
    if (auto* hint = widget("tutorial_ImageView2")) hint->setVisible(true);
    screenstate::tutorialIndex() = 9;
  }
}

void NewLevel::initStageView(int chapter) {
  // Every chapter view is hidden and disabled first, so exactly one is left to show and to take
  // touches.
  for (int i = 1; i <= rules::kChapterCount; ++i) {
    if (auto* view = widget(rules::stageViewName(i))) {
      view->setVisible(false);
      view->setEnabled(false);
      view->setLocalZOrder(0);
    }
  }
  if (auto* close = widget("close_Button")) close->setPressedActionEnabled(true);
  eng::Widget* view = widget(rules::stageViewName(chapter));
  if (!view) return;
  view->setVisible(true);
  view->setEnabled(true);
  view->setLocalZOrder(10);

  // The number of stages before this chapter: 0 for the first, kSlots for the second. Adding the
  // slot j gives the stage number.
  const int base = (chapter - 1) * kSlots;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // A stage past the frontier must not be preselected, since the fight button acts on this value
  // and not on the highlighted button.
  screenstate::currentLevel() =
      std::min(screenstate::currentLevel(), rules::frontier(profile->gameLevel));
  for (int j = 1; j <= kSlots; ++j) {
    auto* button = widget(rules::stageViewName(chapter) + "/" + rules::stageButtonName(j));
    if (!button) continue;
    button->setPressedActionEnabled(true);
    // levelCallback subtracts kStageTagBase to get the stage back, and the search below finds the
    // selected button by the same sum.
    button->setTag(kStageTagBase + base + j);
    button->setFocused(false);
    button->setBright(true);
    button->setTouchEnabled(true);
    // Runs after the button has been reset to bright and touchable, so the locked look is not
    // undone.
    if (!rules::stageOpen(base + j, profile->gameLevel)) screens::greyOut(button);
  }
  // Focus serves as the selection mark. If the current stage lies in another chapter, the search
  // finds nothing and no button is marked.
  if (auto* selected = eng::seekWidgetByTag(view, kStageTagBase + screenstate::currentLevel()))
    selected->setFocused(true);
}

void NewLevel::levelCallback(eng::Node* node) {
  auto* sender = dynamic_cast<eng::Widget*>(node);
  if (!sender || leaving_) return;
  screens::clickSound();
  // Focus is cleared on all slots of the shown chapter first, because the previously selected
  // button is not remembered anywhere.
  for (int j = 1; j <= kSlots; ++j)
    if (auto* b = widget(rules::stageViewName(chapter_) + "/" + rules::stageButtonName(j)))
      b->setFocused(false);
  screenstate::currentLevel() = sender->getTag() - kStageTagBase;
  sender->setFocused(true);
  initLevelDetail(screenstate::currentLevel());
}

// Refreshes the widgets that depend on the stage: daily tries, energy cost, enemies and drops. It
// runs on opening and again at each selection.
void NewLevel::initLevelDetail(int stage) {
  const LevelBaseData* record = Helper::levelData(stage);
  // An unknown stage returns before any widget is touched, so the details of the stage shown
  // before remain.
  if (!record) {
    eng::log("NewLevel: stage %d has no record", stage);
    return;
  }
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (auto* challenge = dynamic_cast<eng::Label*>(widget("challenge_Label")))
    challenge->setText(
        rules::challengeText(record->times, rules::winsToday(profile->levelTimes, stage)));
  if (auto* energy = dynamic_cast<eng::Label*>(widget("energy_Label")))
    energy->setText(Helper::intToString(record->energyCost));
  if (auto* fight = widget("fight_Button")) fight->setPressedActionEnabled(true);
  if (auto* sweep = widget("sweep_Button")) {
    sweep->setPressedActionEnabled(true);
    sweep->setEnabled(false);  // there is no sweep
  }
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    if (auto* head = dynamic_cast<eng::ImageView*>(widget("enemyHead_ImageView_" + n))) {
      const LevelCreature* enemy = record->enemy(i);
      // An absent or empty enemy is passed on as -1 instead of being skipped, so the picture is
      // replaced in every slot and no head from the previous stage lingers.
      const int species = enemy && !enemy->isEmpty ? enemy->category : -1;
      head->loadTexture(Helper::getCreatureNameEn(species, "head_", "_L.png"),
                        eng::TextureResType::Plist);
    }
    // Pointers to the four separate fields let the loop index them without copying the strings.
    const std::string* items[4] = {&record->item1, &record->item2, &record->item3, &record->item4};
    if (auto* drop = dynamic_cast<eng::ImageView*>(widget("dropItem_ImageView_" + n)))
      drop->loadTexture(getStuffNameEn(*items[i - 1]), eng::TextureResType::Plist);
  }
}

void NewLevel::refuse(const std::string& text, eng::Widget* fight) {
  auto note = Confirm::create();
  note->initLayer(text, nullptr, 0.7f);
  ViewPopupHelper::popupShow(note->getUILayer());
  addChild(note);
  // fightCallback switched the button off before its checks; without this line a refused player
  // could not try again.
  if (fight) fight->setTouchEnabled(true);
}

// The stage's daily limit, the room for creatures and the energy are all checked before anything
// is changed. Only an accepted fight sets leaving_, so a refusal leaves the screen usable.
void NewLevel::fightCallback(eng::Node* sender) {
  if (leaving_) return;
  // A null sender stands for the screen's own fight button, so the lock below also works when no
  // tap supplied a node.
  auto* fight = sender ? dynamic_cast<eng::Widget*>(sender) : widget("fight_Button");
  if (fight) fight->setTouchEnabled(false);
  screens::clickSound();
  const int stage = screenstate::currentLevel();
  const LevelBaseData* record = Helper::levelData(stage);
  if (!record) {
    eng::log("NewLevel: stage %d has no record; no fight", stage);
    if (fight) fight->setTouchEnabled(true);
    return;
  }
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  const int owned = static_cast<int>(profile->creatureList->size());
  const rules::FightRefusal refusal =
      rules::checkFight(record->times, rules::winsToday(profile->levelTimes, stage), owned,
                        profile->maxBox, profile->energy, record->energyCost);
  if (refusal != rules::FightRefusal::kNone) {
    refuse(rules::fightRefusalText(refusal), fight);
    return;
  }
  leaving_ = true;
  addChild(LoadMenu::create());
  // Asked before the cost is taken off, because the decision rests on the energy held before the
  // fight.
  if (rules::fightRestartsEnergyClock(profile->energy)) screenstate::restartEnergyClock();
  profile->energy -= record->energyCost;
  scheduleOnce([this](float dt) { loadingDelayer(dt); }, 1.0f, kFightKey);
  // The cost is stored before the battle scene exists, so abandoning the fight does not give the
  // energy back. The timer set above cannot run until this handler has returned.
  UserProfileManager::saveProfile(profile.get());
}

void NewLevel::loadingDelayer(float) {
  // Drops every timer of this layer before the scene change, so none of them can fire during the
  // transition.
  unscheduleAllCallbacks();
  ViewPopupHelper::sceneTransition(FightMenu::scene());
}

// Empty on purpose of the table, which binds a handler to this button, while initLevelDetail keeps
// the button disabled.
void NewLevel::sweepCallback(eng::Node*) {}

// Leaves for the chapter screen by way of the loading layer, as a started fight does, but writes
// nothing to the profile.
void NewLevel::closeCallback(eng::Node* sender) {
  if (leaving_) return;
  leaving_ = true;
  if (auto* w = dynamic_cast<eng::Widget*>(sender)) w->setTouchEnabled(false);
  screens::clickSound();
  eng::AudioEngine::shared().backend().stopMusic();
  addChild(LoadMenu::create());
  scheduleOnce([this](float dt) { loadingClose(dt); }, 1.0f, kCloseKey);
}

void NewLevel::loadingClose(float) { ViewPopupHelper::sceneTransition(ChapterMenu::scene()); }

// The hint's hot spot goes through the normal fight handler with the real button, so the tutorial
// fight costs energy and can be refused like any other.
void NewLevel::tutorial7ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  screens::clickSound();
  fightCallback(widget("fight_Button"));
}

// Leads straight to the hub rather than to the chapter screen, without the loading layer and the
// delay that closeCallback uses.
void NewLevel::tutorial8ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  screens::clickSound();
  ViewPopupHelper::sceneTransition(MainMenu::scene());
}
