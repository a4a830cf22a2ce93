/*
 * Draws single characters into shared texture pages and sets text in lines from them. layout()
 * decodes UTF-8, asks glyph() for each code point and stores pointers to the cached entries with
 * their x positions, so entries in glyphs_ must stay in place for as long as a layout is used. On
 * a cache miss glyph() finds the font and lets render() draw white pixels, for which place() picks
 * a spot on a page. coloured() later adds a tinted entry for the same character through render().
 * The font file override is shared by all atlases in the process.
 */
#include "engine/backend/sdl/glyph_atlas.h"

#include <algorithm>
#include <vector>

#include "engine/services/log.h"

namespace eng::sdl {

namespace {
std::string& fontFileOverride() {
  static std::string path;
  return path;
}

constexpr int kPadding = 1;  // keeps neighbouring glyphs from bleeding when scaled

bool breaksWords(char32_t c) { return c == U' ' || c == U'\t'; }
// A line may also break after these inside a word ("head_" / "dragon").
bool breaksAfter(char32_t c) { return breaksWords(c) || c == U'_' || c == U'-' || c == U'/'; }
// ASCII only, so a line may break before or after a CJK character, while digits and other
// punctuation hold together with letters.
bool inWord(char32_t c) { return c < 0x80 && !breaksAfter(c); }
}  // namespace

std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  size_t i = 0, n = text.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80             ? 0
                : (b & 0xE0) == 0xC0 ? 1
                : (b & 0xF0) == 0xE0 ? 2
                : (b & 0xF8) == 0xF0 ? 3
                                     : -1;
    // A stray continuation byte, or a sequence cut off by the end of the text, costs one byte and
    // gives one U+FFFD; decoding resumes at the next byte.
    if (extra < 0 || n - i <= static_cast<size_t>(extra)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: C3 A9 has extra = 1 and mask 0x1F, giving 3, then
    // (3 << 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((c >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point for each sequence length. Overlong forms are refused: C0 80 would decode
    // to 0, below 0x80, and yields two U+FFFD, one per byte.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

int TextLayout::width() const {
  int w = 0;
  for (auto& l : lines) w = std::max(w, l.width);
  return w;
}

int TextLayout::height() const {
  if (lines.empty()) return 0;
  // The last line adds its font height, not a full skip: 3 lines with skip 20 and height 18 give
  // 58.
  return static_cast<int>(lines.size() - 1) * lineSkip + fontHeight;
}

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer) : renderer_(renderer) {
  if (TTF_Init() != 0) log("text: SDL_ttf failed to start: %s", TTF_GetError());
}

// Finds the copy render() kept under the packed corner (x << 16 | y), so page coordinates must
// stay below 65536. Null when no copy was kept or when `at` is not the glyph's whole rectangle.
// Rows are at.w pixels long with no gap between them.
const Uint32* GlyphAtlas::glyphPixels(const SDL_Texture* page, const SDL_Rect& at) const {
  auto p = copies_.find(page);
  if (p == copies_.end()) return nullptr;
  auto c = p->second.find(static_cast<uint32_t>(at.x) << 16 | static_cast<uint32_t>(at.y));
  if (c == p->second.end() || c->second.w != at.w || c->second.h != at.h) return nullptr;
  return c->second.pixels.data();
}

// Fonts must be closed before TTF_Quit, and the renderer must still exist when the pages are
// destroyed.
GlyphAtlas::~GlyphAtlas() {
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  for (auto& p : pages_) SDL_DestroyTexture(p.texture);
  TTF_Quit();
}

void GlyphAtlas::setFontFile(const std::string& path) { fontFileOverride() = path; }

std::string GlyphAtlas::fontFile(const std::string&) {
  // Layout font names ("微软雅黑", "Arial", …) all resolve to the one CJK font.
  return fontFileOverride().empty() ? std::string(kDefaultFont) : fontFileOverride();
}

// An id is the file's index in fontFiles_, so entries there must not be removed or reordered. A
// changed override gets another id, which keeps its glyphs apart from those of the earlier file.
int GlyphAtlas::fontId(const std::string& file) {
  auto [it, added] = fontIds_.emplace(file, static_cast<int>(fontFiles_.size()));
  if (added) fontFiles_.push_back(file);
  return it->second;
}

TTF_Font* GlyphAtlas::font(const std::string& fontName, int pixelSize) {
  return fontById(fontId(fontFile(fontName)), pixelSize);
}

TTF_Font* GlyphAtlas::fontById(int id, int pixelSize) {
  if (id < 0 || id >= static_cast<int>(fontFiles_.size())) return nullptr;
  pixelSize = std::clamp(pixelSize, 1, 512);
  auto key = std::make_pair(id, pixelSize);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Failure is remembered per file, not per size, so a bad file is tried and logged once instead
  // of for every character.
  if (failedFonts_.count(id)) return nullptr;
  const std::string& file = fontFiles_[static_cast<size_t>(id)];
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
  if (!f) {
    log("text: cannot open font \"%s\": %s", file.c_str(), TTF_GetError());
    failedFonts_[id] = true;
    return nullptr;
  }
  fonts_.emplace(key, f);
  return f;
}

// Fills a page in shelves, left to right and then downwards. A 10x20 glyph at x = 0 moves the
// cursor to 11 and makes the shelf at least 21 high. Only the newest page is tried; space left on
// older ones is not used again.
bool GlyphAtlas::place(int w, int h, Page*& page, SDL_Rect& at) {
  if (w + kPadding > kPageSize || h + kPadding > kPageSize) return false;
  auto fits = [&](Page& p) {
    if (p.cursorX + w + kPadding > kPageSize) {  // next shelf
      p.shelfY += p.shelfHeight;
      p.shelfHeight = 0;
      p.cursorX = 0;
    }
    if (p.shelfY + h + kPadding > kPageSize) return false;
    at = {p.cursorX, p.shelfY, w, h};
    p.cursorX += w + kPadding;
    p.shelfHeight = std::max(p.shelfHeight, h + kPadding);
    return true;
  };
  if (!pages_.empty() && fits(pages_.back())) {
    page = &pages_.back();
    return true;
  }
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     kPageSize, kPageSize);
  if (!t) {
    log("text: cannot create a glyph page: %s", SDL_GetError());
    return false;
  }
  // A new texture's contents are undefined, so it is cleared to transparent; otherwise the padding
  // around glyphs could show garbage.
  std::vector<Uint32> clear(static_cast<size_t>(kPageSize) * kPageSize, 0);
  SDL_UpdateTexture(t, nullptr, clear.data(), kPageSize * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  pages_.push_back({t, 0, 0, 0});
  page = &pages_.back();
  return fits(*page);
}

const Glyph* GlyphAtlas::glyph(const std::string& fontName, int pixelSize, char32_t cp) {
  // Clamped before the key is built, so sizes 600 and 512 share one entry.
  pixelSize = std::clamp(pixelSize, 1, 512);
  Key key{fontId(fontFile(fontName)), pixelSize, cp};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  TTF_Font* f = font(fontName, pixelSize);
  if (!f) return nullptr;
  Glyph g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
    // Not in the font: the replacement character stands in.
    if (cp != 0xFFFD) {
      // The copy keeps U+FFFD as its code point, so coloured() also draws the replacement
      // character. The check above ends the recursion when the font lacks that one too, leaving a
      // blank glyph.
      const Glyph* r = glyph(fontName, pixelSize, 0xFFFD);
      return &glyphs_.emplace(key, r ? *r : g).first->second;
    }
  }
  g.advance = advance;
  // Only ink left of the pen gives an offset: minx -2 gives -2, minx 3 gives 0.
  g.offsetX = std::min(0, minx);
  g.font = key.font;
  g.size = pixelSize;
  g.codePoint = cp;
  // A space has no ink and keeps a null page, yet its advance still moves the pen. The entry is
  // cached even if rendering fails.
  if (maxx > minx) render(f, cp, SDL_Color{255, 255, 255, 255}, g);
  return &glyphs_.emplace(key, g).first->second;
}

