/*
 * Keeps sprite frames by name and remembers which descriptor each came from, so that a whole sheet
 * can be dropped again. A load takes the descriptor's text, gets its frames from the parse cache
 * or from readSheet, and then enters them. The three maps describe the same frames and have to
 * change together. Parsing ends before any of them is touched, so a faulty sheet leaves the
 * earlier frames in place. Frames added singly have no owner and stay when sheets are removed.
 */
#include "engine/assets/sprite_frame_cache.h"

#include <algorithm>
#include <memory>
#include <set>

#include "engine/assets/descriptor_reader.h"
#include "engine/services/file_utils.h"
#include "engine/services/log.h"
#include "engine/services/parse_cache.h"

namespace eng {

namespace {

// "animation/teach/teach.plist" -> "animation/teach/teach.png"
std::string defaultTexture(const std::string& descriptor) {
  size_t dot = descriptor.rfind('.');
  size_t slash = descriptor.rfind('/');
  // A dot before the last slash belongs to a directory, not an extension: "a.b/teach" becomes
  // "a.b/teach.png", not "a.png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return descriptor + ".png";
  }
  return descriptor.substr(0, dot) + ".png";
}

std::vector<SpriteFrame> readSheet(const std::string& body, const std::string& file,
                                   const std::string& textureOverride) {
  using namespace descriptor;
  JsonValue doc = parseObject(body);
  std::string texture = textureOverride;
  // The caller's picture wins, then the descriptor's "texture", then the name derived from the
  // file.
  if (texture.empty()) texture = descriptor::text(doc, "texture", "", defaultTexture(file));
  if (texture.empty()) fail("", "\"texture\" is empty");
  JsonValue frames = array(doc, "frames", "", true);
  std::vector<SpriteFrame> out;
  std::set<std::string> seen;
  for (size_t i = 0; i < frames.size(); ++i) {
    JsonValue f = frames[i];
    // Messages count frames from 1, and the name is added as soon as it is known.
    std::string where = "frame " + std::to_string(i + 1);
    if (!f.isObject()) fail(where, "must be an object");
    SpriteFrame frame;
    frame.name = descriptor::text(f, "name", where);
    if (frame.name.empty()) fail(where, "\"name\" is empty");
    where += " (" + quoted(frame.name) + ")";
    if (!seen.insert(frame.name).second) fail(where, "the name is listed twice");
    float r[4];
    numbers(f, "rect", where, 4, r, true);
    if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0) {
      fail(where, "\"rect\" needs x, y >= 0 and width, height > 0");
    }
    frame.rect = {r[0], r[1], r[2], r[3]};
    frame.rotated = flag(f, "rotated", where, false);
    // Preset with the size to use when "sourceSize" is absent. A rotated frame lies on its side in
    // the sheet, so a 40 x 20 rect gives a 20 x 40 sprite. The swap must come before the read, or
    // it would also turn a size given by the descriptor.
    float s[2] = {r[2], r[3]};
    if (frame.rotated) std::swap(s[0], s[1]);
    numbers(f, "sourceSize", where, 2, s, false);
    if (s[0] <= 0 || s[1] <= 0) fail(where, "\"sourceSize\" must be positive");
    frame.originalSize = {s[0], s[1]};
    frame.texture = texture;
    out.push_back(std::move(frame));
  }
  return out;
}

// Separate from SpriteFrameCache's own maps: removing sheets or calling removeAll does not clear
// it.
ParseCache<std::vector<SpriteFrame>>& parsedSheets() {
  static ParseCache<std::vector<SpriteFrame>> parsed;
  return parsed;
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::shared() {
  static SpriteFrameCache cache;
  return cache;
}

// Returns false so that a loader can record, log and leave in one statement.
bool SpriteFrameCache::fail(const std::string& message) {
  lastError_ = message;
  logLine(message);
  return false;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& descriptor) {
  return addSpriteFramesWithFile(descriptor, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& descriptor,
                                               const std::string& texture) {
  // A loaded descriptor is not read again; remove its frames first to reload it.
  // addSpriteFramesFromText has no such test and replaces the sheet.
  if (isLoaded(descriptor)) return true;
  auto text = FileUtils::shared().getStringFromFile(descriptor);
  if (!text) return fail("sprite sheet \"" + descriptor + "\": file not found");
  return addSpriteFramesFromText(descriptor, *text, texture);
}

bool SpriteFrameCache::addSpriteFramesFromText(const std::string& descriptor,
                                               const std::string& text,
                                               const std::string& texture) {
  // The sheet picture named by the caller is part of what was parsed.
  const std::string key = texture + '\n' + descriptor;
  std::shared_ptr<const std::vector<SpriteFrame>> parsed = parsedSheets().find(key, text);
  if (!parsed) {
    try {
      parsed =
          std::make_shared<const std::vector<SpriteFrame>>(readSheet(text, descriptor, texture));
    } catch (const descriptor::Fault& f) {
      return fail("sprite sheet \"" + descriptor + "\": " + f.message);
    }
    parsedSheets().keep(key, text, parsed);
  }
  // Drops names the new text no longer lists. It must come before `names` is taken, since it
  // erases the very entry that reference would point to.
  removeSpriteFramesFromFile(descriptor);
  // Creates the entry even for a sheet without frames, so isLoaded is true afterwards. The
  // reference survives later insertions because std::map does not move its elements.
  auto& names = byFile_[descriptor];
  for (const SpriteFrame& f : *parsed) {
    // A frame name another sheet defined moves to this one.
    if (auto it = owner_.find(f.name); it != owner_.end() && it->second != descriptor) {
      auto& theirs = byFile_[it->second];
      theirs.erase(std::remove(theirs.begin(), theirs.end(), f.name), theirs.end());
    }
    owner_[f.name] = descriptor;
    names.push_back(f.name);
    frames_[f.name] = f;
  }
  return true;
}

bool SpriteFrameCache::isLoaded(const std::string& descriptor) const {
  return byFile_.count(descriptor) != 0;
}

// The pointer stays good while the frame remains in the map; removing its sheet or calling
// removeAll leaves it dangling. Adding the name again changes the frame it points to.
const SpriteFrame* SpriteFrameCache::getSpriteFrame(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : &it->second;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame frame) {
  // Takes the name away from its sheet; otherwise removing that sheet later would delete this
  // frame too.
  if (auto it = owner_.find(frame.name); it != owner_.end()) {
    auto& theirs = byFile_[it->second];
    theirs.erase(std::remove(theirs.begin(), theirs.end(), frame.name), theirs.end());
    owner_.erase(it);
  }
  // Copied first, because the move empties the frame that holds the name.
  std::string name = frame.name;
  frames_[name] = std::move(frame);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& descriptor) {
  auto it = byFile_.find(descriptor);
  if (it == byFile_.end()) return;
  // Names taken over by another sheet or by addSpriteFrame have already left this list, so only
  // frames this sheet still owns are erased.
  for (auto& name : it->second) {
    frames_.erase(name);
    owner_.erase(name);
  }
  byFile_.erase(it);
}

void SpriteFrameCache::removeAll() {
  frames_.clear();
  byFile_.clear();
  owner_.clear();
  lastError_.clear();
}

std::vector<std::string> SpriteFrameCache::frameNames() const {
  std::vector<std::string> out;
  out.reserve(frames_.size());
  for (auto& [name, f] : frames_) out.push_back(name);
  return out;
}

}  // namespace eng
