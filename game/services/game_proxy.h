#pragma once
// The bridge to the platform's account service: login, logout, the exit dialog and the role
// report. The game calls GameProxy; each platform supplies a PlatformBridge (the desktop one is
// DesktopPlatform; a phone's would forward to its SDK through the native interface) and reports
// back through the listener and the exit callback, always on the main thread.

#include <string>

// The platform's account, seven texts in this order.
class VLUser {
 public:
  VLUser() = default;
  VLUser(std::string userId, std::string userName, std::string token, std::string channelId,
         std::string productCode, std::string channelUserId, std::string channelLabel)
      : userId_(std::move(userId)),
        userName_(std::move(userName)),
        token_(std::move(token)),
        channelId_(std::move(channelId)),
        productCode_(std::move(productCode)),
        channelUserId_(std::move(channelUserId)),
        channelLabel_(std::move(channelLabel)) {}

  std::string getUserId() const { return userId_; }
  const std::string& getUserName() const { return userName_; }
  const std::string& getToken() const { return token_; }
  const std::string& getChannelId() const { return channelId_; }
  const std::string& getProductCode() const { return productCode_; }
  const std::string& getChannelUserId() const { return channelUserId_; }
  const std::string& getChannelLabel() const { return channelLabel_; }

 private:
  std::string userId_, userName_, token_, channelId_, productCode_, channelUserId_, channelLabel_;
};

class VLUserListener {
 public:
  virtual ~VLUserListener() = default;
  virtual void onLoginSuccess(VLUser user, const char* extra) = 0;
  virtual void onLoginFailed(const char* reason, const char* extra) = 0;
  virtual void onLogout(const char* extra) = 0;
};

class ExitCallBack {
 public:
  virtual ~ExitCallBack() = default;
  virtual void onGameExit() = 0;
  virtual void onNo3rd() = 0;
};

// What a platform does for the game. Listener and callback are not owned: their owner
// unregisters them (passes null, or another) before it goes away.
class PlatformBridge {
 public:
  virtual ~PlatformBridge() = default;
  virtual void setUserListener(VLUserListener* listener) = 0;
  virtual void login(const std::string& text) = 0;
  virtual void logout(const std::string& text) = 0;
  virtual void exit(ExitCallBack* callback) = 0;
  virtual void setVLRoleData(const std::string& a, const std::string& b, const std::string& c,
                             const std::string& d, const std::string& e) = 0;
  virtual void setExtRoleData(const std::string& text) = 0;
  // A value of the application's meta-data; empty when there is none.
  virtual std::string getAndroidManifestMeta(const std::string& name) = 0;
  virtual void releaseResource() = 0;
  // Ends the application (after releaseResource).
  virtual void endApplication() = 0;
};

class GameProxy {
 public:
  // Used when the platform gives no channel label.
  static constexpr const char* kDefaultChannelLabel = "longgu";

  // The platform in use (not owned; null: every call does nothing and logs so).
  static void install(PlatformBridge* bridge);
  static PlatformBridge* installed();

  static void SetUserListener(VLUserListener* listener);
  static void Login(const std::string& text);
  static void Logout(const std::string& text);
  static void Exit(ExitCallBack* callback);
  static void SetVLRoleData(const std::string& a, const std::string& b, const std::string& c,
                            const std::string& d, const std::string& e);
  static void SetExtRoleData(const std::string& text);
  static std::string GetAndroidManifestMeta(const std::string& name);
  static std::string GetChannelLabel();
  static void releaseResource();
  static void endApplication();

  // The role report sent when the player enters the game: a JSON object of texts, in the
  // platform's order, the values escaped.
  static std::string roleDataText(int cash, int userLevel, const std::string& uid,
                                  const std::string& username);
};

// The game's exit callback: both answers release the platform's resources and end the game.
class ExitCallBackImpl : public ExitCallBack {
 public:
  void onGameExit() override;
  void onNo3rd() override;
};

// Carrier hooks other than payment. Sound is always allowed here; the other two have nothing
// to show on this platform.
class CMCC {
 public:
  static bool toJudgeMusic() { return true; }
  static void toMoreGame() {}
  static void toExitGame() {}
};

// Analytics and store hooks; this platform reports to no analytics service.
class IosHelper {
 public:
  static void start() {}
  static void startLevel(int) {}
  static void finishLevel(int) {}
  static void failLevel(int) {}
  static void startMission(const std::string&) {}
  static void finishMission(const std::string&) {}
  static void failMission(const std::string&) {}
  static void menuEvent(const std::string&) {}
  static void pause() {}
  static void resume() {}
  static void logout() {}
};
