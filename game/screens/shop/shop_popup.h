#pragma once
// What the shop's popups share: the dimmed, touch-blocking stand of a popup over its screen,
// and the one-line messages they show in a dialog.

#include <string>

#include "engine/core/node.h"

namespace eng {
class UILayer;
}

namespace shoppopup {

inline constexpr int kBackdropOpacity = 178;

// Adds to `popup` a touch blocker (when `blockBelow`), a black layer of `opacity` over the
// window and a UI layer at the screen offset whose first widget is a touch-taking full-window
// layout. Returns the UI layer (a child of `popup`).
eng::UILayer* addStand(eng::Node* popup, const std::string& name, int opacity, bool blockBelow);

// A message dialog with `text`, popping in, added to `parent`; `opacity` 0..1 dims below it.
void message(eng::Node* parent, const std::string& text, float opacity = 0.7f);

// Shows or hides the hub's ready markers over the mine and the nest by their countdowns.
void refreshHubMarkers();

// Refreshes every top banner of the running scene (the hub's, the storage's) from the store.
void refreshTopBanner();

}  // namespace shoppopup
