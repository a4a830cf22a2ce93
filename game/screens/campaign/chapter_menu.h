#pragma once
// The chapter screen: a horizontal strip of the twelve chapter pictures, of which the unlocked
// ones lead to the stage screen; a button back to the hub.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Widget;
class ScrollView;
class Button;
}  // namespace eng

class ChapterMenu : public eng::Layer {
 public:
  static constexpr const char* kName = "ChapterMenu";
  static constexpr const char* kLayout = "ChapterMenu";
  static constexpr const char* kHoverPicture = "chapter/chapterSelected_hover.png";

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<ChapterMenu> create();
  bool init();
  void initLayer();

  void level_ButtonCallback(eng::Button* sender, int event);
  void mainBack_ButtonCallback(eng::Node* sender);
  void loadingClose(float dt);
  void tutorial6ClickCallback(eng::Node* sender);

  static const kit::WidgetTable<ChapterMenu>& widgetTable();

  eng::UILayer* getUILayer() const { return uiLayer_; }
  eng::ScrollView* getScrollView() const { return scroll_; }

 private:
  eng::UILayer* uiLayer_ = nullptr;
  eng::Widget* root_ = nullptr;
  kit::Bound widgets_;
  eng::ScrollView* scroll_ = nullptr;
  bool leaving_ = false;
};
