#include "game/screens/login/register_menu.h"

#include <optional>

#include "game/rules/recovery_timers.h"
#include "game/screens/login/login.h"
#include "game/screens/login/next_scenes.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/services/online_helper.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"

void RegisterMenu::onGetFinished(Login* login, const eng::HttpResponse* response) {
  if (!login) return;
  // An insert refused (a name already taken among the reasons) is a failure like any other.
  if (OnlineHelper::readAnswer(response) != OnlineHelper::Answer::Ok) {
    login->removeOverlay();
    login->showMessage(Login::kNetworkError);
    return;
  }
  login->send(OnlineHelper::getServerTime(),
              [login](const eng::HttpResponse* r) { onGetTimeResponse(login, r); });
}

void RegisterMenu::onGetTimeResponse(Login* login, const eng::HttpResponse* response) {
  if (!login) return;
  std::string body;
  std::optional<rules::Seconds> time;
  if (OnlineHelper::readAnswer(response, &body) == OnlineHelper::Answer::Ok)
    time = rules::parseServerTime(body);
  if (!time) {
    // The overlay would otherwise stay up for ever; the next tap finds the new account.
    login->removeOverlay();
    login->showMessage(Login::kNetworkError);
    return;
  }
  const rules::Seconds now = *time;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  profile->modifiTime = profile->loginTime = profile->createTime = static_cast<double>(now);
  TutorialHelper::init();
  TimerHelper* timer = TimerHelper::sharedTimerHelper();
  if (TimerHelper::isLoad()) TimerHelper::isLoad() = false;
  timer->loadRecover(profile.get(), now);
  login->enterGame(false);
}
