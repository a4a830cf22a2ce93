#pragma once
// Points the shared file utilities at given folders while it lives, then puts the old paths back.

#include <string>
#include <vector>

#include "engine/services/file_utils.h"

namespace testsupport {

class SearchPathScope {
 public:
  explicit SearchPathScope(std::vector<std::string> paths)
      : old_(eng::FileUtils::shared().searchPaths()) {
    eng::FileUtils::shared().setSearchPaths(std::move(paths));
  }
  ~SearchPathScope() { eng::FileUtils::shared().setSearchPaths(old_); }
  SearchPathScope(const SearchPathScope&) = delete;
  SearchPathScope& operator=(const SearchPathScope&) = delete;

 private:
  std::vector<std::string> old_;
};

}  // namespace testsupport
