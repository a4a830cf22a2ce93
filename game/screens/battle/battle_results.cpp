/*
 * Appends a level token to the profile's text of fought stages, and builds the layer a results
 * menu loads its layout into.
 */
#include "game/screens/battle/battle_results.h"

#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace battleresults {

void recordStageFought() {
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  const std::string fought = "level" + Helper::intToString(Helper::currentLevel());
  if (profile->firstLevels.find(fought) == std::string::npos) {
    profile->firstLevels += fought;
    UserProfileManager::saveProfile(profile.get());
  }
}

eng::UILayer* addMenuLayer(eng::Node* menu, const char* name) {
  auto ui = eng::UILayer::create();
  ui->setName(name);
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  menu->addChild(ui);
  // The menu holds the layer from here on, so the raw pointer stays valid after the local
  // reference goes.
  return ui.get();
}

}  // namespace battleresults
