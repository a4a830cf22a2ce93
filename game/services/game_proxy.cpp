/*
 * Forwards the game's static platform calls to one process-wide PlatformBridge, which install()
 * must set first. Without a bridge, a forwarded call logs its name and does nothing, or returns an
 * empty text. The exit callback comes back through the same route to release resources and end the
 * application.
 */
#include "game/services/game_proxy.h"

#include "engine/services/json.h"
#include "engine/services/log.h"

namespace {
// Not owned, so the bridge must stay alive until another one, or null, is installed.
PlatformBridge* gBridge = nullptr;

PlatformBridge* bridgeFor(const char* call) {
  if (!gBridge) eng::log("GameProxy::%s: no platform installed", call);
  return gBridge;
}
}  // namespace

// Swaps the pointer only: a listener given to the previous bridge is not passed on to the new one.
void GameProxy::install(PlatformBridge* bridge) { gBridge = bridge; }
PlatformBridge* GameProxy::installed() { return gBridge; }

void GameProxy::SetUserListener(VLUserListener* listener) {
  if (PlatformBridge* b = bridgeFor("SetUserListener")) b->setUserListener(listener);
}
void GameProxy::Login(const std::string& text) {
  if (PlatformBridge* b = bridgeFor("Login")) b->login(text);
}
void GameProxy::Logout(const std::string& text) {
  if (PlatformBridge* b = bridgeFor("Logout")) b->logout(text);
}
void GameProxy::Exit(ExitCallBack* callback) {
  if (PlatformBridge* b = bridgeFor("Exit")) b->exit(callback);
}
void GameProxy::SetVLRoleData(const std::string& a, const std::string& b, const std::string& c,
                              const std::string& d, const std::string& e) {
  if (PlatformBridge* p = bridgeFor("SetVLRoleData")) p->setVLRoleData(a, b, c, d, e);
}
void GameProxy::SetExtRoleData(const std::string& text) {
  if (PlatformBridge* b = bridgeFor("SetExtRoleData")) b->setExtRoleData(text);
}
std::string GameProxy::GetAndroidManifestMeta(const std::string& name) {
  PlatformBridge* b = bridgeFor("GetAndroidManifestMeta");
  return b ? b->getAndroidManifestMeta(name) : std::string();
}
std::string GameProxy::GetChannelLabel() {
  // An absent bridge and an empty meta-data value both end in the default label.
  std::string label = GetAndroidManifestMeta("CHANNEL_LABEL");
  return label.empty() ? kDefaultChannelLabel : label;
}
void GameProxy::releaseResource() {
  if (PlatformBridge* b = bridgeFor("releaseResource")) b->releaseResource();
}
void GameProxy::endApplication() {
  if (PlatformBridge* b = bridgeFor("endApplication")) b->endApplication();
}

// Numbers are sent as JSON texts: cash 50 and userLevel 7 give "balance":"50" and "roleLevel":"7".
// The fixed parts are already valid JSON and skip the escaping.
std::string GameProxy::roleDataText(int cash, int userLevel, const std::string& uid,
                                    const std::string& username) {
  auto q = [](const std::string& v) { return "\"" + eng::jsonEscape(v) + "\""; };
  return "{\"partyName\":\"无帮派\",\"balance\":" + q(std::to_string(cash)) +
         ",\"vip\":\"1\",\"_id\":\"enterServer\",\"roleLevel\":" + q(std::to_string(userLevel)) +
         ",\"roleName\":" + q(uid) + ",\"zoneName\":\"龙骨荒野\",\"roleId\":" + q(username) +
         ",\"zoneId\":\"1\"}";
}

// Resources go first, because nothing after endApplication() can be relied on to run. With no
// bridge installed both calls just log, and the game keeps running.
void ExitCallBackImpl::onGameExit() {
  eng::log("release resource");
  GameProxy::releaseResource();
  GameProxy::endApplication();
}

void ExitCallBackImpl::onNo3rd() {
  GameProxy::releaseResource();
  GameProxy::endApplication();
}
