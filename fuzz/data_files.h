#pragma once
// The data folder of the data-file targets: the shipped five files, one of them replaced by
// the input (the first byte picks which).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/checks/content_check.h"

namespace fuzz {

inline const std::filesystem::path& dataDir() {
  namespace fs = std::filesystem;
  static const fs::path d = [] {
    fs::path p = fs::temp_directory_path() / ("longgu_fuzz_data_" + std::to_string(getpid()));
    fs::create_directories(p);
    for (const auto& f : contentcheck::dataFiles())
      fs::copy_file(fs::path(LONGGU_RESOURCES) / f, p / f, fs::copy_options::overwrite_existing);
    return p;
  }();
  return d;
}

// Writes the input over its file; returns the file's name, empty for an empty input.
inline std::string placeInput(const uint8_t* data, size_t size) {
  if (size < 1) return {};
  const auto& files = contentcheck::dataFiles();
  const std::string& name = files[data[0] % files.size()];
  std::ofstream out(dataDir() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  return name;
}

// Puts the shipped file back for the next input.
inline void restore(const std::string& name) {
  namespace fs = std::filesystem;
  fs::copy_file(fs::path(LONGGU_RESOURCES) / name, dataDir() / name,
                fs::copy_options::overwrite_existing);
}

}  // namespace fuzz
