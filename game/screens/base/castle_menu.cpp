/*
 * Supplies BuildingMenu with the castle's kind and with one widget table, built on first use and
 * shared by the castle popups; create() then fills the new popup.
 */
#include "game/screens/base/castle_menu.h"

#include "game/model/records.h"

namespace {
const BuildingMenu::Kind kCastle{"castle", buildingrow::kCastle, CastleMenu::kLayout, false, true};
}

CastleMenu::CastleMenu() : BuildingMenu(kCastle) { setName("CastleMenu"); }

const kit::WidgetTable<BuildingMenu>& CastleMenu::widgetTable() {
  static const kit::WidgetTable<BuildingMenu> table = makeTable(kCastle);
  return table;
}

eng::RefPtr<CastleMenu> CastleMenu::create() {
  auto menu = eng::make<CastleMenu>();
  menu->initLayer();
  return menu;
}
