#pragma once
// The status banner most screens carry: the player's name, level and experience, the energy
// with its countdown (kept current every frame), gold and diamonds, and on the feeding screen
// the four stone counts. Its energy button refills the energy for diamonds, its gold button
// opens the gold exchange.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Widget;
class LabelBMFont;
class LoadingBar;
}  // namespace eng
class Confirm;

class TopBannerMenu : public eng::Layer {
 public:
  static constexpr const char* kLayout = "TopBannerMenu";
  static constexpr const char* kUpdateKey = "TopBannerMenu.update";

  static eng::RefPtr<TopBannerMenu> create();
  bool init();

  // Reloads the profile and refreshes every figure.
  void initTxtView();
  // Every frame: the energy text and bar from the store.
  void update(float dt);

  void btnEnergyCallback(eng::Node* sender);
  void recoverEnergy(Confirm* question, eng::Node* sender);
  void btnGoldCallback(eng::Node* sender);

  // The widgets the banner binds from its layout.
  static const kit::WidgetTable<TopBannerMenu>& widgetTable();

  eng::UILayer* getUILayer() const { return uiLayer_; }
  // The last energy question made, while it is open.
  Confirm* getConfirm() const { return confirm_; }

 private:
  void message(const char* text);

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  eng::LabelBMFont* userName_ = nullptr;
  eng::LabelBMFont* userLevel_ = nullptr;
  eng::LoadingBar* exp_ = nullptr;
  eng::LabelBMFont* energy_ = nullptr;
  eng::LoadingBar* energyBar_ = nullptr;
  eng::LabelBMFont* gold_ = nullptr;
  eng::LabelBMFont* diamond_ = nullptr;
  eng::LabelBMFont* stones_[4] = {};  // stonet4 .. stonet1
  eng::LabelBMFont* capPoint_ = nullptr;
  eng::Widget* stuffUnder_ = nullptr;
  Confirm* confirm_ = nullptr;
};
