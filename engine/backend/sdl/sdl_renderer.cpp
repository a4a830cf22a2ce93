/*
 * Turns the engine's draw calls into quads of four vertices, queues them for a whole frame and
 * paints them when it ends. Draw methods build quads in pixels and hand them to emit(); route()
 * files them in the open clip level or in the screen's batch list. endFrame() repaints the window,
 * or just the regions that differ from the last frame, through submit(), which in software
 * replaces triangles with blits, fills and direct writes where it can. Calls run beginFrame(),
 * draws, endFrame(), with beginStencil(), beginClippedContent() and endStencil() nested between.
 */
#include "engine/backend/sdl/sdl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/backend/sdl/placeholder.h"
#include "engine/core/director.h"
#include "engine/services/log.h"

namespace eng::sdl {

namespace {
// Above this many mask quads maskRects() gives up on rectangles. With 256 of them disjointRegion()
// already works on a grid of up to 513 x 513 cells, each tested against the rectangles, and the
// clipped content is replayed once per resulting rectangle.
constexpr size_t kMaxScissorQuads = 256;
constexpr float kMaxTile = 256;  // pixels and texels a textured triangle may span
constexpr int kFillTile = 64;
// A tile is 64 x 64 pixels of 4 bytes, 16 KiB, so a full cache holds 16 MiB of pixels.
constexpr size_t kMaxFillTiles = 1024;

bool sameClip(const std::optional<SDL_Rect>& a, const std::optional<SDL_Rect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}

// An empty overlap comes back as a 0 x 0 rectangle and not as nullopt, because nullopt means
// unclipped and would draw everywhere. Callers test w and h for that reason.
std::optional<SDL_Rect> intersect(const std::optional<SDL_Rect>& a, const SDL_Rect& b) {
  if (!a) return b;
  SDL_Rect out;
  if (!SDL_IntersectRect(&*a, &b, &out)) return SDL_Rect{0, 0, 0, 0};
  return out;
}

// Multiplies in 255ths: 200 tinted by 128 gives 200 * 128 / 255 = 100, and a white tint leaves the
// colour as it is. The alpha is passed through, not multiplied.
SDL_Color modulate(Color3B c, Color3B tint, uint8_t alpha) {
  return {static_cast<Uint8>(c.r * tint.r / 255), static_cast<Uint8>(c.g * tint.g / 255),
          static_cast<Uint8>(c.b * tint.b / 255), alpha};
}

// A twentieth of a pixel, looser than the 1e-3 that upright() allows, so a slightly tilted quad
// can pass here and still be drawn as triangles there.
bool near(float a, float b) { return std::fabs(a - b) < 0.05f; }

// Disjoint rectangles covering the union of `rects` (or, inverted, the rest of the viewport):
// the clipped draws are replayed once per rectangle, so overlaps would draw twice.
std::vector<SDL_Rect> disjointRegion(const std::vector<SDL_Rect>& rects, bool inverted, int width,
                                     int height) {
  // Every rectangle edge, clamped to the viewport, becomes a grid line. A cell then lies wholly
  // inside or wholly outside each rectangle, so testing its centre decides the whole cell.
  std::vector<int> xs{0, width}, ys{0, height};
  for (auto& r : rects) {
    xs.push_back(std::clamp(r.x, 0, width));
    xs.push_back(std::clamp(r.x + r.w, 0, width));
    ys.push_back(std::clamp(r.y, 0, height));
    ys.push_back(std::clamp(r.y + r.h, 0, height));
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<SDL_Rect> out;
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    int start = -1;
    // Runs one step past the last column with keep false, which closes a run that reaches the
    // right edge. For rectangles at x 0 to 10 and 5 to 15 in a viewport 20 wide, the lines are 0,
    // 5, 10, 15, 20 and the row yields the single run 0 to 15; inverted it yields 15 to 20.
    for (size_t i = 0; i + 1 <= xs.size(); ++i) {
      bool keep = false;
      if (i + 1 < xs.size()) {
        double mx = (xs[i] + xs[i + 1]) / 2.0, my = (ys[j] + ys[j + 1]) / 2.0;
        bool covered = std::any_of(rects.begin(), rects.end(), [&](const SDL_Rect& r) {
          return mx > r.x && mx < r.x + r.w && my > r.y && my < r.y + r.h;
        });
        keep = covered != inverted;
      }
      if (keep && start < 0) start = static_cast<int>(i);
      if (!keep && start >= 0) {
        out.push_back({xs[static_cast<size_t>(start)], ys[j],
                       xs[i] - xs[static_cast<size_t>(start)], ys[j + 1] - ys[j]});
        start = -1;
      }
    }
  }
  return out;
}
}  // namespace

// Batches are emptied but stay allocated, so the next frame refills the same vertex buffers.
// Entries at or beyond count are leftovers and must not be read; append() resets one before using
// it.
void SdlRenderer::BatchList::clear() {
  for (size_t i = 0; i < count; ++i) items[i].vertices.clear();
  count = 0;
}

void SdlRenderer::BatchList::append(SDL_Texture* texture, const std::optional<SDL_Rect>& clip,
                                    const SDL_Vertex* v, size_t vertexCount) {
  // Quads join the last batch or start a new one. Joining an earlier batch with the same texture
  // would move them below what was queued in between and break the painting order.
  if (count == 0 || items[count - 1].texture != texture || !sameClip(items[count - 1].clip, clip)) {
    if (count == items.size()) items.emplace_back();
    Batch& b = items[count++];
    b.texture = texture;
    b.clip = clip;
    b.vertices.clear();
  }
  auto& dst = items[count - 1].vertices;
  dst.insert(dst.end(), v, v + vertexCount);
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer), glyphs_(renderer) {
  // A renderer that reports no usable size gets 1024 x 768 for now, which keeps scale_ above zero.
  // beginFrame() asks again each frame.
  if (SDL_GetRendererOutputSize(renderer_, &outWidth_, &outHeight_) != 0 || outHeight_ <= 0) {
    outWidth_ = 1024;
    outHeight_ = 768;
  }
  // Pixels per design point: an output 1536 pixels high against a design height of 768 gives 2.
  scale_ = outHeight_ / Director::kDesignHeight;
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The textures destroyed here belong to renderer_, which is not owned, so whoever made it must
// destroy it after this object.
SdlRenderer::~SdlRenderer() {
  forgetPictures();
  for (auto& p : pool_) SDL_DestroyTexture(p.texture);
  for (auto& [c, t] : fillTiles_)
    if (t) SDL_DestroyTexture(t);
}

void SdlRenderer::forgetPictures() {
  for (auto& [name, p] : pictures_) {
    if (p.texture) SDL_DestroyTexture(p.texture);
  }
  pictures_.clear();
  // The kept frame's batches name the textures just destroyed. A new texture could get the same
  // address and compare as unchanged with a different picture, so the next frame has to be drawn
  // whole.
  lastKept_ = false;
}

Affine SdlRenderer::toPixels(const Affine& world) const {
  // Design points have their origin bottom-left with y up; pixels top-left with y down.
  Affine device;
  // With an output height of 768 the scale is 1, and the design point (10, 100) lands on the pixel
  // position (10, 668).
  device.a = scale_;
  device.d = -scale_;
  device.ty = static_cast<float>(outHeight_);
  return world.then(device);
}

// The corner order is a contract for the rest of the renderer: bottom left, bottom right, top
// right, top left in the node's own space. Edge 0-1 is the bottom and edge 0-3 the left side,
// which upright(), tile(), blit() and the texture coordinates rely on. Texture coordinates start
// at zero, so a textured draw must set them afterwards.
void SdlRenderer::quad(const Affine& px, const Rect& r, SDL_Color color, SDL_Vertex out[4]) const {
  const Vec2 corners[4] = {
      {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
  for (int i = 0; i < 4; ++i) {
    Vec2 p = px.apply(corners[i]);
    out[i].position = {p.x, p.y};
    out[i].color = color;
    out[i].tex_coord = {0, 0};
  }
}

// The index list only grows and is shared by all geometry calls, since its pattern does not depend
// on the quads. Quad 0 uses 0, 1, 2 and 0, 2, 3; quad 1 uses 4, 5, 6 and 4, 6, 7. The pointer
// holds until a call with a larger count.
const int* SdlRenderer::quadIndices(size_t quads) {
  size_t have = quadIndices_.size() / 6;
  for (size_t q = have; q < quads; ++q) {
    int b = static_cast<int>(q * 4);
    quadIndices_.insert(quadIndices_.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  return quadIndices_.data();
}

void SdlRenderer::emit(SDL_Texture* texture, const SDL_Vertex* v, size_t quadCount,
                       const std::optional<SDL_Rect>& clip) {
  if (texture && software_) {
    // Two faults of SDL's software renderer shape textured quads: it copies an axis-aligned
    // quad as a rectangle and then ignores a quarter turn of its texture, and its triangle
    // filler reads out of bounds when a triangle spans many pixels and many texels at once.
    // So such quads are nudged off the axes, and big ones are cut into tiles.
    for (size_t q = 0; q < quadCount; ++q) {
      const SDL_Vertex* c = v + q * 4;
      if (!upright(c) && (needsTiling(texture, c) || quarterTurned(c))) {
        // One such quad sends the whole run through tile(), so that the order within the run is
        // kept. Quads that need no cutting come out of it as a single tile.
        tiled_.clear();
        for (size_t k = 0; k < quadCount; ++k) tile(texture, v + k * 4, tiled_);
        route(texture, tiled_.data(), tiled_.size() / 4, clip);
        return;
      }
    }
  }
  route(texture, v, quadCount, clip);
}

void SdlRenderer::route(SDL_Texture* texture, const SDL_Vertex* v, size_t quadCount,
                        const std::optional<SDL_Rect>& clip) {
  // Inside a clip nothing reaches the screen list yet. Until beginClippedContent() the quads
  // describe the mask, where only their geometry counts, so texture and clip are dropped; after it
  // they are stored as content. endStencil() sends that content on to the level outside.
  if (depth_ > 0) {
    ClipLevel& top = *levels_[depth_ - 1];
    if (!top.content) {
      top.mask.insert(top.mask.end(), v, v + quadCount * 4);
      return;
    }
    top.batches.append(texture, clip, v, quadCount * 4);
    return;
  }
  // An opaque fill over the whole window as the first thing drawn becomes the clear colour, which
  // saves painting every pixel twice. The flag drops even when the quad does not qualify, because
  // a later fill has other quads beneath it and cannot be moved down to the clear.
  if (firstQuad_) {
    firstQuad_ = false;
    if (!texture && takesTheClear(v, quadCount, clip)) {
      clear_ = v[0].color;
      if (quadCount == 1) return;
      v += 4;
      --quadCount;
    }
  }
  // A translucent black veil over the whole window is worked into the colours already queued
  // instead of being blended pixel by pixel. Several in a row are absorbed one after the other.
  while (!texture && quadCount > 0 && dimsTheFrame(v, clip)) {
    darkenQueued(v[0].color.a);
    v += 4;
    --quadCount;
  }
  if (quadCount == 0) return;
  // This has to run before the fill is appended: once in the list, the fill would lie inside its
  // own area and hide itself.
  if (!texture && !clip) {
    for (size_t q = 0; q < quadCount; ++q) hideCovered(v + q * 4);
  }
  screen_.append(texture, clip, v, quadCount * 4);
}

// Takes quads that lie wholly under a new opaque fill out of the drawing by setting their alpha to
// zero, which submit() skips in software. They are not erased, so the quads after them keep their
// places in the batch. A quad that sticks out of the fill, even slightly, stays visible.
void SdlRenderer::hideCovered(const SDL_Vertex* f) {
  constexpr float kMinSide = 128;  // smaller fills are not worth the scan
  if (f[0].color.a != 255 || !upright(f)) return;
  float x0 = std::min(f[0].position.x, f[2].position.x);
  float x1 = std::max(f[0].position.x, f[2].position.x);
  float y0 = std::min(f[0].position.y, f[2].position.y);
  float y1 = std::max(f[0].position.y, f[2].position.y);
  if (x1 - x0 < kMinSide || y1 - y0 < kMinSide) return;
  for (size_t i = 0; i < screen_.count; ++i) {
    auto& vs = screen_.items[i].vertices;
    for (size_t q = 0; q + 3 < vs.size(); q += 4) {
      SDL_Vertex* c = &vs[q];
      if (c[0].color.a == 0) continue;
      bool inside = true;
      for (int k = 0; k < 4 && inside; ++k)
        inside = c[k].position.x >= x0 && c[k].position.x <= x1 && c[k].position.y >= y0 &&
                 c[k].position.y <= y1;
      if (!inside) continue;
      for (int k = 0; k < 4; ++k) c[k].color.a = 0;
    }
  }
}

bool SdlRenderer::dimsTheFrame(const SDL_Vertex* v, const std::optional<SDL_Rect>& clip) const {
  const SDL_Color& c = v[0].color;
  // The last argument lifts the demand for full opacity in takesTheClear(), so that just its
  // geometry test applies: unclipped, upright and covering the window.
  return c.r == 0 && c.g == 0 && c.b == 0 && c.a > 0 && c.a < 255 &&
         takesTheClear(v, 1, clip, false);
}

// Blending is linear in colour, so scaling every queued colour and the clear by one factor gives
// the same picture, up to rounding, as scaling the finished frame. Alpha must stay, since it sets
// how the layers mix. A veil of alpha 102 keeps 153 of 255, which turns 200 into 120.
void SdlRenderer::darkenQueued(uint8_t alpha) {
  const unsigned keep = 255u - alpha;
  auto scale = [keep](Uint8& channel) { channel = static_cast<Uint8>(channel * keep / 255); };
  for (size_t i = 0; i < screen_.count; ++i) {
    for (SDL_Vertex& vertex : screen_.items[i].vertices) {
      scale(vertex.color.r);
      scale(vertex.color.g);
      scale(vertex.color.b);
    }
  }
  scale(clear_.r);
  scale(clear_.g);
  scale(clear_.b);
}

bool SdlRenderer::takesTheClear(const SDL_Vertex* v, size_t quadCount,
                                const std::optional<SDL_Rect>& clip, bool opaque) const {
  // Looks at the first quad alone, whatever the count. It must reach or pass all four window
  // edges: in a window 1366 wide, a right edge at 1365.9 does not qualify, since a strip of
  // another colour could remain.
  if (quadCount == 0 || clip || (opaque && v[0].color.a != 255) || !upright(v)) return false;
  float x0 = std::min(v[0].position.x, v[2].position.x);
  float x1 = std::max(v[0].position.x, v[2].position.x);
  float y0 = std::min(v[0].position.y, v[2].position.y);
  float y1 = std::max(v[0].position.y, v[2].position.y);
  return x0 <= 0 && y0 <= 0 && x1 >= static_cast<float>(outWidth_) &&
         y1 >= static_cast<float>(outHeight_);
}

bool SdlRenderer::quarterTurned(const SDL_Vertex* c) {
  // Edge 0-1 runs along x in an unturned quad; here it runs along y, as after a rotation by 90 or
  // 270 degrees.
  return near(c[0].position.x, c[1].position.x) && near(c[2].position.x, c[3].position.x);
}

bool SdlRenderer::needsTiling(SDL_Texture* texture, const SDL_Vertex* c) const {
  float x0 = c[0].position.x, x1 = x0, y0 = c[0].position.y, y1 = y0;
  float u0 = c[0].tex_coord.x, u1 = u0, t0 = c[0].tex_coord.y, t1 = t0;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].position.x), x1 = std::max(x1, c[i].position.x);
    y0 = std::min(y0, c[i].position.y), y1 = std::max(y1, c[i].position.y);
    u0 = std::min(u0, c[i].tex_coord.x), u1 = std::max(u1, c[i].tex_coord.x);
    t0 = std::min(t0, c[i].tex_coord.y), t1 = std::max(t1, c[i].tex_coord.y);
  }
  // Both conditions must hold, a large span on screen and a large span in the texture. A quad 300
  // pixels wide that shows 100 texels is left whole. The texture is queried only once the cheaper
  // position test has passed.
  if (x1 - x0 <= kMaxTile && y1 - y0 <= kMaxTile) return false;
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  return (u1 - u0) * static_cast<float>(w) > kMaxTile ||
         (t1 - t0) * static_cast<float>(h) > kMaxTile;
}

void SdlRenderer::tile(SDL_Texture* texture, const SDL_Vertex* c, std::vector<SDL_Vertex>& out) {
  int n = 1;
  if (!upright(c) && needsTiling(texture, c)) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    float span = 0;
    for (int i = 1; i < 4; ++i) {
      span = std::max({span, std::fabs(c[i].position.x - c[0].position.x),
                       std::fabs(c[i].position.y - c[0].position.y),
                       std::fabs(c[i].tex_coord.x - c[0].tex_coord.x) * static_cast<float>(w),
                       std::fabs(c[i].tex_coord.y - c[0].tex_coord.y) * static_cast<float>(h)});
    }
    // A span of 600 pixels or texels gives ceil(600 / 256) = 3, so the quad becomes 3 x 3 tiles.
    // The limit of 64 a side bounds one quad to 4096 tiles.
    n = std::clamp(static_cast<int>(std::ceil(span / kMaxTile)), 1, 64);
  }
  // The quad is a parallelogram: corner 0 plus fractions of the edges 0-1 and 0-3.
  auto at = [&](float s, float t) {
    SDL_Vertex v = c[0];
    v.position.x +=
        (c[1].position.x - c[0].position.x) * s + (c[3].position.x - c[0].position.x) * t;
    v.position.y +=
        (c[1].position.y - c[0].position.y) * s + (c[3].position.y - c[0].position.y) * t;
    v.tex_coord.x +=
        (c[1].tex_coord.x - c[0].tex_coord.x) * s + (c[3].tex_coord.x - c[0].tex_coord.x) * t;
    v.tex_coord.y +=
        (c[1].tex_coord.y - c[0].tex_coord.y) * s + (c[3].tex_coord.y - c[0].tex_coord.y) * t;
    return v;
  };
  float step = 1.0f / static_cast<float>(n);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      float s0 = static_cast<float>(i) * step, s1 = static_cast<float>(i + 1) * step;
      float t0 = static_cast<float>(j) * step, t1 = static_cast<float>(j + 1) * step;
      // The tiles keep the corner order of quad(), and neighbours compute their shared corners
      // from the same fractions. All four corners take the colour of corner 0, so a colour
      // gradient across the quad would be lost.
      SDL_Vertex q[4] = {at(s0, t0), at(s1, t0), at(s1, t1), at(s0, t1)};
      // Moves corner 0 a hundredth of a pixel off the line through corner 1: too little to see,
      // enough that the edge is no longer exactly vertical.
      if (!upright(q) && quarterTurned(q)) q[0].position.x += 0.01f;
      out.insert(out.end(), q, q + 4);
    }
  }
}

