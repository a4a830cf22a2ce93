#pragma once
// The navigation banner between the main screens (hub, team, feeding, encyclopedia, store,
// options). It owns a top banner, through which building popups refresh the figures.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"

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

  void mainCastleCallback(eng::Widget* sender);
  void teamRoomCallback(eng::Widget* sender);
  void feedRoomCallback(eng::Widget* sender);
  void bookRoomCallback(eng::Widget* sender);
  void storeRoomCallback(eng::Widget* sender);
  void optionCallback(eng::Widget* sender);
  void friendCallback(eng::Widget* sender);

 private:
  void go(eng::Widget* sender, const std::string& button);

  eng::UILayer* uiLayer_ = nullptr;
  eng::Widget* root_ = nullptr;
  TopBannerMenu* topBanner_ = nullptr;
};
