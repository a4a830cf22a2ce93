/*
 * Runs the game in an SDL window: it opens window, renderer and sound, then turns SDL events into
 * touches and text, advances the director by one fixed interval and presents the result. run()
 * repeats step(), and both open the window themselves when there is none. The mouse, text input
 * and background flags live in Impl and are changed only by handleEvents(). The shared Director
 * and AudioEngine receive objects made here, so the destructor takes those back before it destroys
 * the SDL renderer and window.
 */
#include "engine/backend/sdl/sdl_host.h"

#include <SDL.h>

#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/backend/sdl/sdl_audio.h"
#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "engine/ui/text_field.h"

namespace eng::sdl {

namespace {
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
}

struct SdlHost::Impl {
  bool sdlStarted = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<SdlRenderer> renderer;
  bool audioInstalled = false;
  bool mouseDown = false;
  bool textInput = false;
  bool background = false;
  std::function<void()> onBackground, onForeground;
  Uint64 nextFrame = 0;

  // Window coordinates (what the mouse reports) to renderer output pixels; they differ on
  // high-density displays.
  Vec2 toOutput(int x, int y) const {
    // Starting at 1 and clamping the divisor keep the division defined when a query fails or the
    // window has no size. With a window 1366 wide and 2732 output pixels, x = 100 becomes 200.
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(sdl, &ow, &oh);
    return {static_cast<float>(x) * static_cast<float>(ow) / static_cast<float>(std::max(ww, 1)),
            static_cast<float>(y) * static_cast<float>(oh) / static_cast<float>(std::max(wh, 1))};
  }
  // The director is given output pixels, not window units. A failed query or a zero size is
  // ignored, so it keeps the last usable size.
  void syncWindowSize() const {
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(sdl, &ow, &oh) == 0 && ow > 0 && oh > 0) {
      Director::shared().setWindowSize({static_cast<float>(ow), static_cast<float>(oh)});
    }
  }
};

SdlHost::SdlHost(HostOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>()) {
  // The default handlers stop and restart the director as well as the sound.
  // setBackgroundHandlers() replaces them entirely, so a replacement has to stop the frame loop
  // itself if that is wanted.
  impl_->onBackground = [] {
    Director::shared().stopAnimation();
    AudioEngine::shared().backend().pauseMusic();
    AudioEngine::shared().backend().pauseAllEffects();
  };
  impl_->onForeground = [] {
    Director::shared().startAnimation();
    AudioEngine::shared().backend().resumeMusic();
    AudioEngine::shared().backend().resumeAllEffects();
  };
}

SdlHost::~SdlHost() {
  // Takes the renderer back only if the director still uses this one; a renderer set by someone
  // else since then stays.
  if (Director* d = Director::current();
      d && impl_->renderer && d->getRenderer() == impl_->renderer.get()) {
    d->setRenderer(nullptr);
  }
  if (impl_->audioInstalled) AudioEngine::shared().setBackend(nullptr);
  if (impl_->textInput) SDL_StopTextInput();
  // The order matters: SdlRenderer destroys its textures through the SDL renderer, which must
  // still exist, and that in turn goes before its window.
  impl_->renderer.reset();
  if (impl_->sdl) SDL_DestroyRenderer(impl_->sdl);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  // The host owns SDL in the process: a full quit also ends what the video driver started
  // behind it (the desktop bus connection), which would otherwise leak.
  if (impl_->sdlStarted) {
    SDL_QuitSubSystem(kSubsystems);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
}

void SdlHost::setBackgroundHandlers(std::function<void()> onBackground,
                                    std::function<void()> onForeground) {
  impl_->onBackground = std::move(onBackground);
  impl_->onForeground = std::move(onForeground);
}

bool SdlHost::open() {
  if (impl_->window) return true;
  if (options_.softwareRenderer) {
    // Asked before the video starts, so no GL or EGL library is loaded for nothing.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    error_ = std::string("cannot start SDL video: ") + SDL_GetError();
    return false;
  }
  // Set as soon as SDL runs, so the destructor shuts it down even if a later step here fails.
  impl_->sdlStarted = true;
  if (options_.requireDisplay) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name.empty() || name == "offscreen" || name == "dummy") {
      error_ = "no display: SDL found only the \"" + (name.empty() ? "none" : name) +
               "\" video driver, which shows nothing (set DISPLAY or WAYLAND_DISPLAY, or play a "
               "script with --headless --script FILE)";
      return false;
    }
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | (options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  impl_->window = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
  if (!impl_->window) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  if (!options_.softwareRenderer) {
    // Target textures are requested because SdlRenderer composes clips that are not made of
    // upright rectangles in one.
    impl_->sdl = SDL_CreateRenderer(impl_->window, -1,
                                    SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!impl_->sdl) log("window: no GPU renderer (%s); drawing in software", SDL_GetError());
  }
  if (!impl_->sdl) impl_->sdl = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl_->sdl) {
    error_ = std::string("cannot make a renderer: ") + SDL_GetError();
    return false;
  }
  impl_->renderer = std::make_unique<SdlRenderer>(impl_->sdl);
  impl_->syncWindowSize();
  Director::shared().setRenderer(impl_->renderer.get());
  // Desktop SDL starts with text input on; it is on only while a text field is attached.
  SDL_StopTextInput();
  if (options_.audio) impl_->audioInstalled = installSdlAudio();
  log("window: %d x %d, renderer %s", options_.width, options_.height, rendererName().c_str());
  return true;
}

