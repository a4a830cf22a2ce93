#pragma once
// The stage screen: one chapter's eleven stages, the selected stage's detail (enemies, possible
// drops, energy cost, challenges left) and the fight button, which checks the daily limit, the
// storage and the energy, pays the energy and starts the battle. The results screens come back
// here.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Widget;
class Label;
class Button;
}  // namespace eng

class NewLevel : public eng::Layer {
 public:
  static constexpr const char* kName = "NewLevel";
  static constexpr const char* kLayout = "Level2Menu";
  static constexpr int kStageTagBase = 1000;

  // A new scene, named "NewLevel", whose only child is a new NewLevel layer.
  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<NewLevel> create();
  bool init();
  void initLayer();

  void initStageView(int chapter);
  void initLevelDetail(int stage);
  static std::string getStuffNameEn(const std::string& name);

  void levelCallback(eng::Node* sender);
  void closeCallback(eng::Node* sender);
  void loadingClose(float dt);
  void fightCallback(eng::Node* sender);
  void loadingDelayer(float dt);
  void sweepCallback(eng::Node* sender);

  // Every widget the screen binds: the detail, the twelve chapter views and their buttons.
  static const kit::WidgetTable<NewLevel>& widgetTable();
  void tutorial7ClickCallback(eng::Node* sender);
  void tutorial8ClickCallback(eng::Node* sender);

  eng::UILayer* getUILayer() const { return uiLayer_; }
  int shownChapter() const { return chapter_; }

 private:
  eng::Widget* widget(const std::string& name) const;
  void refuse(const std::string& text, eng::Widget* fight);

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  int chapter_ = 1;
  bool leaving_ = false;
};
