#include "engine/services/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/services/file_utils.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

std::string readRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeRaw(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

std::vector<std::string> asideFiles(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".corrupt-") != std::string::npos) out.push_back(e.path().string());
  }
  return out;
}

class SettingsStoreTest : public testing::Test {
 protected:
  std::string storePath() const { return dir_.file("settings.sqlite"); }
  testsupport::TempDir dir_;
};

TEST_F(SettingsStoreTest, MissingKeysReadAsZeroFalseAndEmpty) {
  eng::SettingsStore store(storePath());
  EXPECT_EQ(store.getInt("gold"), 0);
  EXPECT_FALSE(store.getBool("isHave"));
  EXPECT_EQ(store.getDouble("loginTime"), 0.0);
  EXPECT_EQ(store.getString("username"), "");
  EXPECT_FALSE(store.has("gold"));
}

TEST_F(SettingsStoreTest, ReadsSeePendingWritesAndOnlyFlushedOnesPersist) {
  auto store = std::make_unique<eng::SettingsStore>(storePath());
  store->setInt("gold", 80000);
  store->setBool("isHave", true);
  store->setDouble("loginTime", 1700000000.5);
  store->setString("username", "玩家一");
  EXPECT_EQ(store->getInt("gold"), 80000);
  EXPECT_TRUE(store->getBool("isHave"));
  EXPECT_EQ(store->getDouble("loginTime"), 1700000000.5);
  EXPECT_EQ(store->getString("username"), "玩家一");
  EXPECT_TRUE(store->has("gold"));
  EXPECT_EQ(store->pendingCount(), 4u);
  ASSERT_TRUE(store->flush());
  EXPECT_EQ(store->pendingCount(), 0u);
  EXPECT_EQ(store->getInt("gold"), 80000);  // still readable after the flush
  store->setInt("gold", 1);                 // never flushed
  {
    testsupport::LogCapture logs;
    store.reset();
    EXPECT_TRUE(logs.contains({"1 unflushed writes", storePath(), "dropped"}));
  }
  eng::SettingsStore reopened(storePath());
  EXPECT_EQ(reopened.getInt("gold"), 80000);
  EXPECT_TRUE(reopened.getBool("isHave"));
  EXPECT_EQ(reopened.getDouble("loginTime"), 1700000000.5);
  EXPECT_EQ(reopened.getString("username"), "玩家一");
}

TEST_F(SettingsStoreTest, ValuesRoundTripExactly) {
  struct Case {
    std::string key;
    std::string text;
  };
  const Case texts[] = {
      {"empty", ""},
      {"utf8", "金钱不足！🐉"},
      {"nul", std::string("a\0b", 3)},
      {"quote", "it's \"quoted\"; DROP TABLE settings;--"},
      {"list", "creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_200;"},
      {"x'); DELETE FROM settings; --", "key with SQL in it"},
  };
  {
    eng::SettingsStore store(storePath());
    for (const auto& c : texts) store.setString(c.key, c.text);
    store.setInt("max", INT_MAX);
    store.setInt("min", INT_MIN);
    store.setDouble("third", 1.0 / 3.0);
    store.setDouble("negzero", -0.0);
    ASSERT_TRUE(store.flush());
  }
  eng::SettingsStore store(storePath());
  for (const auto& c : texts) EXPECT_EQ(store.getString(c.key), c.text) << c.key;
  EXPECT_EQ(store.getInt("max"), INT_MAX);
  EXPECT_EQ(store.getInt("min"), INT_MIN);
  EXPECT_EQ(store.getDouble("third"), 1.0 / 3.0);
  EXPECT_TRUE(store.has("negzero"));
}

TEST_F(SettingsStoreTest, ConvertsAKeyStoredWithAnotherType) {
  eng::SettingsStore store(storePath());
  store.setInt("i", 42);
  store.setInt("zero", 0);
  store.setDouble("d", -7.9);
  store.setDouble("big", 1e12);
  store.setString("num", "12.5");
  store.setString("word", "abc");
  store.setString("yes", "true");
  store.setBool("b", true);
  struct Case {
    std::string key;
    int asInt;
    bool asBool;
    double asDouble;
    std::string asString;
  };
  const Case cases[] = {
      {"i", 42, true, 42.0, "42"},     {"zero", 0, false, 0.0, "0"},
      {"d", -7, true, -7.9, "-7.9"},   {"big", INT_MAX, true, 1e12, "1000000000000"},
      {"num", 12, true, 12.5, "12.5"}, {"word", 0, false, 0.0, "abc"},
      {"yes", 0, true, 0.0, "true"},   {"b", 1, true, 1.0, "1"},
  };
  for (int round = 0; round < 2; ++round) {  // pending, then flushed and reopened
    for (const auto& c : cases) {
      EXPECT_EQ(store.getInt(c.key), c.asInt) << c.key;
      EXPECT_EQ(store.getBool(c.key), c.asBool) << c.key;
      EXPECT_DOUBLE_EQ(store.getDouble(c.key), c.asDouble) << c.key;
      EXPECT_EQ(store.getString(c.key), c.asString) << c.key;
    }
    ASSERT_TRUE(store.flush());
  }
  eng::SettingsStore reopened(storePath());
  for (const auto& c : cases) EXPECT_EQ(reopened.getString(c.key), c.asString) << c.key;
}

