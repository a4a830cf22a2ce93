#pragma once
// The one dialog of the game: a text with either one closing button (a message) or a confirm
// button running the caller's action and a cancel button (a question). The screen that opens
// it is its parent; an action reaches that screen through the dialog's parent and closes the
// dialog itself.

#include <functional>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

class Confirm : public eng::Layer {
 public:
  // Run when the confirm button's touch ends; `dialog` is this dialog, `sender` the button.
  using Action = std::function<void(Confirm* dialog, eng::Node* sender)>;

  static constexpr const char* kLayoutFile = "Export/UI/ConfirmMenu.ExportJson";
  // How far a message moves its single button, to the middle.
  static constexpr float kMessageButtonShift = 120;

  static eng::RefPtr<Confirm> create();

  // Builds the dialog. No action: a message. `opacity` 0..1 dims the screen below. Returns
  // false (and logs, naming the file) when the layout cannot be loaded; the dialog then keeps
  // blocking touches and closes on the next tap, running no action.
  bool initLayer(const std::string& text, Action action, float opacity);

  // Built-in closing handlers: make the button untouchable, shrink the UI layer away (0.5 s),
  // then the dialog is removed.
  void btnConfirmCallback(eng::Node* sender);
  void btnCancelCallback(eng::Node* sender);

  // The widgets the dialog binds from its layout (the asset check reads the same table).
  static const kit::WidgetTable<Confirm>& widgetTable();

  // The UI layer holding the layout (callers run popupShow on it).
  eng::Node* getUILayer() const { return uiLayer_; }
  eng::Node* getRootWidget() const { return root_; }
  bool isQuestion() const { return static_cast<bool>(action_); }
  const std::string& getText() const { return text_; }

 private:
  eng::Node* uiLayer_ = nullptr;  // child of this dialog
  // The confirm button: the caller's action in a question, closing in a message.
  void confirmTapped(eng::Node* sender);

  eng::Node* root_ = nullptr;  // the loaded layout, child of uiLayer_
  kit::Bound widgets_;
  Action action_;
  std::string text_;
};
