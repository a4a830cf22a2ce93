#pragma once
// What the SDL renderer did in its last frame: for tests and the frame benchmark.

namespace eng::sdl {

struct RenderStats {
  int drawCalls = 0;  // SDL draw calls: geometry, rectangle copies and fills
  int quads = 0;
  int placeholders = 0;
  int maskedClips = 0;   // clips composited through a read-back mask
  int scissorClips = 0;  // clips replayed under scissor rectangles
  // Pixels written by fills (the clear included) and by rectangle copies: the overdraw.
  double filledPixels = 0;
  double copiedPixels = 0;
  // Pixels of the regions redrawn (the whole window unless only some changed since last frame).
  double redrawnPixels = 0;
};

}  // namespace eng::sdl
