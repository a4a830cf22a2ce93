#pragma once
// Picture files by name. Sizes come from the PNG header when the file exists; a missing picture
// is not an error: it gets a placeholder size and the back end draws a placeholder.

#include <map>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace eng {

class TextureCache {
 public:
  static TextureCache& shared();
  struct Info {
    std::string path;  // full path; empty when missing
    Size size;
    bool present = false;
  };
  const Info& info(const std::string& name);
  Size sizeOf(const std::string& name) { return info(name).size; }
  bool exists(const std::string& name) { return info(name).present; }
  // Placeholder size for missing pictures (a later call with a known size wins).
  void setPlaceholderSize(const std::string& name, Size size);
  void removeUnusedTextures() {}
  void removeAll();
  std::vector<std::string> names() const;
  std::string describe() const;  // one line per texture, for the log

 private:
  std::map<std::string, Info> infos_;
  std::map<std::string, Size> placeholderSizes_;
};

}  // namespace eng
