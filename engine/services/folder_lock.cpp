#include "engine/services/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace eng {

namespace {
std::string lockPath(const std::string& folder) {
  return (std::filesystem::path(folder) / FolderLock::kFileName).string();
}
}  // namespace

long FolderLock::holderOf(const std::string& folder) {
  std::ifstream in(lockPath(folder));
  long pid = 0;
  in >> pid;
  return pid > 0 ? pid : 0;
}

bool FolderLock::acquire(const std::string& folder) {
  release();
  error_.clear();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = lockPath(folder);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_ = "cannot make the lock file " + path + ": " + std::strerror(errno);
    return false;
  }
  // flock: per open file, so a second lock in the same process is refused too.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      const long pid = holderOf(folder);
      error_ = "the data folder " + folder + " is in use by another copy of the game" +
               (pid ? " (process " + std::to_string(pid) + ")" : std::string());
    } else {
      error_ = "cannot lock " + path + ": " + std::strerror(err);
    }
    return false;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::write(fd, pid.data(), pid.size()) < 0) {
    // The lock holds without the note; only the message to a second copy is poorer.
  }
  fd_ = fd;
  return true;
}

void FolderLock::release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace eng
