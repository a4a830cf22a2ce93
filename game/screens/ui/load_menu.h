#pragma once
// The loading overlay: a dimmed, touch-blocking layer with a spinner and a text whose dots cycle,
// put over a screen while it waits for a scene change or a server answer.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace eng {
class Sprite;
class Armature;
class Label;
}  // namespace eng

class LoadMenu : public eng::Layer {
 public:
  static constexpr const char* kText = "拼命加载中，有图有真相.";
  static constexpr const char* kTickKey = "LoadMenu.dots";

  static eng::RefPtr<LoadMenu> create();
  bool init();
  // Removes the overlay from its parent, with clean-up.
  void remove();

  eng::Label* loadingLabel = nullptr;
  eng::Node* loadingBackground = nullptr;
  eng::Node* loadingSpinner = nullptr;
  eng::Node* dimLayer = nullptr;
  int dotCount = 0;

  // The label's text after one more tick of the dot cycle (1, 2, 3, 1 dots, then again).
  static std::string dotsAfterTick(int& dotCount);

 private:
  void tick(float dt);
};
