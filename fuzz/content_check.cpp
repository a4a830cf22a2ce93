// The content check (longgu-content): the first byte picks the data file, the rest is its
// text; the other four are the shipped ones, parsed once. Any text is reported on, shortly,
// without a crash.
#include "game/checks/content_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/data_files.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  static const std::vector<contentcheck::DataDocument> shipped = [] {
    std::vector<contentcheck::DataDocument> docs;
    for (const std::string& name : contentcheck::dataFiles())
      docs.push_back(contentcheck::readDataDocument(fuzz::shippedPath(name)));
    return docs;
  }();
  fuzz::DataInput in;
  if (!fuzz::splitDataInput(data, size, in)) return 0;
  std::vector<contentcheck::DataDocument> docs = shipped;
  docs[in.file] = contentcheck::parseDataDocument(fuzz::shippedPath(in.name), in.text);
  for (const auto& v : contentcheck::check(docs)) {
    fuzz::check(v.message.size() < 2000,
                "a violation message of " + std::to_string(v.message.size()) + " bytes");
    (void)contentcheck::format(v);
  }
  return 0;
}
