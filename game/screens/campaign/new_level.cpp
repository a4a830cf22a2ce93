#include "game/screens/campaign/new_level.h"

#include "game/screens/ui/view_popup_helper.h"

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
  return true;
}
