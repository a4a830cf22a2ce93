#pragma once
// The node tree drawn through an SDL_Renderer (GPU or software). Every shape is a quad in node
// space mapped through the world transform to window pixels, so rotation, mirrored scale and
// anchors come for free; quads of the same texture are batched into one geometry call.
// Internal to the back end (it needs the SDL headers); users go through OffscreenRenderer or
// SdlHost. Clipping records the clipped draws and replays them under scissor rectangles when the
// mask is made of axis-aligned rectangles, else composites them through a mask read back to the
// CPU.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/sdl/glyph_atlas.h"
#include "engine/backend/sdl/render_stats.h"
#include "engine/core/renderer.h"

namespace eng::sdl {

// A quad in the renderer's list of batches.
struct QuadPosition {
  size_t batch = 0, quad = 0;
};

class SdlRenderer : public Renderer {
 public:
  // Draws through `renderer` (not owned; must outlive this object).
  explicit SdlRenderer(SDL_Renderer* renderer);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  void beginFrame(Color4B clear) override;
  void endFrame() override;
  void drawRect(const Affine& world, const Rect& rect, Color4B color) override;
  void drawImage(const Affine& world, const std::string& image, const Rect& rect, Color3B tint,
                 uint8_t opacity, const std::string& placeholderLabel) override;
  void drawParticle(const Affine& world, const std::string& image, const Rect& rect, Color3B tint,
                    uint8_t opacity) override;
  void drawAnimated(const Affine& world, const std::string& image, const Rect& rect, Color3B tint,
                    uint8_t opacity, const std::string& placeholderLabel,
                    const std::string& movement, float progress) override;
  void drawText(const Affine& world, const std::string& text, const Rect& box,
                const TextStyle& style, uint8_t opacity) override;
  Size measureText(const std::string& text, const TextStyle& style) override;
  void beginStencil(bool inverted) override;
  void beginClippedContent() override;
  void endStencil() override;

  SDL_Renderer* sdlRenderer() const { return renderer_; }
  // Pixels per design point (window height / 768).
  float scale() const { return scale_; }
  GlyphAtlas& glyphs() { return glyphs_; }
  // Whether a picture would be drawn from a file (false: placeholder).
  bool hasPicture(const std::string& image);
  // Drops the loaded pictures (they are loaded again on next use).
  void forgetPictures();

  // The target keeps its pixels from one frame to the next (an offscreen surface): a frame then
  // redraws only the regions whose quads changed since the last one. Off by default, since a
  // window's back buffer is not kept after it is shown.
  void setKeepsFrame(bool keeps);
  // Draws the next frame whole (after the target's pixels were changed from outside).
  void redrawAll() { lastKept_ = false; }
  // The software renderer's own target surface (32-bit ARGB, unlocked): fills, turned fills and
  // unscaled glyphs are written into its pixels directly, since SDL's software fills, triangles
  // and blended copies cost several times more (a blended pixel about 2 ns, an opaque rectangle
  // a large cost per row). Null or anything else: everything goes through SDL.
  void setDirectTarget(SDL_Surface* surface);

  using Stats = RenderStats;
  const Stats& lastFrameStats() const { return lastStats_; }

 private:
  // Quads (four vertices each) of one texture under one clip rectangle.
  struct Batch {
    SDL_Texture* texture = nullptr;
    std::optional<SDL_Rect> clip;
    std::vector<SDL_Vertex> vertices;
  };
  // A list of batches whose storage is kept from frame to frame.
  struct BatchList {
    std::vector<Batch> items;
    size_t count = 0;
    void clear();
    void append(SDL_Texture* texture, const std::optional<SDL_Rect>& clip, const SDL_Vertex* v,
                size_t vertexCount);
  };
  struct ClipLevel {
    bool inverted = false;
    bool content = false;          // past beginClippedContent
    std::vector<SDL_Vertex> mask;  // quads, four vertices each, in pixels
    BatchList batches;
  };
  struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };
  struct Source {
    SDL_Texture* texture = nullptr;
    float texWidth = 1, texHeight = 1;
    SDL_FRect rect{};
    bool rotated = false;
  };

