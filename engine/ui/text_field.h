#pragma once
// TextField: one line of typed text with a placeholder. A tap attaches the input method (the
// field becomes focused and takes typed text); detaching ends the input. Typed text is UTF-8:
// invalid bytes and control characters are dropped, a newline ends the input, and the max
// length counts characters (code points), never splitting one.

#include <functional>
#include <string>

#include "engine/core/renderer.h"
#include "engine/ui/widget.h"

namespace eng {

enum class TextFieldEventType { AttachWithIME, DetachWithIME, InsertText, DeleteBackward };
using TextFieldEventCallback = std::function<void(Ref* sender, TextFieldEventType type)>;

class TextField : public Widget {
 public:
  TextField();
  ~TextField() override;
  static RefPtr<TextField> create() { return make<TextField>(); }
  static RefPtr<TextField> create(const std::string& placeholder, const std::string& font,
                                  float size);
  const char* kind() const override { return "TextField"; }

  void setPlaceHolder(const std::string& text) { placeholder_ = text; }
  const std::string& getPlaceHolder() const { return placeholder_; }
  // Replaces the text (cleaned and cut to the max length like typed text).
  void setText(const std::string& text);
  void setString(const std::string& text) { setText(text); }
  const std::string& getStringValue() const { return text_; }
  const std::string& getString() const { return text_; }
  void setFontName(const std::string& font) { style_.font = font; }
  const std::string& getFontName() const { return style_.font; }
  void setFontSize(float size) { style_.size = size; }
  float getFontSize() const { return style_.size; }
  void setColor(Color3B c) override {
    Widget::setColor(c);
    style_.color = c;
  }
  // 0 means unlimited.
  void setMaxLengthEnabled(bool on) { maxLengthEnabled_ = on; }
  bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
  void setMaxLength(int length);
  int getMaxLength() const { return maxLength_; }
  void setPasswordEnabled(bool on) { password_ = on; }
  bool isPasswordEnabled() const { return password_; }
  void setTouchSize(Size s) { setSize(s); }

  // Input method: only an attached field takes typed text. Attaching one field detaches any
  // other attached field.
  void attachWithIME();
  void detachWithIME();
  bool isAttachedWithIME() const { return attached_; }
  // Typed input, as a keyboard delivers it. Returns the number of characters kept.
  size_t insertText(const std::string& typed);
  // Removes the last character (not byte).
  void deleteBackward();
  // The field that takes typed text now, if any.
  static TextField* attachedField();

  void addEventListenerTextField(TextFieldEventCallback cb) { fieldListener_ = std::move(cb); }
  template <class T>
  void addEventListenerTextField(T* target, void (T::*handler)(Ref*, TextFieldEventType)) {
    fieldListener_ = [target, handler](Ref* sender, TextFieldEventType type) {
      (target->*handler)(sender, type);
    };
  }

  void onTouchEnded(const Touch& t) override;
  void onExit() override;
  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

 private:
  void emitField(TextFieldEventType type);
  std::string placeholder_;
  std::string text_;
  TextStyle style_;
  bool maxLengthEnabled_ = false;
  int maxLength_ = 0;
  bool password_ = false;
  bool attached_ = false;
  TextFieldEventCallback fieldListener_;
};

// Keeps the valid UTF-8 code points of `text` that are not control characters.
std::string cleanTypedText(const std::string& text);

}  // namespace eng
