/*
 * Exercises eng::SettingsStore through its public calls, its log lines and the files it leaves on
 * disk. Writes wait in memory until flush() puts them in the SQLite file and refreshes a ".bak"
 * copy beside it, from which a damaged store is restored. Persistence is checked by closing the
 * store, often with an inner scope, and opening another on the same path, with the file damaged in
 * between where recovery is the subject. Byte-for-byte reads show that foreign, corrupt or
 * unreadable files are left as they were or kept under a ".corrupt-" name. Cases about kills run
 * the store in a forked child that reports over a pipe, and those about file permissions do so
 * when started as root.
 */
#include "engine/services/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "engine/services/file_utils.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace {

// Binary mode keeps the bytes exact for later comparison. A file that cannot be opened gives an
// empty string, the same as an empty file, so callers that must tell the two apart ask exists()
// first.
std::string readRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces the whole content. The temporary stream is closed at the end of the statement, so the
// bytes are in the file before the next line runs.
void writeRaw(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Gives full paths, ready for readRaw(). Only the folder itself is listed, not its subfolders, and
// in no fixed order, so callers check the count before they rely on index 0.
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
  // Each test runs on its own fixture object and so in its own folder. Stores local to a test body
  // close before this member removes the folder.
  testsupport::TempDir dir_;
};

TEST_F(SettingsStoreTest, MissingKeysReadAsZeroFalseAndEmpty) {
  eng::SettingsStore store(storePath());
  EXPECT_EQ(store.getInt("gold"), 0);
  EXPECT_FALSE(store.getBool("isHave"));
  EXPECT_EQ(store.getDouble("loginTime"), 0.0);
  EXPECT_EQ(store.getString("username"), "");
  // A missing key and a stored zero read alike through getInt(); has() is what tells them apart.
  EXPECT_FALSE(store.has("gold"));
}

TEST_F(SettingsStoreTest, ReadsSeePendingWritesAndOnlyFlushedOnesPersist) {
  // Held by pointer so that reset() can destroy the store in mid-test, while a log capture is
  // listening.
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
  // Counts keys waiting to be written, here four different ones.
  EXPECT_EQ(store->pendingCount(), 4u);
  ASSERT_TRUE(store->flush());
  EXPECT_EQ(store->pendingCount(), 0u);
  EXPECT_EQ(store->getInt("gold"), 80000);  // still readable after the flush
  store->setInt("gold", 1);                 // never flushed
  {
    // Must exist before reset(), because the store's destructor is what reports the dropped write.
    testsupport::LogCapture logs;
    store.reset();
    EXPECT_TRUE(logs.contains({"1 unflushed writes", storePath(), "dropped"}));
  }
  eng::SettingsStore reopened(storePath());
  // The flushed 80000 comes back, not the 1 that was set later and dropped with the first store.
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
  // Each text must come back unchanged, and the SQL-like ones must act as plain data both as key
  // and as value. The explicit length 3 keeps the zero byte: built from the bare literal, the
  // string would end after "a".
  const Case texts[] = {
      {"empty", ""},
      {"utf8", "金钱不足！🐉"},
      {"nul", std::string("a\0b", 3)},
      {"quote", "it's \"quoted\"; DROP TABLE settings;--"},
      {"list", "creature1_12_1_1_0_0_0_0;creature2_24_1_4_0_0_0_200;"},
      {"x'); DELETE FROM settings; --", "key with SQL in it"},
  };
  {
    // The scope closes this store, so the checks below read what reached the file and not values
    // held in memory.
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
  // Exact equality on purpose: a double saved as shortened decimal text would come back with other
  // low bits and fail here.
  EXPECT_EQ(store.getDouble("third"), 1.0 / 3.0);
  // Only presence is checked, since 0.0 == -0.0 holds and comparing values would say nothing about
  // the sign.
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
  // One row per key: what each of the four getters must return, whichever setter stored the value.
  struct Case {
    std::string key;
    int asInt;
    bool asBool;
    double asDouble;
    std::string asString;
  };
  // Numbers are cut toward zero, so -7.9 reads as int -7, and clamped to the int range, so 1e12
  // reads as INT_MAX. Text is parsed when a number is wanted: "12.5" gives 12 or 12.5 and "abc"
  // gives 0. "true" is true as a bool but still 0 as a number.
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
    // The first pass writes the eight values, so the second reads them after a flush. The second
    // call has nothing pending and must still succeed.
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
    // Two writes to one key before a flush: the int 119 is replaced by the text "118", so the last
    // write decides the type as well as the value.
    store.setInt("energy", 119);
    store.setString("energy", "118");
    ASSERT_TRUE(store.flush());
  }
  eng::SettingsStore store(storePath());
  // The stored text "118" is converted on reading; neither the flushed 120 nor the pending 119 may
  // show through.
  EXPECT_EQ(store.getInt("energy"), 118);
  EXPECT_EQ(store.getString("energy"), "118");
}

