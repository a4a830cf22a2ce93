// The desktop platform bridge: a user id per installation, the login reported in the next frame
// on the main thread, the exit dialog, and the role report text.
#include "game/services/desktop_platform.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "../data/game_test_env.h"
#include "engine/services/json.h"
#include "engine/testing/test_driver.h"

namespace {

// Runs DesktopPlatform directly and through GameProxy, with its surroundings replaced: post
// collects tasks in a list, ask and quit are lambdas, and a listener records what it is told. A
// login only queues its report; runPosted delivers it, or a driver frame when post is null. The id
// file lies in the folder given by dir(), so platforms made with the same folder count as one
// installation. A test that installs its local platform in GameProxy takes it out again at the
// end.
struct RecordingListener : VLUserListener {
  void onLoginSuccess(VLUser user, const char* extra) override {
    ids.push_back(user.getUserId());
    extras.push_back(extra);
    thread = std::this_thread::get_id();
  }
  void onLoginFailed(const char* reason, const char*) override { failures.push_back(reason); }
  void onLogout(const char*) override { ++logouts; }
  std::vector<std::string> ids, extras, failures;
  std::thread::id thread;
  int logouts = 0;
};

class DesktopPlatformTest : public gametest::GameTestEnv {
 protected:
  // The lambda writes into the fixture through this, which works because the fixture outlives the
  // platforms made inside a test.
  DesktopPlatform::Options options() {
    DesktopPlatform::Options o;
    o.dataFolder = dir();
    o.post = [this](std::function<void()> task) { posted.push_back(std::move(task)); };
    return o;
  }
  void runPosted() {
    // Takes the list away before running it, since a task that posts another would otherwise
    // change the vector during the loop. Such a task waits for the next call, as it would for the
    // next frame.
    auto tasks = std::move(posted);
    // A moved-from vector has no specified content, so it is emptied explicitly before new tasks
    // arrive.
    posted.clear();
    for (auto& t : tasks) t();
  }
  std::vector<std::function<void()>> posted;
};

TEST_F(DesktopPlatformTest, UserIdIsMadeOnceAndKeptInTheDataFolder) {
  std::string first;
  {
    // The block ends this platform before the next one starts, so the id has to survive outside
    // the object.
    DesktopPlatform platform(options());
    std::optional<std::string> id = platform.userId();
    ASSERT_TRUE(id);
    EXPECT_TRUE(DesktopPlatform::isValidUserId(*id)) << *id;
    first = *id;
    EXPECT_EQ(platform.userId(), first);
  }
  // A later start of the same installation.
  DesktopPlatform again(options());
  EXPECT_EQ(again.userId(), first);
  // Another installation gets another id.
  std::filesystem::create_directories(dir() + "/other");
  DesktopPlatform::Options o = options();
  o.dataFolder = dir() + "/other";
  DesktopPlatform other(o);
  ASSERT_TRUE(other.userId());
  EXPECT_NE(*other.userId(), first);
}

TEST_F(DesktopPlatformTest, UserOptionPicksAnotherAccountWithoutTouchingTheKeptId) {
  DesktopPlatform::Options o = options();
  o.user = "alice";
  DesktopPlatform platform(o);
  EXPECT_EQ(platform.userId(), "alice");
  // The chosen name leaves no file behind, so a later start without the option is not tied to
  // "alice".
  EXPECT_FALSE(std::filesystem::exists(dir() + "/" + DesktopPlatform::kUserIdFile));
  // Basic credentials use the colon to part user and password, so an id cannot contain one. The
  // error has to name the option that carried the value.
  o.user = "bad:name";
  std::string error;
  EXPECT_FALSE(DesktopPlatform(o).userId(&error));
  EXPECT_NE(error.find("--user"), std::string::npos);
}

TEST_F(DesktopPlatformTest, ValidUserIds) {
  for (const char* good : {"alice", "p0123456789abcdef01234567", "玩家一", "a.b-c_d"})
    EXPECT_TRUE(DesktopPlatform::isValidUserId(good)) << good;
  // "\xff\xfe" is not UTF-8, and "\xe7\x8e" is a three-byte character cut off after two. The last
  // entry consists of allowed letters only and fails by its length of 33.
  for (const char* bad : {"", "a b", "a:b", "a\"b", "a\\b", "a/b", "\x01", "\xff\xfe", "\xe7\x8e",
                          "abcdefghijabcdefghijabcdefghijabc"})
    EXPECT_FALSE(DesktopPlatform::isValidUserId(bad)) << bad;
}

TEST_F(DesktopPlatformTest, DamagedIdFileFailsTheLoginAndIsLeftAsItIs) {
  const std::string path = dir() + "/" + DesktopPlatform::kUserIdFile;
  { std::ofstream(path) << "not an id\n"; }
  DesktopPlatform platform(options());
  RecordingListener listener;
  platform.setUserListener(&listener);
  platform.login("login");
  EXPECT_TRUE(listener.failures.empty());  // not before the next frame
  runPosted();
  ASSERT_EQ(listener.failures.size(), 1u);
  // The reason names the damaged file. Writing a new id over it would put the player into another
  // account, so the content must stay as it was.
  EXPECT_NE(listener.failures[0].find(DesktopPlatform::kUserIdFile), std::string::npos);
  EXPECT_TRUE(listener.ids.empty());
  std::ifstream in(path);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "not an id");
}

