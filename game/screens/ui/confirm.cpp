/*
 * Shows a text as a question or a message, depending on whether the caller passed an action.
 * initLayer stacks a dark backdrop, a touch cover and the loaded layout, then binds the buttons,
 * so it must run before callers animate the UI layer. Confirming hands control to the action,
 * which has to close the dialog itself; a message and the cancel button close through popupHidden.
 */
#include "game/screens/ui/confirm.h"

#include "engine/core/director.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"

eng::RefPtr<Confirm> Confirm::create() { return eng::make<Confirm>(); }

bool Confirm::initLayer(const std::string& text, Action action, float opacity) {
  text_ = text;
  action_ = std::move(action);
  eng::Size win = eng::Director::shared().getWinSize();

  ViewPopupHelper::unTouch(this);

  auto ui = eng::UILayer::create();
  ui->setName("Confirm_UILayer");
  ui->setTouchEnabled(true);
  // Clamping keeps the product within the alpha byte: 0.7 becomes 178, and 1.5 is treated as 1,
  // giving 255.
  float clamped = opacity < 0 ? 0 : (opacity > 1 ? 1 : opacity);
  auto backdrop = eng::ColorLayer::create(
      eng::Color4B{0, 0, 0, static_cast<uint8_t>(clamped * 255)}, win.width, win.height);
  addChild(backdrop);

  auto cover = eng::Layout::create();
  // The window-sized cover catches touches that miss the buttons.
  cover->setTouchEnabled(true);
  cover->setSize(win);
  ui->addWidget(cover);
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();

  root_ = widgetTable().load(this, ui.get(), widgets_);
  if (!root_) {
    // Keep the message readable and let a tap close the dialog; no action runs.
    uifallback::addTapArea(ui.get(), text, [this] { removeFromParentAndCleanup(true); });
    return false;
  }
  auto* confirm = widgets_.get<eng::Button>("confirm_Button");
  widgets_.get<eng::Label>("note_Label")->setText(text);
  confirm->setPressedActionEnabled(true);
  widgets_.get<eng::Button>("cancel_Button")->setPressedActionEnabled(true);
  // A message has nothing to cancel, so that button is switched off and the other moves right by
  // 120, for example from x 200 to 320.
  if (!action_) {
    confirm->setPositionX(confirm->getPositionX() + kMessageButtonShift);
    widgets_.get("cancel_Button")->setEnabled(false);
  }
  return true;
}

const kit::WidgetTable<Confirm>& Confirm::widgetTable() {
  static const kit::WidgetTable<Confirm> table(
      "ConfirmMenu", {{"note_Label", "Label"},
                      {"confirm_Button", "Button", &Confirm::confirmTapped},
                      {"cancel_Button", "Button", &Confirm::btnCancelCallback}});
  return table;
}

void Confirm::confirmTapped(eng::Node* sender) {
  if (!action_) return btnConfirmCallback(sender);
  // The action may remove the dialog from its parent, as StoreMenu's do. This reference keeps the
  // dialog and the running action_ alive until the call returns.
  eng::RefPtr<Confirm> keep(this);
  action_(this, sender);
}

namespace {

void closeWith(eng::Node* sender, eng::Node* uiLayer) {
  // Tapped buttons are already untouchable; a handler called directly gets the same.
  if (auto* widget = dynamic_cast<eng::Widget*>(sender)) widget->setTouchEnabled(false);
  ViewPopupHelper::popupHidden(uiLayer);
}

}  // namespace

void Confirm::btnConfirmCallback(eng::Node* sender) { closeWith(sender, uiLayer_); }

void Confirm::btnCancelCallback(eng::Node* sender) { closeWith(sender, uiLayer_); }
