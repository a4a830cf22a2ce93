/*
 * Wraps the team and selection scenes and a message dialog in free functions, so that callers such
 * as Card need not include those screens' headers.
 */
#include "game/screens/creatures/creature_screens.h"

#include "game/screens/creatures/select_box.h"
#include "game/screens/creatures/team_menu.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/view_popup_helper.h"

namespace creaturescreens {

eng::RefPtr<eng::Scene> teamScene() { return TeamMenu::scene(); }
eng::RefPtr<eng::Scene> selectScene() { return SelectBox::scene(); }

void message(eng::Node* parent, const std::string& text) {
  // Without a parent the message is dropped silently.
  if (!parent) return;
  auto dialog = Confirm::create();
  dialog->initLayer(text, nullptr, 0.7f);
  ViewPopupHelper::popupShow(dialog->getUILayer());
  parent->addChild(dialog, kDialogZ);
}

}  // namespace creaturescreens
