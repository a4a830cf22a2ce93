#pragma once
// The title screen: the blinking entrance, the logo, the server list; the platform login on the
// first tap, then the player's profile from the game server (or a new account there), the
// server time, the catch-up of the timers and the way into the game.

#include <array>
#include <memory>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/services/http_client.h"
#include "engine/ui/widget.h"
#include "game/screens/kit/screen_kit.h"
#include "game/services/game_proxy.h"
#include "game/services/pending_answers.h"

namespace eng {
class Armature;
class Button;
class ImageView;
class Label;
class Layout;
class UILayer;
}  // namespace eng

class LoadMenu;
class UserProfile;

class Login : public eng::Layer {
 public:
  static constexpr const char* kScreen = "LoginMenu";
  static constexpr const char* kParticles = "Particles/loginMenu_effect.plist";
  static constexpr const char* kNetworkError = "网络异常！";  // a request failed
  static constexpr const char* kTimeoutError = "网络异常!";   // no profile answer in time
  static constexpr float kTimeout = 10.0f;
  static constexpr const char* kTimeoutKey = "Login::loginError";
  static constexpr const char* kNewAccountEmail = "defult";
  // Where the password of each account made or used on this device is kept.
  static constexpr const char* kAccountPasswordKeyPrefix = "accountPassword.";

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<Login> create();
  bool init();
  void initLayer();
  void onExit() override;
  ~Login() override;

  // The widgets the screen binds from its layout, with their tap handlers.
  static const kit::WidgetTable<Login>& widgetTable();

  // Tap handlers (on release, by the kit's convention).
  void btnStartCallback(eng::Node* sender);
  void btnDatabaseCallback(eng::Node* sender);
  void btnSelectCallback(eng::Node* sender);
  void btnCloseCallback(eng::Node* sender);
  // The 10 s time-out of a profile request.
  void loginError(float dt);
  // Answer handlers.
  void onGetResponse(const eng::HttpResponse* response);
  void onGetTimeResponse(const eng::HttpResponse* response);

  // The overlay shown while a request is outstanding, and a message dialog.
  void showOverlay();
  void removeOverlay();
  void showMessage(const std::string& text);
  // Sends a request whose answer reaches `handler` only while this screen is up.
  void send(eng::HttpRequest request, std::function<void(const eng::HttpResponse*)> handler);
  // Leaves for the hub (tutorial done) or the starter choice, with the 0.5 s fade.
  void enterGame(bool tutorialDone);

  // The password this device holds for `uid` (empty when it has none).
  static std::string accountPassword(const std::string& uid);
  static void rememberAccountPassword(const std::string& uid, const std::string& password);

  const std::array<std::string, 4>& serverNames() const { return serverNames_; }
  LoadMenu* loadingOverlay() const { return loadingOverlay_; }
  eng::UILayer* uiLayer() const { return uiLayer_; }
  bool isLeaving() const { return leaving_; }

 private:
  class Listener : public VLUserListener {
   public:
    void onLoginSuccess(VLUser user, const char* extra) override;
    void onLoginFailed(const char* reason, const char* extra) override;
    void onLogout(const char* extra) override;
  };

  void hideServerList();
  void setServerMarks();

  std::array<std::string, 4> serverNames_;
  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  eng::Layout* serverListPanel_ = nullptr;
  eng::Layout* entrancePanel_ = nullptr;
  eng::ImageView* startImage_ = nullptr;
  eng::ImageView* entranceImage_ = nullptr;
  eng::ImageView* logoImage_ = nullptr;
  eng::Button* serverButton_ = nullptr;
  eng::Button* closeButton_ = nullptr;
  eng::Armature* logoArmature_ = nullptr;
  LoadMenu* loadingOverlay_ = nullptr;
  Listener listener_;
  PendingAnswers answers_;
  // Only the answer to the latest profile request is acted on.
  int profileRequest_ = 0;
  bool leaving_ = false;
};
