// A save the store refuses is shown to the player and retried; a store put back from its last
// good copy (or lost) is told once the first screen runs.
#include "game/app/save_notices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/label.h"
#include "game/screens/ui/confirm.h"
#include "game/services/user_profile_manager.h"
#include "tests/game/ui/ui_test_env.h"

namespace {

class SaveNoticesTest : public gametest::UiTestEnv {
 protected:
  Confirm* dialog() const {
    return dynamic_cast<Confirm*>(driver->runningScene()->getChildByName(SaveNotices::kDialogName));
  }
};

TEST_F(SaveNoticesTest, AFailedSaveIsShownNeverTakenForDoneAndRetried) {
  // The store's file cannot be written: a folder stands where it should be.
  const std::string path = dir() + "blocked.sqlite";
  std::filesystem::create_directories(path);
  eng::SettingsStore::setShared(std::make_unique<eng::SettingsStore>(path));
  SaveNotices::install(store());

  eng::RefPtr<UserProfile> profile = UserProfileManager::initUserProfile();
  profile->gold = 4321;
  UserProfileManager::saveProfile(profile.get());
  EXPECT_FALSE(UserProfileManager::isSaved());
  ASSERT_NE(dialog(), nullptr) << "the player is told";
  EXPECT_EQ(dialog()->getText(), "存档失败，请检查存储空间！");
  EXPECT_TRUE(dialog()->isQuestion()) << "with a retry";
  driver->stepSeconds(0.6);
  EXPECT_EQ(driver->widgetText("note_Label"), "存档失败，请检查存储空间！");

  // A second failing save while the dialog is up adds no second dialog.
  UserProfileManager::saveProfile(profile.get());
  int dialogs = 0;
  for (const auto& c : driver->runningScene()->getChildren())
    if (c->getName() == SaveNotices::kDialogName) ++dialogs;
  EXPECT_EQ(dialogs, 1);

  // Mended: the retry writes everything kept pending.
  std::filesystem::remove(path);
  ASSERT_TRUE(driver->tapWidget("confirm_Button")) << driver->lastError();
  driver->stepSeconds(0.6);
  EXPECT_TRUE(UserProfileManager::isSaved());
  EXPECT_EQ(eng::SettingsStore(path).getInt("gold"), 4321);
  EXPECT_EQ(dialog(), nullptr);
}

struct OpenCase {
  const char* name;
  bool damageCopy;
  const char* message;
};

class OpenReport : public SaveNoticesTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(OpenReport, TellsThePlayerWhatOpeningTheStoreFound) {
  const std::string path = dir() + "game.sqlite";
  {
    eng::SettingsStore s(path);
    s.setInt("gold", 77);
    s.setBool("isHave", true);
    ASSERT_TRUE(s.flush());
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a store any more";
  if (GetParam().damageCopy) std::ofstream(path + ".bak", std::ios::trunc) << "nor this";
  eng::SettingsStore::setShared(std::make_unique<eng::SettingsStore>(path));
  EXPECT_EQ(SaveNotices::showOpenReport(store()), GetParam().message);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->getText(), GetParam().message);
  EXPECT_FALSE(dialog()->isQuestion());
  EXPECT_EQ(store().getInt("gold"), GetParam().damageCopy ? 0 : 77);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenReport,
    testing::Values(OpenCase{"Restored", false, "存档已损坏，已恢复到上次保存的进度。"},
                    OpenCase{"Lost", true, "存档已损坏且无法恢复，已开始新游戏，旧存档已保留。"}),
    [](const testing::TestParamInfo<OpenCase>& i) { return std::string(i.param.name); });

TEST_F(SaveNoticesTest, AStoreOpenedCleanlyTellsNothing) {
  EXPECT_EQ(SaveNotices::showOpenReport(store()), "");
  EXPECT_EQ(dialog(), nullptr);
}

}  // namespace
