/*
 * Builds a scrolling strip of chapter buttons and turns a tap into a stage for the stage screen.
 * initLayer reads the player's progress, greys the chapters beyond it and scrolls towards the last
 * open one. The ways on to the stages write screenstate::currentLevel() before creating NewLevel,
 * which reads it while it is being built. Going back to the hub instead runs through a loading
 * layer and a one-second timer, and leaving_ keeps the chapter and back buttons from starting a
 * second exit.
 */
#include "game/screens/campaign/chapter_menu.h"

#include <string>

#include "engine/core/director.h"
#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_layer.h"
#include "game/model/user_profile.h"
#include "game/rules/campaign.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/base/top_banner_menu.h"
#include "game/screens/campaign/new_level.h"
#include "game/screens/screen_state.h"
#include "game/screens/tap.h"
#include "game/screens/ui/load_menu.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/user_profile_manager.h"

namespace {
const char* const kCloseKey = "ChapterMenu.loadingClose";
// Twelve chapters at this spacing fill 3840, the inner width given to the scroll view, so a change
// here needs a matching change there.
constexpr float kChapterSpacing = 320;
}  // namespace

eng::RefPtr<eng::Scene> ChapterMenu::scene() {
  auto scene = eng::Scene::create();
  scene->setName(kName);
  scene->addChild(create());
  return scene;
}

eng::RefPtr<ChapterMenu> ChapterMenu::create() {
  auto layer = eng::make<ChapterMenu>();
  layer->init();
  return layer;
}

bool ChapterMenu::init() {
  setName(kName);
  initLayer();
  return true;
}

void ChapterMenu::initLayer() {
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  const eng::Size win = eng::Director::shared().getWinSize();
  auto ui = eng::UILayer::create();
  ui->setName("ChapterMenu_UILayer");
  ui->setPosition(offset, 0);
  addChild(ui);
  uiLayer_ = ui.get();
  // Without its layout the strip still leads on; there is no way back but the stages.
  root_ = widgetTable().load(this, ui.get(), widgets_);
  // The back button exists only in the layout, while the strip below is made in code and needs no
  // bound widget.
  if (root_) widgets_.get("mainBack_Button")->setPressedActionEnabled(true);

  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  const int unlocked = rules::unlockedChapters(profile->gameLevel);

  auto scroll = eng::ScrollView::create();
  scroll->setName("chapter_ScrollView");
  scroll->setDirection(eng::ScrollDirection::Horizontal);
  scroll->setTouchEnabled(true);
  scroll->setSize({1000, 500});
  scroll->setAnchorPoint({0, 0.5f});
  scroll->setInnerContainerSize({3840, 500});
  scroll_ = scroll.get();

  for (int i = 1; i <= rules::kChapterCount; ++i) {
    const std::string picture = "chapter/chapterSelected_" + std::to_string(i) + ".png";
    auto button = eng::Button::create(picture, picture, picture);
    button->setName("chapter" + std::to_string(i) + "_Button");
    button->setAnchorPoint({0, 0.5f});
    // The first picture starts at 20, the second at 340 and the twelfth at 3540.
    button->setPosition(20 + kChapterSpacing * static_cast<float>(i - 1), 227);
    // The tag carries the chapter number to level_ButtonCallback, which has no other way to tell
    // the buttons apart.
    button->setTag(i);
    button->setTouchEnabled(true);
    // The listener is stored in the button itself, so it captures a plain pointer; a counted one
    // would make the button keep itself alive.
    eng::Button* raw = button.get();
    button->addTouchEventListener([this, raw](eng::Ref*, eng::TouchEventType type) {
      level_ButtonCallback(raw, static_cast<int>(type));
    });
    // This comes after setTouchEnabled(true) above, so whatever greyOut sets on a locked button is
    // the last word.
    if (i > unlocked) {
      button->setColor({128, 128, 128});
      screens::greyOut(raw);
    }
    scroll->addChild(button);
  }

  auto top = TopBannerMenu::create();
  addChild(top);
  scroll->setPosition(0, win.height / 2 + 50);
  ui->addWidget(scroll);
  scroll->scrollToPercentHorizontal(static_cast<float>(rules::chapterScrollPercent(unlocked)), 1,
                                    true);

  // The index moves on as soon as the hint is shown, not when it is tapped, so reopening this
  // screen does not repeat it. The value 7 is what NewLevel::initLayer waits for to show the next
  // hint.
  if (screenstate::tutorialIndex() == 6) {
    TutorialHelper::addTutorialToStage(
        this, [this](eng::Node* sender) { tutorial6ClickCallback(sender); },
        {offset + 171, win.height / 2 + 30}, {293, 454}, 3, 0);
    screenstate::tutorialIndex() = 7;
    if (root_) widgets_.get("tutorial_ImageView1")->setVisible(true);
  }
  ViewPopupHelper::addParticles(this, {win.width / 2, 0}, "Particles/mainMenu_effect.plist");
}

// Press adds the hover picture, cancel takes it off, and release opens the chapter. On release the
// picture stays, since the screen is about to go.
void ChapterMenu::level_ButtonCallback(eng::Button* sender, int event) {
  if (!sender || leaving_) return;
  switch (static_cast<eng::TouchEventType>(event)) {
    case eng::TouchEventType::Began: {
      auto hover = eng::ImageView::create(kHoverPicture);
      hover->setName("chapterHover_ImageView");
      hover->setAnchorPoint({0, 0.5f});
      hover->setPosition(-10, 0);
      sender->addChild(hover);
      break;
    }
    case eng::TouchEventType::Cancelled:
      // Clears all children, which is enough because the hover picture is the only child this code
      // gives a button; anything added later would vanish too.
      sender->removeAllChildren();
      break;
    case eng::TouchEventType::Ended: {
      leaving_ = true;
      eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
      // Must precede NewLevel::scene(), whose layer picks its chapter from this value during
      // creation.
      screenstate::currentLevel() = rules::stageForChapter(profile->gameLevel, sender->getTag());
      ViewPopupHelper::sceneTransition(NewLevel::scene());
      break;
    }
    default:
      break;
  }
}

const kit::WidgetTable<ChapterMenu>& ChapterMenu::widgetTable() {
  static const kit::WidgetTable<ChapterMenu> table(
      kLayout, {{"mainBack_Button", "Button", &ChapterMenu::mainBack_ButtonCallback},
                {"tutorial_ImageView1", "ImageView"}});
  return table;
}

// The hub is not opened directly: the loading layer goes up first and loadingClose changes the
// scene a second later, which leaves time for it to be drawn.
void ChapterMenu::mainBack_ButtonCallback(eng::Node*) {
  if (leaving_) return;
  leaving_ = true;
  eng::AudioEngine::shared().backend().stopMusic();
  addChild(LoadMenu::create());
  scheduleOnce([this](float dt) { loadingClose(dt); }, 1.0f, kCloseKey);
}

void ChapterMenu::loadingClose(float) { ViewPopupHelper::sceneTransition(MainMenu::scene()); }

void ChapterMenu::tutorial6ClickCallback(eng::Node*) {
  TutorialHelper::disableHotSpot(this);
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // Opens the furthest stage reached but not beyond 11: a frontier of 3 gives 3, one of 40 gives
  // 11.
  screenstate::currentLevel() = std::min(rules::frontier(profile->gameLevel), 11);
  ViewPopupHelper::sceneTransition(NewLevel::scene());
}
