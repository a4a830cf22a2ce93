#pragma once
// What a screen shows when its layout file cannot be read: a full-window touch area with a
// text, which runs `onTap` when a touch ends on it. The player is never stuck behind a broken
// layout and still sees what the screen had to say.

#include <functional>
#include <string>

#include "engine/ui/layout.h"
#include "engine/ui/ui_layer.h"

namespace uifallback {

// Name of the touch area, so tests and scripts can tap it.
inline constexpr const char* kPanelName = "fallback_Panel";
inline constexpr const char* kLabelName = "fallback_Label";

eng::Layout* addTapArea(eng::UILayer* layer, const std::string& text, std::function<void()> onTap);

}  // namespace uifallback
