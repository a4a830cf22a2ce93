#include "game/screens/screens.h"

#include "game/screens/base/main_menu.h"
#include "game/screens/campaign/chapter_menu.h"
#include "game/screens/campaign/new_level.h"
#include "game/screens/creatures/select_box.h"
#include "game/screens/creatures/team_menu.h"
#include "game/screens/shop/store_menu.h"

namespace screens {

eng::RefPtr<eng::Scene> sceneNamed(const std::string& name) {
  if (name == "MainMenu") return MainMenu::scene();
  if (name == "ChapterMenu") return ChapterMenu::scene();
  if (name == "NewLevel" || name == "LevelMenu") return NewLevel::scene();
  if (name == "StoreMenu") return StoreMenu::scene();
  // The team and the creature selection.
  if (name == "TeamMenu") return TeamMenu::scene();
  if (name == "SelectBox") return SelectBox::scene();
  return nullptr;
}

}  // namespace screens
