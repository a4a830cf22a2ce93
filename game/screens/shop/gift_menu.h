#pragma once
// The hub's gift popup: two one-time creature gifts, one day and six days after the account was
// made, each with its countdown.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/rules/daily_rewards.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
}

class GiftMenu : public eng::Layer {
 public:
  static constexpr const char* kLayout = "GiftMenu";
  static constexpr const char* kUpdateKey = "GiftMenu.update";
  static constexpr const char* kReceived = "领取完成!";

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<GiftMenu> create();
  bool init();
  void initLayer();
  // Every second: the countdowns, and a gift that has come due becomes receivable.
  void update(float dt);

  void recieve_Button_2Callback(eng::Node* sender);
  void recieve_Button_7Callback(eng::Node* sender);
  void closeCallback(eng::Node* sender);

  static const kit::WidgetTable<GiftMenu>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }

 private:
  void receive(rules::Gift gift, eng::Node* sender);

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  std::string getGift_;  // the profile's record when the popup opened, with what it gave
};
