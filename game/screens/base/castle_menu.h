#pragma once
// The castle's popup: its level and experience bonus, built and upgraded with gold.

#include "engine/core/ref.h"
#include "game/screens/base/building_menu.h"

class CastleMenu : public BuildingMenu {
 public:
  static constexpr const char* kLayout = "CastleMenu";

  CastleMenu();
  static eng::RefPtr<CastleMenu> create();
  static const kit::WidgetTable<BuildingMenu>& widgetTable();

 protected:
  const kit::WidgetTable<BuildingMenu>& table() const override { return widgetTable(); }
};
