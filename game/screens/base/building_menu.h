#pragma once
// What every building popup shares: the dimmed, touch-blocking popup over the hub, the
// building's picture, level, effect now and next, the needs of the next level, and the build
// and upgrade buttons with their hammer animation. A build or upgrade is saved at once; the
// hub's button and the banner are refreshed when the hammer is done.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Widget;
class Armature;
}  // namespace eng
class UserProfile;

class BuildingMenu : public eng::Layer {
 public:
  struct Kind {
    const char* name;    // "castle", "flag", "fuse", "mine", "nest"
    int base;            // its first row in the building table
    const char* layout;  // "CastleMenu", ...
    bool hasLock;        // the flag, the fuse and the mine show a lock while not built
    bool blocksTouches;  // the castle, the fuse and the nest add a full-window blocker first
  };

  static constexpr const char* kRefused = "金钱或等级不足！";
  static constexpr const char* kBuilt = "建造完成！";

  explicit BuildingMenu(Kind kind) : kind_(kind) {}

  void initLayer();
  // (Re)fills the popup for level `level`.
  void initView(int level, const std::string& name, int base);

  // The fuse popup also clears the fusion's choices.
  virtual void closeCallback(eng::Node* sender);
  void btnBuildCallback(eng::Node* sender);
  void btnUpgradCallback(eng::Node* sender);
  void completeEventCallFunc(eng::Armature* hammer);

  eng::UILayer* getUILayer() const { return uiLayer_; }
  eng::Widget* getRootWidget() const { return root_; }
  eng::Widget* widget(const std::string& name) const;
  const Kind& kind() const { return kind_; }

  // The building's level field of a profile.
  static int* levelField(UserProfile& profile, const std::string& name);
  // Greys a build or upgrade button the player cannot pay (below level 10); a button that
  // passes is left as it is.
  static void checkButtonDisable(eng::Widget* button, int base, int level);
  // The popup's info text: six fields joined by "_" (see rules::buildingInfo).
  static std::string initBuildingMenu(int level, int base, const std::string& name);

 protected:
  // The widgets every building popup binds; `extra` adds a building's own.
  static kit::WidgetTable<BuildingMenu> makeTable(const Kind& kind,
                                                  std::vector<kit::WidgetName> extra = {});
  virtual const kit::WidgetTable<BuildingMenu>& table() const = 0;
  // What a building adds to the filled popup (the flag's badges).
  virtual void onViewFilled(int /*level*/) {}
  // A build (new level 1) or upgrade was paid; the profile is saved after this (the mine and the
  // nest make their first draw ready).
  virtual void onRaised(UserProfile& /*profile*/, int /*newLevel*/) {}
  // Whether the hammer plays; without it the popup is refilled at once, with no message (the
  // nest while the tutorial runs).
  virtual bool hammers() const { return true; }
  // The message once the hammer is done.
  virtual const char* builtMessage() const { return kBuilt; }
  // Closing instead of the shrink-out; true when the building closed its popup itself (the
  // nest while the tutorial runs returns to a new hub, which places the next step).
  virtual bool closeInstead() { return false; }

 private:
  void buildOrUpgrade(eng::Node* sender);

  Kind kind_;
  eng::UILayer* uiLayer_ = nullptr;
  eng::Widget* root_ = nullptr;
  kit::Bound widgets_;
  eng::Armature* hammer_ = nullptr;
  int shownLevel_ = 0;
};