SDL_Window* SdlHost::window() const { return impl_->window; }

std::string SdlHost::rendererName() const {
  SDL_RendererInfo info;
  if (!impl_->sdl || SDL_GetRendererInfo(impl_->sdl, &info) != 0) return {};
  return info.name ? info.name : "";
}

void SdlHost::handleEvents() {
  Director& d = Director::shared();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quitting_ = true;
        break;
      case SDL_WINDOWEVENT:
        // SIZE_CHANGED comes for sizes set by the program as well as by the user.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          impl_->syncWindowSize();
        } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !impl_->background) {
          // The flag makes the handlers run in pairs: a restore after maximising, with no minimise
          // before it, calls nothing.
          impl_->background = true;
          if (impl_->onBackground) impl_->onBackground();
        } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && impl_->background) {
          impl_->background = false;
          if (impl_->onForeground) impl_->onForeground();
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // Only one touch exists at a time: Began needs the left button to have been up, and Moved
        // and Ended need it down, so the director gets whole sequences.
        if (e.button.button == SDL_BUTTON_LEFT && !impl_->mouseDown) {
          impl_->mouseDown = true;
          d.queueTouch(TouchDispatcher::Phase::Began,
                       d.pixelsToPoints(impl_->toOutput(e.button.x, e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        if (impl_->mouseDown) {
          d.queueTouch(TouchDispatcher::Phase::Moved,
                       d.pixelsToPoints(impl_->toOutput(e.motion.x, e.motion.y)));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && impl_->mouseDown) {
          impl_->mouseDown = false;
          d.queueTouch(TouchDispatcher::Phase::Ended,
                       d.pixelsToPoints(impl_->toOutput(e.button.x, e.button.y)));
        }
        break;
      case SDL_TEXTINPUT:
        if (TextField* f = TextField::attachedField()) f->insertText(e.text.text);
        break;
      case SDL_KEYDOWN:
        if (TextField* f = TextField::attachedField()) {
          if (e.key.keysym.sym == SDLK_BACKSPACE) f->deleteBackward();
          if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
            f->insertText("\n");  // ends the input
          }
        }
        break;
      default:
        break;
    }
  }
  // The window takes typed text only while a field is attached.
  bool want = TextField::attachedField() != nullptr;
  // SDL is called only on a change, not every frame. A field attached or dropped by game code is
  // noticed at the next call.
  if (want != impl_->textInput) {
    impl_->textInput = want;
    if (want) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
}

bool SdlHost::step() {
  if (!impl_->window && !open()) return false;
  handleEvents();
  if (quitting_) return false;
  Director& d = Director::shared();
  if (d.getRenderer() != impl_->renderer.get()) d.setRenderer(impl_->renderer.get());
  // While the director is stopped, as in the background, events are still read so the restore is
  // seen, and the frame is still counted.
  if (d.isAnimating()) {
    d.mainLoop(d.getAnimationInterval());
    SDL_RenderPresent(impl_->sdl);
  }
  ++frames_;
  return true;
}

int SdlHost::run() {
  if (!impl_->window && !open()) {
    log("window: %s", error_.c_str());
    return 1;
  }
  const Uint64 frequency = SDL_GetPerformanceFrequency();
  impl_->nextFrame = SDL_GetPerformanceCounter();
  // frames_ also counts frames made by direct step() calls, so maxFrames bounds the host's whole
  // life, not one run().
  while (!quitting_ && (options_.maxFrames <= 0 || frames_ < options_.maxFrames)) {
    if (!step()) break;
    if (!options_.pace) continue;
    // Hold the director's frame interval; a late frame starts the next one at once, without
    // trying to catch up (the game clock counts frames, not wall time).
    auto interval = static_cast<Uint64>(Director::shared().getAnimationInterval() *
                                        static_cast<double>(frequency));
    // The deadline moves by whole intervals from the last one, so the milliseconds SDL_Delay
    // rounds away do not add up. At 1,000,000 ticks a second and 1/60 s, interval is 16666; a
    // frame done after 6000 ticks leaves 10666, so the delay is 10 ms.
    impl_->nextFrame += interval;
    Uint64 now = SDL_GetPerformanceCounter();
    if (now < impl_->nextFrame) {
      SDL_Delay(static_cast<Uint32>((impl_->nextFrame - now) * 1000 / frequency));
    } else {
      impl_->nextFrame = now;
    }
  }
  return 0;
}

bool SdlHost::screenshot(const std::string& path) {
  return saveScreenshot(Director::shared(), path);
}

}  // namespace eng::sdl