void SdlRenderer::beginFrame(Color4B clear) {
  // The window itself has to be the target before its size is asked for, and the size is read each
  // frame because the window can be resized.
  SDL_SetRenderTarget(renderer_, nullptr);
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) {
    outWidth_ = w;
    outHeight_ = h;
  }
  scale_ = outHeight_ / Director::kDesignHeight;
  // Textures lent to compositeThroughMask() are given back here and not when a clip ends, because
  // the queued quad that shows the result is not painted until endFrame().
  for (auto& p : pool_) p.inUse = false;
  screen_.clear();
  // Drops clip levels that an unfinished frame left open.
  depth_ = 0;
  stats_ = {};
  SDL_RenderSetClipRect(renderer_, nullptr);
  // The clear runs when the frame is submitted: the first fill may stand in for it.
  clear_ = {clear.r, clear.g, clear.b, clear.a};
  firstQuad_ = true;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// The surface must be the one the software renderer draws into, and it is not owned. Direct writes
// assume 32-bit ARGB pixels reachable without locking, so any other surface, or a GPU renderer,
// leaves direct drawing off. The glyph atlas keeps pixel copies only while they are of use, which
// is while direct drawing is on.
void SdlRenderer::setDirectTarget(SDL_Surface* surface) {
  direct_ = surface && software_ && surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
                    !SDL_MUSTLOCK(surface)
                ? surface
                : nullptr;
  glyphs_.setKeepsPixels(direct_ != nullptr);
}

void SdlRenderer::setKeepsFrame(bool keeps) {
  // Redrawing just the changes relies on the target still holding the last frame, so the wish is
  // honoured for the software renderer alone. Clearing lastKept_ makes the next frame a full one.
  keepsFrame_ = keeps && software_;
  lastKept_ = false;
}

