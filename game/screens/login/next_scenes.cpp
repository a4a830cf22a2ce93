#include "game/screens/login/next_scenes.h"

#include "game/screens/base/main_menu.h"

namespace {
// A scene of this name holding a layer of the same name: the starter choice's own issue fills it
// in.
eng::RefPtr<eng::Scene> namedScene(const char* name) {
  auto scene = eng::Scene::create();
  scene->setName(name);
  auto layer = eng::Layer::create();
  layer->setName(name);
  scene->addChild(layer);
  return scene;
}
}  // namespace

eng::RefPtr<eng::Scene> hubScene() { return MainMenu::scene(); }
eng::RefPtr<eng::Scene> starterChoiceScene() { return namedScene("SelectHeroMenu"); }
