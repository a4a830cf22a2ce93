#pragma once
// Text widgets: Label (one line in a font), TextArea (several lines wrapped in a fixed box),
// LabelBMFont (a bitmap font file), LabelAtlas (digits from a fixed-size glyph strip).
// Sizes follow the text unless a text area size is set; without a back end measuring text the
// estimate is deterministic (see estimateTextSize).

#include <string>

#include "engine/core/renderer.h"
#include "engine/ui/widget.h"

namespace eng {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// Width and height of a text without a renderer: each code point is 0.6 x size wide when it is
// ASCII and 1 x size otherwise; lines are 1.2 x size high.
Size estimateTextSize(const std::string& text, float fontSize);
// Number of code points in UTF-8 text (invalid bytes count one each).
size_t utf8Length(const std::string& text);

class Label : public Widget {
 public:
  Label();
  static RefPtr<Label> create() { return make<Label>(); }
  static RefPtr<Label> create(const std::string& text, const std::string& font, float size);
  const char* kind() const override { return "Label"; }

  void setText(const std::string& text);
  void setString(const std::string& text) { setText(text); }
  const std::string& getStringValue() const { return text_; }
  const std::string& getString() const { return text_; }
  void setFontName(const std::string& font);
  const std::string& getFontName() const { return style_.font; }
  void setFontSize(float size);
  float getFontSize() const { return style_.size; }
  // Text colour (the node colour).
  void setColor(Color3B c) override;
  // A fixed box: the text is laid out inside it (and wrapped when it is a text area).
  void setTextAreaSize(Size s);
  Size getTextAreaSize() const { return area_; }
  void setTextHorizontalAlignment(TextHAlignment a);
  void setTextVerticalAlignment(TextVAlignment a);
  TextHAlignment getTextHorizontalAlignment() const { return hAlign_; }
  TextVAlignment getTextVerticalAlignment() const { return vAlign_; }
  const TextStyle& getTextStyle() const { return style_; }

  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

 protected:
  void updateSize();
  std::string text_;
  TextStyle style_;
  Size area_;  // zero: size follows the text
  TextHAlignment hAlign_ = TextHAlignment::Center;
  TextVAlignment vAlign_ = TextVAlignment::Center;
};

// Several lines in a fixed box; the back end wraps at the box width. Newlines in the text break
// lines. Its size is the box (set it with setSize or setTextAreaSize).
class TextArea : public Label {
 public:
  TextArea();
  static RefPtr<TextArea> create() { return make<TextArea>(); }
  const char* kind() const override { return "TextArea"; }
  void setSize(Size s) override { setTextAreaSize(s); }
};

class LabelBMFont : public Widget {
 public:
  LabelBMFont() = default;
  static RefPtr<LabelBMFont> create() { return make<LabelBMFont>(); }
  static RefPtr<LabelBMFont> create(const std::string& text, const std::string& fntFile);
  const char* kind() const override { return "LabelBMFont"; }

  void setFntFile(const std::string& fntFile);
  const std::string& getFntFile() const { return fnt_; }
  void setText(const std::string& text);
  void setString(const std::string& text) { setText(text); }
  const std::string& getStringValue() const { return text_; }
  const std::string& getString() const { return text_; }
  // Nominal glyph height used for the size estimate (the back end draws at this size).
  void setFontSize(float size);
  float getFontSize() const { return size_; }

  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

 private:
  void updateSize();
  std::string fnt_;
  std::string text_;
  float size_ = 24;
};

// Characters drawn from a strip of equal glyphs: glyph i of the strip shows the character
// startChar + i.
class LabelAtlas : public Widget {
 public:
  LabelAtlas() = default;
  static RefPtr<LabelAtlas> create() { return make<LabelAtlas>(); }
  static RefPtr<LabelAtlas> create(const std::string& text, const std::string& charMapFile,
                                   int itemWidth, int itemHeight, const std::string& startChar);
  const char* kind() const override { return "LabelAtlas"; }

  // Widths or heights below 1 are taken as 1; an empty start character means "0".
  void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                   int itemHeight, const std::string& startChar);
  void setStringValue(const std::string& text);
  void setString(const std::string& text) { setStringValue(text); }
  const std::string& getStringValue() const { return text_; }
  const std::string& getString() const { return text_; }
  const std::string& getCharMapFile() const { return charMap_; }
  int getItemWidth() const { return itemW_; }
  int getItemHeight() const { return itemH_; }
  char getStartChar() const { return start_; }

  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

 private:
  void updateSize();
  std::string text_;
  std::string charMap_;
  int itemW_ = 1, itemH_ = 1;
  char start_ = '0';
};

}  // namespace eng
