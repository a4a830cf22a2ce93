/*
 * Answers login, logout and exit requests locally, with an account id taken from the options, a
 * kept file or a fresh random one. login and logout queue their reply through post, by default for
 * the start of a coming frame, and the listener set at that moment hears it. self_ holds a pointer
 * back to the platform that the destructor clears; queued tasks and the exit answer check it and
 * do nothing once the platform is gone.
 */
#include "game/services/desktop_platform.h"

#include <filesystem>
#include <memory>
#include <random>

#include "engine/core/director.h"
#include "engine/services/file_utils.h"
#include "engine/services/log.h"

namespace {

// Well-formed UTF-8: lead bytes with the right number of continuation bytes, no overlong
// two-byte forms, nothing past U+10FFFF.
bool validUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // Refuses a character cut off at the end: a three-byte lead with only one byte after it leaves
    // 2 <= 2. It also keeps the loop below inside the string.
    if (s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

std::string newUserId() {
  std::random_device device;
  static const char* hex = "0123456789abcdef";
  std::string id = "p";
  // Six draws of four hex digits and the leading "p" make 25 characters, within the 32 that
  // isValidUserId allows.
  for (int i = 0; i < 6; ++i) {
    unsigned v = device();
    for (int k = 0; k < 4; ++k) {
      id += hex[v & 0xF];
      v >>= 4;
    }
  }
  return id;
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

DesktopPlatform::DesktopPlatform(Options options)
    : options_(std::move(options)), self_(std::make_shared<DesktopPlatform*>(this)) {
  // Paths are made by plain joining, so the slash is needed. An empty folder stays empty and means
  // the current directory, not the root.
  if (!options_.dataFolder.empty() && options_.dataFolder.back() != '/') options_.dataFolder += '/';
}

DesktopPlatform::~DesktopPlatform() {
  *self_ = nullptr;
  // Another platform may have been installed since; that one is left in place.
  if (GameProxy::installed() == this) GameProxy::install(nullptr);
}

bool DesktopPlatform::isValidUserId(const std::string& id) {
  // The limit counts bytes, so a name of Chinese characters at three bytes each can have ten of
  // them.
  if (id.empty() || id.size() > 32 || !validUtf8(id)) return false;
  for (char ch : id) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F || ch == '"' || ch == '\\' || ch == '/' || ch == ':') return false;
  }
  return true;
}

std::optional<std::string> DesktopPlatform::userId(std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (options_.user) {
    // An id from the options is used for this run and not written to the file.
    if (!isValidUserId(*options_.user)) return fail("--user: not a valid account name");
    return options_.user;
  }
  const std::string path = options_.dataFolder + kUserIdFile;
  std::error_code ec;
  // A file that exists but is unreadable or invalid makes the login fail instead of being
  // replaced, since a new id would be a different account.
  if (std::filesystem::exists(path, ec)) {
    std::optional<std::string> kept = eng::FileUtils::shared().getStringFromFile(path);
    if (!kept) return fail(path + ": cannot be read");
    std::string id = trimmed(*kept);
    if (!isValidUserId(id)) return fail(path + ": does not hold a valid user id");
    return id;
  }
  std::filesystem::create_directories(options_.dataFolder, ec);
  std::string id = newUserId();
  // The id is handed out only once it is stored; otherwise the next start would make another one.
  // This also catches a folder that could not be created.
  if (!eng::FileUtils::shared().writeStringToFile(id + "\n", path))
    return fail(path + ": cannot be written");
  eng::log("platform: new user id %s kept in %s", id.c_str(), path.c_str());
  return id;
}

void DesktopPlatform::post(std::function<void()> task) {
  // The task holds only a weak reference, so waiting in the queue does not keep self_ alive.
  std::weak_ptr<DesktopPlatform*> weak = self_;
  auto guarded = [weak, task = std::move(task)] {
    std::shared_ptr<DesktopPlatform*> alive = weak.lock();
    if (alive && *alive) task();
  };
  if (options_.post) {
    options_.post(std::move(guarded));
    return;
  }
  eng::Director& director = eng::Director::shared();
  // The hook's number is known only after it has been added, so the hook reads it through a shared
  // int filled in afterwards.
  auto id = std::make_shared<int>(0);
  *id = director.addFrameStartHook([&director, id, guarded] {
    // The hook takes itself off, which makes the task run once and not every frame.
    director.removeFrameStartHook(*id);
    guarded();
  });
}

void DesktopPlatform::setUserListener(VLUserListener* listener) {
  listener_ = listener;
  // A screen clearing its listener as it goes is not a registration.
  if (listener) eng::log("JNIMsg: setUserListener完毕");
}

void DesktopPlatform::login(const std::string&) {
  post([this] { deliverLogin(); });
  eng::log("JNIMsg: 调用Login方法完毕");
}

void DesktopPlatform::deliverLogin() {
  std::string error;
  std::optional<std::string> id = userId(&error);
  if (!id) {
    eng::log("platform: login failed: %s", error.c_str());
    // The listener can be cleared between login and this reply, so it is tested here and not when
    // the request is made.
    if (listener_) listener_->onLoginFailed(error.c_str(), "");
    return;
  }
  VLUser user(*id, *id, "", kChannelLabel, "longgu", *id, kChannelLabel);
  for (const std::string& value :
       {user.getUserId(), user.getChannelId(), user.getChannelLabel(), user.getUserName(),
        user.getProductCode(), GameProxy::GetChannelLabel()}) {
    eng::log("JniSDK: %s", value.c_str());
  }
  if (listener_) listener_->onLoginSuccess(user, "");
}

void DesktopPlatform::logout(const std::string&) {
  post([this] {
    if (listener_) listener_->onLogout("");
  });
}

void DesktopPlatform::exit(ExitCallBack* callback) {
  exitCallBack_ = callback;
  if (!callback) return;
  auto yes = [weak = std::weak_ptr<DesktopPlatform*>(self_), callback] {
    std::shared_ptr<DesktopPlatform*> alive = weak.lock();
    // The answer may come much later. It counts only while the same callback is registered, so
    // exit(nullptr) or another callback cancels a question still open.
    if (!alive || !*alive || (*alive)->exitCallBack_ != callback) return;
    callback->onGameExit();
  };
  if (options_.ask) {
    options_.ask(kExitQuestion, std::move(yes));
  } else {
    eng::log("platform: no exit dialog; ending at once");
    yes();
  }
}

void DesktopPlatform::setVLRoleData(const std::string& a, const std::string& b,
                                    const std::string& c, const std::string& d,
                                    const std::string& e) {
  eng::log("platform: role data %s %s %s %s %s", a.c_str(), b.c_str(), c.c_str(), d.c_str(),
           e.c_str());
}

void DesktopPlatform::setExtRoleData(const std::string& text) {
  lastRoleData_ = text;
  eng::log("platform: role report %s", text.c_str());
}

std::string DesktopPlatform::getAndroidManifestMeta(const std::string& name) {
  return name == "CHANNEL_LABEL" ? kChannelLabel : "";
}

void DesktopPlatform::releaseResource() { eng::log("platform: resources released"); }

void DesktopPlatform::endApplication() {
  if (options_.quit) options_.quit();
}
