#pragma once
// The content check: everything the game relies on in its five data files, checked before they
// ship. It reads the files through the game's own readers (the global tables stay untouched) and
// looks at the raw rows as well, since the readers turn a missing key into 0 or "".

#include <string>
#include <vector>

#include "engine/services/json.h"

namespace contentcheck {

struct Violation {
  std::string file;     // data file name, e.g. "game level.json"
  int row = -1;         // index in the file's top-level array, from 0; -1: the whole file
  std::string key;      // the row's key; empty: the whole row or file
  std::string message;  // what is wrong, in plain words
};

// "file:row:key: message", with "-" for a missing row or key.
std::string format(const Violation& v);

// Every violation found in the data files of `resourceDir`; empty when the content is sound.
std::vector<Violation> check(const std::string& resourceDir);

// A data file held in memory, read and parsed once (a caller that varies one file reads the
// others once).
struct DataDocument {
  std::string path;        // names the file in the game reader's problems
  bool readable = false;   // false: the file cannot be read
  std::string parseError;  // the parser's error; empty when it parsed
  eng::JsonValue root;
};
DataDocument readDataDocument(const std::string& path);
DataDocument parseDataDocument(const std::string& path, const std::string& text);

// The same check on the five documents, in dataFiles() order (check(dir) reads the files and
// runs this).
std::vector<Violation> check(const std::vector<DataDocument>& documents);

// The data file names, in loading order.
const std::vector<std::string>& dataFiles();

}  // namespace contentcheck