TEST_F(SettingsStoreTest, FlushWithNothingPendingSucceeds) {
  eng::SettingsStore store(storePath());
  EXPECT_TRUE(store.flush());
}

TEST_F(SettingsStoreTest, CreatesMissingFolders) {
  // Neither "a" nor "b" exists yet, so more than one level has to be made.
  const std::string path = dir_.file("a/b/settings.sqlite");
  {
    eng::SettingsStore store(path);
    store.setInt("k", 3);
    ASSERT_TRUE(store.flush());
  }
  EXPECT_EQ(eng::SettingsStore(path).getInt("k"), 3);
}

TEST_F(SettingsStoreTest, CorruptFileIsKeptUntilAFlushMovesItAside) {
  // Does not begin with SQLite's header string, so it cannot pass for a database.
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

  // A pending write is what makes the next flush move the bad file; without one, as just shown, it
  // stays in place.
  store.setInt("gold", 5);
  ASSERT_TRUE(store.flush());
  const auto aside = asideFiles(dir_.path());
  ASSERT_EQ(aside.size(), 1u);
  // The moved file must hold the player's old bytes unchanged, not a repaired or shortened form.
  EXPECT_EQ(readRaw(aside[0]), garbage);
  EXPECT_TRUE(logs.contains({"moved corrupt", aside[0]}));
  EXPECT_EQ(eng::SettingsStore(storePath()).getInt("gold"), 5);
}

TEST_F(SettingsStoreTest, TruncatedDatabaseCountsAsCorrupt) {
  {
    eng::SettingsStore store(storePath());
    // 500 values of 200 bytes come to at least 100000 bytes, enough to spread over many pages.
    for (int i = 0; i < 500; ++i) store.setString("key" + std::to_string(i), std::string(200, 'v'));
    ASSERT_TRUE(store.flush());
  }
  // The last connection folded the write-ahead log in; cut the file in the middle of its pages.
  // Without a last good copy (see the recovery tests for the case with one).
  std::filesystem::remove(storePath() + ".bak");
  // A leftover log could supply intact pages again and hide the damage made below.
  std::filesystem::remove(storePath() + "-wal");
  std::filesystem::remove(storePath() + "-shm");
  const std::string whole = readRaw(storePath());
  // Half of more than 8192 bytes is at least 4096, which keeps the position given to replace()
  // inside the string; beyond the end it would throw.
  ASSERT_GT(whole.size(), 8192u);
  std::string damaged = whole.substr(0, whole.size() / 2);
  // The first 4096 bytes stay as they were, so the file still starts like a real database and the
  // damage lies further in.
  damaged.replace(4096, 4096, std::string(4096, '\xee'));
  writeRaw(storePath(), damaged);

  testsupport::LogCapture logs;
  eng::SettingsStore store(storePath());
  EXPECT_TRUE(logs.contains({"SettingsStore", storePath()}));
  // Opening only detects the damage; the file is untouched until a flush has something to write.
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
  EXPECT_TRUE(logs.contains({"SettingsStore", "cannot read", storePath()}));
  EXPECT_EQ(store.recovery(), eng::SettingsStore::Recovery::kUnreadable);
  store.setInt("gold", 7);
  EXPECT_FALSE(store.flush());
  EXPECT_TRUE(logs.contains({"flush of", storePath(), "refused"}));
  // A refused flush must not lose data: the write stays pending, stays readable and can be tried
  // again.
  EXPECT_EQ(store.pendingCount(), 1u);
  EXPECT_EQ(store.getInt("gold"), 7);
  EXPECT_TRUE(std::filesystem::is_directory(storePath()));
  EXPECT_TRUE(asideFiles(dir_.path()).empty());

  // Once the path is usable the kept writes go through.
  std::filesystem::remove(storePath());
  // The same store object succeeds now, so a refusal is not final: flush() looks at the path
  // again. The remove() above takes away only an empty folder, so it also relies on the store
  // having put nothing inside.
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
  // Closed before the bytes are read, so that "before" is the finished file and no other
  // connection is open on it.
  sqlite3_close(db);
  const std::string before = readRaw(storePath());

  testsupport::LogCapture logs;
  eng::SettingsStore store(storePath());
  EXPECT_TRUE(logs.contains({"SettingsStore", "cannot read", storePath()}));
  EXPECT_EQ(store.getInt("gold"), 0);
  store.setInt("gold", 1);
  EXPECT_FALSE(store.flush());
  EXPECT_EQ(store.pendingCount(), 1u);
  // Unlike a corrupt file, a sound database of another shape is not even moved aside, though a
  // write is pending.
  EXPECT_EQ(readRaw(storePath()), before);
  EXPECT_TRUE(asideFiles(dir_.path()).empty());
}

