#pragma once
// The SDL renderer drawing into a software surface: no window and no display needed, so tests
// and tools can look at frames pixel by pixel or write them as PNG files.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/render_stats.h"
#include "engine/core/director.h"
#include "engine/core/renderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace eng::sdl {

class SdlRenderer;

class OffscreenRenderer {
 public:
  // A surface of `width` x `height` pixels; check ok() (error() says why not).
  OffscreenRenderer(int width, int height);
  ~OffscreenRenderer();
  OffscreenRenderer(const OffscreenRenderer&) = delete;
  OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Renderer& renderer();
  const RenderStats& lastFrameStats() const;
  // Glyphs held in the text atlas.
  size_t glyphCount() const;

  // Draws the director's tree (sized for a window of this surface's size). The surface keeps
  // its pixels, so a frame redraws only where it differs from the last one.
  void render(Director& director);
  // The next render draws the whole frame.
  void redrawAll();
  // Fills and glyphs are written straight into the surface (the default, several times faster
  // than SDL's software drawing), or go through SDL when off, for comparing the two.
  void setDirectDrawing(bool on);
  // How many pixels differ from `other`'s (of the same size; all of them otherwise).
  size_t differingPixels(const OffscreenRenderer& other) const;
  // The pixel at (x, y), origin top-left; transparent black outside the surface.
  Color4B pixel(int x, int y) const;
  // The pixel under a design point (origin bottom-left, as nodes are placed).
  Color4B pixelAtPoint(Vec2 point) const;
  // Writes the surface as an opaque PNG (composited over black). False, logged, on failure.
  bool savePng(const std::string& path) const;

 private:
  int width_, height_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
  std::string error_;
};

// Writes `argb` (width x height pixels, 0xAARRGGBB, rows top to bottom) as a PNG file.
bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& argb);

// Draws the director's current frame offscreen at its window size and writes it as a PNG.
bool saveScreenshot(Director& director, const std::string& path);

// Makes TestDriver::screenshot use saveScreenshot.
void installScreenshots();

}  // namespace eng::sdl
