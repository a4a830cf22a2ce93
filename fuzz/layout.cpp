// The layout reader: any layout text builds a widget tree or fails with an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/ui/layout_reader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  eng::RefPtr<eng::Widget> root =
      eng::LayoutReader::widgetFromJsonText(text, "Export/UI/Fuzz.ExportJson", &error);
  fuzz::check(root || !error.empty(), "no widget and no error");
  return 0;
}
