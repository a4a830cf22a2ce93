#include "game/screens/ui/confirm.h"

#include "engine/core/director.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_reader.h"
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
  float clamped = opacity < 0 ? 0 : (opacity > 1 ? 1 : opacity);
  auto backdrop = eng::ColorLayer::create(
      eng::Color4B{0, 0, 0, static_cast<uint8_t>(clamped * 255)}, win.width, win.height);
  addChild(backdrop);

  auto cover = eng::Layout::create();
  cover->setTouchEnabled(true);
  cover->setSize(win);
  ui->addWidget(cover);
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  addChild(ui);
  uiLayer_ = ui.get();

  std::string error;
  eng::Widget* root = ui->addLayout("ConfirmMenu", &error);
  auto* note = root ? eng::requireWidget<eng::Label>(root, "note_Label", &error) : nullptr;
  auto* confirm = root ? eng::requireWidget<eng::Button>(root, "confirm_Button", &error) : nullptr;
  auto* cancel = root ? eng::requireWidget<eng::Button>(root, "cancel_Button", &error) : nullptr;
  if (!note || !confirm || !cancel) {
    eng::log("Confirm: %s", error.c_str());
    if (root) ui->removeWidget(root);
    // Keep the message readable and let a tap close the dialog; no action runs.
    uifallback::addTapArea(ui.get(), text, [this] { removeFromParentAndCleanup(true); });
    return false;
  }
  root_ = root;

  note->setText(text);
  confirm->setPressedActionEnabled(true);
  cancel->setPressedActionEnabled(true);

  if (action_) {
    confirm->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) {
      if (type != eng::TouchEventType::Ended) return;
      eng::RefPtr<Confirm> keep(this);
      action_(this, dynamic_cast<eng::Node*>(sender));
    });
    cancel->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) {
      if (type == eng::TouchEventType::Ended) btnCancelCallback(dynamic_cast<eng::Node*>(sender));
    });
  } else {
    confirm->setPositionX(confirm->getPositionX() + kMessageButtonShift);
    confirm->addTouchEventListener([this](eng::Ref* sender, eng::TouchEventType type) {
      if (type == eng::TouchEventType::Ended) btnConfirmCallback(dynamic_cast<eng::Node*>(sender));
    });
    cancel->setEnabled(false);
  }
  return true;
}

namespace {

void closeWith(eng::Node* sender, eng::Node* uiLayer) {
  if (auto* widget = dynamic_cast<eng::Widget*>(sender)) widget->setTouchEnabled(false);
  ViewPopupHelper::popupHidden(uiLayer);
}

}  // namespace

void Confirm::btnConfirmCallback(eng::Node* sender) { closeWith(sender, uiLayer_); }

void Confirm::btnCancelCallback(eng::Node* sender) { closeWith(sender, uiLayer_); }
