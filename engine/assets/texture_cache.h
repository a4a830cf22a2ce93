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
  // Size given to a missing picture that has no placeholder size of its own.
  static constexpr Size kPlaceholderSize{64, 64};

  static TextureCache& shared();
  struct Info {
    std::string path;  // full path; empty when missing
    Size size;
    bool present = false;
    bool measured = false;  // size read from the file (not a placeholder size)
  };
  const Info& info(const std::string& name);
  Size sizeOf(const std::string& name) { return info(name).size; }
  bool exists(const std::string& name) { return info(name).present; }
  // Placeholder size for missing pictures (a later call with a known size wins).
  void setPlaceholderSize(const std::string& name, Size size);
  // Only sizes are cached here (pixels live in the back end), so nothing is worth dropping.
  void removeUnusedTextures() {}
  // Forgets one picture (it is looked up again on next use).
  void removeTextureForKey(const std::string& name);
  void removeAll();
  std::vector<std::string> names() const;
  std::string describe() const;  // one line per texture, for the log

  // Width and height from the IHDR chunk of a PNG file's first bytes; false when the bytes do
  // not start a PNG.
  static bool readPngSize(const std::string& head, Size& out);

 private:
  std::map<std::string, Info> infos_;
  std::map<std::string, Size> placeholderSizes_;
};

}  // namespace eng
