#include "game/screens/base/castle_menu.h"

#include "game/model/records.h"

CastleMenu::CastleMenu() : BuildingMenu({"castle", buildingrow::kCastle, kLayout, false, true}) {
  setName("CastleMenu");
}

eng::RefPtr<CastleMenu> CastleMenu::create() {
  auto menu = eng::make<CastleMenu>();
  menu->initLayer();
  return menu;
}
