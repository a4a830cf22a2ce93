#pragma once
// The victory menu over the battle layer: pays the stage's rewards (gold, player experience
// with the castle bonus, team experience, an evolution stone, captured creatures), raises the
// unlocked stage when the frontier was won, saves, and leads back to the stage screen.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"

class UserProfile;

class WinMenu : public eng::Layer {
 public:
  static constexpr const char* kLayoutFile = "Export/UI/VictoryMenu.ExportJson";
  static constexpr int kRewardSlots = 4;

  static eng::RefPtr<WinMenu> create();
  bool init();

  // Entry point, called by the battle once it has won. The two lists (the battle's
  // RefArray<CreatureActor>s) are kept for the menu's life; `dropList` holds one piece per beaten
  // enemy: a species number and "_", or "empty_".
  void initAnimation(eng::Ref* friends, eng::Ref* enemies, const std::string& dropList);

  // Built once the "win" movement has completed: records the stage as fought, loads the layout,
  // pays the rewards and saves.
  void initLayer();
  // Pays the rewards into `profile` and fills the widgets; the caller saves.
  void initReward(UserProfile* profile);
  // Fades the reward widgets in, in three waves.
  void initShow();
  // Back to the stage screen.
  void confirmCallback(eng::Node* sender);

  bool isLayerBuilt() const { return uiLayer_ != nullptr; }
  eng::Node* getUILayer() const { return uiLayer_; }
  const std::string& getDropList() const { return dropList_; }
  eng::Ref* getFriends() const { return friends_.get(); }
  eng::Ref* getEnemies() const { return enemies_.get(); }

 private:
  void pollAnimation(float dt);

  eng::RefPtr<eng::Ref> friends_;
  eng::RefPtr<eng::Ref> enemies_;
  std::string dropList_;
  eng::Node* armature_ = nullptr;  // the "win" armature, child of this menu
  eng::Node* uiLayer_ = nullptr;
  eng::Node* root_ = nullptr;
  int rewardsShown_ = 0;  // reward pictures in use (the stone counts as one)
};
