#pragma once
// The options screen, reached from the bottom banner: the music and effects switches (kept on
// the device), the about page, and the exit, which the platform confirms in its own dialog.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Widget;
}  // namespace eng

class OptionMenu : public eng::Layer {
 public:
  static constexpr const char* kName = "OptionMenu";
  static constexpr const char* kLayout = "OptionMenu";
  static constexpr const char* kMenuMusic = "music/menu/mainBgm.mp3";

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<OptionMenu> create();
  bool init();
  void initLayer();

  void optionCallback(eng::Node* sender);
  void aboutUsCallback(eng::Node* sender);
  void musicOpenCallback(eng::Node* sender);
  void musicCloseCallback(eng::Node* sender);
  void effectOpenCallback(eng::Node* sender);
  void effectCloseCallback(eng::Node* sender);
  void helperCallback(eng::Node* sender);
  void logoutCallback(eng::Node* sender);
  void exitCallback(eng::Node* sender);

  static const kit::WidgetTable<OptionMenu>& widgetTable();

  eng::UILayer* getUILayer() const { return uiLayer_; }
  eng::Widget* widget(const std::string& name) const { return widgets_.get(name); }

 private:
  // Focuses the switch buttons that are in force.
  void showSwitches();

  eng::UILayer* uiLayer_ = nullptr;
  eng::Widget* root_ = nullptr;
  kit::Bound widgets_;
};
