// The desktop host with a hidden window: under a display server when there is one (xvfb-run),
// else on SDL's dummy video driver, so the suite needs no display.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_host.h"
#include "engine/core/scene.h"
#include "engine/services/file_utils.h"
#include "engine/testing/test_driver.h"
#include "engine/ui/text_field.h"
#include "tests/engine/services/support/log_capture.h"
#include "tests/engine/services/support/temp_dir.h"
#include "tests/support/param_name.h"

using namespace eng;
using eng::sdl::HostOptions;
using eng::sdl::SdlHost;

// Under a display server SDL's video driver opens a desktop bus connection whose library keeps
// an allocation until the process ends: not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// The last argument of setenv is 0, so a driver already chosen in the environment is kept. The
// audio driver defaults to the dummy even when a display exists, so the suite needs no sound
// device.
void useDummyDriversWithoutDisplay() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// Options shared by the window tests. Callers change single fields, such as maxFrames, before
// building the host.
HostOptions hiddenWindow(int w, int h) {
  HostOptions o;
  o.width = w;
  o.height = h;
  o.hidden = true;
  o.pace = false;
  o.audio = false;
  o.softwareRenderer = true;  // as on a machine without a GPU
  return o;
}

void pushMouse(Uint32 type, int x, int y) {
  // Zeroed first, so the fields that are not set below hold no stray values.
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union: motion events are read through `motion`, and presses and releases
  // through `button`, so only the member that matches the type is filled.
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  }
  SDL_PushEvent(&e);
}

// SetUp runs before the test body, so the driver variables are in place when host.open() starts
// SDL. Suites that open a window derive from this fixture for that reason.
class Host : public testing::Test {
 protected:
  void SetUp() override { useDummyDriversWithoutDisplay(); }
};

TEST_F(Host, OpensAWindowAndRunsOneMainLoopPerFrame) {
  // Starts at a different width from the host's window, so the 1366 checked after open() must come
  // from the host.
  TestDriver driver({1024, 768});
  auto scene = Scene::create();
  driver.director().runWithScene(scene);
  int ticks = 0;
  scene->schedule([&](float) { ++ticks; }, 0, "tick");
  HostOptions o = hiddenWindow(1366, 768);
  // Makes run() return by itself after five frames. The test never steps the driver, so the five
  // ticks and the director's five frames come from the host's loop.
  o.maxFrames = 5;
  SdlHost host(o);
  ASSERT_TRUE(host.open()) << host.error();
  EXPECT_EQ(host.rendererName(), "software");
  // The window's height holds the design height; the width follows the window.
  EXPECT_EQ(driver.director().getWindowSizeInPixels(), Size(1366, 768));
  EXPECT_NEAR(driver.director().getWinSize().width, 1366, 1e-3);
  EXPECT_EQ(host.run(), 0);
  EXPECT_EQ(host.frames(), 5);
  EXPECT_EQ(ticks, 5);
  EXPECT_EQ(driver.director().getTotalFrames(), 5u);
}

struct MouseCase {
  int windowW, windowH;
  int pixelX, pixelY;
  // The press in design points: the scale is windowH / 768 and y is flipped. In the 683 x 384
  // window the scale is 0.5, so pixel (100, 300) becomes (100 / 0.5, (384 - 300) / 0.5) = (200,
  // 168).
  Vec2 point;
};

class MouseAsTouch : public Host, public testing::WithParamInterface<MouseCase> {};

