#pragma once
// The flag's popup: its level and bonus, built and upgraded with gold, and one badge per team
// member showing its attack, hp and speed before and after the flag's bonus.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/base/building_menu.h"

class OwnedCreature;
namespace eng {
class UILayer;
}

// One team member's badge; its tag is the member's team slot.
class FlagHead : public eng::Layer {
 public:
  static constexpr const char* kLayout = "FlagMonsterMenu";

  static eng::RefPtr<FlagHead> create();
  bool init();
  // Fills the badge for `creature` with the flag's current value `flagValue`.
  void initLayer(const OwnedCreature& creature, float flagValue);
  eng::UILayer* getUILayer() const { return uiLayer_; }
  static const kit::WidgetTable<FlagHead>& widgetTable();

 private:
  eng::UILayer* uiLayer_ = nullptr;
  eng::Widget* root_ = nullptr;
  kit::Bound widgets_;
};

class FlagMenu : public BuildingMenu {
 public:
  static constexpr const char* kLayout = "FlagMenu";
  // Badges stand at (590, 633 - 121 x slot) in the popup's layout.
  static constexpr float kBadgeX = 590, kBadgeTop = 633, kBadgeStep = 121;

  FlagMenu();
  static eng::RefPtr<FlagMenu> create();
  static const kit::WidgetTable<BuildingMenu>& widgetTable();

 protected:
  const kit::WidgetTable<BuildingMenu>& table() const override { return widgetTable(); }
  void onViewFilled(int level) override;
};