void SdlRenderer::endFrame() {
  // Closing the forgotten levels moves their content out to the screen list; without it, what was
  // drawn inside them would be missing from the frame.
  if (depth_ > 0) {
    log("renderer: %zu clipping regions were not closed in this frame", depth_);
    while (depth_ > 0) endStencil();
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  std::vector<SDL_Rect> regions;
  // The comparison needs a last frame that was kept and can be compared. When changedRegions()
  // declines, the whole window is painted; when it agrees but returns no regions, nothing is
  // painted.
  const bool partial = keepsFrame_ && lastKept_ && changedRegions(regions);
  if (!partial) {
    // Only what no opaque fill of this frame overwrites needs the clear colour first.
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    // The blend mode is off for these fills, so that a clear colour with alpha below 255 replaces
    // the old pixels instead of mixing with them.
    for (const SDL_Rect& r : uncovered()) {
      SDL_RenderFillRect(renderer_, &r);
      stats_.filledPixels += static_cast<double>(r.w) * r.h;
    }
    stats_.redrawnPixels += static_cast<double>(outWidth_) * outHeight_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    submit(screen_);
  } else {
    // Everything else on the target is as the last frame left it, which is what this frame
    // draws there too.
    for (const SDL_Rect& r : regions) {
      const double area = static_cast<double>(r.w) * r.h;
      stats_.redrawnPixels += area;
      // What lies under the last opaque fill covering the whole region is not drawn at all.
      QuadPosition from = coverOf(r);
      // Position (0, 0) stands both for no cover found and for the very first quad being the
      // cover. The clear is needed in the first case and merely redundant in the second.
      if (from.batch == 0 && from.quad == 0) {
        SDL_RenderSetClipRect(renderer_, &r);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
        SDL_RenderFillRect(renderer_, &r);
        stats_.filledPixels += area;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
      }
      // Starting at the cover itself draws that fill first, so the region's old pixels are gone
      // before anything blends over them.
      submit(screen_, &r, from);
    }
    // submit() does not count quads when given a region, since a quad would be counted once for
    // each region. They are counted here once for the frame.
    stats_.quads = 0;
    for (size_t i = 0; i < screen_.count; ++i)
      stats_.quads += static_cast<int>(screen_.items[i].vertices.size() / 4);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (keepsFrame_) {
    // A clip composited through a mask draws a texture whose pixels change while its name
    // stays: such a frame is not compared with the next.
    lastKept_ = stats_.maskedClips == 0;
    // The swap keeps this frame's vertices for the next comparison and hands last frame's buffers
    // to screen_, which is emptied just below. No vertex is copied.
    std::swap(screen_, last_);
    lastClear_ = clear_;
  }
  screen_.clear();
  // The list of covers describes the frame that has just ended, so submit() must rebuild it for
  // the next.
  coversReady_ = false;
  lastStats_ = stats_;
}

namespace {

// Starts inside out, with its low sides far above its high ones, so the first point added sets all
// four sides. Until then empty() is true, and adding an empty box to another changes nothing.
struct Box {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  bool empty() const { return x1 < x0; }
  void add(const SDL_FPoint& p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  void add(const Box& b) {
    if (b.empty()) return;
    x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0), x1 = std::max(x1, b.x1),
    y1 = std::max(y1, b.y1);
  }
};

Box quadBox(const SDL_Vertex* v) {
  Box b;
  for (int k = 0; k < 4; ++k) b.add(v[k].position);
  return b;
}

bool sameVertices(const SDL_Vertex* a, const SDL_Vertex* b, size_t n) {
  // SDL_Vertex is two pairs of floats and four colour bytes with no padding between, so comparing
  // memory compares values. Zero and minus zero count as different, which can only cause extra
  // redrawing.
  return std::memcmp(a, b, n * sizeof(SDL_Vertex)) == 0;
}

// Adds to `out` what of `r` lies outside `hole`: at most four rectangles, above, below, left
// and right of it.
void subtractRect(const SDL_Rect& r, const SDL_Rect& hole, std::vector<SDL_Rect>& out) {
  SDL_Rect cut;
  if (!SDL_IntersectRect(&r, &hole, &cut)) {
    out.push_back(r);
    return;
  }
  // A 100 x 100 rectangle at the origin with a 50 x 50 hole at (20, 20) leaves 100 x 20 above, 100
  // x 30 below, 20 x 50 to the left and 30 x 50 to the right: 7500 pixels, and none of them twice.
  if (cut.y > r.y) out.push_back({r.x, r.y, r.w, cut.y - r.y});
  if (cut.y + cut.h < r.y + r.h)
    out.push_back({r.x, cut.y + cut.h, r.w, r.y + r.h - cut.y - cut.h});
  if (cut.x > r.x) out.push_back({r.x, cut.y, cut.x - r.x, cut.h});
  if (cut.x + cut.w < r.x + r.w)
    out.push_back({cut.x + cut.w, cut.y, r.x + r.w - cut.x - cut.w, cut.h});
}

bool sameColour(SDL_Color a, SDL_Color b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

// Finds where this frame differs from the last by comparing the queued quads, not pixels. False
// asks for a full redraw; true with an empty list means the frame looks the same. It collects
// changes, drops those hidden under later fills, then merges and grows the rest into a few
// regions.
bool SdlRenderer::changedRegions(std::vector<SDL_Rect>& out) const {
  out.clear();
  // The clear colour shows wherever nothing else is drawn, so a new one can change pixels
  // anywhere.
  if (!sameColour(clear_, lastClear_)) return false;
  const BatchList& now = screen_;
  const BatchList& was = last_;
  auto sameKind = [](const Batch& a, const Batch& b) {
    return a.texture == b.texture && sameClip(a.clip, b.clip);
  };
  // Batches are matched from the front and from the back; what lies between changed whole.
  size_t head = 0;
  while (head < now.count && head < was.count && sameKind(now.items[head], was.items[head])) ++head;
  size_t tail = 0;
  // The tail may use only batches that the head did not take, so none is matched twice. With A B C
  // now and A C before, A matches from the front, C from the back, and B alone counts as changed.
  while (tail < now.count - head && tail < was.count - head &&
         sameKind(now.items[now.count - 1 - tail], was.items[was.count - 1 - tail]))
    ++tail;
  // Each change with the place in this frame's order after which it is drawn: a later opaque
  // fill over it hides it in both frames (had the fill moved or come new, its own change
  // would hold this one).
  std::vector<size_t> firstOf(now.count + 1, 0);  // ordinal of each batch's first quad
  // A running count of quads: batches of 3 and 2 quads give 0, 3, 5. It gives each quad one number
  // for its place in the frame's drawing order.
  for (size_t i = 0; i < now.count; ++i)
    firstOf[i + 1] = firstOf[i] + now.items[i].vertices.size() / 4;
  struct Change {
    Box box;
    size_t after;
  };
  std::vector<Change> changes;
  auto wholeBatch = [&](const Batch& b, size_t after) {
    Box box;
    for (size_t q = 0; q + 3 < b.vertices.size(); q += 4) box.add(quadBox(&b.vertices[q]));
    if (!box.empty()) changes.push_back({box, after});
  };
  auto compare = [&](const Batch& a, const Batch& b, size_t index) {
    // With different counts there is no telling which quads belong together, so the area of both
    // versions changes.
    if (a.vertices.size() != b.vertices.size()) {
      wholeBatch(a, firstOf[index]);
      wholeBatch(b, firstOf[index]);
      return;
    }
    for (size_t q = 0; q + 3 < a.vertices.size(); q += 4) {
      if (sameVertices(&a.vertices[q], &b.vertices[q], 4)) continue;
      // Both the old and the new place must be repainted: the old one to remove what was there,
      // the new one to show what came.
      Box box = quadBox(&a.vertices[q]);
      box.add(quadBox(&b.vertices[q]));
      changes.push_back({box, firstOf[index] + q / 4});
    }
  };
  for (size_t i = 0; i < head; ++i) compare(now.items[i], was.items[i], i);
  for (size_t i = 0; i < tail; ++i)
    compare(now.items[now.count - 1 - i], was.items[was.count - 1 - i], now.count - 1 - i);
  for (size_t i = head; i < now.count - tail; ++i) wholeBatch(now.items[i], firstOf[head]);
  for (size_t i = head; i < was.count - tail; ++i) wholeBatch(was.items[i], firstOf[head]);
  if (changes.empty()) return true;  // the same frame again: nothing to draw

  // The opaque fills of this frame, unclipped or clipped to a rectangle.
  struct Cover {
    Box box;
    size_t at;
  };
  std::vector<Cover> covers;
  for (size_t i = 0; i < now.count; ++i) {
    const Batch& b = now.items[i];
    if (b.texture) continue;
    for (size_t q = 0; q + 3 < b.vertices.size(); q += 4) {
      const SDL_Vertex* c = &b.vertices[q];
      if (c[0].color.a != 255 || !upright(c)) continue;
      Box box = quadBox(c);
      // A clipped fill covers only the part inside its clip.
      if (b.clip) {
        box.x0 = std::max(box.x0, static_cast<float>(b.clip->x));
        box.y0 = std::max(box.y0, static_cast<float>(b.clip->y));
        box.x1 = std::min(box.x1, static_cast<float>(b.clip->x + b.clip->w));
        box.y1 = std::min(box.y1, static_cast<float>(b.clip->y + b.clip->h));
      }
      // Small fills seldom hide a change, and leaving them out shortens the search below. A cover
      // that is missing here costs extra redrawing and nothing else.
      if (box.x1 - box.x0 >= 16 && box.y1 - box.y0 >= 16)
        covers.push_back({box, firstOf[i] + q / 4});
    }
  }

  // Whole pixels around each change (a pixel's edge blends with its neighbours), then the
  // regions that touch merged, and the closest ones until few are left.
  std::vector<SDL_Rect> rects;
  for (const Change& ch : changes) {
    const Box& b = ch.box;
    // A change spanning x 10.4 to 20.2 becomes the pixels 9 to 22: rounded outwards, then one more
    // on each side, then held to the window.
    int x0 = std::max(0, static_cast<int>(std::floor(b.x0)) - 1);
    int y0 = std::max(0, static_cast<int>(std::floor(b.y0)) - 1);
    int x1 = std::min(outWidth_, static_cast<int>(std::ceil(b.x1)) + 1);
    int y1 = std::min(outHeight_, static_cast<int>(std::ceil(b.y1)) + 1);
    if (x1 <= x0 || y1 <= y0) continue;
    const bool hidden = std::any_of(covers.begin(), covers.end(), [&](const Cover& c) {
      return c.at > ch.after && c.box.x0 <= static_cast<float>(x0) &&
             c.box.y0 <= static_cast<float>(y0) && c.box.x1 >= static_cast<float>(x1) &&
             c.box.y1 >= static_cast<float>(y1);
    });
    if (!hidden) rects.push_back({x0, y0, x1 - x0, y1 - y0});
  }
  // All the changes lie outside the window or under later fills, so the picture on the target is
  // already right.
  if (rects.empty()) return true;
  // A scaled picture drawn partly inside a region would be sampled from a different start
  // than when drawn whole: the region grows to hold it.
  auto scaledBlit = [&](const Batch& b, size_t q, SDL_Rect& box) {
    const SDL_Vertex* c = &b.vertices[q];
    if (!b.texture || !upright(c)) return false;
    int w = 0, h = 0;
    SDL_QueryTexture(b.texture, nullptr, nullptr, &w, &h);
    float sw = std::fabs(c[2].tex_coord.x - c[0].tex_coord.x) * static_cast<float>(w);
    float sh = std::fabs(c[2].tex_coord.y - c[0].tex_coord.y) * static_cast<float>(h);
    float dw = std::fabs(c[2].position.x - c[0].position.x);
    float dh = std::fabs(c[2].position.y - c[0].position.y);
    // Within half a pixel the picture is drawn at its own size and can be cut anywhere. A 64-texel
    // picture drawn 96 pixels wide is scaled and must be repainted whole.
    if (std::fabs(sw - dw) < 0.5f && std::fabs(sh - dh) < 0.5f) return false;
    Box qb = quadBox(c);
    box = {static_cast<int>(std::floor(qb.x0)), static_cast<int>(std::floor(qb.y0)),
           static_cast<int>(std::ceil(qb.x1) - std::floor(qb.x0)),
           static_cast<int>(std::ceil(qb.y1) - std::floor(qb.y0))};
    return true;
  };
  constexpr size_t kMaxRegions = 12;
  auto area = [](const SDL_Rect& r) { return static_cast<double>(r.w) * r.h; };
  // Growing a region to hold a scaled picture can make it touch another region or cut another
  // scaled picture, so merging and growing take turns until a pass changes nothing.
  for (int pass = 0; pass < 4; ++pass) {
    for (bool merged = true; merged;) {
      merged = false;
      for (size_t i = 0; i < rects.size() && !merged; ++i) {
        for (size_t j = i + 1; j < rects.size() && !merged; ++j) {
          const SDL_Rect& a = rects[i];
          const SDL_Rect& b = rects[j];
          // Counts shared edges as touching, not just overlaps. Each merge removes one rectangle
          // and starts the search afresh, because the indices after it have moved.
          if (a.x <= b.x + b.w && b.x <= a.x + a.w && a.y <= b.y + b.h && b.y <= a.y + a.h) {
            SDL_UnionRect(&rects[i], &rects[j], &rects[i]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
            merged = true;
          }
        }
      }
      if (!merged && rects.size() > kMaxRegions) {
        // The pair whose union adds the fewest pixels.
        size_t bi = 0, bj = 1;
        double best = 1e300;
        for (size_t i = 0; i < rects.size(); ++i) {
          for (size_t j = i + 1; j < rects.size(); ++j) {
            SDL_Rect u;
            SDL_UnionRect(&rects[i], &rects[j], &u);
            // Two 10 x 10 squares in a row with 10 pixels between them have a union of 30 x 10, so
            // joining them costs 300 - 200 = 100 extra pixels.
            double cost = area(u) - area(rects[i]) - area(rects[j]);
            if (cost < best) best = cost, bi = i, bj = j;
          }
        }
        SDL_UnionRect(&rects[bi], &rects[bj], &rects[bi]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
        merged = true;
      }
    }
    bool grew = false;
    for (size_t i = 0; i < now.count; ++i) {
      const Batch& b = now.items[i];
      for (size_t q = 0; q + 3 < b.vertices.size(); q += 4) {
        SDL_Rect box;
        if (!scaledBlit(b, q, box)) continue;
        for (SDL_Rect& r : rects) {
          SDL_Rect inter;
          if (!SDL_IntersectRect(&r, &box, &inter)) continue;
          if (inter.w == box.w && inter.h == box.h) continue;  // inside already
          SDL_Rect grown;
          SDL_UnionRect(&r, &box, &grown);
          SDL_Rect screenRect{0, 0, outWidth_, outHeight_};
          SDL_IntersectRect(&grown, &screenRect, &r);
          grew = true;
        }
      }
    }
    if (!grew) break;
    // The regions still grew in the last pass and have not been merged since, so the whole frame
    // is drawn instead.
    if (pass == 3) return false;
  }
  // Most of the window changed: one pass over it costs less than the regions' overlaps.
  double total = 0;
  for (const SDL_Rect& r : rects) total += area(r);
  // In a 1366 x 768 window the limit is 786816 of 1049088 pixels.
  if (total > 0.75 * static_cast<double>(outWidth_) * outHeight_) return false;
  out = std::move(rects);
  return true;
}

// Starts with the whole window as one open rectangle and cuts each large opaque fill out of it.
// What is left at the end is where the clear colour can show. Textured quads are passed over,
// since a picture may have transparent parts.
std::vector<SDL_Rect> SdlRenderer::uncovered() const {
  std::vector<SDL_Rect> open{{0, 0, outWidth_, outHeight_}};
  // Only the software path draws an upright fill as exactly the pixels of its rounded corners.
  if (!software_) return open;
  const SDL_Rect window{0, 0, outWidth_, outHeight_};
  constexpr size_t kMaxPieces = 64;
  for (size_t i = 0; i < screen_.count; ++i) {
    const Batch& b = screen_.items[i];
    if (b.texture || (b.clip && (b.clip->w <= 0 || b.clip->h <= 0))) continue;
    for (size_t q = 0; q + 3 < b.vertices.size(); q += 4) {
      const SDL_Vertex* c = &b.vertices[q];
      if (c[0].color.a != 255 || !upright(c)) continue;
      // The pixels fill() writes for this quad, reckoned as blit() and fill() reckon them.
      const SDL_FPoint& p0 = c[0].position;
      const SDL_FPoint& p2 = c[2].position;
      const SDL_FRect dst{std::min(p0.x, p2.x), std::min(p0.y, p2.y), std::fabs(p2.x - p0.x),
                          std::fabs(p2.y - p0.y)};
      const int x0 = static_cast<int>(std::lround(dst.x)),
                y0 = static_cast<int>(std::lround(dst.y));
      SDL_Rect fill{x0, y0, static_cast<int>(std::lround(dst.x + dst.w)) - x0,
                    static_cast<int>(std::lround(dst.y + dst.h)) - y0};
      if (b.clip && !SDL_IntersectRect(&fill, &*b.clip, &fill)) continue;
      // A small fill would split the open area into more pieces than its few pixels are worth;
      // leaving it out only clears pixels that get painted anyway.
      if (!SDL_IntersectRect(&fill, &window, &fill) || fill.w < 32 || fill.h < 32) continue;
      std::vector<SDL_Rect> left;
      for (const SDL_Rect& r : open) subtractRect(r, fill, left);
      // Returns the list from before this cut. It is larger than necessary but still holds every
      // pixel that needs clearing.
      if (left.size() > kMaxPieces) return open;  // many small holes: one clear is cheaper
      open = std::move(left);
      if (open.empty()) return open;
    }
  }
  return open;
}

QuadPosition SdlRenderer::coverOf(const SDL_Rect& r) const {
  QuadPosition found;
  const float x0 = static_cast<float>(r.x), x1 = static_cast<float>(r.x + r.w);
  const float y0 = static_cast<float>(r.y), y1 = static_cast<float>(r.y + r.h);
  for (size_t i = 0; i < screen_.count; ++i) {
    const Batch& b = screen_.items[i];
    if (b.texture) continue;
    // The clip has to contain the whole region, or part of the region would stay unpainted by this
    // fill.
    if (b.clip && (b.clip->x > r.x || b.clip->y > r.y || b.clip->x + b.clip->w < r.x + r.w ||
                   b.clip->y + b.clip->h < r.y + r.h))
      continue;
    for (size_t q = 0; q + 3 < b.vertices.size(); q += 4) {
      const SDL_Vertex* c = &b.vertices[q];
      if (c[0].color.a != 255 || !upright(c)) continue;
      Box qb = quadBox(c);
      // The search goes on after a match, so the last covering fill wins. The later it lies in the
      // order, the more quads beneath it can be skipped.
      if (qb.x0 <= x0 && qb.y0 <= y0 && qb.x1 >= x1 && qb.y1 >= y1) found = {i, q / 4};
    }
  }
  return found;
}

// Paints a batch list onto the current target, in order. A null region draws everything; otherwise
// the drawing is held to that rectangle and starts at the quad `from`. Used for the screen list
// and, with a texture as the target, for the content of a masked clip.
void SdlRenderer::submit(const BatchList& list, const SDL_Rect* region, QuadPosition from) {
  // The opaque fills of a frame drawn into the direct target, each with its place in the
  // order: the fills before one leave out the pixels it will overwrite.
  const bool trim = software_ && direct_ && &list == &screen_;
  if (trim && !coversReady_) {
    coversReady_ = true;  // once a frame, however many regions it draws
    firstOf_.assign(list.count + 1, 0);
    for (size_t i = 0; i < list.count; ++i)
      firstOf_[i + 1] = firstOf_[i] + list.items[i].vertices.size() / 4;
    covers_.clear();
    for (size_t i = 0; i < list.count; ++i) {
      const Batch& b = list.items[i];
      if (b.texture || (b.clip && (b.clip->w <= 0 || b.clip->h <= 0))) continue;
      for (size_t q = 0; q + 3 < b.vertices.size(); q += 4) {
        const SDL_Vertex* c = &b.vertices[q];
        if (c[0].color.a != 255 || !upright(c)) continue;
        // The pixels fill() writes for this quad.
        const float fx0 = std::min(c[0].position.x, c[2].position.x);
        const float fy0 = std::min(c[0].position.y, c[2].position.y);
        const float fx1 = std::max(c[0].position.x, c[2].position.x);
        const float fy1 = std::max(c[0].position.y, c[2].position.y);
        const int x0 = static_cast<int>(std::lround(fx0)), y0 = static_cast<int>(std::lround(fy0));
        // Written as start plus difference to repeat the arithmetic of blit() and fill() exactly.
        // Rounding the far edge straight away could differ by a pixel, and an earlier fill would
        // then leave out a pixel that the later one does not paint.
        SDL_Rect r{x0, y0, static_cast<int>(std::lround(fx0 + (fx1 - fx0))) - x0,
                   static_cast<int>(std::lround(fy0 + (fy1 - fy0))) - y0};
        if (b.clip && !SDL_IntersectRect(&r, &*b.clip, &r)) continue;
        if (r.w >= 32 && r.h >= 32) covers_.push_back({r, firstOf_[i] + q / 4});
      }
    }
  }
  // fill() reads this flag. It is off for a masked clip's content, whose quads are numbered in a
  // list of their own and cannot be compared with the covers of the screen list.
  trimming_ = trim;
  for (size_t i = from.batch; i < list.count; ++i) {
    const Batch& b = list.items[i];
    if (b.vertices.empty()) continue;
    if (b.clip && (b.clip->w <= 0 || b.clip->h <= 0)) continue;
    std::optional<SDL_Rect> clip = b.clip;
    if (region) {
      // After this the clip has a value, which the visibility test below reads without asking
      // again.
      clip = intersect(clip, *region);
      if (clip->w <= 0 || clip->h <= 0) continue;
    }
    SDL_RenderSetClipRect(renderer_, clip ? &*clip : nullptr);
    size_t quads = b.vertices.size() / 4;
    if (!region) stats_.quads += static_cast<int>(quads);
    if (!software_) {
      // On a GPU one call per batch is the cheapest form, so none of the software shortcuts below
      // apply.
      geometry(b.texture, b.vertices.data(), quads);
      continue;
    }
    // In software, upright rectangles are far cheaper as blits and fills than as triangles.
    const size_t first = i == from.batch ? from.quad : 0;
    size_t run = first;  // first quad of the pending run of triangles
    for (size_t q = first; q < quads; ++q) {
      const SDL_Vertex* c = &b.vertices[q * 4];
      // A quad hidden under a later fill (or fully transparent) draws nothing, nor does one
      // outside the region drawn.
      bool hidden =
          c[0].color.a == 0 && c[1].color.a == 0 && c[2].color.a == 0 && c[3].color.a == 0;
      if (!hidden && region) {
        Box qb = quadBox(c);
        hidden =
            qb.x1 < static_cast<float>(clip->x) || qb.x0 > static_cast<float>(clip->x + clip->w) ||
            qb.y1 < static_cast<float>(clip->y) || qb.y0 > static_cast<float>(clip->y + clip->h);
      }
      if (!hidden && !upright(c)) continue;
      // Quads that are not upright gather in a run and are drawn together. Before an upright quad
      // is blitted, the run before it must go out, or the blit would land below quads that belong
      // under it. For tilted, tilted, upright, tilted that makes two triangles calls with one blit
      // between. A hidden quad ends a run too.
      if (q > run) triangles(b.texture, &b.vertices[run * 4], q - run);
      run = q + 1;
      if (hidden) continue;
      // Tells fill() where this quad stands in the frame, so that only later covers trim it.
      if (trim) ordinal_ = firstOf_[i] + q;
      blit(b.texture, c);
    }
    if (quads > run) triangles(b.texture, &b.vertices[run * 4], quads - run);
  }
  trimming_ = false;
}

void SdlRenderer::setModulation(SDL_Texture* texture, SDL_Color col) {
  // A software copy whose modulation changes rebuilds its blit setup, so the texture keeps
  // the last one until another is needed.
  Uint8 r = 0, g = 0, b = 0, a = 0;
  SDL_GetTextureColorMod(texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(texture, &a);
  if (r != col.r || g != col.g || b != col.b) SDL_SetTextureColorMod(texture, col.r, col.g, col.b);
  if (a != col.a) SDL_SetTextureAlphaMod(texture, col.a);
}

void SdlRenderer::geometry(SDL_Texture* texture, const SDL_Vertex* v, size_t quads) {
  if (texture) setModulation(texture, {255, 255, 255, 255});  // the vertices carry the colour
  // Untextured geometry takes the renderer's draw blend mode, and fillThroughSdl() may have
  // switched that off for an opaque fill.
  if (!texture) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (SDL_RenderGeometry(renderer_, texture, v, static_cast<int>(quads * 4), quadIndices(quads),
                         static_cast<int>(quads * 6)) != 0) {
    log("renderer: geometry failed: %s", SDL_GetError());
  }
  ++stats_.drawCalls;
}

// True when the quad can be drawn as a rectangle copy or fill: edges along the axes, texture
// running along the same axes, one colour throughout. Direction is not checked, so mirrored quads
// pass and blit() sorts out the flip. A picture stored with a quarter turn fails, since its
// texture runs across the quad.
bool SdlRenderer::upright(const SDL_Vertex* c) {
  auto& p0 = c[0].position;
  auto& p1 = c[1].position;
  auto& p2 = c[2].position;
  auto& p3 = c[3].position;
  auto& t0 = c[0].tex_coord;
  auto& t1 = c[1].tex_coord;
  auto& t2 = c[2].tex_coord;
  auto& t3 = c[3].tex_coord;
  auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
  auto sameColor = [](SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };
  return same(p0.y, p1.y) && same(p2.y, p3.y) && same(p0.x, p3.x) && same(p1.x, p2.x) &&
         same(t0.y, t1.y) && same(t2.y, t3.y) && same(t0.x, t3.x) && same(t1.x, t2.x) &&
         sameColor(c[0].color, c[1].color) && sameColor(c[0].color, c[2].color) &&
         sameColor(c[0].color, c[3].color);
}

double SdlRenderer::clippedArea(const SDL_Rect& r) const {
  SDL_Rect clip, shown;
  SDL_RenderGetClipRect(renderer_, &clip);
  // SDL reports an empty rectangle when no clip is set, and that must count as the whole output.
  // The result feeds the statistics and does not affect drawing.
  if (SDL_RectEmpty(&clip)) clip = {0, 0, outWidth_, outHeight_};
  if (!SDL_IntersectRect(&r, &clip, &shown)) return 0;
  return static_cast<double>(shown.w) * shown.h;
}

void SdlRenderer::fill(const SDL_FRect& dst, SDL_Color col) {
  // Both edges are rounded, not the start and the width, so fills that share an edge meet without
  // a gap or an overlap: one from 0 to 10.5 and one from 10.5 to 20 both use 11.
  int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
  int x1 = static_cast<int>(std::lround(dst.x + dst.w));
  int y1 = static_cast<int>(std::lround(dst.y + dst.h));
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Rect whole{x0, y0, x1 - x0, y1 - y0};
  // Only large fills are worth cutting up.
  if (!trimming_ || static_cast<long>(whole.w) * whole.h < 65536) {
    if (!fillDirect(whole, col)) fillThroughSdl(whole, col);
    return;
  }
  // The pixels a later opaque fill overwrites are left out.
  constexpr size_t kMaxPieces = 8;
  pieces_.assign(1, whole);
  for (const Cover& cover : covers_) {
    // Covers at or before this fill's place are skipped, which includes the fill's own entry;
    // without the test an opaque fill would cut itself away.
    if (cover.at <= ordinal_) continue;
    next_.clear();
    for (const SDL_Rect& r : pieces_) subtractRect(r, cover.rect, next_);
    // pieces_ still holds the result of the last cut that stayed small. Drawing it paints some
    // pixels that a later fill overwrites, which costs time but not correctness.
    if (next_.size() > kMaxPieces) break;  // a fill in many pieces: the rest is drawn
    pieces_.swap(next_);
    // Later fills overwrite all of it, so there is nothing to draw.
    if (pieces_.empty()) return;
  }
  for (const SDL_Rect& r : pieces_)
    if (!fillDirect(r, col)) fillThroughSdl(r, col);
}

void SdlRenderer::fillThroughSdl(const SDL_Rect& r, SDL_Color col) {
  const int x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
  // SDL's fill pays a large cost per row, so narrow fills are copied from a tile of the colour
  // instead; wide ones fill (opaque ones without blending, which costs more than the fill).
  SDL_Texture* tile = x1 - x0 < 256 || col.a != 255 ? fillTile(col) : nullptr;
  // Reached by wide opaque fills, and also by any other fill when no tile could be had because the
  // cache is full or the texture could not be made.
  if (!tile) {
    SDL_SetRenderDrawBlendMode(renderer_, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
    SDL_RenderFillRect(renderer_, &r);
    stats_.filledPixels += clippedArea(r);
    return;
  }
  for (int y = y0; y < y1; y += kFillTile) {
    for (int x = x0; x < x1; x += kFillTile) {
      // The last column and row copy just part of the tile: a fill 150 pixels wide takes pieces of
      // 64, 64 and 22.
      SDL_Rect src{0, 0, std::min(kFillTile, x1 - x), std::min(kFillTile, y1 - y)};
      SDL_Rect to{x, y, src.w, src.h};
      SDL_RenderCopy(renderer_, tile, &src, &to);
      stats_.copiedPixels += clippedArea(to);
    }
  }
}

namespace {

// One colour over a row of pixels, blended as SDL blends a copy of a picture of that colour:
// each channel, alpha too, the source's share plus the destination's, each in 256ths.
class Span {
 public:
  explicit Span(SDL_Color c)
      : opaque_(c.a == 255),
        argb_(0xFF000000u | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | c.b),
        keep_(255u - c.a),
        sa_(255u * c.a >> 8),
        sr_(Uint32{c.r} * c.a >> 8),
        sg_(Uint32{c.g} * c.a >> 8),
        sb_(Uint32{c.b} * c.a >> 8) {}
  void operator()(Uint32* row, size_t n) const {
    if (opaque_) {
      std::fill_n(row, n, argb_);
      return;
    }
    for (size_t x = 0; x < n; ++x) {
      const Uint32 d = row[x];
      // With alpha 128, red 200 over red 100 gives (200 * 128 >> 8) + (100 * 127 >> 8) = 100 + 49
      // = 149. The two shares add up to 254 at most, so no channel carries into its neighbour when
      // they are packed.
      row[x] = (sa_ + ((d >> 24) * keep_ >> 8)) << 24 |
               (sr_ + ((d >> 16 & 0xFF) * keep_ >> 8)) << 16 |
               (sg_ + ((d >> 8 & 0xFF) * keep_ >> 8)) << 8 | (sb_ + ((d & 0xFF) * keep_ >> 8));
    }
  }

 private:
  bool opaque_;
  Uint32 argb_, keep_, sa_, sr_, sg_, sb_;
};

}  // namespace

bool SdlRenderer::directBounds(SDL_Rect& bounds) {
  // False sends the caller to SDL: either there is no surface to write to, or the current target
  // is a texture, as while a masked clip is composited, and the pixels belong there.
  if (!direct_ || SDL_GetRenderTarget(renderer_) != nullptr) return false;
  bounds = {0, 0, direct_->w, direct_->h};
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    // An empty area still returns true. The draw then counts as done, since nothing of it would
    // show.
    if (!SDL_IntersectRect(&bounds, &clip, &bounds)) bounds = {0, 0, 0, 0};
  }
  // What SDL has queued lies below what is written now.
  SDL_RenderFlush(renderer_);
  return true;
}

bool SdlRenderer::fillDirect(const SDL_Rect& r, SDL_Color col) {
  SDL_Rect bounds, shown;
  if (!directBounds(bounds)) return false;
  // Nothing visible is also success; returning false would make the caller draw it again through
  // SDL.
  if (col.a == 0 || !SDL_IntersectRect(&r, &bounds, &shown)) return true;
  stats_.filledPixels += static_cast<double>(shown.w) * shown.h;
  auto* base = static_cast<Uint8*>(direct_->pixels) + shown.y * direct_->pitch +
               static_cast<ptrdiff_t>(shown.x) * 4;
  const Span span(col);
  for (int y = 0; y < shown.h; ++y, base += direct_->pitch)
    span(reinterpret_cast<Uint32*>(base), static_cast<size_t>(shown.w));
  return true;
}

// Fills a tilted quad row by row: for each pixel row it finds where the outline crosses the row's
// centre line, sorts the crossings and paints between them in pairs. False means that SDL must
// draw it.
bool SdlRenderer::fillQuadDirect(const SDL_Vertex* c) {
  const SDL_Color col = c[0].color;
  for (int k = 1; k < 4; ++k)
    if (!sameColour(c[k].color, col)) return false;  // shaded: SDL interpolates it
  SDL_Rect bounds;
  if (!directBounds(bounds)) return false;
  // Counted after the two refusals above, because geometry() counts the call itself when it takes
  // over.
  ++stats_.drawCalls;
  if (col.a == 0 || bounds.w <= 0 || bounds.h <= 0) return true;
  float top = c[0].position.y, bottom = top;
  for (int k = 1; k < 4; ++k) {
    top = std::min(top, c[k].position.y);
    bottom = std::max(bottom, c[k].position.y);
  }
  if (!(top <= bottom)) return true;  // not a number
  // The pixels whose centres lie inside the outline, row by row: a crossing at x takes the
  // pixels from the first centre at or right of it, so quads that share an edge share no pixel.
  const int y0 = std::max(bounds.y, static_cast<int>(std::ceil(top - 0.5f)));
  const int y1 = std::min(bounds.y + bounds.h, static_cast<int>(std::ceil(bottom - 0.5f)));
  const Span span(col);
  for (int y = y0; y < y1; ++y) {
    const float yc = static_cast<float>(y) + 0.5f;
    float xs[4];
    int n = 0;
    for (int k = 0; k < 4; ++k) {
      const SDL_FPoint& p = c[k].position;
      const SDL_FPoint& q = c[(k + 1) % 4].position;
      // Each edge holds its upper end and not its lower one, so a corner counts once.
      if ((p.y <= yc) == (q.y <= yc)) continue;
      // The division is sound because the ends of the edge lie on different sides of yc, so their
      // heights differ. Four edges give at most four crossings, which is the size of xs.
      xs[n++] = p.x + (yc - p.y) * (q.x - p.x) / (q.y - p.y);
    }
    std::sort(xs, xs + n);
    auto* row =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(direct_->pixels) + y * direct_->pitch);
    // The outline is closed, so crossings come in pairs, one entering and one leaving. A convex
    // quad has a single pair in a row; one whose edges cross can have two.
    for (int i = 0; i + 1 < n; i += 2) {
      const int from = std::max(bounds.x, static_cast<int>(std::ceil(xs[i] - 0.5f)));
      const int to = std::min(bounds.x + bounds.w, static_cast<int>(std::ceil(xs[i + 1] - 0.5f)));
      if (to <= from) continue;
      span(row + from, static_cast<size_t>(to - from));
      stats_.filledPixels += to - from;
    }
  }
  return true;
}

void SdlRenderer::triangles(SDL_Texture* texture, const SDL_Vertex* v, size_t quads) {
  if (texture || !direct_) {
    geometry(texture, v, quads);
    return;
  }
  // A shaded quad falls back to SDL one at a time. The order still holds, since directBounds()
  // flushes SDL's queue before the next direct write.
  for (size_t q = 0; q < quads; ++q)
    if (!fillQuadDirect(v + q * 4)) geometry(nullptr, v + q * 4, 1);
}

SDL_Texture* SdlRenderer::fillTile(SDL_Color col) {
  uint32_t argb =
      (uint32_t{col.a} << 24) | (uint32_t{col.r} << 16) | (uint32_t{col.g} << 8) | col.b;
  // A tile that could not be created is remembered as null, so it is not tried again and the
  // caller goes on using a plain fill for that colour.
  if (auto it = fillTiles_.find(argb); it != fillTiles_.end()) return it->second;
  if (fillTiles_.size() >= kMaxFillTiles) return nullptr;  // a fade through many colours
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     kFillTile, kFillTile);
  if (t) {
    std::vector<Uint32> pixels(static_cast<size_t>(kFillTile * kFillTile), argb);
    SDL_UpdateTexture(t, nullptr, pixels.data(), kFillTile * 4);
    // An opaque tile replaces what is under it, so its copies skip the blending.
    SDL_SetTextureBlendMode(t, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  }
  fillTiles_.emplace(argb, t);
  return t;
}

// Draws a quad for which upright() holds as one rectangle. Such a quad is fully described by its
// opposite corners 0 and 2, so the other two are not read.
void SdlRenderer::blit(SDL_Texture* texture, const SDL_Vertex* c) {
  const SDL_FPoint& p0 = c[0].position;  // bottom-left of the quad as drawn
  const SDL_FPoint& p2 = c[2].position;  // top-right
  SDL_FRect dst{std::min(p0.x, p2.x), std::min(p0.y, p2.y), std::fabs(p2.x - p0.x),
                std::fabs(p2.y - p0.y)};
  SDL_Color col = c[0].color;
  ++stats_.drawCalls;
  if (!texture) {
    fill(dst, col);
    return;
  }
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  const SDL_FPoint& u0 = c[0].tex_coord;
  const SDL_FPoint& u2 = c[2].tex_coord;
  float sx0 = std::min(u0.x, u2.x) * static_cast<float>(w);
  float sx1 = std::max(u0.x, u2.x) * static_cast<float>(w);
  float sy0 = std::min(u0.y, u2.y) * static_cast<float>(h);
  float sy1 = std::max(u0.y, u2.y) * static_cast<float>(h);
  SDL_Rect src{static_cast<int>(std::lround(sx0)), static_cast<int>(std::lround(sy0)),
               static_cast<int>(std::lround(sx1 - sx0)), static_cast<int>(std::lround(sy1 - sy0))};
  if (src.w <= 0 || src.h <= 0) return;
  // Mirrored when the picture runs against the quad: x from the left edge, y from the top.
  int flip = SDL_FLIP_NONE;
  // The signs of the quad's run and the texture's run are compared. A node scaled by -1 in x has
  // corner 2 left of corner 0 while u still rises, so the product is negative and the copy is
  // flipped. In y both normally fall from corner 0 to corner 2, which gives no flip.
  if ((p2.x - p0.x) * (u2.x - u0.x) < 0) flip |= SDL_FLIP_HORIZONTAL;
  if ((p2.y - p0.y) * (u2.y - u0.y) < 0) flip |= SDL_FLIP_VERTICAL;
  if (flip == SDL_FLIP_NONE && copyDirect(texture, src, dst, col)) return;
  setModulation(texture, col);
  // The plain copy is the fast one; mirroring goes through the general path.
  stats_.copiedPixels += clippedArea({static_cast<int>(dst.x), static_cast<int>(dst.y),
                                      static_cast<int>(dst.w), static_cast<int>(dst.h)});
  if (flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(renderer_, texture, &src, &dst);
  } else {
    SDL_RenderCopyExF(renderer_, texture, &src, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

// Writes a glyph from the atlas's kept pixels straight into the surface. False, before anything is
// drawn, when the texture has no copy at that place or when the quad is scaled or off the pixel
// grid; blit() then goes through SDL.
bool SdlRenderer::copyDirect(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst,
                             SDL_Color mod) {
  if (!direct_) return false;
  const Uint32* glyph = glyphs_.glyphPixels(texture, src);
  if (!glyph) return false;
  // Unscaled and on whole pixels only (laid-out text is snapped so): SDL places and samples
  // any other copy its own way.
  const int dx = static_cast<int>(std::lround(dst.x)), dy = static_cast<int>(std::lround(dst.y));
  if (std::fabs(dst.x - static_cast<float>(dx)) > 1e-3f ||
      std::fabs(dst.y - static_cast<float>(dy)) > 1e-3f ||
      std::fabs(dst.w - static_cast<float>(src.w)) > 1e-3f ||
      std::fabs(dst.h - static_cast<float>(src.h)) > 1e-3f)
    return false;
  SDL_Rect bounds, shown;
  if (!directBounds(bounds)) return false;
  const SDL_Rect to{dx, dy, src.w, src.h};
  if (mod.a == 0 || !SDL_IntersectRect(&to, &bounds, &shown)) return true;
  stats_.copiedPixels += static_cast<double>(shown.w) * shown.h;
  // Blended as SDL blends a copy: in 256ths with the picture's own colours and alpha, in
  // 255ths when a tint or an opacity below full modulates them.
  const bool plain = mod.r == 255 && mod.g == 255 && mod.b == 255 && mod.a == 255;
  for (int y = 0; y < shown.h; ++y) {
    // The copy's rows are src.w pixels long with no padding. When a clip cuts the glyph at the top
    // or left, reading starts that many rows and pixels into the copy.
    const Uint32* from = glyph + static_cast<ptrdiff_t>(shown.y - dy + y) * src.w + (shown.x - dx);
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(direct_->pixels) +
                                          (shown.y + y) * direct_->pitch) +
                shown.x;
    for (int x = 0; x < shown.w; ++x) {
      const Uint32 s = from[x];
      Uint32 sa = s >> 24;
      if (plain) {
        if (sa == 0) continue;
        if (sa == 255) {
          row[x] = s;
          continue;
        }
        const Uint32 d = row[x], keep = 255 - sa;
        row[x] = (((255 * sa) >> 8) + (((d >> 24) * keep) >> 8)) << 24 |
                 ((((s >> 16 & 0xFF) * sa) >> 8) + (((d >> 16 & 0xFF) * keep) >> 8)) << 16 |
                 ((((s >> 8 & 0xFF) * sa) >> 8) + (((d >> 8 & 0xFF) * keep) >> 8)) << 8 |
                 ((((s & 0xFF) * sa) >> 8) + (((d & 0xFF) * keep) >> 8));
        continue;
      }
      if (sa == 0) continue;  // blends to the same pixel
      if (mod.a != 255) sa = sa * mod.a / 255;
      Uint32 sr = (s >> 16 & 0xFF) * mod.r / 255, sg = (s >> 8 & 0xFF) * mod.g / 255,
             sb = (s & 0xFF) * mod.b / 255;
      if (sa < 255) {
        // Colours are scaled by alpha only after the tint. Red 255 at alpha 128 becomes 128, and
        // over a red of 100 the result is 128 + 127 * 100 / 255 = 177. A colour never exceeds its
        // alpha here, so the sums stay within 255.
        sr = sr * sa / 255;
        sg = sg * sa / 255;
        sb = sb * sa / 255;
      }
      const Uint32 d = row[x], keep = 255 - sa;
      row[x] = (sa + keep * (d >> 24) / 255) << 24 | (sr + keep * (d >> 16 & 0xFF) / 255) << 16 |
               (sg + keep * (d >> 8 & 0xFF) / 255) << 8 | (sb + keep * (d & 0xFF) / 255);
    }
  }
  return true;
}

void SdlRenderer::drawRect(const Affine& world, const Rect& rect, Color4B color) {
  if (color.a == 0) return;
  SDL_Vertex v[4];
  quad(toPixels(world), rect, {color.r, color.g, color.b, color.a}, v);
  emit(nullptr, v, 1);
}

// Loads a picture file once and keeps the outcome, good or bad. An entry without a texture means
// the file is absent or failed to load, so a missing picture drawn in each frame is neither read
// nor logged again until forgetPictures() empties the cache.
const SdlRenderer::Picture* SdlRenderer::picture(const std::string& file) {
  if (auto it = pictures_.find(file); it != pictures_.end()) {
    return it->second.texture ? &it->second : nullptr;
  }
  Picture p;
  const TextureCache::Info& info = TextureCache::shared().info(file);
  if (info.present) {
    if (SDL_Surface* s = IMG_Load(info.path.c_str())) {
      p.texture = SDL_CreateTextureFromSurface(renderer_, s);
      p.width = s->w;
      p.height = s->h;
      SDL_FreeSurface(s);
      if (p.texture) {
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
      } else {
        log("picture \"%s\": cannot make a texture: %s", file.c_str(), SDL_GetError());
      }
    } else {
      log("picture \"%s\": cannot load \"%s\": %s", file.c_str(), info.path.c_str(),
          IMG_GetError());
    }
  }
  auto& stored = pictures_.emplace(file, p).first->second;
  return stored.texture ? &stored : nullptr;
}

// Looks for a sprite frame of that name first and for a picture file second. A frame whose sheet
// cannot be loaded gives nothing at all; the name is not then tried as a file.
std::optional<SdlRenderer::Source> SdlRenderer::resolve(const std::string& image) {
  if (image.empty()) return std::nullopt;
  if (const SpriteFrame* f = SpriteFrameCache::shared().getSpriteFrame(image)) {
    const Picture* p = picture(f->texture);
    if (!p) return std::nullopt;
    Source s{p->texture, static_cast<float>(p->width), static_cast<float>(p->height), {}, false};
    // The frame's rect is its region in the sheet; a rotated frame lies there turned a
    // quarter clockwise.
    s.rotated = f->rotated;
    s.rect = {f->rect.origin.x, f->rect.origin.y, f->rect.size.width, f->rect.size.height};
    return s;
  }
  const Picture* p = picture(image);
  if (!p) return std::nullopt;
  return Source{p->texture,
                static_cast<float>(p->width),
                static_cast<float>(p->height),
                {0, 0, static_cast<float>(p->width), static_cast<float>(p->height)},
                false};
}

// Asking also loads the picture and puts its texture in the cache, so the first call for a name
// can be slow.
bool SdlRenderer::hasPicture(const std::string& image) { return resolve(image).has_value(); }

void SdlRenderer::drawImage(const Affine& world, const std::string& image, const Rect& rect,
                            Color3B tint, uint8_t opacity, const std::string& placeholderLabel) {
  if (opacity == 0 || rect.size.width == 0 || rect.size.height == 0) return;
  auto src = resolve(image);
  if (!src && image.empty() && placeholderLabel.empty()) {
    // A particle without a picture: a plain dot of its colour.
    SDL_Vertex v[4];
    quad(toPixels(world), rect, {tint.r, tint.g, tint.b, opacity}, v);
    emit(nullptr, v, 1);
    return;
  }
  if (!src) {
    drawPlaceholder(world, image, rect, tint, opacity, placeholderLabel);
    return;
  }
  SDL_Vertex v[4];
  quad(toPixels(world), rect, {tint.r, tint.g, tint.b, opacity}, v);
  // Pixels in the sheet become fractions of its size: a region 50 wide at x 100 in a sheet 200
  // wide runs from 0.5 to 0.75.
  float u0 = src->rect.x / src->texWidth, u1 = (src->rect.x + src->rect.w) / src->texWidth;
  float v0 = src->rect.y / src->texHeight, v1 = (src->rect.y + src->rect.h) / src->texHeight;
  if (!src->rotated) {
    // Texture rows count downwards, so the larger value v1 is the bottom of the picture and goes
    // to the bottom corners 0 and 1.
    v[0].tex_coord = {u0, v1};
    v[1].tex_coord = {u1, v1};
    v[2].tex_coord = {u1, v0};
    v[3].tex_coord = {u0, v0};
  } else {
    // The picture's top edge lies along the region's right side, read downwards: top left takes
    // (u1, v0) and top right takes (u1, v1).
    v[0].tex_coord = {u0, v0};
    v[1].tex_coord = {u0, v1};
    v[2].tex_coord = {u1, v1};
    v[3].tex_coord = {u1, v0};
  }
  emit(src->texture, v, 1);
}

void SdlRenderer::drawParticle(const Affine& world, const std::string& image, const Rect& rect,
                               Color3B tint, uint8_t opacity) {
  if (opacity == 0) return;
  if (resolve(image)) {
    drawImage(world, image, rect, tint, opacity, "");
    return;
  }
  // Without its picture a particle is a soft square of its own colour: no box, no label.
  SDL_Vertex v[4];
  // The square gets three quarters of the opacity, so 200 is drawn as 150.
  quad(toPixels(world), rect, {tint.r, tint.g, tint.b, static_cast<Uint8>(opacity * 3 / 4)}, v);
  emit(nullptr, v, 1);
}

namespace {
bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
}  // namespace

void SdlRenderer::drawAnimated(const Affine& world, const std::string& image, const Rect& rect,
                               Color3B tint, uint8_t opacity, const std::string& placeholderLabel,
                               const std::string& movement, float progress) {
  if (resolve(image)) {
    drawImage(world, image, rect, tint, opacity, placeholderLabel);
    return;
  }
  // A placeholder figure that moves as its movement's name says, for exactly its length: a
  // stand breathes, an attack lunges forward (the art faces left, -x), a hurt shakes, a death
  // fades, anything else (effects) flashes. A bar along the bottom shows the progress.
  std::string armature = placeholderLabel.substr(0, placeholderLabel.find(':'));
  std::string kind = movement;
  for (auto& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A building's silhouette only breathes: it stands for a place, not an effect.
  if (const PlaceholderHint* h = PlaceholderHints::shared().find(image.empty() ? armature : image);
      h && !shapeParts(h->shape).empty())
    kind = "stand";
  constexpr float kTwoPi = 6.2831853f;
  float p = std::clamp(progress, 0.f, 1.f);
  float w = rect.size.width, h = rect.size.height;
  Affine pose;  // about the bottom centre of the rectangle
  float alpha = 1;
  // The words are tried in this order and the first match wins, so a name that holds both "stand"
  // and "attack" breathes. An empty movement matches none of the branches and leaves the figure
  // still.
  if (has(kind, "stand") || has(kind, "idle") || has(kind, "loading")) {
    float breath = std::sin(kTwoPi * p);
    // A quarter of the way through, the sine is 1: the figure is 2 percent narrower and 5 percent
    // taller. At the start and the end it has its normal size, so a looped movement joins up.
    pose.a = 1 - 0.02f * breath;
    pose.d = 1 + 0.05f * breath;
  } else if (has(kind, "attack") || has(kind, "skill")) {
    // Half a sine wave: out to 30 percent of the width at the middle of the movement and back to
    // the start at its end.
    pose.tx = -0.3f * w * std::sin(kTwoPi / 2 * p);
  } else if (has(kind, "hurt") || has(kind, "hit") || has(kind, "injur")) {
    // Three swings that begin at up to 6 percent of the width and die away to nothing as p reaches
    // 1.
    pose.tx = 0.06f * w * std::sin(3 * kTwoPi * p) * (1 - p);
  } else if (has(kind, "dead") || has(kind, "die")) {
    // While it fades, the figure also sinks to 70 percent of its height.
    alpha = 1 - p;
    pose.d = 1 - 0.3f * p;
  } else if (!kind.empty()) {
    // Opacity goes from full to a fifth at the halfway point and back, while the size grows from
    // 0.9 to 1.1.
    alpha = 0.6f + 0.4f * std::cos(kTwoPi * p);
    pose.a = pose.d = 0.9f + 0.2f * p;
  }
  Affine toPivot, back;
  toPivot.tx = -rect.midX();
  toPivot.ty = -rect.minY();
  back.tx = rect.midX();
  back.ty = rect.minY();
  // Applied from left to right: the bottom centre moves to the origin, the pose acts there, and
  // the figure moves back before the node's own transform. Stretching therefore leaves the feet
  // where they stand.
  Affine posed = toPivot.then(pose).then(back).then(world);
  auto shown = static_cast<uint8_t>(std::lround(opacity * std::clamp(alpha, 0.f, 1.f)));
  // The game's hint for the armature name gives the colour and the title; the movement's own
  // part of its name ("dragon_attack" -> "attack") is the second line.
  std::string key = image.empty() ? armature : image;
  const PlaceholderHint* hint = PlaceholderHints::shared().find(key);
  const bool names = PlaceholderHints::shared().showNames();
  // The hint's label comes first. The armature's name appears only while names are asked for;
  // otherwise the figure has no title.
  std::string title = hint && !hint->label.empty() ? hint->label : names ? armature : "";
  std::string move = movement;
  if (move.compare(0, armature.size() + 1, armature + "_") == 0)
    move = move.substr(armature.size() + 1);
  bool sameName = !names || move.empty() || move == armature || move == title;
  // The progress bar belongs to figures (creatures); effects and silhouettes go without.
  bool effect = !hint || hint->shape != PlaceholderShape::kBox;
  drawPlaceholder(posed, key, rect, tint, shown, sameName ? title : title + "\n" + move, true);
  if (!movement.empty() && shown > 0 && !effect) {
    SDL_Vertex v[4];
    // Uses world and not posed, so the bar stays in place while the figure lunges or shakes. At a
    // progress of 0.5 it spans half the width.
    quad(toPixels(world), {rect.minX(), rect.minY(), w * p, std::min(4.f, h / 8)},
         {255, 255, 255, static_cast<Uint8>(shown * 9 / 10)}, v);
    emit(nullptr, v, 1);
  }
}

void SdlRenderer::drawPlaceholder(const Affine& world, const std::string& image, const Rect& rect,
                                  Color3B tint, uint8_t opacity, const std::string& label,
                                  bool animated) {
  ++stats_.placeholders;
  PlaceholderLook look = placeholderLook(image, label, animated);
  Affine px = toPixels(world);
  float w = std::fabs(rect.size.width), h = std::fabs(rect.size.height);
  Rect r{std::min(rect.minX(), rect.maxX()), std::min(rect.minY(), rect.maxY()), w, h};
  // How long a node unit is on screen (in design points) along x and y: the border and the
  // label keep their on-screen size however the node is scaled.
  float sx = std::hypot(world.a, world.b), sy = std::hypot(world.c, world.d);
  // A node scaled to nothing shows nothing, and the sizes below are divided by these factors.
  if (sx < 1e-6f || sy < 1e-6f) return;
  if (!shapeParts(look.shape).empty()) {
    drawShape(px, r, look.shape, look.fill, tint, opacity);
    if (look.label.empty()) return;
    // The name sits on a dark plate across the silhouette's foot, so it reads on any colour.
    float plateH = std::min(h * 0.3f, 30.f / sy);
    Rect plate{r.minX() + w * 0.08f, r.minY() + h * 0.02f, w * 0.84f, plateH};
    SDL_Vertex v[4];
    quad(px, plate, {0, 0, 0, static_cast<Uint8>(opacity * 3 / 5)}, v);
    emit(nullptr, v, 1);
    drawPlaceholderLabel(world, plate, plate.size.width * sx, plate.size.height * sy, sy,
                         look.label, modulate(look.text, tint, opacity), 0.62f);
    return;
  }
  // An effect is a faint fill inside a clear outline; anything else a solid box.
  uint8_t fillAlpha = look.translucent ? static_cast<uint8_t>(opacity * 2 / 9) : opacity;
  // At an opacity of 180 an effect's fill gets 40 and its outline 144.
  uint8_t lineAlpha = look.translucent ? static_cast<uint8_t>(opacity * 4 / 5) : opacity;
  SDL_Vertex v[5 * 4];
  quad(px, r, modulate(look.fill, tint, fillAlpha), v);
  // Two design points on screen: in a node scaled by 4 that is half a unit. A quarter of the box
  // is the limit, so the borders of a tiny box cannot meet across it.
  float bx = std::min(2.0f / sx, w / 4), by = std::min(2.0f / sy, h / 4);
  SDL_Color bc = modulate(look.border, tint, lineAlpha);
  quad(px, {r.minX(), r.minY(), w, by}, bc, v + 4);
  quad(px, {r.minX(), r.maxY() - by, w, by}, bc, v + 8);
  // The side strips run between the top and bottom ones. If they overlapped at the corners, a
  // translucent outline would be blended twice there.
  quad(px, {r.minX(), r.minY() + by, bx, h - 2 * by}, bc, v + 12);
  quad(px, {r.maxX() - bx, r.minY() + by, bx, h - 2 * by}, bc, v + 16);
  emit(nullptr, v, 5);
  if (look.label.empty()) return;
  float sw = (w - 2 * bx) * sx, sh = (h - 2 * by) * sy;  // the inner box on screen
  drawPlaceholderLabel(world, r, sw, sh, sy, look.label,
                       modulate(look.translucent ? look.border : look.text, tint, lineAlpha));
}

void SdlRenderer::drawShape(const Affine& px, const Rect& r, PlaceholderShape shape, Color3B fill,
                            Color3B tint, uint8_t opacity) {
  const std::vector<ShapePart>& parts = shapeParts(shape);
  SDL_Vertex v[4];
  for (const ShapePart& part : parts) {
    auto ch = [&](uint8_t c) {
      // A shade above 1 lightens the part, and the clamp stops a bright channel from wrapping
      // round to a dark one.
      return static_cast<uint8_t>(std::clamp(static_cast<float>(c) * part.shade, 0.f, 255.f));
    };
    SDL_Color col = modulate({ch(fill.r), ch(fill.g), ch(fill.b)}, tint, opacity);
    for (int i = 0; i < 4; ++i) {
      // Stretches the unit square over the rectangle, so the corner (0.5, 1) lands in the middle
      // of the top edge.
      Vec2 at{r.minX() + part.corners[i].x * r.size.width,
              r.minY() + part.corners[i].y * r.size.height};
      Vec2 p = px.apply(at);
      v[i].position = {p.x, p.y};
      v[i].color = col;
      v[i].tex_coord = {0, 0};
    }
    emit(nullptr, v, 1);
  }
}

void SdlRenderer::drawPlaceholderLabel(const Affine& world, const Rect& r, float sw, float sh,
                                       float sy, const std::string& label, SDL_Color color,
                                       float fraction) {
  // A box less than 8 design points wide or high on screen has no room for readable text.
  if (sw < 8 || sh < 8) return;
  // The label reads upright and unmirrored whatever the node's scale: it is laid out in a frame
  // at the box's centre whose up is the node's up.
  Vec2 centre = world.apply({r.midX(), r.midY()});
  // Dividing the node's up axis by its length removes the scale. The x axis below is then that
  // direction turned clockwise by a quarter, which cannot mirror, so a node flipped in x still
  // shows its label the right way round.
  float upX = world.c / sy, upY = world.d / sy;
  Affine frame;
  frame.a = upY;
  frame.b = -upX;
  frame.c = upX;
  frame.d = upY;
  frame.tx = centre.x;
  frame.ty = centre.y;
  // The label shrinks until it fits the box (down to a readable minimum). The fitted layout
  // is kept, since placeholders are drawn every frame; the first size tried is a whole number
  // of pixels, so that the key holds everything the layout depends on.
  int maxWidth = static_cast<int>((sw - 4) * scale_);
  int boxHeight = static_cast<int>(sh * scale_);
  // With a fraction of 0.62 a plate 30 points high gives 18.6 points, which lies within the limits
  // of 9 and 22 and becomes 19 pixels at scale 1.
  const long firstPixels = std::lround(
      std::clamp(std::max(sh * fraction, std::min(sh * 0.55f, 16.f)), 9.f, 22.f) * scale_);
  std::string key = label + '\x1f' + std::to_string(firstPixels) + ':' + std::to_string(maxWidth) +
                    'x' + std::to_string(boxHeight) + '@' + std::to_string(scale_);
  auto it = placeholderLayouts_.find(key);
  if (it == placeholderLayouts_.end()) {
    // A simple bound on memory: beyond 4096 entries all are dropped, and the labels still on
    // screen are laid out again as they are drawn.
    if (placeholderLayouts_.size() > 4096) placeholderLayouts_.clear();
    TextLayout layout;
    // Goes down two points at a time until the label takes at most two lines and fits the height.
    // From 19 points it tries 17, 15, 13, 11 and 9, and the last is kept even if it does not fit.
    for (float size = static_cast<float>(firstPixels) / scale_;; size -= 2) {
      layout = glyphs_.layout("", std::max(1, static_cast<int>(std::lround(size * scale_))), label,
                              maxWidth);
      if (size <= 9 || (layout.height() <= boxHeight && layout.lines.size() <= 2)) break;
    }
    // The stored layouts point at Glyph entries inside glyphs_, so they are valid only as long as
    // the atlas keeps those entries.
    it = placeholderLayouts_.emplace(std::move(key), std::move(layout)).first;
  }
  // The frame's origin is the box's centre, so the box runs from minus half to plus half its size,
  // with the text centred both ways.
  drawLayout(frame, it->second, {-sw / 2, -sh / 2, sw, sh}, 1, 1, color);
}

void SdlRenderer::drawLayout(const Affine& world, const TextLayout& layout, const Rect& box,
                             int hAlign, int vAlign, SDL_Color color) {
  if (layout.lines.empty() || color.a == 0) return;
  // Layouts are measured in output pixels while quads are built in design points, so each pixel
  // measure is multiplied by this.
  float inv = 1.0f / scale_;
  float blockHeight = static_cast<float>(layout.height()) * inv;
  // 0 aligns to the top, 2 to the bottom, anything else to the middle. The horizontal choice below
  // works the same way, with left, right and centre.
  float top = vAlign == 0   ? box.maxY()
              : vAlign == 2 ? box.minY() + blockHeight
                            : box.midY() + blockHeight / 2;
  Affine px = toPixels(world);
  // Unscaled, unrotated text is snapped to whole pixels so glyphs stay sharp.
  bool snap = std::fabs(px.b) < 1e-4f && std::fabs(px.c) < 1e-4f &&
              std::fabs(px.a - scale_) < 1e-4f && std::fabs(px.d + scale_) < 1e-4f;
  constexpr float kPage = GlyphAtlas::kPageSize;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const TextLine& line = layout.lines[i];
    float lineTop = top - static_cast<float>(i) * static_cast<float>(layout.lineSkip) * inv;
    float lineWidth = static_cast<float>(line.width) * inv;
    float x0 = hAlign == 0   ? box.minX()
               : hAlign == 2 ? box.maxX() - lineWidth
                             : box.midX() - lineWidth / 2;
    for (auto& [white, pen] : line.glyphs) {
      // Spaces have no bitmap. Their advance is already in the pen positions of the glyphs after
      // them.
      if (!white->page) continue;
      const Glyph* g = white;
      SDL_Color c = color;
      if (software_ && (c.r != 255 || c.g != 255 || c.b != 255)) {
        g = glyphs_.coloured(*white, c);
        // The coloured glyph already holds its colour, so drawing it with white avoids tinting it
        // twice. When coloured() hands back the white glyph, the tint stays and the copy does the
        // colouring.
        if (g != white) c = {255, 255, 255, c.a};
      }
      float gw = static_cast<float>(g->src.w) * inv, gh = static_cast<float>(g->src.h) * inv;
      float gx = x0 + static_cast<float>(pen + g->offsetX) * inv;
      SDL_Vertex v[4];
      quad(px, {gx, lineTop - gh, gw, gh}, c, v);
      if (snap) {
        // All four corners move by the same amount, so the glyph keeps its exact size.
        // copyDirect() depends on this: it refuses glyphs that are not on whole pixels.
        float dx = std::round(v[3].position.x) - v[3].position.x;
        float dy = std::round(v[3].position.y) - v[3].position.y;
        for (auto& q : v) {
          q.position.x += dx;
          q.position.y += dy;
        }
      }
      float u0 = static_cast<float>(g->src.x) / kPage;
      float u1 = static_cast<float>(g->src.x + g->src.w) / kPage;
      float t0 = static_cast<float>(g->src.y) / kPage;
      float t1 = static_cast<float>(g->src.y + g->src.h) / kPage;
      v[0].tex_coord = {u0, t1};
      v[1].tex_coord = {u1, t1};
      v[2].tex_coord = {u1, t0};
      v[3].tex_coord = {u0, t0};
      emit(g->page, v, 1);
    }
  }
}

void SdlRenderer::drawText(const Affine& world, const std::string& text, const Rect& box,
                           const TextStyle& style, uint8_t opacity) {
  if (text.empty() || opacity == 0) return;
  int pixelSize = std::max(1, static_cast<int>(std::lround(style.size * scale_)));
  // Text wraps only in a box with room for more than one line (a text area); a one-line label
  // narrower than its text overflows its box instead. A box as wide as the text must not wrap
  // through rounding: allow two pixels.
  int maxWidth = 0;
  // With a line skip of 20 pixels the box must be at least 30 pixels high before text wraps.
  // Without a font, maxWidth stays 0 and means no wrapping.
  if (TTF_Font* f = glyphs_.font(style.font, pixelSize);
      f && box.size.width > 0 && box.size.height * scale_ >= 1.5f * TTF_FontLineSkip(f)) {
    maxWidth = static_cast<int>(std::ceil(box.size.width * scale_)) + 2;
  }
  TextLayout layout = glyphs_.layout(style.font, pixelSize, text, maxWidth);
  drawLayout(world, layout, box, style.hAlign, style.vAlign,
             {style.color.r, style.color.g, style.color.b, opacity});
}

Size SdlRenderer::measureText(const std::string& text, const TextStyle& style) {
  int pixelSize = std::max(1, static_cast<int>(std::lround(style.size * scale_)));
  // A width of 0 turns wrapping off, so the result is the text's natural size, with line breaks
  // only where the text has them.
  TextLayout layout = glyphs_.layout(style.font, pixelSize, text, 0);
  if (layout.lines.empty()) {
    // No font: a rough estimate keeps layouts usable.
    float n = static_cast<float>(decodeUtf8(text).size());
    // Counted in code points, not bytes: three characters at size 20 give 36 x 24, whether they
    // take one byte each or three.
    return {n * style.size * 0.6f, style.size * 1.2f};
  }
  return {static_cast<float>(layout.width()) / scale_,
          static_cast<float>(layout.height()) / scale_};
}

void SdlRenderer::beginStencil(bool inverted) {
  // Levels stay allocated between clips and frames, so their buffers are reused; that is why each
  // field has to be reset below.
  if (depth_ == levels_.size()) levels_.push_back(std::make_unique<ClipLevel>());
  ClipLevel& level = *levels_[depth_++];
  level.inverted = inverted;
  level.content = false;
  level.mask.clear();
  level.batches.clear();
}

void SdlRenderer::beginClippedContent() {
  // From here on route() stores quads as content and no longer as mask. Without an open level the
  // call does nothing.
  if (depth_ > 0) levels_[depth_ - 1]->content = true;
}

// Tries to express the mask as plain rectangles, which is possible only when its quads all lie
// along the axes, upright or turned by a quarter. One tilted quad makes it return false, and the
// clip then goes through a mask texture.
bool SdlRenderer::maskRects(const ClipLevel& level, std::vector<SDL_Rect>& out) const {
  size_t quads = level.mask.size() / 4;
  if (quads > kMaxScissorQuads) return false;
  std::vector<SDL_Rect> rects;
  for (size_t q = 0; q < quads; ++q) {
    const SDL_Vertex* v = &level.mask[q * 4];
    auto& p0 = v[0].position;
    auto& p1 = v[1].position;
    auto& p2 = v[2].position;
    auto& p3 = v[3].position;
    bool upright = near(p0.y, p1.y) && near(p2.y, p3.y) && near(p0.x, p3.x) && near(p1.x, p2.x);
    bool quarter = near(p0.x, p1.x) && near(p2.x, p3.x) && near(p0.y, p3.y) && near(p1.y, p2.y);
    if (!upright && !quarter) return false;
    float x0 = std::min({p0.x, p1.x, p2.x, p3.x}), x1 = std::max({p0.x, p1.x, p2.x, p3.x});
    float y0 = std::min({p0.y, p1.y, p2.y, p3.y}), y1 = std::max({p0.y, p1.y, p2.y, p3.y});
    int ix0 = static_cast<int>(std::lround(x0)), ix1 = static_cast<int>(std::lround(x1));
    int iy0 = static_cast<int>(std::lround(y0)), iy1 = static_cast<int>(std::lround(y1));
    // Quads that round to no area are dropped. A mask without any area gives an empty region and
    // hides the content; inverted, it gives the whole window and shows all of it.
    if (ix1 > ix0 && iy1 > iy0) rects.push_back({ix0, iy0, ix1 - ix0, iy1 - iy0});
  }
  out = disjointRegion(rects, level.inverted, outWidth_, outHeight_);
  return true;
}

void SdlRenderer::endStencil() {
  if (depth_ == 0) return;
  // The level is closed before its content is sent on, so emit() passes it to the level outside,
  // or to the screen when there is none. Nested clips work through this step.
  ClipLevel& level = *levels_[--depth_];
  std::vector<SDL_Rect> region;
  if (!maskRects(level, region)) {
    if (SDL_RenderTargetSupported(renderer_)) {
      compositeThroughMask(level);
      return;
    }
    // No render targets: clip to the bounding boxes of the mask quads instead.
    std::vector<SDL_Rect> boxes;
    for (size_t q = 0; q + 3 < level.mask.size(); q += 4) {
      float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
      for (size_t k = q; k < q + 4; ++k) {
        x0 = std::min(x0, level.mask[k].position.x);
        x1 = std::max(x1, level.mask[k].position.x);
        y0 = std::min(y0, level.mask[k].position.y);
        y1 = std::max(y1, level.mask[k].position.y);
      }
      boxes.push_back({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                       static_cast<int>(y1 - y0)});
    }
    region = disjointRegion(boxes, level.inverted, outWidth_, outHeight_);
  }
  ++stats_.scissorClips;
  for (const SDL_Rect& r : region) {
    for (size_t i = 0; i < level.batches.count; ++i) {
      const Batch& b = level.batches.items[i];
      // Content that already carries a clip from an inner level is held to both, so nested clips
      // narrow each other.
      auto clip = intersect(b.clip, r);
      if (clip->w <= 0 || clip->h <= 0 || b.vertices.empty()) continue;
      // The content is replayed in order for each rectangle. The rectangles do not overlap, so a
      // translucent quad is not blended twice on any pixel.
      emit(b.texture, b.vertices.data(), b.vertices.size() / 4, clip);
    }
  }
}

// Hands out a texture of the output's size from the pool, or makes one. It stays taken until
// releaseTexture() or the next beginFrame().
SDL_Texture* SdlRenderer::acquireTexture(SDL_TextureAccess access) {
  for (auto& p : pool_) {
    if (!p.inUse && p.access == access && p.width == outWidth_ && p.height == outHeight_) {
      p.inUse = true;
      return p.texture;
    }
  }
  SDL_Texture* t =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, outWidth_, outHeight_);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  pool_.push_back({t, access, outWidth_, outHeight_, true});
  return t;
}

void SdlRenderer::releaseTexture(SDL_Texture* texture) {
  for (auto& p : pool_) {
    if (p.texture == texture) p.inUse = false;
  }
}

// Clips by an arbitrary shape: draws the content into a texture and reads it back, draws the mask
// into the same texture and reads that back, then combines the two on the CPU and queues the
// result as one picture. Reading pixels back is slow, so this is used only when maskRects() cannot
// give rectangles.
void SdlRenderer::compositeThroughMask(ClipLevel& level) {
  ++stats_.maskedClips;
  SDL_Texture* target = acquireTexture(SDL_TEXTUREACCESS_TARGET);
  SDL_Texture* result = acquireTexture(SDL_TEXTUREACCESS_STREAMING);
  if (!target || !result) {
    log("renderer: cannot make mask textures: %s", SDL_GetError());
    if (target) releaseTexture(target);
    if (result) releaseTexture(result);
    return;
  }
  size_t pixels = static_cast<size_t>(outWidth_) * static_cast<size_t>(outHeight_);
  readBack_.assign(pixels, 0);
  maskBack_.assign(pixels, 0);
  SDL_SetRenderTarget(renderer_, target);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  submit(level.batches);
  // submit() leaves the clip of its last batch set, and the mask drawn next would be cut by it.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, readBack_.data(),
                       outWidth_ * 4);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);  // the content's fills changed it
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  scratch_ = level.mask;
  // The mask counts by its shape alone. Opaque white makes the alpha read back say whether a pixel
  // is inside, whatever colour or opacity the mask was drawn with.
  for (auto& v : scratch_) v.color = {255, 255, 255, 255};
  size_t quads = scratch_.size() / 4;
  SDL_RenderGeometry(renderer_, nullptr, scratch_.data(), static_cast<int>(scratch_.size()),
                     quadIndices(quads), static_cast<int>(quads * 6));
  SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, maskBack_.data(),
                       outWidth_ * 4);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // Its pixels are in readBack_ and maskBack_ by now, so another clip in this frame may use the
  // texture. The result texture stays taken, since its quad is not painted until later.
  releaseTexture(target);
  for (size_t i = 0; i < pixels; ++i) {
    // A pixel is either in or out, so clip edges are hard. With an inverted level the pixels
    // inside the shape are the ones removed.
    bool inside = (maskBack_[i] >> 24) >= 128;
    Uint32 c = readBack_[i];
    Uint32 a = c >> 24;
    if (inside == level.inverted || a == 0) {
      readBack_[i] = 0;
      continue;
    }
    // Drawn over transparent black, the colours came out multiplied by their alpha.
    Uint32 r = std::min<Uint32>(255, ((c >> 16) & 0xFF) * 255 / a);
    // At alpha 128 a stored 100 becomes 100 * 255 / 128 = 199. Without this step the alpha would
    // darken the colour a second time when the result is blended, and the limit of 255 catches
    // values that rounding pushes over.
    Uint32 g = std::min<Uint32>(255, ((c >> 8) & 0xFF) * 255 / a);
    Uint32 b = std::min<Uint32>(255, (c & 0xFF) * 255 / a);
    readBack_[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  SDL_UpdateTexture(result, nullptr, readBack_.data(), outWidth_ * 4);
  SDL_Vertex v[4];
  float w = static_cast<float>(outWidth_), h = static_cast<float>(outHeight_);
  // Already in pixels and so not passed through toPixels(), but in the corner order of quad():
  // bottom left first, where y equals the window's height.
  v[0] = {{0, h}, {255, 255, 255, 255}, {0, 1}};
  v[1] = {{w, h}, {255, 255, 255, 255}, {1, 1}};
  v[2] = {{w, 0}, {255, 255, 255, 255}, {1, 0}};
  v[3] = {{0, 0}, {255, 255, 255, 255}, {0, 0}};
  emit(result, v, 1);
}

}  // namespace eng::sdl
