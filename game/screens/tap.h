#pragma once
// Small helpers of the base and campaign screens: the click sound their handlers play
// themselves (where the screen kit's tap is told not to), greyed buttons, label texts.

#include <functional>
#include <string>

#include "engine/ui/widget.h"
#include "game/screens/screen_state.h"
#include "game/services/helper.h"

namespace screens {

inline constexpr const char* kClickSound = "music/menu/click.mp3";

inline void clickSound() { Helper::soundManagerEffect(kClickSound, screenstate::effectsOn()); }

// The text of a label, a text area or a bitmap-font label; false for any other widget.
bool setText(eng::Widget* widget, const std::string& text);

// A button made not bright and untouchable, children included (a greyed button).
void greyOut(eng::Widget* widget);

}  // namespace screens
