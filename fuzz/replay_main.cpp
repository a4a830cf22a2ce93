// Runs a fuzz target over files instead of under libFuzzer, so the committed reproducers and the
// shipped data replay in the ordinary sanitizer build. Arguments are files or folders (walked
// recursively; files above 256 KiB are skipped, as the fuzzer's seeding skips them).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr std::uintmax_t kMaxBytes = 256 * 1024;

bool runFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot read %s\n", path.string().c_str());
    return false;
  }
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::size_t runs = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      std::vector<fs::path> files;
      for (const auto& entry : fs::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file() && entry.file_size() <= kMaxBytes)
          files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());  // stable order, so a failure names the same file
      for (const auto& f : files) {
        ok = runFile(f) && ok;
        ++runs;
      }
    } else if (fs::is_regular_file(arg, ec)) {
      ok = runFile(arg) && ok;
      ++runs;
    } else {
      std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
      ok = false;
    }
  }
  if (runs == 0) {
    std::fprintf(stderr, "replay: nothing to run\n");
    return 1;
  }
  std::printf("replay: %zu inputs, no finding\n", runs);
  return ok ? 0 : 1;
}