TEST_F(SettingsStoreTest, SharedStoreLivesInTheWritablePath) {
  auto& files = eng::FileUtils::shared();
  // The file utilities are shared by the whole process, so the path is put back at the end for
  // later tests.
  const std::string before = files.writablePath();
  // Drops any store made earlier in this process; otherwise shared() would go on returning it with
  // its old path.
  eng::SettingsStore::setShared(nullptr);
  EXPECT_FALSE(eng::SettingsStore::hasShared());
  files.setWritablePath(dir_.path());
  // The shared store is made on first use from the writable path of that moment, so the path has
  // to be set before this call.
  EXPECT_EQ(eng::SettingsStore::shared().path(), dir_.file("settings.sqlite"));
  EXPECT_TRUE(eng::SettingsStore::hasShared());
  EXPECT_EQ(&eng::SettingsStore::shared(), &eng::SettingsStore::shared());

  auto own = std::make_unique<eng::SettingsStore>(dir_.file("other.sqlite"));
  eng::SettingsStore* raw = own.get();
  eng::SettingsStore::setShared(std::move(own));
  EXPECT_EQ(&eng::SettingsStore::shared(), raw);
  // Releases the store while its folder still exists, before the fixture removes it.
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
    // Stays 'F' unless the flush succeeds, so the parent can tell a failed setup from lost data.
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
      // Never leaves the scope, so no destructor runs and the store gets no chance to close in an
      // orderly way.
      for (;;) ::pause();  // waits for SIGKILL with the store still open
    }
  }
  ::close(ready[1]);
  char status = 0;
  // Blocks until the child reports, so the kill comes after the second batch was set. With the
  // parent's write end closed, a child that dies early gives end of file and read() returns 0
  // instead of hanging.
  ASSERT_EQ(::read(ready[0], &status, 1), 1);
  ::close(ready[0]);
  ::kill(pid, SIGKILL);
  int wstatus = 0;
  ASSERT_EQ(::waitpid(pid, &wstatus, 0), pid);
  // Checked only after the kill and the wait, so a failure here leaves no child running.
  ASSERT_EQ(status, 'R') << "the child could not flush";
  ASSERT_TRUE(WIFSIGNALED(wstatus));
  EXPECT_EQ(WTERMSIG(wstatus), SIGKILL);

  eng::SettingsStore store(storePath());
  // key7, for example, must read 7 from the first batch and not 1007 from the second.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(store.getInt("key" + std::to_string(i)), i) << i;
  EXPECT_EQ(store.getString("name"), "flushed");
  EXPECT_FALSE(store.has("extra"));
}