TEST_F(DesktopPlatformTest, LoginReportsInTheNextFrameOnTheMainThreadAndLogs) {
  gametest::LogLines log;
  eng::TestDriver driver;
  DesktopPlatform::Options o = options();
  o.post = nullptr;  // the director's frame hook
  DesktopPlatform platform(o);
  GameProxy::install(&platform);
  RecordingListener listener;
  GameProxy::SetUserListener(&listener);
  GameProxy::Login("login");
  // Login returns before anything is reported, so the result can be used only after the next
  // frame.
  EXPECT_TRUE(listener.ids.empty());
  driver.stepFrames(1);
  ASSERT_EQ(listener.ids.size(), 1u);
  EXPECT_EQ(listener.ids[0], platform.userId());
  EXPECT_EQ(listener.thread, std::this_thread::get_id());
  driver.stepFrames(3);
  EXPECT_EQ(listener.ids.size(), 1u);  // once per login
  EXPECT_TRUE(log.contains("JNIMsg: setUserListener完毕"));
  EXPECT_TRUE(log.contains("JNIMsg: 调用Login方法完毕"));
  EXPECT_TRUE(log.contains("JniSDK: " + listener.ids[0]));
  EXPECT_TRUE(log.contains("JniSDK: desktop"));
  // GameProxy was given the address of a local object and has to let go of it before that object
  // ends.
  GameProxy::install(nullptr);
}

TEST_F(DesktopPlatformTest, ReportsAfterTheListenerOrThePlatformIsGoneAreDropped) {
  // Held by pointer, so that the test can destroy the platform while a report is still queued.
  auto platform = std::make_unique<DesktopPlatform>(options());
  RecordingListener listener;
  platform->setUserListener(&listener);
  platform->login("login");
  platform->setUserListener(nullptr);  // the login screen left
  runPosted();
  EXPECT_TRUE(listener.ids.empty());
  // Set again, so that the second drop can only come from the end of the platform and not from a
  // missing listener.
  platform->setUserListener(&listener);
  platform->login("login");
  // The task stays in posted after this, so it has to find out by itself that its platform no
  // longer exists.
  platform.reset();
  runPosted();  // must not touch the destroyed platform
  EXPECT_TRUE(listener.ids.empty());
}

TEST_F(DesktopPlatformTest, ExitAsksFirstAndEndsOnlyOnYes) {
  gametest::LogLines log;
  std::vector<std::function<void()>> yesAnswers;
  std::vector<std::string> questions;
  int quits = 0;
  DesktopPlatform::Options o = options();
  // Keeps the question and the action for "yes" and returns at once, which lets the test decide
  // when the player answers.
  o.ask = [&](const std::string& q, std::function<void()> yes) {
    questions.push_back(q);
    yesAnswers.push_back(std::move(yes));
  };
  o.quit = [&] { ++quits; };
  DesktopPlatform platform(o);
  GameProxy::install(&platform);
  ExitCallBackImpl callback;
  GameProxy::Exit(&callback);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], DesktopPlatform::kExitQuestion);
  EXPECT_EQ(quits, 0);  // the player has not answered (a "no" never runs the answer)
  yesAnswers[0]();
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(log.contains("release resource"));
  GameProxy::install(nullptr);
}

TEST_F(DesktopPlatformTest, ChannelLabelAndNoPlatform) {
  EXPECT_EQ(GameProxy::GetChannelLabel(), GameProxy::kDefaultChannelLabel);  // none installed
  GameProxy::Login("login");                                                 // logs, no crash
  DesktopPlatform platform(options());
  GameProxy::install(&platform);
  EXPECT_EQ(GameProxy::GetChannelLabel(), "desktop");
  GameProxy::install(nullptr);
}

TEST(RoleDataTest, TextInThePlatformsOrderWithEscapedValues) {
  // The numbers 35 and 7 are written as quoted texts. Name and id are equal here, so it is the
  // second call, with different ones, that would reveal a swap.
  EXPECT_EQ(GameProxy::roleDataText(35, 7, "p42", "p42"),
            "{\"partyName\":\"无帮派\",\"balance\":\"35\",\"vip\":\"1\",\"_id\":\"enterServer\","
            "\"roleLevel\":\"7\",\"roleName\":\"p42\",\"zoneName\":\"龙骨荒野\",\"roleId\":"
            "\"p42\",\"zoneId\":\"1\"}");
  // A quote in the name and a backslash in the id would each break the text if left unescaped;
  // parsing it must give both back unchanged.
  std::string text = GameProxy::roleDataText(0, 1, "a\"b", "c\\d");
  eng::JsonValue parsed;
  std::string error;
  ASSERT_TRUE(eng::JsonValue::parse(text, parsed, error)) << text << ": " << error;
  EXPECT_EQ(parsed["roleName"].asString(), "a\"b");
  EXPECT_EQ(parsed["roleId"].asString(), "c\\d");
}

}  // namespace
