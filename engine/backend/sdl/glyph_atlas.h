#pragma once
// Glyphs rendered once through SDL2_ttf and kept in atlas pages, keyed by font, pixel size and
// code point, so a label costs one lookup per character instead of a surface per string.
// SDL2_ttf has no font fallback, so every font name maps to one CJK font that covers Latin.

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng::sdl {

struct Glyph {
  SDL_Texture* page = nullptr;  // null for blank glyphs (spaces)
  SDL_Rect src{};               // in the page
  int offsetX = 0;              // pen to the bitmap's left edge
  int advance = 0;
  int font = 0, size = 0;  // what it was rendered from
  char32_t codePoint = 0;
};

// One line of laid-out text: glyphs with their pen positions, in pixels.
struct TextLine {
  std::vector<std::pair<const Glyph*, int>> glyphs;
  int width = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  int lineSkip = 0;    // baseline to baseline
  int fontHeight = 0;  // height of one glyph bitmap
  int width() const;
  int height() const;  // (lines - 1) x lineSkip + fontHeight
};

class GlyphAtlas {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

  explicit GlyphAtlas(SDL_Renderer* renderer);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  // The font file every font name resolves to (the default unless set).
  static void setFontFile(const std::string& path);
  static std::string fontFile(const std::string& fontName);

  // Null when the font file cannot be opened (logged once per file).
  TTF_Font* font(const std::string& fontName, int pixelSize);
  // Null when the font is unavailable. Glyphs are white, to be tinted when drawn.
  const Glyph* glyph(const std::string& fontName, int pixelSize, char32_t codePoint);
  // The glyph rendered in a colour of its own: software blits of tinted glyphs are many times
  // slower than plain ones, and a screen uses few text colours.
  const Glyph* coloured(const Glyph& white, SDL_Color color);

  // Lays `text` out; lines break at "\n" and, when maxWidth > 0, before the character that
  // would overflow it (at the last space when the line has one and the break falls in a word).
  TextLayout layout(const std::string& fontName, int pixelSize, const std::string& text,
                    int maxWidth);

  // Glyphs rendered from now on keep a copy of their pixels, for copies made without SDL.
  void setKeepsPixels(bool keeps) { keepsPixels_ = keeps; }
  // The copy of the glyph at `at` in `page`, its rows one after the other; null when none is
  // kept there.
  const Uint32* glyphPixels(const SDL_Texture* page, const SDL_Rect& at) const;

  size_t glyphCount() const { return glyphs_.size(); }
  size_t pageCount() const { return pages_.size(); }

 private:
  struct Key {
    int font;
    int size;
    char32_t cp;
    uint32_t rgb = 0xFFFFFF;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return ((static_cast<size_t>(k.font) * 1000003u + static_cast<size_t>(k.size)) * 2654435761u ^
              static_cast<size_t>(k.cp)) *
                 31u ^
             k.rgb;
    }
  };
  // Renders `cp` in `color` into the atlas; false when it cannot.
  bool render(TTF_Font* f, char32_t cp, SDL_Color color, Glyph& g);
  struct Page {
    SDL_Texture* texture = nullptr;
    int shelfY = 0, shelfHeight = 0, cursorX = 0;
  };
  int fontId(const std::string& file);
  TTF_Font* fontById(int id, int pixelSize);
  bool place(int w, int h, Page*& page, SDL_Rect& at);

  SDL_Renderer* renderer_;
  bool keepsPixels_ = false;
  // The kept copies by page and place (x, y) in it, each glyph's rows together, since a
  // glyph's rows lie a page's width apart in the page.
  struct Copy {
    int w = 0, h = 0;
    std::vector<Uint32> pixels;
  };
  std::unordered_map<const SDL_Texture*, std::unordered_map<uint32_t, Copy>> copies_;
  std::map<std::string, int> fontIds_;
  std::vector<std::string> fontFiles_;
  std::map<std::pair<int, int>, TTF_Font*> fonts_;
  std::map<int, bool> failedFonts_;
  std::unordered_map<Key, Glyph, KeyHash> glyphs_;
  std::vector<Page> pages_;
};

// Decodes UTF-8; malformed bytes come out as U+FFFD so bad text never stops a label.
std::u32string decodeUtf8(const std::string& text);

}  // namespace eng::sdl