// Killed at an arbitrary moment while it flushes generation after generation of 40 keys, the
// child leaves one whole generation: all keys agree.
TEST_F(SettingsStoreTest, ProcessKilledDuringFlushesLeavesOneWholeGeneration) {
  // The waits before the kill are 2000, 9000 and 16000 microseconds, so it falls at different
  // points of the flush loop.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::filesystem::remove(storePath());
    // A log left by the child killed in the last attempt must not be applied to this attempt's new
    // file.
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
        // An exit code instead of a signal makes the WIFSIGNALED check below fail and print the 3.
        if (!store.flush()) ::_exit(3);
        // Reports once, after the first completed flush, so at least generation 1 is on disk
        // whenever the kill arrives.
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
    // If a flush could land in part, some keys would hold generation n and others n - 1.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(store.getInt("key" + std::to_string(i)), generation);
  }
}

}  // namespace

// --- The last good copy -------------------------------------------------------------------------

namespace {

// Runs `body` where file permissions hold: as root (CI containers) in a child process that has
// become an unprivileged user, with the folder handed to that user. Returns what failed.
std::string wherePermissionsHold(const std::string& dir, const std::function<std::string()>& body) {
  // Root passes permission checks whatever the mode bits say, so only an ordinary user can run the
  // body in this process.
  if (::geteuid() != 0) return body();
  constexpr uid_t kNobody = 65534;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (::chown(e.path().c_str(), kNobody, kNobody) != 0) return "chown failed";
  if (::chown(dir.c_str(), kNobody, kNobody) != 0) return "chown failed";
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The group is changed first: once the user id is no longer root's, the process may not change
    // its group.
    std::string why = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? body() : "setuid failed";
    // A failed EXPECT in the child would never reach the parent's results, so the body reports
    // failure as text and an empty string means success.
    if (::write(fds[1], why.data(), why.size()) < 0) _exit(3);
    // Ends the child here. Returning would run the rest of the test in it too, including the
    // fixture's removal of the folder.
    _exit(why.empty() ? 0 : 1);
  }
  ::close(fds[1]);
  std::string why;
  char buf[512];
  // Reads to end of file before waiting for the child, so a long message cannot fill the pipe and
  // leave both sides blocked.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    why.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The prefix keeps the result non-empty, so a child that died without a message still counts as
  // a failure.
  if (!WIFEXITED(status)) return "the child died: " + why;
  return why;
}

// One way to spoil a closed store. The name becomes part of the test name, so it may hold only
// letters and digits.
struct Damage {
  const char* name;
  std::function<void(const std::string& path)> apply;
};

class StoreDamage : public testing::TestWithParam<Damage> {
 protected:
  std::string storePath() const { return dir_.file("settings.sqlite"); }
  // Two saves: the copy holds the second.
  void saveTwice() {
    // Closes at the end of the helper, so the damage is done to a file that no store holds open.
    eng::SettingsStore store(storePath());
    store.setInt("gold", 5);
    store.setString("creatureList", "creature1_12_1_1_0_0_0_0;");
    ASSERT_TRUE(store.flush());
    store.setInt("gold", 6);
    ASSERT_TRUE(store.flush());
  }
  testsupport::TempDir dir_;
};

TEST_P(StoreDamage, TheLastGoodCopyIsRestoredAndTheDamagedFileKept) {
  saveTwice();
  ASSERT_TRUE(std::filesystem::exists(storePath() + ".bak"));
  GetParam().apply(storePath());
  // readRaw() gives "" for both a missing and an emptied file, but only the emptied one is
  // expected aside later.
  const bool hadFile = std::filesystem::exists(storePath());
  const std::string damaged = hadFile ? readRaw(storePath()) : "";
  testsupport::LogCapture logs;
  {
    eng::SettingsStore store(storePath());
    EXPECT_EQ(store.recovery(), eng::SettingsStore::Recovery::kRestored);
    EXPECT_FALSE(store.recoveryDetail().empty());
    // 6 is the second save, so the copy follows the latest flush and does not lag one behind.
    EXPECT_EQ(store.getInt("gold"), 6);
    EXPECT_EQ(store.getString("creatureList"), "creature1_12_1_1_0_0_0_0;");
    EXPECT_TRUE(logs.contains({"last good copy", "restored"}));
    store.setInt("gold", 7);
    EXPECT_TRUE(store.flush());
  }
  const auto aside = asideFiles(dir_.path());
  if (hadFile) {
    ASSERT_EQ(aside.size(), 1u);
    // Holds for ZeroBytes as well: even an empty damaged file is kept, not deleted.
    EXPECT_EQ(readRaw(aside[0]), damaged);
  } else {
    EXPECT_TRUE(aside.empty());
  }
  eng::SettingsStore again(storePath());
  // Recovery is over after one open and flush: the next open finds a sound store and has nothing
  // to restore.
  EXPECT_EQ(again.recovery(), eng::SettingsStore::Recovery::kNone);
  EXPECT_EQ(again.getInt("gold"), 7);
}