TEST_P(MouseAsTouch, ConvertsPixelsToDesignPoints) {
  TestDriver driver({1024, 768});
  auto scene = Scene::create();
  driver.director().runWithScene(scene);
  // Holds one letter per callback with its location, so that order and position are checked
  // together.
  std::vector<std::pair<char, Vec2>> seen;
  TouchHandler h;
  h.onBegan = [&](const Touch& t) {
    seen.emplace_back('b', t.location);
    return true;
  };
  h.onMoved = [&](const Touch& t) { seen.emplace_back('m', t.location); };
  h.onEnded = [&](const Touch& t) { seen.emplace_back('e', t.location); };
  scene->addTouchHandler(h);
  SdlHost host(hiddenWindow(GetParam().windowW, GetParam().windowH));
  ASSERT_TRUE(host.open()) << host.error();
  const auto& p = GetParam();
  // The four events are queued before a single step, which must deliver them in order within that
  // one frame.
  pushMouse(SDL_MOUSEBUTTONDOWN, p.pixelX, p.pixelY);
  pushMouse(SDL_MOUSEMOTION, p.pixelX + 10, p.pixelY);
  pushMouse(SDL_MOUSEBUTTONUP, p.pixelX + 10, p.pixelY);
  pushMouse(SDL_MOUSEMOTION, 0, 0);  // no button: not a touch
  ASSERT_TRUE(host.step());
  // Stops the test before the indexing below if an event was lost, or if the move after the
  // release counted as a touch.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, 'b');
  EXPECT_NEAR(seen[0].second.x, p.point.x, 0.01);
  EXPECT_NEAR(seen[0].second.y, p.point.y, 0.01);
  EXPECT_EQ(seen[1].first, 'm');
  EXPECT_EQ(seen[2].first, 'e');
  // Pixels per design point. The drag of 10 pixels is 10 points in a 768-high window but 20 in the
  // 384-high one, where the release is expected at x = 220.
  float scale = static_cast<float>(p.windowH) / 768;
  EXPECT_NEAR(seen[2].second.x, p.point.x + 10 / scale, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Windows, MouseAsTouch,
                         testing::Values(MouseCase{1024, 768, 100, 700, {100, 68}},
                                         MouseCase{1366, 768, 1300, 0, {1300, 768}},
                                         MouseCase{683, 384, 100, 300, {200, 168}}),
                         testsupport::ReadableName());

TEST_F(Host, ResizingKeepsTheDesignHeight) {
  TestDriver driver({1024, 768});
  driver.director().runWithScene(Scene::create());
  SdlHost host(hiddenWindow(1024, 768));
  ASSERT_TRUE(host.open()) << host.error();
  // The real window and the posted event agree on 1280 x 768, so the result is the same whichever
  // of them the host reads.
  SDL_SetWindowSize(host.window(), 1280, 768);
  // The dummy driver does not report the change itself: post what a window manager would.
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.windowID = SDL_GetWindowID(host.window());
  e.window.data1 = 1280;
  e.window.data2 = 768;
  SDL_PushEvent(&e);
  ASSERT_TRUE(host.step());
  EXPECT_EQ(driver.director().getWindowSizeInPixels(), Size(1280, 768));
  EXPECT_NEAR(driver.director().getWinSize().width, 1280, 1e-3);
  // A 1024-wide design centred in 1280 points leaves (1280 - 1024) / 2 = 128 on either side.
  EXPECT_EQ(static_cast<int>((driver.director().getWinSize().width - 1024) / 2), 128);
}

TEST_F(Host, TypedTextGoesToTheAttachedField) {
  TestDriver driver({1024, 768});
  auto scene = Scene::create();
  driver.director().runWithScene(scene);
  auto field = TextField::create();
  scene->addChild(field);
  SdlHost host(hiddenWindow(1024, 768));
  ASSERT_TRUE(host.open()) << host.error();
  // Queues text as SDL delivers it. The event holds a small fixed buffer, and SDL_strlcpy cuts
  // longer text to fit and terminates it, so keep the strings short.
  auto type = [](const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof(e.text.text));
    SDL_PushEvent(&e);
  };
  type("lost");  // no field attached yet
  ASSERT_TRUE(host.step());
  EXPECT_FALSE(SDL_IsTextInputActive());
  // The test steps the host after attaching and again after detaching before it checks SDL's text
  // input state, so the host has had a frame to follow the change.
  field->attachWithIME();
  ASSERT_TRUE(host.step());
  EXPECT_TRUE(SDL_IsTextInputActive());
  type("龙骨");
  type("ab");
  // Backspace arrives as a key press, not as text. It removes only the last character, "b", and
  // leaves the multi-byte characters whole; "lost" must not appear either.
  SDL_Event back{};
  back.type = SDL_KEYDOWN;
  back.key.keysym.sym = SDLK_BACKSPACE;
  SDL_PushEvent(&back);
  ASSERT_TRUE(host.step());
  EXPECT_EQ(field->getString(), "龙骨a");
  field->detachWithIME();
  ASSERT_TRUE(host.step());
  EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(Host, MinimisingStopsTheFrameLoopUntilRestored) {
  TestDriver driver({1024, 768});
  driver.director().runWithScene(Scene::create());
  SdlHost host(hiddenWindow(1024, 768));
  int background = 0, foreground = 0;
  // The host only reports the change; it is these handlers that stop and start the director's
  // frames. They reach it through Director::shared(), while the counts below are read from the
  // driver's director.
  host.setBackgroundHandlers(
      [&] {
        ++background;
        Director::shared().stopAnimation();
      },
      [&] {
        ++foreground;
        Director::shared().startAnimation();
      });
  ASSERT_TRUE(host.open()) << host.error();
  // Posts a window event without size data, which minimising and restoring do not need.
  auto windowEvent = [](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  // Two steps show that the handler runs once per event rather than once per step, and that step()
  // still returns true while minimised. The frame count of 0 shows that the event is handled
  // before a frame would run.
  ASSERT_TRUE(host.step());
  ASSERT_TRUE(host.step());
  EXPECT_EQ(background, 1);
  EXPECT_EQ(driver.director().getTotalFrames(), 0u);
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  // Restoring and the first new frame fall into the same step.
  ASSERT_TRUE(host.step());
  EXPECT_EQ(foreground, 1);
  EXPECT_EQ(driver.director().getTotalFrames(), 1u);
}

TEST_F(Host, AQuitEventEndsTheLoop) {
  TestDriver driver({1024, 768});
  driver.director().runWithScene(Scene::create());
  HostOptions o = hiddenWindow(640, 480);
  // A bound for the failing case: if the quit event were lost, run() would end with 1000 frames
  // instead of hanging.
  o.maxFrames = 1000;
  SdlHost host(o);
  ASSERT_TRUE(host.open()) << host.error();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(host.run(), 0);
  // Events are read before the frame, so a quit already in the queue ends the loop with no frame
  // run.
  EXPECT_EQ(host.frames(), 0);
}

// A short 16-bit mono WAV of silence.
void writeWav(const std::string& path, int samples) {
  std::ofstream out(path, std::ios::binary);
  // Writes the bytes as they lie in memory. WAV fields are little-endian, so this helper relies on
  // a little-endian machine.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The size of all that follows this field: 36 header bytes plus two bytes per sample.
  u32(36 + static_cast<uint32_t>(samples) * 2);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  // Bytes per second: 22050 samples of two bytes. It must change together with the rate above and
  // the sample width below.
  u32(44100);
  u16(2);
  u16(16);
  out << "data";
  u32(static_cast<uint32_t>(samples) * 2);
  for (int i = 0; i < samples; ++i) u16(0);
}

TEST_F(Host, AudioPlaysFilesThatExistAndIsSilentOtherwise) {
  testsupport::TempDir dir;
  // FileUtils is shared by the whole process, so the search paths are kept here and put back at
  // the end.
  auto saved = FileUtils::shared().searchPaths();
  FileUtils::shared().setSearchPaths({dir.path()});
  // Two seconds of silence, so the clip has not run out by the time the checks ask whether it is
  // playing.
  writeWav(dir.file("click.wav"), 22050 * 2);
  testsupport::LogCapture log;
  {
    // The inner scope ends the audio before the search paths are restored and the temporary folder
    // goes away.
    sdl::SdlAudio audio;
    ASSERT_TRUE(audio.open()) << audio.error();
    unsigned a = audio.playEffect("click.wav", true);
    EXPECT_TRUE(audio.isEffectPlaying(a));
    // A missing file still yields a new, larger id, so callers can pass it on without a special
    // case; it just never counts as playing.
    unsigned b = audio.playEffect("music/menu/click.mp3", false);  // absent
    EXPECT_GT(b, a);
    EXPECT_FALSE(audio.isEffectPlaying(b));
    // Asks a second time for the same missing file, to prove below that the log holds one line for
    // it and not two.
    audio.playEffect("music/menu/click.mp3", false);
    EXPECT_TRUE(log.contains({"music/menu/click.mp3", "no such file"}));
    auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("click.mp3") != l.npos; }),
              1);  // reported once
    // A paused effect reports as not playing but keeps its id, so resuming brings the same one
    // back.
    audio.pauseAllEffects();
    EXPECT_FALSE(audio.isEffectPlaying(a));
    audio.resumeAllEffects();
    EXPECT_TRUE(audio.isEffectPlaying(a));
    audio.stopEffect(a);
    EXPECT_FALSE(audio.isEffectPlaying(a));
    audio.playMusic("click.wav", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.playMusic("absent.mp3", true);  // replaces the old music, silently
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.unloadEffect("click.wav");
  }
  FileUtils::shared().setSearchPaths(saved);
}

}  // namespace
