#pragma once
// The evolution choice of a forking line: both successors side by side, each with its details
// and its confirm button. Nothing is paid until one is confirmed; closing costs nothing.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
}

class EvolutionMenu : public eng::Layer {
 public:
  static constexpr const char* kLayout = "EvolutionMenu";

  static eng::RefPtr<EvolutionMenu> create();
  void initLayer(int firstSpecies, int secondSpecies);
  void leftConfirmCallback(eng::Node* sender);
  void rightConfirmCallback(eng::Node* sender);
  void leftInfoCallback(eng::Node* sender);
  void rightInfoCallback(eng::Node* sender);
  void btnInfoCallback(eng::Node* sender);
  void closeCallback(eng::Node* sender);
  void dispose();

  static const kit::WidgetTable<EvolutionMenu>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }
  int first() const { return first_; }
  int second() const { return second_; }

 private:
  void confirm(eng::Node* sender, int species);
  void info(int species);

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  int first_ = -1;
  int second_ = -1;
  bool done_ = false;
};