  Affine toPixels(const Affine& world) const;
  // Four vertices: bottom-left, bottom-right, top-right, top-left of `r` in node space.
  void quad(const Affine& px, const Rect& r, SDL_Color color, SDL_Vertex out[4]) const;
  // Routes quads to the stencil mask being drawn, the clip being recorded or the screen.
  void emit(SDL_Texture* texture, const SDL_Vertex* v, size_t quadCount,
            const std::optional<SDL_Rect>& clip = std::nullopt);
  void route(SDL_Texture* texture, const SDL_Vertex* v, size_t quadCount,
             const std::optional<SDL_Rect>& clip);
  static bool quarterTurned(const SDL_Vertex* quad);
  bool needsTiling(SDL_Texture* texture, const SDL_Vertex* quad) const;
  void tile(SDL_Texture* texture, const SDL_Vertex* quad, std::vector<SDL_Vertex>& out);
  const Picture* picture(const std::string& file);
  std::optional<Source> resolve(const std::string& image);
  void drawPlaceholder(const Affine& world, const std::string& image, const Rect& rect,
                       Color3B tint, uint8_t opacity, const std::string& label,
                       bool animated = false);
  // A silhouette's pieces in the fill colour, scaled into `r`.
  void drawShape(const Affine& px, const Rect& r, PlaceholderShape shape, Color3B fill,
                 Color3B tint, uint8_t opacity);
  // The placeholder's label laid out in the box `inner` (on-screen size sw x sh).
  void drawPlaceholderLabel(const Affine& world, const Rect& inner, float sw, float sh, float sy,
                            const std::string& label, SDL_Color color, float fraction = 0.28f);
  void drawLayout(const Affine& world, const TextLayout& layout, const Rect& box, int hAlign,
                  int vAlign, SDL_Color color);
  // `region`: only the pixels inside it are drawn; `from`: the quads before it are skipped.
  void submit(const BatchList& list, const SDL_Rect* region = nullptr, QuadPosition from = {});
  // The window's pixels that no opaque fill of this frame overwrites, as disjoint rectangles.
  std::vector<SDL_Rect> uncovered() const;
  // The last opaque fill of this frame that covers all of `r` (the start when none does).
  QuadPosition coverOf(const SDL_Rect& r) const;
  // The regions where this frame's queue differs from the last frame's; false when the whole
  // frame must be drawn.
  bool changedRegions(std::vector<SDL_Rect>& out) const;
  void geometry(SDL_Texture* texture, const SDL_Vertex* v, size_t quads);
  // An axis-aligned quad whose picture is upright or mirrored, in one colour: a blit or fill.
  static bool upright(const SDL_Vertex* quad);
  void blit(SDL_Texture* texture, const SDL_Vertex* quad);
  // An unscaled copy of a glyph's kept pixels written into the direct target (SDL's software
  // copy of a small blended picture costs about a microsecond); false when it cannot.
  bool copyDirect(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color mod);
  // Sets the texture's colour and alpha modulation where they differ.
  static void setModulation(SDL_Texture* texture, SDL_Color color);
  void fill(const SDL_FRect& dst, SDL_Color color);
  void fillThroughSdl(const SDL_Rect& r, SDL_Color color);
  // Writes the fill into the direct target, blended as SDL blends a copy of a picture of that
  // colour (so the pixels match those of the copies they replace); false when it cannot.
  bool fillDirect(const SDL_Rect& r, SDL_Color color);
  // A quad of one colour written into the direct target (the pixels whose centres it holds),
  // since SDL's software triangles cost some 3 to 4 ns a pixel; false when it cannot.
  bool fillQuadDirect(const SDL_Vertex* quad);
  // Quads that are no rectangles: written directly when they can be, else as SDL geometry.
  void triangles(SDL_Texture* texture, const SDL_Vertex* v, size_t quads);
  // The direct target's pixels that may be written now (inside the clip in force), with SDL's
  // queued draws run first; false when there is no direct target in use.
  bool directBounds(SDL_Rect& bounds);
  // The pixels of `r` inside the clip rectangle in force (for the statistics).
  double clippedArea(const SDL_Rect& r) const;
  SDL_Texture* fillTile(SDL_Color color);
  // Mask region as disjoint pixel rectangles; false when a mask quad is not axis-aligned.
  bool maskRects(const ClipLevel& level, std::vector<SDL_Rect>& out) const;
  void compositeThroughMask(ClipLevel& level);
  SDL_Texture* acquireTexture(SDL_TextureAccess access);
  void releaseTexture(SDL_Texture* texture);
  const int* quadIndices(size_t quads);

  // A full-window opaque fill drawn first becomes the frame's clear colour instead of a second
  // pass over every pixel (screens with a full background save one full-window fill).
  bool takesTheClear(const SDL_Vertex* v, size_t quadCount, const std::optional<SDL_Rect>& clip,
                     bool opaque = true) const;

  // A full-window translucent black fill (a popup's dimmed backdrop) darkens what is queued
  // below it instead: its colours scaled by 1 - alpha give the same pixels as blending black
  // over them, without a blended pass over every pixel, which software blending makes costly.
  bool dimsTheFrame(const SDL_Vertex* v, const std::optional<SDL_Rect>& clip) const;
  void darkenQueued(uint8_t alpha);
  // A large opaque fill hides the upright quads queued below it that it covers whole: they are
  // made transparent, and submit() skips transparent upright quads (they would draw nothing).
  void hideCovered(const SDL_Vertex* fill);

  SDL_Renderer* renderer_;
  GlyphAtlas glyphs_;
  SDL_Color clear_{0, 0, 0, 0};
  bool firstQuad_ = false;
  int outWidth_ = 1024, outHeight_ = 768;
  float scale_ = 1;
  bool software_ = false;
  SDL_Surface* direct_ = nullptr;
  // While a frame is submitted to the direct target: its opaque fills (pixels and place in the
  // order, from the first quad), the place of the quad being drawn, and scratch pieces.
  struct Cover {
    SDL_Rect rect;
    size_t at;
  };
  bool trimming_ = false, coversReady_ = false;
  std::vector<Cover> covers_;
  std::vector<size_t> firstOf_;
  size_t ordinal_ = 0;
  std::vector<SDL_Rect> pieces_, next_;
  BatchList screen_;
  // The last frame's queue and clear colour, for the next frame's comparison.
  bool keepsFrame_ = false;
  bool lastKept_ = false;
  BatchList last_;
  SDL_Color lastClear_{0, 0, 0, 0};
  std::vector<std::unique_ptr<ClipLevel>> levels_;
  size_t depth_ = 0;
  std::unordered_map<std::string, Picture> pictures_;
  std::unordered_map<std::string, TextLayout> placeholderLayouts_;
  std::unordered_map<uint32_t, SDL_Texture*> fillTiles_;  // by ARGB
  struct PooledTexture {
    SDL_Texture* texture;
    SDL_TextureAccess access;
    int width, height;
    bool inUse;
  };
  std::vector<PooledTexture> pool_;
  std::vector<Uint32> readBack_, maskBack_;
  std::vector<int> quadIndices_;
  std::vector<SDL_Vertex> scratch_, tiled_;
  Stats stats_, lastStats_;
};

}  // namespace eng::sdl
