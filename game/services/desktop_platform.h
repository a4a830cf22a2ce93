#pragma once
// The platform bridge on a desktop: the account is this installation. Its user id is made on the
// first login and kept in the data folder (or given on the command line, to play a second
// account on one machine); logins report on the main thread in the next frame, as a phone's
// account service would; the exit dialog asks before the game ends.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/services/game_proxy.h"

class DesktopPlatform : public PlatformBridge {
 public:
  static constexpr const char* kUserIdFile = "platform_user_id";
  static constexpr const char* kChannelLabel = "desktop";
  static constexpr const char* kExitQuestion = "确定要退出游戏吗？";

  // Asks `question`; runs `yes` only when the player agrees.
  using Ask = std::function<void(const std::string& question, std::function<void()> yes)>;
  // Runs `task` on the main thread at the start of the next frame.
  using Post = std::function<void(std::function<void()> task)>;

  struct Options {
    std::string dataFolder;           // where the user id is kept
    std::optional<std::string> user;  // --user NAME: this id instead of the kept one
    Ask ask;                          // the exit dialog
    std::function<void()> quit;       // ends the application
    Post post;                        // default: a one-shot frame-start hook of the director
  };

  explicit DesktopPlatform(Options options);
  ~DesktopPlatform() override;

  // A user id the server takes as an account name: 1 to 32 bytes of UTF-8, no spaces, control
  // characters, quotes, backslash, slash or colon (the colon splits Basic credentials).
  static bool isValidUserId(const std::string& id);

  // The id of this installation: the --user one, else the kept one, else a new one written to
  // the data folder. Nothing, with `error` set, when the kept file is unreadable or damaged or
  // a new one cannot be written (a damaged file is left as it is: it names an account).
  std::optional<std::string> userId(std::string* error = nullptr);

  void setUserListener(VLUserListener* listener) override;
  void login(const std::string& text) override;
  void logout(const std::string& text) override;
  void exit(ExitCallBack* callback) override;
  void setVLRoleData(const std::string& a, const std::string& b, const std::string& c,
                     const std::string& d, const std::string& e) override;
  void setExtRoleData(const std::string& text) override;
  std::string getAndroidManifestMeta(const std::string& name) override;
  void releaseResource() override;
  void endApplication() override;

  // The last role report (the desktop has no service to send it to; it is logged).
  const std::string& lastRoleData() const { return lastRoleData_; }
  VLUserListener* listener() const { return listener_; }

 private:
  void post(std::function<void()> task);
  void deliverLogin();

  Options options_;
  VLUserListener* listener_ = nullptr;
  ExitCallBack* exitCallBack_ = nullptr;
  std::string lastRoleData_;
  // Cleared by the destructor so that a task posted before it does nothing afterwards.
  std::shared_ptr<DesktopPlatform*> self_;
};
