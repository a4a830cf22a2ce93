#pragma once
// The data-file targets' input: the first byte picks one of the five data files, the rest is
// its text. The other four are the shipped ones, read once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/checks/content_check.h"

namespace fuzz {

struct DataInput {
  size_t file = 0;  // index in contentcheck::dataFiles()
  std::string name;
  std::string text;
};

// False for an empty input.
inline bool splitDataInput(const uint8_t* data, size_t size, DataInput& out) {
  if (size < 1) return false;
  const auto& files = contentcheck::dataFiles();
  out.file = data[0] % files.size();
  out.name = files[out.file];
  out.text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  return true;
}

inline std::string shippedPath(const std::string& name) {
  return std::string(LONGGU_RESOURCES) + "/" + name;
}

}  // namespace fuzz
