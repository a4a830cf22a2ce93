#pragma once
// File access with search paths (resources first, then user data), and atomic writes.

#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
 public:
  static FileUtils& shared();

  void setSearchPaths(std::vector<std::string> paths);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }
  void setWritablePath(std::string path);  // the user data folder (created when missing)
  const std::string& writablePath() const { return writablePath_; }

  // Full path of a file named relative to the search paths; empty when not found.
  // Absolute names are returned as they are when the file exists.
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& name) const;
  // Whole file as bytes; nullopt when missing or unreadable.
  std::optional<std::string> getStringFromFile(const std::string& name) const;
  // Writes through a temporary file and a rename.
  bool writeStringToFile(const std::string& data, const std::string& fullPath) const;

 private:
  std::vector<std::string> searchPaths_;
  std::string writablePath_;
};

}  // namespace eng
