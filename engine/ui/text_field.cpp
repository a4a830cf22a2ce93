/*
 * Holds a field's text and decides which single field is attached for input. g_attached names that
 * field, and attaching another detaches the first. Typed text comes in through insertText and
 * deleteBackward, which do nothing on a detached field, while setText works at any time and sends
 * no event. Length limits and deletion work on whole UTF-8 characters, not bytes.
 */
#include "engine/ui/text_field.h"

#include "engine/ui/label.h"
#include "engine/ui/utf8.h"

namespace eng {

namespace {
TextField* g_attached = nullptr;

// Covers the ASCII controls, DEL and the range 0x80 to 0x9F.
bool isControl(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }
}  // namespace

std::string cleanTypedText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    size_t n = utf8::decode(text, i, cp);
    // A byte that does not decode is skipped alone, so reading picks up again at the next valid
    // character.
    if (n == 0) {
      ++i;
      continue;
    }
    if (!isControl(cp)) out.append(text, i, n);
    i += n;
  }
  return out;
}

TextField::TextField() {
  touchEnabled_ = true;
  style_.size = 20;
  style_.hAlign = 0;
  setContentSize({200, 30});
}

TextField::~TextField() {
  // Without this, g_attached would point at a destroyed field.
  if (g_attached == this) g_attached = nullptr;
}

RefPtr<TextField> TextField::create(const std::string& placeholder, const std::string& font,
                                    float size) {
  auto f = make<TextField>();
  f->setPlaceHolder(placeholder);
  f->setFontName(font);
  f->setFontSize(size);
  return f;
}

// Zero or less means no limit. Text already in the field is not cut.
void TextField::setMaxLength(int length) { maxLength_ = length > 0 ? length : 0; }

void TextField::setText(const std::string& text) {
  // The cleaned copy is made before text_ is cleared, so the field's own text can be passed in.
  std::string clean = cleanTypedText(text);
  text_.clear();
  size_t kept = 0;
  for (size_t i = 0; i < clean.size();) {
    if (maxLengthEnabled_ && maxLength_ > 0 && kept >= static_cast<size_t>(maxLength_)) break;
    uint32_t cp;
    size_t n = utf8::decode(clean, i, cp);
    text_.append(clean, i, n);
    i += n;
    ++kept;
  }
}

TextField* TextField::attachedField() { return g_attached; }

void TextField::attachWithIME() {
  if (attached_) return;
  // The other field finishes detaching, its event included, before this one becomes attached.
  if (g_attached && g_attached != this) g_attached->detachWithIME();
  attached_ = true;
  g_attached = this;
  setFocused(true);
  emitField(TextFieldEventType::AttachWithIME);
}

void TextField::detachWithIME() {
  if (!attached_) return;
  attached_ = false;
  if (g_attached == this) g_attached = nullptr;
  setFocused(false);
  emitField(TextFieldEventType::DetachWithIME);
}

size_t TextField::insertText(const std::string& typed) {
  if (!attached_) return 0;
  // A listener called below may release the field, which is still needed for detachWithIME.
  RefPtr<TextField> keep(this);
  size_t have = utf8Length(text_), kept = 0;
  bool end = false;
  for (size_t i = 0; i < typed.size();) {
    uint32_t cp;
    size_t n = utf8::decode(typed, i, cp);
    if (n == 0) {
      ++i;
      continue;
    }
    // A line break ends input and the rest is dropped: "ab\ncd" adds "ab", sends one InsertText,
    // then detaches and returns 2.
    if (cp == '\n' || cp == '\r') {
      end = true;
      break;
    }
    if (!isControl(cp)) {
      if (maxLengthEnabled_ && maxLength_ > 0 && have >= static_cast<size_t>(maxLength_)) break;
      text_.append(typed, i, n);
      ++have;
      ++kept;
    }
    i += n;
  }
  if (kept) emitField(TextFieldEventType::InsertText);
  if (end) detachWithIME();
  return kept;
}

void TextField::deleteBackward() {
  if (!attached_ || text_.empty()) return;
  // Step back over continuation bytes to the start of the last character.
  size_t i = text_.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
  // For "é", stored as C3 A9, the step back ends on C3 and both bytes go.
  text_.erase(i);
  emitField(TextFieldEventType::DeleteBackward);
}

void TextField::onTouchEnded(const Touch& t) {
  // Read before the base handler runs, so the result reflects the touch as it was when it ended.
  bool inside = touching_ && containsWorldPoint(t.location);
  RefPtr<TextField> keep(this);
  Widget::onTouchEnded(t);
  if (inside && isEnabledInTree()) attachWithIME();
}

void TextField::onExit() {
  // A field that leaves the screen stops taking input.
  if (attached_) {
    // The state is cleared by hand rather than through detachWithIME, so no DetachWithIME event is
    // sent.
    attached_ = false;
    if (g_attached == this) g_attached = nullptr;
    setFocused(false);
  }
  Widget::onExit();
}

void TextField::emitField(TextFieldEventType type) {
  if (!fieldListener_) return;
  RefPtr<TextField> keep(this);
  // Calling a copy lets the listener replace or clear itself while it runs.
  TextFieldEventCallback cb = fieldListener_;
  cb(this, type);
}

void TextField::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  Size s = getContentSize();
  Rect box(0, 0, s.width, s.height);
  if (text_.empty()) {
    if (placeholder_.empty()) return;
    TextStyle dim = style_;
    dim.color = {160, 160, 160};
    r.drawText(world, placeholder_, box, dim, opacity);
    return;
  }
  if (password_)
    r.drawText(world, std::string(utf8Length(text_), '*'), box, style_, opacity);
  else
    r.drawText(world, text_, box, style_, opacity);
}

}  // namespace eng
