#pragma once
// Skeletal-animation descriptors ("animation/loading/loading.ExportJson", ...) registered by file:
// each lists armatures and their movements (length in frames at 60 fps, loop flag, optional
// frame events and pictures). The file format is documented in resources/animation/README.md.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace eng {

// Movement lengths are counted in frames of this rate, whatever the display runs at.
constexpr int kArmatureFrameRate = 60;

struct MovementFrameEvent {
  int frame = 0;     // 0..length; reported once per pass when the movement reaches it
  std::string name;  // handed to the frame-event callback
};

struct MovementData {
  std::string name;
  int length = 1;  // frames at 60 fps
  bool loop = false;
  std::vector<MovementFrameEvent> events;  // sorted by frame
  std::vector<std::string> images;         // optional pictures shown in turn over the movement
  double durationSeconds() const { return static_cast<double>(length) / kArmatureFrameRate; }
};

struct ArmatureData {
  std::string name;
  std::string file;  // descriptor it came from
  Size size{100, 100};
  Vec2 anchor{0.5f, 0.5f};
  std::string image;  // optional picture drawn for every movement
  std::vector<MovementData> movements;
  const MovementData* movement(const std::string& name) const;
};

class ArmatureDataManager {
 public:
  static ArmatureDataManager& shared();
  static ArmatureDataManager* getInstance() { return &shared(); }

  // Registers every armature of a descriptor found through the file search paths. A missing
  // file is not fatal (logged; armatures of that name then play as placeholders); a malformed
  // one is refused whole with a log line naming the file and the fault. Registering a loaded
  // file again does nothing. Returns whether the file's armatures are registered.
  bool addArmatureFileInfo(const std::string& file);
  // Parses descriptor text as if read from `file` (tests, generated content).
  bool addArmatureFileInfoFromText(const std::string& file, const std::string& text);
  // Forgets the armatures a file registered (those another file has since replaced stay).
  void removeArmatureFileInfo(const std::string& file);
  bool isFileLoaded(const std::string& file) const;

  // Shared with the armatures made from it, so a purge never pulls data from under them.
  std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
  std::vector<std::string> armatureNames() const;
  std::vector<std::string> loadedFiles() const;
  // Empties everything (the screens purge between menus).
  void removeAll();
  const std::string& lastError() const { return lastError_; }

 private:
  bool fail(const std::string& message);

  std::map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
  std::map<std::string, std::vector<std::string>> byFile_;
  std::string lastError_;
};

}  // namespace eng
