#pragma once
// The creature selection screen: the grid of the player's creatures over the bottom banner, a
// close button back to the screen that asked (feeding, team, fusion).

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
}
class BaseScrollView;

class SelectBox : public eng::Layer {
 public:
  static constexpr const char* kName = "SelectBox";
  static constexpr const char* kLayout = "SelectMenu";
  static constexpr int kGridTag = 20;

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<SelectBox> create();
  bool init();
  void initLayer(bool showSelect);
  void closeCallback(eng::Node* sender);
  void dispose();

  static const kit::WidgetTable<SelectBox>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }
  BaseScrollView* getGrid() const;

 private:
  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  bool leaving_ = false;
};
