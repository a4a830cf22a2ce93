#pragma once
// The host without a window: a fresh process-wide director sized as a window would be, frames
// of exactly 1/60 s (the game clock, so minutes of play take milliseconds and the same seed
// replays the same game), no drawing. The game's `--headless` runs and the simulator stand on
// it; the test driver adds touches and widget lookups on top. While a request is in flight, a
// frame first waits for its answer, up to HttpFrameWait::kHeadlessBudget of real time per
// request (see HttpClient::setFrameWait), so a loopback answer lands in the next frame however
// busy the machine is.

#include <string>

#include "engine/core/director.h"
#include "engine/services/http_frame_wait.h"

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
  HttpFrameWait networkWait_;
  Director* director_;
};

}  // namespace eng
