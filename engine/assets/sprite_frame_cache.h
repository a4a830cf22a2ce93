#pragma once
// Sprite frames by name, fed by sprite-sheet descriptors ("head.plist" next to "head.png"). The
// descriptor format is documented in resources/SPRITESHEETS.md.

#include <map>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace eng {

struct SpriteFrame {
  std::string name;     // "head_dragon.png"
  std::string texture;  // sheet picture file, "head.png"
  Rect rect;            // in the sheet
  Size originalSize;    // untrimmed size: the sprite's content size
  bool rotated = false;
};

class SpriteFrameCache {
 public:
  static SpriteFrameCache& shared();
  // Loads a descriptor by name through the file search paths. Returns false, logging the file
  // and the reason, when it is missing or malformed; nothing is added then.
  bool addSpriteFramesWithFile(const std::string& descriptor);
  // Same, with the sheet picture named by the caller (it wins over the descriptor's own).
  bool addSpriteFramesWithFile(const std::string& descriptor, const std::string& texture);
  // Parses descriptor text as if read from `descriptor` (tests, generated content).
  bool addSpriteFramesFromText(const std::string& descriptor, const std::string& text,
                               const std::string& texture = "");
  bool isLoaded(const std::string& descriptor) const;
  const SpriteFrame* getSpriteFrame(const std::string& name) const;
  void addSpriteFrame(SpriteFrame frame);
  void removeSpriteFramesFromFile(const std::string& descriptor);
  // Frames are small records that sprites look up by name when they draw, so no frame can be
  // told unused safely: this keeps them all (removeSpriteFramesFromFile drops a sheet).
  void removeUnusedSpriteFrames() {}
  void removeAll();
  std::vector<std::string> frameNames() const;
  std::string lastError() const { return lastError_; }

 private:
  bool fail(const std::string& message);

  std::map<std::string, SpriteFrame> frames_;
  std::map<std::string, std::vector<std::string>> byFile_;
  std::map<std::string, std::string> owner_;  // frame name -> descriptor that added it
  std::string lastError_;
};

}  // namespace eng
