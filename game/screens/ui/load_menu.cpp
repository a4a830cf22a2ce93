/*
 * Builds the loading overlay and advances its dots once a second until it is removed. The touch
 * cover, dim layer, background and label are children of the overlay's tree, and the public raw
 * pointers refer into that tree, so they must not be used after the overlay is gone.
 */
#include "game/screens/ui/load_menu.h"

#include "engine/assets/armature.h"
#include "engine/assets/armature_data.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_layer.h"

eng::RefPtr<LoadMenu> LoadMenu::create() {
  auto menu = eng::make<LoadMenu>();
  menu->init();
  return menu;
}

bool LoadMenu::init() {
  setName("LoadMenu");
  eng::Size win = eng::Director::shared().getWinSize();
  // Nothing beneath the overlay takes a touch.
  auto ui = eng::UILayer::create();
  ui->setName("LoadMenu_UILayer");
  auto cover = eng::Layout::create();
  cover->setName("loading_Panel");
  cover->setTouchEnabled(true);
  cover->setSize(win);
  ui->addWidget(cover);
  addChild(ui);

  auto dim = eng::ColorLayer::create(eng::Color4B{0, 0, 0, 178}, win.width, win.height);
  addChild(dim);
  dimLayer = dim.get();

  auto background = eng::Sprite::create("loading_bg.png");
  background->setAnchorPoint({0.5f, 0.5f});
  background->setPosition(win.width / 2, win.height / 2);
  addChild(background);
  loadingBackground = background.get();

  // The animation file is registered first, because the armature is then created by name from that
  // data.
  eng::ArmatureDataManager::shared().addArmatureFileInfo("animation/loading/loading.ExportJson");
  auto spinner = eng::Armature::create("loading");
  spinner->getAnimation()->play("loading");
  spinner->setPosition(148, 95);
  // As a child of the background, the spinner is placed in the background's coordinates, not the
  // window's.
  background->addChild(spinner);
  loadingSpinner = spinner.get();

  auto label = eng::Label::create(kText, "微软雅黑", 18);
  label->setName("loading_Label");
  label->setAnchorPoint({0.5f, 0.5f});
  label->setPosition(win.width / 2, win.height / 2 - 50);
  addChild(label);
  loadingLabel = label.get();

  dotCount = 0;
  schedule([this](float dt) { tick(dt); }, 1.0f, kTickKey);
  return true;
}

// The base text already ends in one dot, so counters 0, 1 and 2 give one, two and three dots.
// Counter 3 gives one dot and resets to 0, which makes the single dot last two ticks before the
// cycle grows again.
std::string LoadMenu::dotsAfterTick(int& dots) {
  std::string text = kText;
  if (dots < 3) {
    text.append(static_cast<size_t>(dots), '.');
    ++dots;
  } else {
    dots = 0;
  }
  return text;
}

void LoadMenu::tick(float) {
  if (loadingLabel) loadingLabel->setText(dotsAfterTick(dotCount));
}

void LoadMenu::remove() {
  // Without a parent this does nothing, so a repeated call has no effect.
  if (getParent()) removeFromParentAndCleanup(true);
}
