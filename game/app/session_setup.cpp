#include "game/app/session_setup.h"

#include "game/services/online_helper.h"

void installSessionObservers(Session& session) {
  // Only a save that reached the local store is posted; the answer is not waited for.
  session.addSaveObserver([&session](const UserProfile& profile) {
    if (session.isOnline) OnlineHelper::postUpdateRequest(nullptr, profile);
  });
}

std::unique_ptr<Session> createSession(Session::Options options) {
  auto session = std::make_unique<Session>(std::move(options));
  installSessionObservers(*session);
  return session;
}
