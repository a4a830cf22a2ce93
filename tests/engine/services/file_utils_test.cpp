/*
 * Checks how file names become full paths and how files are read and written, on two temporary
 * folders that act as resources and user data. Lookup goes through the search paths in order and
 * then the writable path, and an empty string means not found. Reads return an empty optional on
 * failure, while writes return false and leave what was there untouched.
 */
#include "engine/services/file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

void writeRaw(const std::string& path, const std::string& data) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << data;
}

// Both roots hold data/a.json with different text, so the path found shows which root won;
// only_user.txt exists in the second root alone.
class FileUtilsTest : public testing::Test {
 protected:
  void SetUp() override {
    writeRaw(resources_.file("data/a.json"), "from resources");
    writeRaw(user_.file("data/a.json"), "from user data");
    writeRaw(user_.file("only_user.txt"), "user only");
    std::filesystem::create_directories(resources_.file("folder"));
    files_.setSearchPaths({resources_.path(), user_.path()});
    files_.setWritablePath(user_.path());
  }

  testsupport::TempDir resources_;
  testsupport::TempDir user_;
  eng::FileUtils files_;
};

TEST_F(FileUtilsTest, SearchPathsGetATrailingSlash) {
  eng::FileUtils f;
  f.setSearchPaths({"/a/b", "/c/"});
  EXPECT_EQ(f.searchPaths(), (std::vector<std::string>{"/a/b/", "/c/"}));
}

TEST_F(FileUtilsTest, ResolvesNamesThroughTheSearchPathsInOrder) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"data/a.json", resources_.file("data/a.json")},
      {"only_user.txt", user_.file("only_user.txt")},
      {"missing.txt", ""},
      {"folder", ""},  // a folder is not a file
      {"", ""},
      {user_.file("only_user.txt"), user_.file("only_user.txt")},  // absolute, exists
      {user_.file("nope.txt"), ""},                                // absolute, missing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files_.fullPathForFilename(c.name), c.expected) << c.name;
    EXPECT_EQ(files_.isFileExist(c.name), !c.expected.empty()) << c.name;
  }
}

// The user folder is left out of the search paths here, so the file can be found through the
// writable path alone.
TEST_F(FileUtilsTest, FallsBackToTheWritablePath) {
  eng::FileUtils f;
  f.setSearchPaths({resources_.path()});
  f.setWritablePath(user_.path());
  EXPECT_EQ(f.fullPathForFilename("only_user.txt"), user_.file("only_user.txt"));
}

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsInASlash) {
  eng::FileUtils f;
  const std::string dir = user_.path() + "new/nested";
  f.setWritablePath(dir);
  EXPECT_EQ(f.writablePath(), dir + "/");
  EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST_F(FileUtilsTest, ReadsWholeFilesAsBytes) {
  // The explicit length keeps the bytes after the NUL: 6 for the two characters, 1 NUL, 2 for the
  // line end, 1 for 0xff and 4 for " end" make 14.
  const std::string bytes("龙骨\0\r\n\xff end", 14);
  writeRaw(resources_.file("bin.dat"), bytes);
  auto got = files_.getStringFromFile("bin.dat");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, bytes);
  // An empty file gives an empty string, which callers can tell from the empty optional of a
  // missing file or a folder.
  writeRaw(resources_.file("empty.txt"), "");
  EXPECT_EQ(files_.getStringFromFile("empty.txt"), std::optional<std::string>(""));
  EXPECT_FALSE(files_.getStringFromFile("missing.txt").has_value());
  EXPECT_FALSE(files_.getStringFromFile("folder").has_value());
}

TEST_F(FileUtilsTest, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
  const std::string target = user_.file("save.txt");
  ASSERT_TRUE(files_.writeStringToFile("first", target));
  // Length 7 is six letters plus the NUL, so a write that stopped at the NUL would fail the
  // comparison below.
  ASSERT_TRUE(files_.writeStringToFile(std::string("second\0", 7), target));
  EXPECT_EQ(files_.getStringFromFile(target),
            std::optional<std::string>(std::string("second\0", 7)));
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(user_.path())) {
    (void)e;
    ++entries;
  }
  // The count is not recursive, so data/ is one entry; a leftover temporary beside the target
  // would make it 4.
  EXPECT_EQ(entries, 3);  // data/, only_user.txt, save.txt
}

TEST_F(FileUtilsTest, FailedWriteLogsAndKeepsTheOldFile) {
  testsupport::LogCapture logs;
  // Missing parent folders are not created by a write, unlike by setWritablePath; the failure is
  // logged with the path.
  EXPECT_FALSE(files_.writeStringToFile("x", user_.file("no/such/dir/file.txt")));
  EXPECT_TRUE(logs.contains({"FileUtils", "no/such/dir/file.txt"}));
  // A folder in the way of the rename: the write fails, the folder stays.
  EXPECT_FALSE(files_.writeStringToFile("x", user_.file("data")));
  EXPECT_TRUE(std::filesystem::is_directory(user_.file("data")));
  EXPECT_EQ(files_.getStringFromFile(user_.file("data/a.json")),
            std::optional<std::string>("from user data"));
  EXPECT_FALSE(files_.writeStringToFile("x", ""));
}

}  // namespace
