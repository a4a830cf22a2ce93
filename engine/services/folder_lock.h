#pragma once
// An exclusive lock on a folder (a "longgu.lock" file in it, holding the owner's process id), so
// that two processes never write one user-data folder. The operating system drops the lock when
// its process ends, however it ends; a stale file of a dead process is no lock.

#include <string>

namespace eng {

class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() { release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock on `folder` (created when missing). False with error() set when another
  // holder has it (naming its process id when known) or the lock file cannot be made.
  bool acquire(const std::string& folder);
  void release();
  bool held() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }
  // The process id written by the holder, or 0.
  static long holderOf(const std::string& folder);
  static constexpr const char* kFileName = "longgu.lock";

 private:
  int fd_ = -1;
  std::string error_;
};

}  // namespace eng
