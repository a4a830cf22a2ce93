#pragma once
// The gold exchange popup of the top banner: up to three exchanges of diamonds for gold a day,
// at 1, 2 and 3 diamonds.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
}
class Confirm;

class BuyGoldMenu : public eng::Layer {
 public:
  static constexpr const char* kLayout = "BuyGoldMenu";
  static constexpr const char* kQuestion = "是否兑换金币?";
  static constexpr const char* kNoneLeft = "没有兑换次数!";
  static constexpr const char* kNoCash = "彩钻数量不足!";
  static constexpr const char* kDone = "兑换成功!";

  static eng::RefPtr<BuyGoldMenu> create();
  bool init();

  void btnChangeCallback(eng::Node* sender);
  void useGemCallback(Confirm* question, eng::Node* sender);
  void closeCallback(eng::Node* sender);

  static const kit::WidgetTable<BuyGoldMenu>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }

 private:
  void setLabels(int left, int price);

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
};
