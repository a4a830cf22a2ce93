/*
 * Checks that a folder lock admits one holder at a time, both within one process and between two.
 * A refused acquire returns false and leaves an error text that names the holder's process id.
 */
#include "engine/services/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

TEST(FolderLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  testsupport::TempDir dir;
  eng::FolderLock first, second;
  ASSERT_TRUE(first.acquire(dir.path())) << first.error();
  EXPECT_EQ(eng::FolderLock::holderOf(dir.path()), static_cast<long>(::getpid()));
  EXPECT_FALSE(second.acquire(dir.path()));
  EXPECT_NE(second.error().find("in use by another copy of the game"), std::string::npos)
      << second.error();
  EXPECT_NE(second.error().find(std::to_string(::getpid())), std::string::npos);
  first.release();
  EXPECT_TRUE(second.acquire(dir.path())) << second.error();
}

TEST(FolderLock, AnotherProcessIsRefusedAndAKilledHolderLeavesNoLock) {
  testsupport::TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // The child leaves through _exit or is killed, so it never unwinds into the test runner or
  // removes the shared temporary folder.
  const pid_t child = ::fork();
  if (child == 0) {
    eng::FolderLock lock;
    const char ok = lock.acquire(dir.path()) ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) _exit(2);
    ::pause();  // until killed
    _exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried the lock, so the parent's attempt cannot come first.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  eng::FolderLock mine;
  EXPECT_FALSE(mine.acquire(dir.path()));
  EXPECT_NE(mine.error().find(std::to_string(child)), std::string::npos) << mine.error();
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The child has been reaped by now, so its death is complete before this second attempt.
  EXPECT_TRUE(mine.acquire(dir.path())) << mine.error();
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
