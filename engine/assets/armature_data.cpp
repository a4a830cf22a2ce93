/*
 * Reads armature descriptors from JSON text, checks them and keeps a registry of the results by
 * name and by file. Text goes through readFile, which builds complete records or raises a Fault;
 * only then does the manager replace what the file had registered. Parsed results are also kept in
 * a process-wide cache, looked up by file and text. armatures_ and byFile_ must change together,
 * since removal walks the names in one to erase from the other.
 */
#include "engine/assets/armature_data.h"

#include <algorithm>
#include <set>

#include "engine/assets/descriptor_reader.h"
#include "engine/services/file_utils.h"
#include "engine/services/log.h"
#include "engine/services/parse_cache.h"

namespace eng {

namespace {

using namespace descriptor;

// where locates the entry by its number, counted from 1; once the name is known, at adds it so
// that later messages carry both.
MovementData readMovement(const JsonValue& m, const std::string& where) {
  if (!m.isObject()) fail(where, "must be an object");
  MovementData md;
  md.name = descriptor::text(m, "name", where);
  if (md.name.empty()) fail(where, "\"name\" is empty");
  const std::string at = where + " (" + quoted(md.name) + ")";
  md.length = wholeNumber(m, "length", at);
  // Playback divides by the length and takes a remainder by the duration, so zero must not get
  // through.
  if (md.length < 1) fail(at, "\"length\" must be at least 1 frame");
  md.loop = flag(m, "loop", at, false);
  JsonValue events = array(m, "events", at, false);
  for (size_t i = 0; i < events.size(); ++i) {
    const std::string ew = at + ": event " + std::to_string(i + 1);
    if (!events[i].isObject()) fail(ew, "must be an object");
    MovementFrameEvent e;
    e.frame = wholeNumber(events[i], "frame", ew);
    e.name = descriptor::text(events[i], "name", ew);
    if (e.name.empty()) fail(ew, "\"name\" is empty");
    // The length itself is allowed: with length 10, frames 0 and 10 are both reached, but 11 never
    // would be.
    if (e.frame < 0 || e.frame > md.length) {
      fail(ew, "\"frame\" must lie between 0 and the length " + std::to_string(md.length));
    }
    md.events.push_back(std::move(e));
  }
  // Playback reports events in list order, so they must be sorted; the stable sort keeps events on
  // one frame in file order.
  std::stable_sort(
      md.events.begin(), md.events.end(),
      [](const MovementFrameEvent& a, const MovementFrameEvent& b) { return a.frame < b.frame; });
  JsonValue images = array(m, "images", at, false);
  for (size_t i = 0; i < images.size(); ++i) {
    if (!images[i].isString() || images[i].asString().empty()) {
      fail(at, "\"images\" must be a list of picture names");
    }
    md.images.push_back(images[i].asString());
  }
  return md;
}

ArmatureData readArmature(const JsonValue& a, const std::string& where, const std::string& file) {
  if (!a.isObject()) fail(where, "must be an object");
  ArmatureData ad;
  ad.file = file;
  ad.name = descriptor::text(a, "name", where);
  if (ad.name.empty()) fail(where, "\"name\" is empty");
  const std::string at = where + " (" + quoted(ad.name) + ")";
  float size[2] = {ad.size.width, ad.size.height};
  numbers(a, "size", at, 2, size, false);
  if (size[0] < 0 || size[1] < 0) fail(at, "\"size\" must not be negative");
  ad.size = {size[0], size[1]};
  float anchor[2] = {ad.anchor.x, ad.anchor.y};
  numbers(a, "anchor", at, 2, anchor, false);
  ad.anchor = {anchor[0], anchor[1]};
  ad.image = descriptor::text(a, "image", at, "");
  JsonValue movements = array(a, "movements", at, true);
  if (movements.size() == 0) fail(at, "\"movements\" is empty");
  std::set<std::string> seen;
  for (size_t i = 0; i < movements.size(); ++i) {
    MovementData md = readMovement(movements[i], at + ": movement " + std::to_string(i + 1));
    // movement() returns the first match, so a second entry of the same name could not be reached
    // by name.
    if (!seen.insert(md.name).second) {
      fail(at, "movement " + quoted(md.name) + " is listed twice");
    }
    ad.movements.push_back(std::move(md));
  }
  return ad;
}

std::vector<ArmatureData> readFile(const std::string& body, const std::string& file) {
  JsonValue doc = parseObject(body);
  JsonValue list = array(doc, "armatures", "", true);
  if (list.size() == 0) fail("", "\"armatures\" is empty");
  std::vector<ArmatureData> out;
  std::set<std::string> seen;
  for (size_t i = 0; i < list.size(); ++i) {
    ArmatureData ad = readArmature(list[i], "armature " + std::to_string(i + 1), file);
    if (!seen.insert(ad.name).second) fail("", "armature " + quoted(ad.name) + " is listed twice");
    out.push_back(std::move(ad));
  }
  return out;
}

using ParsedFile = std::vector<std::shared_ptr<const ArmatureData>>;

// removeAll leaves this cache alone, so a file registered again after a purge can skip parsing if
// its text is the same.
ParseCache<ParsedFile>& parsedFiles() {
  static ParseCache<ParsedFile> parsed;
  return parsed;
}

}  // namespace

// The pointer refers into movements and lives only as long as this object; it is null when the
// name is absent.
const MovementData* ArmatureData::movement(const std::string& name) const {
  for (const auto& m : movements)
    if (m.name == name) return &m;
  return nullptr;
}

ArmatureDataManager& ArmatureDataManager::shared() {
  static ArmatureDataManager manager;
  return manager;
}

// Gives false so callers can return it directly. lastError_ keeps its text through later
// successes, until another failure or removeAll.
bool ArmatureDataManager::fail(const std::string& message) {
  lastError_ = message;
  logLine(message);
  return false;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& file) {
  // A loaded file is not read again, so this call picks up changed contents only after the file's
  // registration is removed.
  if (isFileLoaded(file)) return true;
  auto body = FileUtils::shared().getStringFromFile(file);
  if (!body) return fail("armature file \"" + file + "\": file not found");
  return addArmatureFileInfoFromText(file, *body);
}

bool ArmatureDataManager::addArmatureFileInfoFromText(const std::string& file,
                                                      const std::string& body) {
  std::shared_ptr<const ParsedFile> parsed = parsedFiles().find(file, body);
  if (!parsed) {
    try {
      auto read = std::make_shared<ParsedFile>();
      for (auto& ad : readFile(body, file))
        read->push_back(std::make_shared<const ArmatureData>(std::move(ad)));
      parsed = read;
    } catch (const descriptor::Fault& f) {
      return fail("armature file \"" + file + "\": " + f.message);
    }
    // Reached only after a full parse, so faulty text is never cached.
    parsedFiles().keep(file, body, parsed);
  }
  // Comes after parsing, so a malformed text leaves the earlier registration in place. Names
  // absent from the new text are dropped here.
  removeArmatureFileInfo(file);
  auto& names = byFile_[file];
  // The data is immutable, so registering a file again shares it with earlier registrations.
  for (const auto& ad : *parsed) {
    const std::string& name = ad->name;
    if (auto it = armatures_.find(name); it != armatures_.end() && it->second->file != file) {
      log("armature \"%s\" of \"%s\" replaces the one of \"%s\"", name.c_str(), file.c_str(),
          it->second->file.c_str());
    }
    armatures_[name] = ad;
    names.push_back(name);
  }
  return true;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& file) {
  auto it = byFile_.find(file);
  if (it == byFile_.end()) return;
  for (auto& name : it->second) {
    auto a = armatures_.find(name);
    // If file A and then file B register the same name, the entry is B's: removing A leaves it,
    // and removing B erases it without bringing A's back.
    if (a != armatures_.end() && a->second->file == file) armatures_.erase(a);
  }
  byFile_.erase(it);
}

bool ArmatureDataManager::isFileLoaded(const std::string& file) const {
  return byFile_.count(file) != 0;
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(
    const std::string& name) const {
  auto it = armatures_.find(name);
  return it == armatures_.end() ? nullptr : it->second;
}

// Names come out sorted, in the order of the map's keys.
std::vector<std::string> ArmatureDataManager::armatureNames() const {
  std::vector<std::string> out;
  for (auto& [name, a] : armatures_) out.push_back(name);
  return out;
}

std::vector<std::string> ArmatureDataManager::loadedFiles() const {
  std::vector<std::string> out;
  for (auto& [file, names] : byFile_) out.push_back(file);
  return out;
}

void ArmatureDataManager::removeAll() {
  armatures_.clear();
  byFile_.clear();
  lastError_.clear();
}

}  // namespace eng