TEST_P(StoreDamage, WithTheCopyDamagedTooTheStoreStartsEmptyKeepingBoth) {
  saveTwice();
  GetParam().apply(storePath());
  writeRaw(storePath() + ".bak", "garbage where the copy was");
  {
    eng::SettingsStore store(storePath());
    const auto r = store.recovery();
    // A missing store with a damaged copy is a new start only in so far as nothing is left.
    EXPECT_TRUE(
        r == eng::SettingsStore::Recovery::kLost ||
        (r == eng::SettingsStore::Recovery::kNone && std::string(GetParam().name) == "Missing"))
        << static_cast<int>(r);
    EXPECT_EQ(store.getInt("gold"), 0);
    store.setInt("gold", 1);
    EXPECT_TRUE(store.flush());
  }
  bool copyKept = false;
  // Both damaged files may be here and in any order, so the old copy is looked for by content.
  for (const auto& f : asideFiles(dir_.path()))
    if (readRaw(f) == "garbage where the copy was") copyKept = true;
  EXPECT_TRUE(copyKept);
  EXPECT_EQ(eng::SettingsStore(storePath()).getInt("gold"), 1);
}

// Runs both tests above once per kind of damage; the last lambda puts the kind's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StoreDamage,
    testing::Values(Damage{"ZeroBytes", [](const std::string& p) { writeRaw(p, ""); }},
                    Damage{"Truncated",
                           [](const std::string& p) {
                             std::string whole = readRaw(p);
                             writeRaw(p, whole.substr(0, 1500));
                           }},
                    Damage{"Garbage",
                           [](const std::string& p) { writeRaw(p, std::string(9000, '\x5a')); }},
                    Damage{"HeaderOverwritten",
                           [](const std::string& p) {
                             std::string whole = readRaw(p);
                             // Only the start is wiped and the length stays the same, so the
                             // file's size gives no hint of the damage.
                             whole.replace(0, 100, std::string(100, '\0'));
                             writeRaw(p, whole);
                           }},
                    Damage{"Missing", [](const std::string& p) { std::filesystem::remove(p); }}),
    [](const testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

TEST_F(SettingsStoreTest, EachGoodFlushRefreshesTheCopyAndTellsTheListener) {
  eng::SettingsStore store(storePath());
  std::vector<std::string> heard;
  store.setFlushListener(
      [&](bool ok, const std::string& why) { heard.push_back(ok ? "ok" : "failed: " + why); });
  EXPECT_TRUE(store.flush());
  EXPECT_TRUE(heard.empty()) << "nothing to write, nothing to tell";
  store.setInt("gold", 3);
  ASSERT_TRUE(store.flush());
  // The copy opens as an ordinary store, and does so while the main one is still open.
  EXPECT_EQ(eng::SettingsStore(storePath() + ".bak").getInt("gold"), 3);
  // Two flushes but one call: the first had nothing to write and stayed silent.
  EXPECT_EQ(heard, std::vector<std::string>{"ok"});
}

// The copy is a whole database of its own, made while the store is open: no journal file
// beside it, in rollback-journal form (header bytes 18 and 19 are 1), and holding the last
// flush (still in the store's write-ahead log) with a value longer than a page.
TEST_F(SettingsStoreTest, TheCopyIsAWholeDatabaseOfItsOwn) {
  // Longer than a page, so the copy has to carry a value that spans several of them.
  const std::string roster(30000, 'x');
  {
    eng::SettingsStore store(storePath());
    store.setString("creatureList", roster);
    store.setInt("gold", 1);
    ASSERT_TRUE(store.flush());
    store.setInt("gold", 2);
    ASSERT_TRUE(store.flush());
    const std::string copy = readRaw(storePath() + ".bak");
    ASSERT_GT(copy.size(), roster.size());
    // The length 16 counts the zero byte that ends SQLite's header string; the bare literal would
    // lose it.
    EXPECT_EQ(copy.substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(copy[18], 1);
    EXPECT_EQ(copy[19], 1);
    for (const char* beside : {"-wal", "-shm", "-journal", "-new"})
      EXPECT_FALSE(std::filesystem::exists(storePath() + ".bak" + beside)) << beside;
  }
  // With the main file gone, everything read below can only come from the copy.
  std::filesystem::remove(storePath());
  eng::SettingsStore again(storePath());
  EXPECT_EQ(again.recovery(), eng::SettingsStore::Recovery::kRestored);
  EXPECT_EQ(again.getString("creatureList"), roster);
  EXPECT_EQ(again.getInt("gold"), 2);
}

TEST_F(SettingsStoreTest, ReadOnDiskSeesOnlyWhatWasFlushed) {
  eng::SettingsStore store(storePath());
  store.setInt("gold", 3);
  ASSERT_TRUE(store.flush());
  store.setInt("gold", 4);
  std::string value, error;
  ASSERT_TRUE(store.readOnDisk("gold", value, error)) << error;
  // The pending 4 is passed over, and the stored int arrives as text.
  EXPECT_EQ(value, "3");
  // True means that the file could be read, not that the key exists. An absent key also clears the
  // "3" left in value by the call before.
  ASSERT_TRUE(store.readOnDisk("absent", value, error));
  EXPECT_EQ(value, "");
}

TEST_F(SettingsStoreTest, AReadOnlyFileIsReadAndItsSavesRefusedUntilWritable) {
  {
    eng::SettingsStore store(storePath());
    store.setInt("gold", 9);
    ASSERT_TRUE(store.flush());
  }
  // The body returns text instead of using EXPECT, because it may run in a child process.
  std::string why = wherePermissionsHold(dir_.path(), [&]() -> std::string {
    if (::chmod(storePath().c_str(), 0444) != 0) return "chmod failed";
    eng::SettingsStore store(storePath());
    if (store.getInt("gold") != 9) return "the read-only store was not read";
    std::string heard;
    store.setFlushListener([&](bool ok, const std::string& e) { heard = ok ? "ok" : e; });
    store.setInt("gold", 10);
    if (store.flush()) return "a flush to a read-only file was reported done";
    if (heard.empty() || heard == "ok") return "the listener was not told of the failure";
    if (store.pendingCount() != 1) return "the write was not kept pending";
    if (::chmod(storePath().c_str(), 0644) != 0) return "chmod back failed";
    // Retried on the same store, so the kept write must go through without being set again.
    if (!store.flush()) return "the retry failed once the file was writable: " + store.lastError();
    if (eng::SettingsStore(storePath()).getInt("gold") != 10) return "the retry did not land";
    return "";
  });
  EXPECT_EQ(why, "");
}

TEST_F(SettingsStoreTest, AnUnwritableFolderIsReadAndItsSavesRefused) {
  {
    eng::SettingsStore store(storePath());
    store.setInt("gold", 9);
    ASSERT_TRUE(store.flush());
  }
  std::string why = wherePermissionsHold(dir_.path(), [&]() -> std::string {
    // The file itself stays writable, but nothing can be created beside it, neither a journal nor
    // a new copy.
    if (::chmod(dir_.path().c_str(), 0555) != 0) return "chmod failed";
    // An inner lambda, so that on each return the store is closed and the folder's mode is then
    // put back, whatever the outcome.
    std::string result = [&]() -> std::string {
      eng::SettingsStore store(storePath());
      if (store.getInt("gold") != 9) return "the store in a read-only folder was not read";
      store.setInt("gold", 10);
      if (store.flush()) return "a flush into a read-only folder was reported done";
      return "";
    }();
    ::chmod(dir_.path().c_str(), 0755);
    return result;
  });
  EXPECT_EQ(why, "");
}

}  // namespace
