/*
 * Puts a Confirm question over the running scene and calls back on confirmation; when no scene is
 * running, nothing is asked and the callback does not run.
 */
#include "game/screens/ui/exit_dialog.h"

#include "engine/core/director.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/view_popup_helper.h"

void askOverRunningScene(const std::string& question, std::function<void()> yes) {
  eng::Scene* scene = eng::Director::shared().getRunningScene();
  if (!scene) return;
  auto dialog = Confirm::create();
  dialog->initLayer(
      question,
      [yes](Confirm* self, eng::Node* sender) {
        // Closing starts before the callback, which may itself change the scene.
        self->btnConfirmCallback(sender);
        if (yes) yes();
      },
      0.7f);
  ViewPopupHelper::popupShow(dialog->getUILayer());
  // Above whatever the screen shows, its own popups included.
  scene->addChild(dialog, 1000);
}
