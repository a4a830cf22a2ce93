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
  const eng::Size win = eng::Director::shared().getWinSize();

  auto dim = eng::ColorLayer::create(eng::Color4B{0, 0, 0, 178}, win.width, win.height);
  dimLayer = dim.get();
  addChild(dim);

  auto background = eng::Sprite::create(kBackground);
  background->setAnchorPoint({0.5f, 0.5f});
  background->setPosition(win.width / 2, win.height / 2);
  loadingBackground = background.get();
  addChild(background);

  eng::ArmatureDataManager::shared().addArmatureFileInfo(kSpinnerFile);
  auto spinner = eng::Armature::create("loading");
  spinner->getAnimation()->play("loading");
  spinner->setPosition(148, 95);
  loadingSpinner = spinner.get();
  background->addChild(spinner);

  // Above the dim layer: a window-sized touchable panel swallows every touch meant for what
  // lies beneath, and the label.
  auto ui = eng::UILayer::create();
  ui->setName("LoadMenu_UILayer");
  auto blocker = eng::Layout::create();
  blocker->setName("loadMenuBlock_Panel");
  blocker->setSize(win);
  blocker->setTouchEnabled(true);
  ui->addWidget(blocker);

  auto label = eng::Label::create(kText, kFont, kFontSize);
  label->setName("loading_Label");
  label->setAnchorPoint({0.5f, 0.5f});
  label->setPosition(win.width / 2, win.height / 2 - 50);
  loadingLabel = label.get();
  ui->addWidget(label);
  addChild(ui);

  dotCount = 0;
  schedule([this](float dt) { dotTick(dt); }, 1.0f, kTickKey);
  return true;
}

std::string LoadMenu::dotText(int& dotCount) {
  std::string text = kText;
  if (dotCount < 3) {
    text.append(static_cast<size_t>(dotCount), '.');
    ++dotCount;
  } else {
    dotCount = 0;
  }
  return text;
}

void LoadMenu::dotTick(float) {
  if (loadingLabel) loadingLabel->setText(dotText(dotCount));
}

void LoadMenu::remove() { removeFromParentAndCleanup(true); }
