#pragma once
// The host without a window: a fresh process-wide director sized as a window would be, frames
// of exactly 1/60 s (the game clock, so minutes of play take milliseconds and the same seed
// replays the same game), no drawing. The game's `--headless` runs and the simulator stand on
// it; the test driver adds touches and widget lookups on top.

#include <string>

#include "engine/core/director.h"

namespace eng {

class HeadlessHost {
 public:
  static constexpr double kFrame = 1.0 / 60;

  // Ends any process-wide director and starts a new one of this window size.
  explicit HeadlessHost(Size window = {1024, 768});
  // Ends the director (its scenes go with it).
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  Director& director() const { return *director_; }
  // One frame of the director's loop; nothing while the loop is stopped (in the background).
  void stepFrame() { director_->mainLoop(kFrame); }
  void stepFrames(int n) {
    for (int i = 0; i < n; ++i) stepFrame();
  }
  // A window resize, as the desktop host reports one.
  void resize(Size window) { director_->setWindowSize(window); }
  uint64_t frames() const { return director_->getTotalFrames(); }

  // Writes a director's current frame as a PNG; a drawing back end installs one (the SDL back
  // end: eng::sdl::installScreenshots()).
  using ScreenshotFunction = bool (*)(Director&, const std::string& path);
  static void setScreenshotFunction(ScreenshotFunction f);
  static ScreenshotFunction screenshotFunction();

 private:
  Director* director_;
};

}  // namespace eng
