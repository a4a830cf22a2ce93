/*
 * Plays short scripts through ScriptRunner against a small live scene and checks the verdict, the
 * text written and the state left behind. The fixture builds the scene and a settings store in its
 * own temporary folder; run() then gives each script a new runner on the shared driver and output
 * stream. The later suite feeds one failing script per case through the same fixture.
 */
#include "engine/testing/script_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/services/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_layer.h"
#include "tests/support/param_name.h"

using namespace eng;

namespace {

// A screen with one button that, when tapped, writes a label and replaces the scene after 1 s.
class ScriptRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs side by side out of each other's store. A
    // parameterised test's name holds a slash, so the path can gain a level and needs
    // create_directories().
    dir_ = std::filesystem::temp_directory_path() /
           ("script_runner_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    SettingsStore::setShared(std::make_unique<SettingsStore>((dir_ / "s.sqlite").string()));

    auto scene = Scene::create();
    scene->setName("Home");
    auto ui = UILayer::create();
    scene->addChild(ui);
    auto label = Label::create("idle", "", 20);
    label->setName("state_Label");
    label->setPosition(500, 300);
    ui->addWidget(label);
    auto button = Button::create();
    button->setName("go_Button");
    button->setSize({100, 40});
    button->setPosition(500, 400);
    button->setTouchEnabled(true);
    // Raw pointers, because the scene holds the button and the button holds this listener: an
    // owning pointer to the scene would close a cycle.
    Label* raw = label.get();
    button->addTouchEventListener([raw, scene = scene.get()](Ref*, TouchEventType t) {
      if (t != TouchEventType::Ended) return;
      raw->setText("gone soon");
      // The scene change is put off so that a script can still read the new label text on this
      // screen after the tap.
      scene->scheduleOnce(
          [](float) {
            auto next = Scene::create();
            next->setName("Next");
            Director::shared().replaceScene(next);
          },
          1.0f, "leave");
    });
    ui->addWidget(button);
    driver_.director().runWithScene(scene);
    driver_.stepFrames(1);
  }
  void TearDown() override {
    // The store is let go before its folder is deleted, since its database file lies in there.
    SettingsStore::setShared(nullptr);
    std::filesystem::remove_all(dir_);
  }

  bool run(const std::string& script) {
    // Emptied first, so a test that runs two scripts searches only the output of the latest one.
    out_.str("");
    ScriptRunner runner(driver_, out_);
    return runner.run(script, "qa.txt");
  }

  TestDriver driver_;
  std::ostringstream out_;
  std::filesystem::path dir_;
};

TEST_F(ScriptRunnerTest, PlaysAScriptToTheEnd) {
  EXPECT_TRUE(
      run("# tap the button and wait for the next screen\n"
          "expect-scene Home\n"
          "expect-text state_Label idle\n"
          "expect-shown go_Button\n"
          "tap go_Button\n"
          "expect-text state_Label gone soon\n"
          "\n"
          "until-scene Next 2\n"
          "set-store player.name 龙 骨\n"
          "expect-store player.name 龙 骨\n"))
      << out_.str();
  // Of the 10 lines, the comment and the blank one are not commands, which leaves 8. The 1.0 s is
  // the delay of the scene change; until-scene stops there and does not use up its 2 s.
  EXPECT_NE(out_.str().find("qa.txt: passed, 8 commands on 10 lines, 1.0 s of play\n"),
            std::string::npos)
      << out_.str();
}

TEST_F(ScriptRunnerTest, ATapOnACoveredWidgetFailsNamingTheCover) {
  auto cover = UILayer::create();
  auto panel = Layout::create();
  panel->setName("cover_Panel");
  panel->setTouchEnabled(true);
  panel->setSize({1024, 768});
  cover->addWidget(panel);
  driver_.runningScene()->addChild(cover);
  driver_.stepFrames(1);
  EXPECT_FALSE(run("tap go_Button\n"));
  EXPECT_NE(out_.str().find("qa.txt:1: tap go_Button: widget \"go_Button\" would not get the "
                            "touch at its centre (500, 400): widget \"cover_Panel\" takes it"),
            std::string::npos)
      << out_.str();
  EXPECT_EQ(driver_.widgetText("state_Label"), "idle") << "nothing beneath was pressed";
}

TEST_F(ScriptRunnerTest, AHiddenWidgetKeptTouchableStillTakesATap) {
  driver_.findWidget("go_Button")->setVisible(false);
  EXPECT_TRUE(run("tap go_Button\n")) << out_.str();
  EXPECT_EQ(driver_.widgetText("state_Label"), "gone soon");
}

TEST_F(ScriptRunnerTest, ExpectStoreReadsTheFileNotPendingWrites) {
  SettingsStore::shared().setString("gold", "5");  // never flushed
  // The value is in memory but not on disk, so the same script fails here and passes after the
  // flush.
  EXPECT_FALSE(run("expect-store gold 5\n"));
  EXPECT_NE(out_.str().find("the store on disk holds \"\"; \"5\" is only pending"),
            std::string::npos)
      << out_.str();
  ASSERT_TRUE(SettingsStore::shared().flush());
  EXPECT_TRUE(run("expect-store gold 5\n")) << out_.str();
}

struct FailCase {
  const char* script;
  const char* message;  // what the output must hold
};

class ScriptFailures : public ScriptRunnerTest, public testing::WithParamInterface<FailCase> {};

TEST_P(ScriptFailures, StopAtTheFirstFailureNamingTheLine) {
  EXPECT_FALSE(run(GetParam().script));
  EXPECT_NE(out_.str().find(GetParam().message), std::string::npos) << out_.str();
}

// The first case passes step 1 and fails on the second line, hence qa.txt:2. The until-scene case
// taps nothing, so Home would stay however long it waited.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptFailures,
    testing::Values(FailCase{"step 1\nexpect-scene Other\n",
                             "qa.txt:2: expect-scene Other: the running scene is \"Home\""},
                    FailCase{"tap missing_Button\n", "qa.txt:1: tap missing_Button:"},
                    FailCase{"expect-text state_Label busy\n", "the text is \"idle\""},
                    FailCase{"until-scene Next 0.5\n", "the running scene is still \"Home\""},
                    FailCase{"step many\n", "bad frame count"},
                    FailCase{"jump go_Button\n", "unknown command"},
                    FailCase{"expect-bright go_Button maybe\n", "expects true or false"},
                    FailCase{"expect-store nothing.here x\n", "the store holds \"\""}),
    testsupport::ReadableName());

TEST_F(ScriptRunnerTest, LaterLinesDoNotRunAfterAFailure) {
  EXPECT_FALSE(run("expect-scene Other\ntap go_Button\n"));
  // A tap that ran would have changed the label to "gone soon".
  EXPECT_EQ(driver_.widgetText("state_Label"), "idle");
}

}  // namespace
