// longgu-content check [resources dir]: checks the five data files.
// longgu-content assets [resources dir]: checks that every layout, widget, armature, movement,
// sprite frame and particle file the game looks up by name is in the content.
// Both print every violation as "file:row:key: message" ("-" for no row or key). Exit status 0
// when the content is sound, 1 on violations, 2 on wrong usage.
#include <cstdio>
#include <string>

#include "engine/services/log.h"
#include "game/checks/asset_check.h"
#include "game/checks/content_check.h"

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if ((command != "check" && command != "assets") || argc > 3) {
    std::fprintf(stderr,
                 "usage: longgu-content check [resources dir]\n"
                 "       longgu-content assets [resources dir]\n");
    return 2;
  }
  std::string dir = argc > 2 ? argv[2] : "resources";
  // The readers log their own complaints; the check reports each of them with its place.
  eng::setLogToStderr(false);
  bool assets = command == "assets";
  auto violations = assets ? assetcheck::check(dir) : contentcheck::check(dir);
  for (const auto& v : violations) std::printf("%s\n", contentcheck::format(v).c_str());
  if (violations.empty()) {
    if (assets) {
      std::printf("assets in %s: no violations\n", dir.c_str());
    } else {
      std::printf("%zu data files in %s: no violations\n", contentcheck::dataFiles().size(),
                  dir.c_str());
    }
    return 0;
  }
  std::printf("%zu violation%s in %s\n", violations.size(), violations.size() == 1 ? "" : "s",
              dir.c_str());
  return 1;
}
