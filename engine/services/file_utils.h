#pragma once
// File access with search paths (resources first, then user data), and atomic writes.

#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
 public:
  static FileUtils& shared();

  // Folder names; a missing trailing "/" is added.
  void setSearchPaths(std::vector<std::string> paths);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }
  // The user data folder (created when missing; kept with a trailing "/"). Until set it is
  // $XDG_DATA_HOME/longgu/ or ~/.local/share/longgu/, not created until something is written.
  void setWritablePath(std::string path);
  const std::string& writablePath() const { return writablePath_; }

  // Full path of a file named relative to the search paths, in order, then the writable path;
  // empty when not found (only regular files count).
  // Absolute names are returned as they are when the file exists.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const;
  // Whole file as bytes; nullopt when missing or unreadable.
  std::optional<std::string> getStringFromFile(const std::string& name) const;
  // Writes through a temporary file in the same folder (flushed to disk) and a rename, so the
  // file is either the old or the new content. The folder must exist. False (and a log line)
  // on failure; the old file is then untouched.
  bool writeStringToFile(const std::string& data, const std::string& fullPath) const;

 private:
  std::vector<std::string> searchPaths_;
  std::string writablePath_;
};

}  // namespace eng
