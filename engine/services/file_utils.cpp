/*
 * Finds files by relative name, reads them whole and replaces them atomically. Reading goes
 * through fullPathForFilename, which joins the name to each stored folder by plain concatenation,
 * so the setters first give folders a trailing slash. Writing takes the path as given and does no
 * search. Failures come back as an empty path, nullopt or false; a file that is not found is not
 * logged, while read and write errors are.
 */
#include "engine/services/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/services/log.h"

namespace eng {
namespace {

std::string withSlash(std::string path) {
  // Empty stays empty: adding a slash would turn "no folder" into the root folder.
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path;
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string defaultWritablePath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return withSlash(xdg) + "longgu/";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return withSlash(home) + ".local/share/longgu/";
  }
  return withSlash(std::filesystem::temp_directory_path().string()) + "longgu/";
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part: of 10 bytes with 4 accepted, the next round sends 6 from offset 4.
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileUtils& FileUtils::shared() {
  static FileUtils instance = [] {
    FileUtils f;
    // Assigned directly: setWritablePath would also create the folder.
    f.writablePath_ = defaultWritablePath();
    return f;
  }();
  return instance;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
  searchPaths_.clear();
  for (auto& p : paths) searchPaths_.push_back(withSlash(std::move(p)));
}

void FileUtils::setWritablePath(std::string path) {
  writablePath_ = withSlash(std::move(path));
  if (writablePath_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(writablePath_, ec);
  if (ec)
    log("FileUtils: cannot create writable path %s: %s", writablePath_.c_str(),
        ec.message().c_str());
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty()) return {};
  if (name.front() == '/') return isRegularFile(name) ? name : std::string();
  // The first match wins, so a file in a search path hides one of the same name in the writable
  // folder.
  for (const auto& dir : searchPaths_) {
    std::string candidate = dir + name;
    if (isRegularFile(candidate)) return candidate;
  }
  if (!writablePath_.empty()) {
    std::string candidate = writablePath_ + name;
    if (isRegularFile(candidate)) return candidate;
  }
  return {};
}

bool FileUtils::isFileExist(const std::string& name) const {
  return !fullPathForFilename(name).empty();
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
  const std::string path = fullPathForFilename(name);
  if (path.empty()) return std::nullopt;
  // Plain reads into a buffer of the file's size: screens read their files each time they open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    log("FileUtils: cannot read %s", path.c_str());
    return std::nullopt;
  }
  std::string out;
  struct stat st {};
  // The size is only a hint, as the loop reads until end of file. An empty file gives an empty
  // string, not nullopt.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      log("FileUtils: error while reading %s", path.c_str());
      return std::nullopt;
    }
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
  static std::atomic<unsigned> counter{0};
  if (fullPath.empty() || fullPath.back() == '/') {
    log("FileUtils: cannot write to \"%s\": not a file name", fullPath.c_str());
    return false;
  }
  // Process id and counter keep concurrent writers, threads or processes, off each other's
  // temporary file, as in "a.txt.tmp.4321.0".
  const std::string tmp =
      fullPath + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
    return false;
  }
  // The data reaches the disk before the rename makes it visible, so a crash leaves either
  // the old file or the new one, never a part.
  const bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  // close may overwrite errno, and the message needs the value from the failed write or fsync.
  const int savedErrno = errno;
  ::close(fd);
  // rename runs only after a complete write; if it is the step that fails, its errno is read
  // before unlink can change it.
  if (!ok || ::rename(tmp.c_str(), fullPath.c_str()) != 0) {
    const int err = ok ? errno : savedErrno;
    ::unlink(tmp.c_str());
    log("FileUtils: cannot write %s: %s", fullPath.c_str(), std::strerror(err));
    return false;
  }
  // Syncing the folder makes the rename itself durable. A bare file name has no parent, so "." is
  // used. If the folder cannot be opened the write still counts, as the new content is already in
  // place.
  const std::string dir = std::filesystem::path(fullPath).parent_path().string();
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace eng
