#pragma once
// What the SDL renderer did in its last frame: for tests and the frame benchmark.

namespace eng::sdl {

struct RenderStats {
  int geometryCalls = 0;
  int quads = 0;
  int placeholders = 0;
  int maskedClips = 0;   // clips composited through a read-back mask
  int scissorClips = 0;  // clips replayed under scissor rectangles
};

}  // namespace eng::sdl
