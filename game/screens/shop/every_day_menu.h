#pragma once
// The daily login popup of the hub: after each change of day it marks the days of the
// seven-day cycle received so far and today's, and pays today's reward.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
}

class EveryDayMenu : public eng::Layer {
 public:
  static constexpr const char* kLayout = "EveryDayMenu";
  static constexpr int kDays = 7;

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<EveryDayMenu> create();
  bool init();
  // Marks the days and pays day loginDayNumber's reward (once per popup built).
  void initLayer();
  void closeCallback(eng::Node* sender);

  static const kit::WidgetTable<EveryDayMenu>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }

 private:
  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
};
