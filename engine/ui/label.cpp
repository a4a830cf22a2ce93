/*
 * Implements the text widgets and the size estimate they share. Setters that affect the extent
 * store their value and then call updateSize, so the content size is already current when draw
 * hands the text and that box to the renderer. Label keeps a ready-made style for drawing, while
 * the bitmap-font and atlas labels build theirs on each draw.
 */
#include "engine/ui/label.h"

#include <algorithm>

#include "engine/ui/utf8.h"

namespace eng {

size_t utf8Length(const std::string& text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    uint32_t cp;
    size_t n = utf8::decode(text, i, cp);
    // decode gives 0 for bytes it cannot read; stepping over one byte keeps the loop moving and
    // counts it as one.
    i += n ? n : 1;
  }
  return count;
}

Size estimateTextSize(const std::string& text, float fontSize) {
  // Empty text has no width but still takes the height of one line.
  if (text.empty()) return {0, fontSize * 1.2f};
  float widest = 0, line = 0;
  int lines = 1;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    size_t n = utf8::decode(text, i, cp);
    if (n == 0) {
      n = 1;
      // The replacement character is not ASCII, so an invalid byte is measured at full width.
      cp = 0xFFFD;
    }
    i += n;
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      continue;
    }
    line += fontSize * (cp < 0x80 ? 0.6f : 1.0f);
  }
  // The last line has no newline to close it, so it is compared here.
  widest = std::max(widest, line);
  return {widest, fontSize * 1.2f * static_cast<float>(lines)};
}

// Label

Label::Label() { updateSize(); }

RefPtr<Label> Label::create(const std::string& text, const std::string& font, float size) {
  auto l = make<Label>();
  l->setFontName(font);
  l->setFontSize(size);
  l->setText(text);
  return l;
}

void Label::setText(const std::string& text) {
  text_ = text;
  updateSize();
}

// No size update is needed, since the estimate does not depend on the font name.
void Label::setFontName(const std::string& font) { style_.font = font; }

void Label::setFontSize(float size) {
  // Zero and negative sizes become 1, which keeps the estimated height positive.
  style_.size = size > 0 ? size : 1;
  updateSize();
}

void Label::setColor(Color3B c) {
  Widget::setColor(c);
  // draw takes its colour from the style, so without this copy the text would keep its old colour.
  style_.color = c;
}

void Label::setTextAreaSize(Size s) {
  area_ = s;
  updateSize();
}

void Label::setTextHorizontalAlignment(TextHAlignment a) {
  hAlign_ = a;
  style_.hAlign = static_cast<int>(a);
}

void Label::setTextVerticalAlignment(TextVAlignment a) {
  vAlign_ = a;
  style_.vAlign = static_cast<int>(a);
}

void Label::updateSize() {
  // The area counts only when both sides are positive: {200, 0} still leaves the size to the text.
  if (area_.width > 0 && area_.height > 0)
    setContentSize(area_);
  else
    setContentSize(estimateTextSize(text_, style_.size));
}

void Label::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  if (text_.empty()) return;
  Size s = getContentSize();
  r.drawText(world, text_, Rect(0, 0, s.width, s.height), style_, opacity);
}

// Uses the setters so that the alignment fields and the style used for drawing change together,
// replacing the centred defaults of Label.
TextArea::TextArea() {
  setTextHorizontalAlignment(TextHAlignment::Left);
  setTextVerticalAlignment(TextVAlignment::Top);
}

// LabelBMFont

RefPtr<LabelBMFont> LabelBMFont::create(const std::string& text, const std::string& fntFile) {
  auto l = make<LabelBMFont>();
  l->setFntFile(fntFile);
  l->setText(text);
  return l;
}

void LabelBMFont::setFntFile(const std::string& fntFile) { fnt_ = fntFile; }

void LabelBMFont::setText(const std::string& text) {
  text_ = text;
  updateSize();
}

void LabelBMFont::setFontSize(float size) {
  size_ = size > 0 ? size : 1;
  updateSize();
}

void LabelBMFont::updateSize() { setContentSize(estimateTextSize(text_, size_)); }

void LabelBMFont::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  if (text_.empty()) return;
  TextStyle style;
  style.font = fnt_;
  style.size = size_;
  // The colour is read at draw time, so this class needs no setColor override as Label does.
  style.color = getColor();
  Size s = getContentSize();
  r.drawText(world, text_, Rect(0, 0, s.width, s.height), style, opacity);
}

// LabelAtlas

RefPtr<LabelAtlas> LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                                      int itemWidth, int itemHeight, const std::string& startChar) {
  auto l = make<LabelAtlas>();
  l->setProperty(text, charMapFile, itemWidth, itemHeight, startChar);
  return l;
}

void LabelAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startChar) {
  charMap_ = charMapFile;
  itemW_ = std::max(1, itemWidth);
  itemH_ = std::max(1, itemHeight);
  // Only the first byte of the start string is kept.
  start_ = startChar.empty() ? '0' : startChar[0];
  // Comes last because the size depends on the item dimensions set above: "1:30" with 10 x 16
  // items gives 40 x 16.
  setStringValue(text);
}

void LabelAtlas::setStringValue(const std::string& text) {
  text_ = text;
  updateSize();
}

void LabelAtlas::updateSize() {
  setContentSize({static_cast<float>(itemW_) * static_cast<float>(utf8Length(text_)),
                  static_cast<float>(itemH_)});
}

void LabelAtlas::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  if (text_.empty()) return;
  // The back end has no glyph strips of its own: it draws the characters as text in the box,
  // the char map name standing as the font.
  TextStyle style;
  style.font = charMap_;
  // The item height doubles as the font size.
  style.size = static_cast<float>(itemH_);
  style.color = getColor();
  Size s = getContentSize();
  r.drawText(world, text_, Rect(0, 0, s.width, s.height), style, opacity);
}

}  // namespace eng
