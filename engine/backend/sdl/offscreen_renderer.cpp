/*
 * Runs an SdlRenderer on SDL's software renderer over a plain 32-bit surface, then reads that
 * surface back as single pixels, as a count of differences or as a PNG. The constructor builds the
 * surface, the SDL renderer and the SdlRenderer in that order and stops at the first failure with
 * a message in error_, so a set renderer_ means the whole chain exists. render() draws the
 * director's tree and flushes SDL's queue, and the readers then look at surface_ directly. A
 * screenshot builds a short-lived OffscreenRenderer at the window's pixel size, renders one frame
 * and saves it.
 */
#include "engine/backend/sdl/offscreen_renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>

#include "engine/backend/headless/headless_host.h"
#include "engine/backend/sdl/sdl_renderer.h"
#include "engine/services/log.h"

namespace eng::sdl {

OffscreenRenderer::OffscreenRenderer(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    error_ = "offscreen size " + std::to_string(width) + " x " + std::to_string(height) +
             " is out of range";
    return;
  }
  // ARGB8888 is the format setDirectTarget() accepts for direct writes, and the pixel readers
  // below decode the same 0xAARRGGBB layout.
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    error_ = std::string("cannot make an offscreen surface: ") + SDL_GetError();
    return;
  }
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) {
    error_ = std::string("cannot make a software renderer: ") + SDL_GetError();
    return;
  }
  renderer_ = std::make_unique<SdlRenderer>(sdl_);
  // Only this renderer draws into the surface, which keeps its pixels between frames.
  renderer_->setKeepsFrame(true);
  renderer_->setDirectTarget(surface_);
}

OffscreenRenderer::~OffscreenRenderer() {
  // Torn down in the reverse order of construction: SdlRenderer's destructor destroys textures
  // that belong to sdl_, and sdl_ draws into surface_.
  renderer_.reset();
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
}

// Needs ok() to be true, since renderer_ stays null after a failed construction.
Renderer& OffscreenRenderer::renderer() { return *renderer_; }

const RenderStats& OffscreenRenderer::lastFrameStats() const {
  // The returned reference must outlive the call, so an instance without a renderer hands out one
  // shared set of zeroes.
  static const RenderStats none;
  return renderer_ ? renderer_->lastFrameStats() : none;
}

size_t OffscreenRenderer::glyphCount() const {
  return renderer_ ? renderer_->glyphs().glyphCount() : 0;
}

void OffscreenRenderer::render(Director& director) {
  if (!renderer_) return;
  director.drawScene(*renderer_);
  // The software renderer queues its commands; presenting runs them into the surface.
  SDL_RenderFlush(sdl_);
}

void OffscreenRenderer::redrawAll() {
  if (renderer_) renderer_->redrawAll();
}

void OffscreenRenderer::setDirectDrawing(bool on) {
  if (renderer_) renderer_->setDirectTarget(on ? surface_ : nullptr);
}

size_t OffscreenRenderer::differingPixels(const OffscreenRenderer& other) const {
  const size_t all = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  if (!surface_ || !other.surface_ || other.width_ != width_ || other.height_ != height_)
    return all;
  size_t n = 0;
  for (int y = 0; y < height_; ++y) {
    // Each surface's own pitch gives the row start, because the two may pad their rows
    // differently. Alpha counts as a difference too.
    const auto* a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface_->pixels) +
                                                    y * surface_->pitch);
    const auto* b = reinterpret_cast<const Uint32*>(
        static_cast<const Uint8*>(other.surface_->pixels) + y * other.surface_->pitch);
    for (int x = 0; x < width_; ++x) n += a[x] != b[x];
  }
  return n;
}

Color4B OffscreenRenderer::pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
  // 0x80FF4000 comes out as red 255, green 64, blue 0, alpha 128.
  Uint32 c = reinterpret_cast<const Uint32*>(row)[x];
  return {static_cast<uint8_t>((c >> 16) & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
          static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 24)};
}

Color4B OffscreenRenderer::pixelAtPoint(Vec2 point) const {
  // With a height of 1536 the scale is 2, so the point (10, 758) reads the pixel (20, 20).
  float s = static_cast<float>(height_) / Director::kDesignHeight;
  int x = static_cast<int>(std::floor(point.x * s));
  int y = static_cast<int>(std::floor(static_cast<float>(height_) - point.y * s));
  return pixel(x, y);
}

bool OffscreenRenderer::savePng(const std::string& path) const {
  if (!surface_) {
    log("screenshot \"%s\": %s", path.c_str(), error_.c_str());
    return false;
  }
  // The alpha is forced on a copy, since later partial frames build on the pixels of surface_.
  SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!copy) {
    log("screenshot \"%s\": %s", path.c_str(), SDL_GetError());
    return false;
  }
  // Drawn over transparent black, so forcing alpha to opaque composites over black.
  for (int y = 0; y < copy->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(copy->pixels) + y * copy->pitch);
    for (int x = 0; x < copy->w; ++x) row[x] |= 0xFF000000u;
  }
  bool saved = IMG_SavePNG(copy, path.c_str()) == 0;
  if (!saved) log("screenshot \"%s\": cannot write: %s", path.c_str(), IMG_GetError());
  SDL_FreeSurface(copy);
  return saved;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb) {
  // The surface below wraps argb's memory without copying it, so a wrong size would let the PNG
  // writer read past the vector.
  if (width <= 0 || height <= 0 ||
      argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    log("picture \"%s\": %d x %d pixels do not match %zu values", path.c_str(), width, height,
        argb.size());
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(argb.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    log("picture \"%s\": %s", path.c_str(), SDL_GetError());
    return false;
  }
  bool saved = IMG_SavePNG(s, path.c_str()) == 0;
  if (!saved) log("picture \"%s\": cannot write: %s", path.c_str(), IMG_GetError());
  SDL_FreeSurface(s);
  return saved;
}

bool saveScreenshot(Director& director, const std::string& path) {
  Size px = director.getWindowSizeInPixels();
  OffscreenRenderer off(static_cast<int>(std::lround(px.width)),
                        static_cast<int>(std::lround(px.height)));
  if (!off.ok()) {
    log("screenshot \"%s\": %s", path.c_str(), off.error().c_str());
    return false;
  }
  // A new renderer has no earlier frame to compare with, so this draws the whole window.
  off.render(director);
  return off.savePng(path);
}

void installScreenshots() { HeadlessHost::setScreenshotFunction(&saveScreenshot); }

}  // namespace eng::sdl