TEST_F(SettingsStoreTest, LaterWriteToTheSameKeyWins) {
  {
    eng::SettingsStore store(storePath());
    store.setInt("energy", 120);
    ASSERT_TRUE(store.flush());
    store.setInt("energy", 119);
    store.setString("energy", "118");
    ASSERT_TRUE(store.flush());
  }
  eng::SettingsStore store(storePath());
  EXPECT_EQ(store.getInt("energy"), 118);
  EXPECT_EQ(store.getString("energy"), "118");
}

TEST_F(SettingsStoreTest, FlushWithNothingPendingSucceeds) {
  eng::SettingsStore store(storePath());
  EXPECT_TRUE(store.flush());
}

TEST_F(SettingsStoreTest, CreatesMissingFolders) {
  const std::string path = dir_.file("a/b/settings.sqlite");
  {
    eng::SettingsStore store(path);
    store.setInt("k", 3);
    ASSERT_TRUE(store.flush());
  }
  EXPECT_EQ(eng::SettingsStore(path).getInt("k"), 3);
}

TEST_F(SettingsStoreTest, CorruptFileIsKeptUntilAFlushMovesItAside) {
  const std::string garbage =
      "this is not a database, but a player might want it back\n" + std::string(5000, '\x5a');
  writeRaw(storePath(), garbage);
  testsupport::LogCapture logs;
  eng::SettingsStore store(storePath());
  EXPECT_TRUE(logs.contains({"SettingsStore", storePath(), "corrupt"}));
  EXPECT_EQ(store.getInt("gold"), 0);
  EXPECT_EQ(readRaw(storePath()), garbage);  // opening changed nothing
  EXPECT_TRUE(store.flush());                // nothing pending: nothing moved
  EXPECT_TRUE(asideFiles(dir_.path()).empty());

  store.setInt("gold", 5);
  ASSERT_TRUE(store.flush());
  const auto aside = asideFiles(dir_.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(readRaw(aside[0]), garbage);
  EXPECT_TRUE(logs.contains({"moved corrupt", aside[0]}));
  EXPECT_EQ(eng::SettingsStore(storePath()).getInt("gold"), 5);
}

TEST_F(SettingsStoreTest, TruncatedDatabaseCountsAsCorrupt) {
  {
    eng::SettingsStore store(storePath());
    for (int i = 0; i < 500; ++i) store.setString("key" + std::to_string(i), std::string(200, 'v'));
    ASSERT_TRUE(store.flush());
  }
  // The last connection folded the write-ahead log in; cut the file in the middle of its pages.
  std::filesystem::remove(storePath() + "-wal");
  std::filesystem::remove(storePath() + "-shm");
  const std::string whole = readRaw(storePath());
  ASSERT_GT(whole.size(), 8192u);
  std::string damaged = whole.substr(0, whole.size() / 2);
  damaged.replace(4096, 4096, std::string(4096, '\xee'));
  writeRaw(storePath(), damaged);

  testsupport::LogCapture logs;
  eng::SettingsStore store(storePath());
  EXPECT_TRUE(logs.contains({"SettingsStore", storePath()}));
  EXPECT_EQ(readRaw(storePath()), damaged);
  store.setInt("fresh", 1);
  ASSERT_TRUE(store.flush());
  ASSERT_EQ(asideFiles(dir_.path()).size(), 1u);
}

TEST_F(SettingsStoreTest, UnreadableStoreRefusesToFlushAndKeepsWrites) {
  // A folder where the file should be: cannot be opened, must not be moved or replaced.
  std::filesystem::create_directories(storePath());
  testsupport::LogCapture logs;
  eng::SettingsStore store(storePath());
  EXPECT_TRUE(logs.contains({"SettingsStore", "cannot open", storePath()}));
  store.setInt("gold", 7);
  EXPECT_FALSE(store.flush());
  EXPECT_TRUE(logs.contains({"flush of", storePath(), "refused"}));
  EXPECT_EQ(store.pendingCount(), 1u);
  EXPECT_EQ(store.getInt("gold"), 7);
  EXPECT_TRUE(std::filesystem::is_directory(storePath()));
  EXPECT_TRUE(asideFiles(dir_.path()).empty());

  // Once the path is usable the kept writes go through.
  std::filesystem::remove(storePath());
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(eng::SettingsStore(storePath()).getInt("gold"), 7);
}

TEST_F(SettingsStoreTest, ForeignDatabaseIsNeitherReadNorChanged) {
  // A sound SQLite file whose "settings" table is not ours.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE settings (name TEXT, other INTEGER);"
                         "INSERT INTO settings VALUES ('gold', 9);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string before = readRaw(storePath());

  testsupport::LogCapture logs;
  eng::SettingsStore store(storePath());
  EXPECT_TRUE(logs.contains({"SettingsStore", "cannot read", storePath()}));
  EXPECT_EQ(store.getInt("gold"), 0);
  store.setInt("gold", 1);
  EXPECT_FALSE(store.flush());
  EXPECT_EQ(store.pendingCount(), 1u);
  EXPECT_EQ(readRaw(storePath()), before);
  EXPECT_TRUE(asideFiles(dir_.path()).empty());
}

TEST_F(SettingsStoreTest, SharedStoreLivesInTheWritablePath) {
  auto& files = eng::FileUtils::shared();
  const std::string before = files.writablePath();
  eng::SettingsStore::setShared(nullptr);
  EXPECT_FALSE(eng::SettingsStore::hasShared());
  files.setWritablePath(dir_.path());
  EXPECT_EQ(eng::SettingsStore::shared().path(), dir_.file("settings.sqlite"));
  EXPECT_TRUE(eng::SettingsStore::hasShared());
  EXPECT_EQ(&eng::SettingsStore::shared(), &eng::SettingsStore::shared());

  auto own = std::make_unique<eng::SettingsStore>(dir_.file("other.sqlite"));
  eng::SettingsStore* raw = own.get();
  eng::SettingsStore::setShared(std::move(own));
  EXPECT_EQ(&eng::SettingsStore::shared(), raw);
  eng::SettingsStore::setShared(nullptr);
  EXPECT_FALSE(eng::SettingsStore::hasShared());
  files.setWritablePath(before);
}

// The child writes and flushes a first batch, writes a second batch without flushing and tells
// the parent, which kills it. Only the first batch may be on disk, all of it.
TEST_F(SettingsStoreTest, ProcessKilledBeforeFlushLeavesTheFlushedStateWhole) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ready[0]);
    char status = 'F';
    {
      eng::SettingsStore store(storePath());
      for (int i = 0; i < 40; ++i) store.setInt("key" + std::to_string(i), i);
      store.setString("name", "flushed");
      if (store.flush()) {
        for (int i = 0; i < 40; ++i) store.setInt("key" + std::to_string(i), 1000 + i);
        store.setString("name", "never flushed");
        store.setInt("extra", 1);
        status = 'R';
      }
      [[maybe_unused]] ssize_t n = ::write(ready[1], &status, 1);
      for (;;) ::pause();  // waits for SIGKILL with the store still open
    }
  }
  ::close(ready[1]);
  char status = 0;
  ASSERT_EQ(::read(ready[0], &status, 1), 1);
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  int wstatus = 0;
  ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
  ASSERT_EQ(status, 'R') << "the child could not flush";
  ASSERT_TRUE(WIFSIGNALED(wstatus));
  EXPECT_EQ(WTERMSIG(wstatus), SIGKILL);

  eng::SettingsStore store(storePath());
  for (int i = 0; i < 40; ++i) EXPECT_EQ(store.getInt("key" + std::to_string(i)), i) << i;
  EXPECT_EQ(store.getString("name"), "flushed");
  EXPECT_FALSE(store.has("extra"));
}

// Killed at an arbitrary moment while it flushes generation after generation of 40 keys, the
// child leaves one whole generation: all keys agree.
TEST_F(SettingsStoreTest, ProcessKilledDuringFlushesLeavesOneWholeGeneration) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove(storePath());
    std::filesystem::remove(storePath() + "-wal");
    std::filesystem::remove(storePath() + "-shm");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      eng::SettingsStore store(storePath());
      for (int generation = 1;; ++generation) {
        for (int i = 0; i < 40; ++i) store.setInt("key" + std::to_string(i), generation);
        store.setInt("generation", generation);
        if (!store.flush()) ::_exit(3);
        if (generation == 1) {
          const char ok = 'R';
          [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
        }
      }
    }
    ::close(ready[1]);
    char status = 0;
    ASSERT_EQ(::read(ready[0], &status, 1), 1);
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(2000 + 7000 * attempt));
    ::kill(pid, SIGKILL);
    int wstatus = 0;
    ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(wstatus)) << "child exit status " << WEXITSTATUS(wstatus);

    eng::SettingsStore store(storePath());
    const int generation = store.getInt("generation");
    EXPECT_GE(generation, 1);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(store.getInt("key" + std::to_string(i)), generation);
  }
}

}  // namespace
