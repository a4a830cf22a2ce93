/*
 * Finds out how large a picture is from the first bytes of its PNG file, without decoding it. info
 * resolves a name, measures the file and remembers the answer; a picture it cannot measure gets a
 * placeholder size. Those sizes live in a map of their own, so one set before the first lookup is
 * used, and it outlasts removeTextureForKey.
 */
#include "engine/assets/texture_cache.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/services/file_utils.h"
#include "engine/services/log.h"

namespace eng {

namespace {
constexpr size_t kPngHeadBytes = 24;  // signature (8) + IHDR length, type, width, height

// The cast to uint8_t comes first because char may be signed, and a byte such as 0x80 would
// otherwise fill the upper bits with ones. Bytes 0, 0, 1, 0 give 256. The caller ensures that at +
// 3 is inside the string.
uint32_t bigEndian32(const std::string& s, size_t at) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3]));
}
}  // namespace

TextureCache& TextureCache::shared() {
  static TextureCache cache;
  return cache;
}

bool TextureCache::readPngSize(const std::string& head, Size& out) {
  static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  // Makes the fixed offsets below valid; the last byte read is number 23.
  if (head.size() < kPngHeadBytes) return false;
  if (head.compare(0, 8, kSignature, 8) != 0) return false;
  if (head.compare(12, 4, "IHDR") != 0) return false;
  uint32_t w = bigEndian32(head, 16), h = bigEndian32(head, 20);
  // The format caps dimensions at 2^31 - 1; zero is invalid.
  if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return false;
  out = {static_cast<float>(w), static_cast<float>(h)};
  return true;
}

// The reference points into the map and holds until that name is removed or removeAll is called.
const TextureCache::Info& TextureCache::info(const std::string& name) {
  if (auto it = infos_.find(name); it != infos_.end()) return it->second;
  Info info;
  info.path = name.empty() ? std::string() : FileUtils::shared().fullPathForFilename(name);
  bool sized = false;
  if (!info.path.empty()) {
    info.present = true;
    std::ifstream in(info.path, std::ios::binary);
    std::string head(kPngHeadBytes, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cut to what was really read, so a short or unopenable file fails the length check.
    head.resize(static_cast<size_t>(in.gcount()));
    sized = readPngSize(head, info.size);
    info.measured = sized;
    if (!sized) log("picture \"%s\": not a PNG file, size unknown", name.c_str());
  }
  if (!sized) {
    auto ph = placeholderSizes_.find(name);
    info.size = ph != placeholderSizes_.end() ? ph->second : kPlaceholderSize;
  }
  return infos_.emplace(name, std::move(info)).first->second;
}

void TextureCache::setPlaceholderSize(const std::string& name, Size size) {
  placeholderSizes_[name] = size;
  // A picture already looked up without a real size takes the new placeholder size.
  if (auto it = infos_.find(name); it != infos_.end() && !it->second.measured) {
    // Only an unmeasured entry is changed.
    it->second.size = size;
  }
}

void TextureCache::removeTextureForKey(const std::string& name) { infos_.erase(name); }

void TextureCache::removeAll() {
  infos_.clear();
  placeholderSizes_.clear();
}

std::vector<std::string> TextureCache::names() const {
  std::vector<std::string> out;
  out.reserve(infos_.size());
  for (auto& [name, info] : infos_) out.push_back(name);
  return out;
}

std::string TextureCache::describe() const {
  std::ostringstream os;
  for (auto& [name, info] : infos_) {
    os << "\"" << name << "\" " << info.size.width << " x " << info.size.height
       << (info.present ? "" : " (placeholder)") << "\n";
  }
  return os.str();
}

}  // namespace eng
