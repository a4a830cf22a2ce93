/*
 * Turns the settings store's flush failures and recovery state into a dialog. The listener set by
 * install() reports failures as they happen, while showOpenReport() covers what happened before a
 * scene was running. Both go through show(), which returns false when there is nothing to show the
 * dialog on.
 */
#include "game/app/save_notices.h"

#include "engine/core/director.h"
#include "engine/services/log.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/view_popup_helper.h"

namespace SaveNotices {

namespace {
constexpr int kDialogZ = 10000;  // above every screen and popup
}

bool show(const std::string& text, eng::SettingsStore* retry) {
  eng::Director* director = eng::Director::current();
  eng::Scene* scene = director ? director->getRunningScene() : nullptr;
  if (!scene) return false;
  // One dialog at a time: a second failure while it is up changes nothing.
  if (scene->getChildByName(kDialogName)) return true;
  eng::RefPtr<Confirm> dialog = Confirm::create();
  Confirm::Action action;
  if (retry) {
    // The dialog keeps a plain pointer, so the store has to outlive it.
    action = [retry](Confirm* d, eng::Node* sender) {
      // Closing first: a failing retry puts up a fresh dialog.
      d->setName("");
      d->btnConfirmCallback(sender);
      // A failed flush comes back through the listener into show(). The name cleared above keeps
      // show() from finding this dialog, even if it is still attached to the scene.
      if (retry->flush()) eng::log("save: the retried save succeeded");
    };
  }
  dialog->initLayer(text, std::move(action), 0.5f);
  dialog->setName(kDialogName);
  scene->addChild(dialog, kDialogZ);
  if (dialog->getUILayer()) ViewPopupHelper::popupShow(dialog->getUILayer());
  return true;
}

void install(eng::SettingsStore& store) {
  eng::SettingsStore* s = &store;
  store.setFlushListener([s](bool ok, const std::string& error) {
    if (ok) return;
    eng::log("save: the profile was not saved (%s); it is kept and retried", error.c_str());
    show(kSaveFailed, s);
  });
}

std::string openMessage(const eng::SettingsStore& store) {
  switch (store.recovery()) {
    case eng::SettingsStore::Recovery::kRestored:
      return kRestored;
    case eng::SettingsStore::Recovery::kLost:
      return kLost;
    case eng::SettingsStore::Recovery::kUnreadable:
      return kUnreadable;
    case eng::SettingsStore::Recovery::kNone:
      break;
  }
  return {};
}

std::string showOpenReport(eng::SettingsStore& store) {
  std::string text = openMessage(store);
  // Pending writes alone are no failure, as they may just be waiting for a flush: three pending
  // with an empty last error show nothing.
  const bool failed = store.pendingCount() > 0 && !store.lastError().empty();
  if (text.empty() && failed) text = kSaveFailed;
  if (text.empty()) return {};
  // A recovery text takes precedence over the failure text, but the dialog still offers the retry
  // when a save has failed as well.
  return show(text, failed ? &store : nullptr) ? text : std::string();
}

}  // namespace SaveNotices
