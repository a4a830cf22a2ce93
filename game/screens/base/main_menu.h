#pragma once
// The hub: a picture of the player's base with one button per building (castle, flag, fuse,
// mine, nest), the campaign gate, the PvP hall and the gift, under the bottom banner. Buildings
// show their level's picture and markers, play idle animations, the mine and the nest show a
// ready marker when their draw is due, and a bird flies over the base.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Widget;
class Armature;
class Button;
class ParticleBatchNode;
}  // namespace eng
class UserProfile;
class UnderBannerMenu;

class MainMenu : public eng::Layer {
 public:
  static constexpr const char* kName = "MainMenu";
  static constexpr int kCastleLayerTag = 10;
  static constexpr int kPopupTag = 119;
  static constexpr int kMineTipsTag = 1001;
  static constexpr int kNestTipsTag = 1000;
  // The daily reward and the gift popup stand over everything else of the hub.
  static constexpr int kDailyRewardZ = 2000;
  // The fuse popup that stands again when the player comes back from its creature picker.
  static constexpr int kReopenedPopupZ = 100;
  static constexpr const char* kBgAnimationKey = "MainMenu.bgAnimationUpdate";
  static constexpr const char* kCastleKey = "MainMenu.castleUpdate";

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<MainMenu> create();
  bool init();
  void initLayer();

  // Sets the look of one building's button for level `level` (name "castle", "flag",
  // "flagLevel1" when the flag was just built, "fuse", "mine" or "nest").
  void checkBuilding(eng::Widget* button, const UserProfile& profile, int level,
                     const std::string& name, int base);
  // The picture widget of a level: empty for 0, else name + (level + 1) / 2 + "_ImageView".
  static std::string initBuilding(int level, const std::string& name);

  void btnCastleCallback(eng::Widget* sender, int event);
  void btnFlagCallback(eng::Widget* sender, int event);
  void btnFuseCallback(eng::Widget* sender, int event);
  void btnMineCallback(eng::Widget* sender, int event);
  void btnNestCallback(eng::Widget* sender, int event);
  void btnLevelCallback(eng::Node* sender);
  void btnHeroMenuCallback(eng::Widget* sender, int event);
  void btnGiftCallback(eng::Node* sender);
  void btnMailCallback(eng::Node* sender);
  void btnActivityCallback(eng::Node* sender);
  // Opens the PvP menu over the hub (the hero button, and the return from a PvP result).
  void openPvpMenu();
  // Touch began adds the particles and answers false; cancelled removes them and answers false;
  // moved and ended answer true.
  bool menuClick(eng::Node* layer, eng::Vec2 point, const std::string& particleFile, int event);
  void bgAnimationUpdate(float dt);
  void buildingAnimation();
  void castleUpdate(float dt);
  void removeEventCallFunc(eng::Armature* armature);
  void tutorial0ClickCallback(eng::Node* sender);
  void tutorial5ClickCallback(eng::Node* sender);
  void tutorial9ClickCallback(eng::Node* sender);
  void tutorial13ClickCallback(eng::Node* sender);

  // The widgets of the scenery and of the main layer.
  static const kit::WidgetTable<MainMenu>& bgWidgetTable();
  static const kit::WidgetTable<MainMenu>& widgetTable();

  eng::UILayer* getBgLayer() const { return bgLayer_; }
  eng::UILayer* getMainLayer() const { return mainLayer_; }
  UnderBannerMenu* getUnderBanner() const { return underBanner_; }
  eng::Widget* buildingButton(const std::string& name) const;
  eng::Armature* getFlagArmature() const { return flagArmature_; }

 private:
  eng::Widget* mainWidget(const std::string& name) const;
  void hookBuilding(const char* button, void (MainMenu::*handler)(eng::Widget*, int));
  eng::Armature* newArmature(const std::string& name, eng::Node* layer, eng::Vec2 at);
  void openPopup(const char* which, eng::Widget* sender);
  void leaveTo(const std::string& stage, eng::RefPtr<eng::Scene> scene);

  eng::UILayer* bgLayer_ = nullptr;
  eng::UILayer* mainLayer_ = nullptr;
  eng::Widget* bgRoot_ = nullptr;
  eng::Widget* mainRoot_ = nullptr;
  kit::Bound bgWidgets_, widgets_;
  UnderBannerMenu* underBanner_ = nullptr;
  eng::RefPtr<eng::Armature> castleArmature_, fuseArmature_, mineArmature_, nestArmature_;
  eng::Armature* flagArmature_ = nullptr;
  eng::Armature* doorArmature_ = nullptr;
  eng::Armature* pvpArmature_ = nullptr;
  eng::Armature* pvpClick_ = nullptr;
  eng::Node* castleLayer_ = nullptr;
  eng::ParticleBatchNode* touchParticles_ = nullptr;  // what the current building touch added
  bool leaving_ = false;
};
