#pragma once
// The tap convention of the base and campaign screens: a handler runs when a touch is released
// on its widget; `click` plays the click sound first.

#include <functional>
#include <string>

#include "engine/ui/widget.h"
#include "game/screens/screen_state.h"
#include "game/services/helper.h"

namespace screens {

inline constexpr const char* kClickSound = "music/menu/click.mp3";

inline void clickSound() { Helper::soundManagerEffect(kClickSound, screenstate::effectsOn()); }

inline void onTap(eng::Widget* widget, std::function<void(eng::Widget*)> handler,
                  bool click = false) {
  if (!widget) return;
  widget->addTouchEventListener(
      [widget, handler = std::move(handler), click](eng::Ref*, eng::TouchEventType type) {
        if (type != eng::TouchEventType::Ended) return;
        if (click) clickSound();
        handler(widget);
      });
}

// The text of a label, a text area or a bitmap-font label; false for any other widget.
bool setText(eng::Widget* widget, const std::string& text);

// A button made not bright and untouchable, children included (a greyed button).
void greyOut(eng::Widget* widget);

}  // namespace screens
