/*
 * Draws the win rates of a stage sweep on an off-screen renderer and saves the picture as a PNG.
 * The width is worked out first, as it depends on the number of bars and the renderer needs it
 * when created. All drawing lies between beginFrame and endFrame, from grid to bars to labels and
 * axes, so later shapes cover earlier ones. Heights are measured upwards from the bottom margin.
 * Without SDL a stub takes the function's place and reports that no PNG can be written.
 */
#include "tools/sim/plot.h"

#include <algorithm>
#include <cstdio>

#ifdef LONGGU_HAVE_SDL
#include "engine/backend/sdl/offscreen_renderer.h"
#include "engine/core/renderer.h"
#endif

#ifdef LONGGU_HAVE_SDL

namespace {

constexpr float kHeight = 768;  // the renderer's design height: one point, one pixel
constexpr float kLeft = 90, kRight = 30, kBottom = 90, kTop = 70;

void rect(eng::Renderer& r, float x, float y, float w, float h, eng::Color4B c) {
  r.drawRect(eng::Affine::identity(), {x, y, w, h}, c);
}

void text(eng::Renderer& r, const std::string& s, float x, float y, float w, float h, float size,
          int hAlign) {
  eng::TextStyle style;
  style.size = size;
  style.color = {20, 20, 30};
  style.hAlign = hAlign;
  r.drawText(eng::Affine::identity(), s, {x, y, w, h}, style, 255);
}

}  // namespace

bool plotWinRates(const std::string& path, const std::vector<StageRate>& rates,
                  const std::string& title, std::string& error) {
  if (rates.empty()) {
    error = "no stages to plot";
    return false;
  }
  const int n = static_cast<int>(rates.size());
  // The bars share 1100 points within limits: 132 stages get about 8.3 each, 10 stages stop at 40
  // and make a narrower picture, and 300 stages stay at 6 and make a wider one.
  const float slot = std::clamp(1100.0f / static_cast<float>(n), 6.0f, 40.0f);
  const float plotW = slot * static_cast<float>(n);
  const int width = static_cast<int>(kLeft + plotW + kRight);
  eng::sdl::OffscreenRenderer off(width, static_cast<int>(kHeight));
  if (!off.ok()) {
    error = "cannot draw the chart: " + off.error();
    return false;
  }
  eng::Renderer& r = off.renderer();
  r.beginFrame({255, 255, 255, 255});
  const float plotH = kHeight - kBottom - kTop;
  // Grid and rate labels every 10 %, stronger every 50 %.
  for (int p = 0; p <= 100; p += 10) {
    const float y = kBottom + plotH * static_cast<float>(p) / 100.0f;
    rect(r, kLeft, y, plotW, p % 50 == 0 ? 2.0f : 1.0f,
         p % 50 == 0 ? eng::Color4B{150, 150, 160, 255} : eng::Color4B{215, 215, 222, 255});
    // The box is 20 high and starts 10 below the grid line, which centres the label on it.
    text(r, std::to_string(p) + "%", 0, y - 10, kLeft - 10, 20, 15, 2);
  }
  // One bar per stage, its chapter in alternating shades, its interval as a dark whisker.
  for (int i = 0; i < n; ++i) {
    const StageRate& s = rates[static_cast<size_t>(i)];
    const float x = kLeft + slot * static_cast<float>(i);
    // Integer division puts stages 1..11 in chapter 0 and 12..22 in chapter 1. It uses the stage
    // number, not the bar's index, so a stage keeps its shade wherever the sweep starts.
    const int chapter = (s.stage - 1) / 11;
    const eng::Color4B fill =
        chapter % 2 == 0 ? eng::Color4B{58, 110, 190, 255} : eng::Color4B{96, 160, 220, 255};
    const float bar = std::max(1.0f, slot * 0.8f);
    // At least one point high, so a stage with no wins still shows a trace.
    rect(r, x + (slot - bar) / 2, kBottom, bar, std::max(1.0f, plotH * static_cast<float>(s.rate)),
         fill);
    const float whisker = std::max(1.0f, slot * 0.15f);
    rect(r, x + (slot - whisker) / 2, kBottom + plotH * static_cast<float>(s.low), whisker,
         std::max(1.0f, plotH * static_cast<float>(s.high - s.low)), {25, 30, 60, 255});
  }
  // Stage numbers: every stage when there is room, else the first of each chapter.
  const int every = slot >= 28 ? 1 : slot >= 14 ? 2 : 11;
  for (int i = 0; i < n; ++i) {
    const int stage = rates[static_cast<size_t>(i)].stage;
    const bool label =
        every == 11 ? (stage - 1) % 11 == 0 || i == 0 || i == n - 1 : i % every == 0 || i == n - 1;
    if (!label) continue;
    const float x = kLeft + slot * (static_cast<float>(i) + 0.5f);
    rect(r, x - 0.5f, kBottom - 6, 1, 6, {60, 60, 70, 255});
    text(r, std::to_string(stage), x - 30, kBottom - 32, 60, 22, 15, 1);
  }
  // Axes and titles.
  rect(r, kLeft - 2, kBottom, 2, plotH, {40, 40, 50, 255});
  rect(r, kLeft - 2, kBottom - 2, plotW + 2, 2, {40, 40, 50, 255});
  text(r, "stage", kLeft, 12, plotW, 30, 18, 1);
  text(r, "win rate", 0, kHeight - kTop + 6, kLeft + 60, 26, 16, 1);
  text(r, title, kLeft, kHeight - 48, plotW, 34, 20, 1);
  r.endFrame();
  if (!off.savePng(path)) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

#else

bool plotWinRates(const std::string&, const std::vector<StageRate>&, const std::string&,
                  std::string& error) {
  error = "this build has no PNG writer (built without SDL)";
  return false;
}

#endif
