#pragma once
// The starter choice of a new player: three heroes with their figures and base figures, a
// detail popup for each, and a question before the chosen one joins the roster at level 10.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
}
class Confirm;

class SelectHeroMenu : public eng::Layer {
 public:
  static constexpr const char* kName = "SelectHeroMenu";
  static constexpr const char* kLayout = "SelectHeroMenu";

  struct Choice {
    const char* name;  // "Ironshield": the buttons' names start with it
    int species;
    const char* question;
    float x, y;  // the figure, from the screen offset
    bool mirrored;
  };
  static constexpr Choice kChoices[3] = {
      {"Ironshield", 64, "确定选择 铁盾 吗?", 179, 340, true},
      {"Artemis", 52, "确定选择 月光之意 吗?", 513, 321, false},
      {"Damocles", 56, "确定选择 达摩克利斯 吗?", 844, 340, false},
  };

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<SelectHeroMenu> create();
  bool init();
  void initLayer();
  void initTxt();

  void btnIronshieldCallback(eng::Node* sender);
  void btnArtemisCallback(eng::Node* sender);
  void btnDamoclesCallback(eng::Node* sender);
  void btnIronshieldDetailCallback(eng::Node* sender);
  void btnArtemisDetailCallback(eng::Node* sender);
  void btnDamoclesDetailCallback(eng::Node* sender);
  void confirm(Confirm* dialog, eng::Node* sender);

  static const kit::WidgetTable<SelectHeroMenu>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }
  // The species of the last pick button pressed (0 before any).
  int getSelectType() const { return selectType_; }

 private:
  void pick(int choice, eng::Node* sender);
  void detail(int choice, eng::Node* sender);

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  int selectType_ = 0;
  bool leaving_ = false;
};
