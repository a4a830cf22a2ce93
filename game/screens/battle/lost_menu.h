#pragma once
// The defeat menu over the battle layer: up to three revives for diamonds (5, 10, 15) that
// resume the same battle, or the way back to the stage screen.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

// What the defeat menu needs from the battle layer it is added to (its parent).
class RevivableBattle {
 public:
  virtual ~RevivableBattle() = default;
  // "reborn_" once per revive bought in this battle.
  virtual std::string& getReviveMarks() = 0;
  // Resumes the battle after a paid revive: countdown back to 300, the player's team healed,
  // cleansed and back in its slots, both teams' clocks reset, the update, the countdown and the
  // attack check restarted, and the time scale of the enabled speed button.
  virtual void reviveTeam() = 0;
};

class LostMenu : public eng::Layer {
 public:
  static constexpr const char* kLayoutFile = "Export/UI/LostMenu.ExportJson";
  static constexpr int kMaxRevives = 3;

  // Diamonds for the revive after `k` revives already bought: 5, 10, 15.
  static int reviveCost(int k) { return 5 * (k + 1); }
  // Occurrences of "reborn_" in the marks.
  static int countRevives(const std::string& marks);
  // The notice for `k` revives already bought.
  static std::string noticeText(int k);

  static eng::RefPtr<LostMenu> create();
  bool init();

  // Entry point, called by the battle after a defeat, surrender or time-out.
  void initAnimation();
  // Built once the "lost" movement has completed: records the stage as fought, loads the layout
  // and reveals it.
  void initLayer();
  void exitCallback(eng::Node* sender);
  void reBornCallback(eng::Node* sender);

  // The widgets the menu binds from its layout (the asset check reads the same table).
  static const kit::WidgetTable<LostMenu>& widgetTable();

  bool isLayerBuilt() const { return uiLayer_ != nullptr; }
  eng::Node* getUILayer() const { return uiLayer_; }

 private:
  void pollAnimation(float dt);
  int revivesSoFar() const;

  eng::Node* armature_ = nullptr;  // the "lost" armature, child of this menu
  eng::Node* uiLayer_ = nullptr;
  eng::Node* root_ = nullptr;
  kit::Bound widgets_;
  bool leaving_ = false;
};
