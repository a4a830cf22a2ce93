#pragma once
// The loading overlay: a dimmed window with a spinner and a label whose dots cycle once a
// second. While it is up nothing beneath it can be touched; its owner removes it when the
// scene change or the server answer it waits for has come.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace eng {
class Armature;
class Label;
class Sprite;
}  // namespace eng

class LoadMenu : public eng::Layer {
 public:
  static constexpr const char* kText = "拼命加载中，有图有真相.";
  static constexpr const char* kFont = "微软雅黑";
  static constexpr float kFontSize = 18;
  static constexpr const char* kBackground = "loading_bg.png";
  static constexpr const char* kSpinnerFile = "animation/loading/loading.ExportJson";
  static constexpr const char* kTickKey = "LoadMenu::dotTick";

  static eng::RefPtr<LoadMenu> create();
  bool init();
  // Removes the overlay from its parent, with its callbacks.
  void remove();

  // One tick of the dot cycle: the label text for `dotCount`, which it advances (1, 2, 3, 1
  // dots, then again).
  static std::string dotText(int& dotCount);

  eng::Label* loadingLabel = nullptr;
  eng::Sprite* loadingBackground = nullptr;
  eng::Armature* loadingSpinner = nullptr;
  eng::ColorLayer* dimLayer = nullptr;
  int dotCount = 0;

 private:
  void dotTick(float dt);
};
