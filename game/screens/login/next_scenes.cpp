#include "game/screens/login/next_scenes.h"

namespace {
// A scene of this name holding a layer of the same name: the screen's own issue fills it in.
eng::RefPtr<eng::Scene> namedScene(const char* name) {
  auto scene = eng::Scene::create();
  scene->setName(name);
  auto layer = eng::Layer::create();
  layer->setName(name);
  scene->addChild(layer);
  return scene;
}
}  // namespace

eng::RefPtr<eng::Scene> hubScene() { return namedScene("MainMenu"); }
eng::RefPtr<eng::Scene> starterChoiceScene() { return namedScene("SelectHeroMenu"); }