bool GlyphAtlas::render(TTF_Font* f, char32_t cp, SDL_Color color, Glyph& g) {
  SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, color);
  if (!s) return false;
  SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? s
                          : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  Page* page = nullptr;
  SDL_Rect at{};
  bool placed = argb && place(argb->w, argb->h, page, at);
  if (placed) {
    SDL_LockSurface(argb);
    SDL_UpdateTexture(page->texture, &at, argb->pixels, argb->pitch);
    if (keepsPixels_) {
      Copy& copy =
          copies_[page->texture][static_cast<uint32_t>(at.x) << 16 | static_cast<uint32_t>(at.y)];
      copy.w = at.w;
      copy.h = at.h;
      copy.pixels.resize(static_cast<size_t>(at.w) * static_cast<size_t>(at.h));
      // Copied row by row because the surface's pitch may be wider than at.w pixels.
      for (int y = 0; y < at.h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        std::copy(row, row + at.w, copy.pixels.begin() + static_cast<ptrdiff_t>(y) * at.w);
      }
    }
    SDL_UnlockSurface(argb);
    g.page = page->texture;
    g.src = at;
  }
  // Without a conversion argb and s are the same surface, which must be freed once.
  if (argb && argb != s) SDL_FreeSurface(argb);
  SDL_FreeSurface(s);
  return placed;
}

