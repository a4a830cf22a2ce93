#pragma once
// The navigation banner between the main screens (hub, team, feeding, encyclopedia, store,
// options). It owns a top banner, through which building popups refresh the figures.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Widget;
}  // namespace eng
class TopBannerMenu;

class UnderBannerMenu : public eng::Layer {
 public:
  static constexpr const char* kLayout = "UnderBannerMenu";

  static eng::RefPtr<UnderBannerMenu> create();
  bool init();

  TopBannerMenu* getTopBanner() const { return topBanner_; }
  eng::UILayer* getUILayer() const { return uiLayer_; }
  eng::Widget* getRootWidget() const { return root_; }

  void mainCastleCallback(eng::Node* sender);
  void teamRoomCallback(eng::Node* sender);
  void feedRoomCallback(eng::Node* sender);
  void bookRoomCallback(eng::Node* sender);
  void storeRoomCallback(eng::Node* sender);
  void optionCallback(eng::Node* sender);
  void friendCallback(eng::Node* sender);

  static const kit::WidgetTable<UnderBannerMenu>& widgetTable();

 private:
  void go(eng::Node* sender, const std::string& button);

  eng::UILayer* uiLayer_ = nullptr;
  eng::Widget* root_ = nullptr;
  kit::Bound widgets_;
  TopBannerMenu* topBanner_ = nullptr;
};
