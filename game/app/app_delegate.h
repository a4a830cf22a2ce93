#pragma once
// The application object the host starts and notifies of background and foreground.

#include <functional>

#include "engine/core/director.h"
#include "engine/core/scene.h"

class AppDelegate {
 public:
  // Builds the first scene; the host may swap it (the simulator starts straight in a battle).
  using FirstScene = std::function<eng::RefPtr<eng::Scene>()>;

  explicit AppDelegate(FirstScene firstScene = nullptr) : firstScene_(std::move(firstScene)) {}

  // Configures the display and runs the first scene. Returns success.
  bool applicationDidFinishLaunching();
  // Stops the frame loop and pauses music and effects.
  void applicationDidEnterBackground();
  // Restarts the loop and resumes music and effects.
  void applicationWillEnterForeground();

  // The display set-up alone: design size with the fixed-height policy, no statistics,
  // 1/60 s frames, 16-bit textures, transparent black clear colour.
  static void configureDisplay(eng::Director& director);

 private:
  FirstScene firstScene_;
};
