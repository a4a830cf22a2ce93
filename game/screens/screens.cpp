#include "game/screens/screens.h"

#include "game/screens/base/main_menu.h"
#include "game/screens/campaign/chapter_menu.h"
#include "game/screens/campaign/new_level.h"
#include "game/screens/creatures/select_box.h"
#include "game/screens/creatures/team_menu.h"
#include "game/screens/pvp/pvp_fight.h"
// Growth, evolution and the encyclopedia.
#include "game/screens/creatures/encyclopedia_menu.h"
#include "game/screens/creatures/feed_menu.h"
#include "game/screens/shop/store_menu.h"
// The options screen.
#include "game/screens/ui/option_menu.h"

namespace screens {

eng::RefPtr<eng::Scene> sceneNamed(const std::string& name) {
  if (name == "MainMenu") return MainMenu::scene();
  if (name == "ChapterMenu") return ChapterMenu::scene();
  if (name == "NewLevel" || name == "LevelMenu") return NewLevel::scene();
  if (name == "StoreMenu") return StoreMenu::scene();
  // PvP
  if (name == "PvpFight") return PvpFight::scene();
  // The team and the creature selection.
  if (name == "TeamMenu") return TeamMenu::scene();
  if (name == "SelectBox") return SelectBox::scene();
  // Growth, evolution and the encyclopedia.
  if (name == "FeedMenu") return FeedMenu::scene();
  if (name == "EncyclopediaMenu") return EncyclopediaMenu::scene();
  // The options screen.
  if (name == "OptionMenu") return OptionMenu::scene();
  return nullptr;
}

}  // namespace screens
