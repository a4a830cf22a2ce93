#pragma once
// The desktop window: a resizable SDL window whose height holds the design's 768 points (the
// visible width follows the window's aspect), the mouse as the single touch, typed text for the
// focused text field, SDL_mixer audio, and a loop of one Director::mainLoop per frame at the
// director's frame interval. Without a GPU it falls back to SDL's software renderer.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/director.h"

struct SDL_Window;

namespace eng::sdl {

struct HostOptions {
  std::string title = "Longgu";
  int width = 1366, height = 768;  // window size in pixels
  bool softwareRenderer = false;   // skip the GPU renderers
  bool audio = true;               // SDL_mixer audio (silent when no device opens)
  bool hidden = false;             // an unshown window (tests)
  bool pace = true;                // sleep to hold the frame interval; off: as fast as it goes
  long maxFrames = 0;              // run() returns after this many frames (0: until closed)
  // Refuse to open when SDL finds no display and falls back to a video driver that shows
  // nothing ("offscreen", "dummy"): a player would see nothing while the game ran.
  bool requireDisplay = false;
};

class SdlHost {
 public:
  explicit SdlHost(HostOptions options = {});
  ~SdlHost();
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Opens the window and its renderer and gives the director its window size and renderer.
  // False with error() when no window can be opened.
  bool open();
  const std::string& error() const { return error_; }
  // The SDL renderer's name ("opengl", "software", …).
  std::string rendererName() const;

  // Frames until the window is closed, quit() is called or maxFrames have run. Returns 0.
  int run();
  // One frame: events, Director::mainLoop, present. False once the window asked to close.
  bool step();
  void quit() { quitting_ = true; }
  long frames() const { return frames_; }
  SDL_Window* window() const;

  // Called when the window is minimised and restored (the app's background and foreground
  // events). By default the frame loop stops and the sounds pause, and both resume.
  void setBackgroundHandlers(std::function<void()> onBackground,
                             std::function<void()> onForeground);

  // Writes what the window shows now as a PNG.
  bool screenshot(const std::string& path);

 private:
  struct Impl;
  void handleEvents();
  HostOptions options_;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  bool quitting_ = false;
  long frames_ = 0;
};

}  // namespace eng::sdl
