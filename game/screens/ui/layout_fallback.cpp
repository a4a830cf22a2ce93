/*
 * Covers the window with one touchable panel and a centred text.
 */
#include "game/screens/ui/layout_fallback.h"

#include "engine/core/director.h"
#include "engine/ui/label.h"

namespace uifallback {

eng::Layout* addTapArea(eng::UILayer* layer, const std::string& text, std::function<void()> onTap) {
  // Without a layer there is nothing to hold the panel, so the callback is dropped and null
  // returned.
  if (!layer) return nullptr;
  eng::Size win = eng::Director::shared().getWinSize();
  auto panel = eng::Layout::create();
  panel->setName(kPanelName);
  panel->setSize(win);
  panel->setTouchEnabled(true);
  auto label = eng::Label::create(text, "", 28);
  label->setName(kLabelName);
  label->setPosition(win.width / 2, win.height / 2);
  label->setAnchorPoint({0.5f, 0.5f});
  panel->addChild(label);
  panel->addTouchEventListener([onTap = std::move(onTap)](eng::Ref*, eng::TouchEventType type) {
    if (type == eng::TouchEventType::Ended && onTap) onTap();
  });
  layer->addWidget(panel);
  // The layer holds the panel; the returned pointer is good only while it does.
  return panel.get();
}

}  // namespace uifallback