// Falls back to the white glyph when there is nothing to tint or rendering fails; a failure is not
// cached, so the next call tries again. Alpha takes no part in the key, since the glyph is drawn
// opaque.
const Glyph* GlyphAtlas::coloured(const Glyph& white, SDL_Color color) {
  uint32_t rgb = (uint32_t{color.r} << 16) | (uint32_t{color.g} << 8) | color.b;
  if (rgb == 0xFFFFFF || !white.page) return &white;
  Key key{white.font, white.size, white.codePoint, rgb};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
  Glyph g = white;
  g.page = nullptr;
  TTF_Font* f = fontById(white.font, white.size);
  if (!f || !render(f, white.codePoint, {color.r, color.g, color.b, 255}, g)) return &white;
  return &glyphs_.emplace(key, g).first->second;
}

TextLayout GlyphAtlas::layout(const std::string& fontName, int pixelSize, const std::string& text,
                              int maxWidth) {
  TextLayout out;
  TTF_Font* f = font(fontName, pixelSize);
  if (!f) return out;
  out.lineSkip = TTF_FontLineSkip(f);
  out.fontHeight = TTF_FontHeight(f);
  std::u32string chars = decodeUtf8(text);
  // Empty text still has one line and so a height; without a font there are no lines.
  out.lines.emplace_back();
  // Runs parallel to the current line's glyphs: both grow, shrink and move together, or the
  // indexes below go wrong.
  std::vector<char32_t> lineChars;  // code points of the current line, for word breaks
  for (char32_t c : chars) {
    if (c == U'\r') continue;
    if (c == U'\n') {
      out.lines.emplace_back();
      lineChars.clear();
      continue;
    }
    const Glyph* g = glyph(fontName, pixelSize, c);
    if (!g) continue;
    TextLine* line = &out.lines.back();
    // The line must already hold a glyph, so one wider than maxWidth still gets placed. Spaces
    // never start a new line; they run past the edge. A maxWidth of 0 or less turns wrapping off.
    if (maxWidth > 0 && !line->glyphs.empty() && line->width + g->advance > maxWidth &&
        !breaksWords(c)) {
      // Break at the last space when the break would split a word of Latin letters.
      size_t cut = line->glyphs.size();
      if (inWord(c) && inWord(lineChars.back())) {
        // With advances of 10 and maxWidth 50, "ab cdef" overflows at e: the space at index 2
        // gives cut = 3, "cd" moves down with shift 30 to x = 0 and 10, and e follows at 20. A
        // word with no break before it is split at the overflowing letter.
        for (size_t i = lineChars.size(); i-- > 1;) {
          if (breaksAfter(lineChars[i])) {
            cut = i + 1;
            break;
          }
        }
      }
      TextLine next;
      std::vector<char32_t> nextChars;
      if (cut < line->glyphs.size()) {
        int shift = line->glyphs[cut].second;
        for (size_t i = cut; i < line->glyphs.size(); ++i) {
          next.glyphs.emplace_back(line->glyphs[i].first, line->glyphs[i].second - shift);
          nextChars.push_back(lineChars[i]);
        }
        next.width = line->width - shift;
        line->glyphs.resize(cut);
        lineChars.resize(cut);
      }
      // Trailing spaces do not count towards the width of the line they end.
      int w = 0;
      for (size_t i = 0; i < line->glyphs.size(); ++i) {
        if (!breaksWords(lineChars[i])) {
          w = line->glyphs[i].second + line->glyphs[i].first->advance;
        }
      }
      line->width = w;
      out.lines.push_back(std::move(next));
      lineChars = std::move(nextChars);
      // push_back may have moved the lines, so the old pointer must not be used.
      line = &out.lines.back();
    }
    line->glyphs.emplace_back(g, line->width);
    line->width += g->advance;
    lineChars.push_back(c);
  }
  return out;
}

}  // namespace eng::sdl
