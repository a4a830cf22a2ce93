#pragma once
// The victory menu over the battle layer: pays the stage's rewards (gold, player experience
// with the castle bonus, team experience, an evolution stone, captured creatures), raises the
// unlocked stage when the frontier was won, saves, and leads back to the stage screen.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

class UserProfile;
namespace eng {
class Widget;
}

class WinMenu : public eng::Layer {
 public:
  static constexpr const char* kLayoutFile = "Export/UI/VictoryMenu.ExportJson";
  static constexpr int kRewardSlots = 4;
  static constexpr int kEnergyCap = 120;

  // One team member's share of a victory.
  struct TeamGain {
    int slot = 0;  // team slot (location) 1..4
    int species = 0;
    int gain = 0;             // experience added
    bool levelRose = false;   // its level went up
    bool atMaxLevel = false;  // at (or above) the species' maximum level
    bool canEvolve = false;   // at the maximum with an evolution material
    std::string head;         // "head_" + skill name + ".png"
  };
  // What a victory paid, for the widgets.
  struct Rewards {
    bool paid = false;  // false when the stage has no record: nothing was changed
    int stage = 0;
    int gold = 0;
    int expGain = 0;
    std::vector<TeamGain> team;
    std::vector<std::string> pictures;  // reward pictures in slot order, at most four
    bool userLevelUp = false;
    int userLevel = 0;
    float expPercent = 0;  // progress to the next player level
  };

  // Pays the rewards of stage Helper::currentLevel() into `profile` (rules only, no widgets);
  // moves Helper::currentLevel() along when the frontier stage was won. The caller saves.
  static Rewards payRewards(UserProfile* profile, const std::string& dropList);
  // Energy after a player level-up: +20, not beyond the cap, and never less than before.
  static int energyAfterLevelUp(int energy);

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
  const Rewards& getRewards() const { return rewards_; }
  // The player's level-up mark (the heads hold marks of the same name); null without a layout.
  eng::Widget* getLevelUpMark() const;
  // The widgets the menu binds from its layout (the asset check reads the same table).
  static const kit::WidgetTable<WinMenu>& widgetTable();
  const std::string& getDropList() const { return dropList_; }
  eng::Ref* getFriends() const { return friends_.get(); }
  eng::Ref* getEnemies() const { return enemies_.get(); }

 private:
  void pollAnimation(float dt);
  void leave();
  static constexpr const char* kLevelUpMark = "victory_Panel/levelUp_ImageView";

  eng::RefPtr<eng::Ref> friends_;
  eng::RefPtr<eng::Ref> enemies_;
  std::string dropList_;
  eng::Node* armature_ = nullptr;  // the "win" armature, child of this menu
  eng::Node* uiLayer_ = nullptr;
  eng::Widget* root_ = nullptr;
  kit::Bound widgets_;
  Rewards rewards_;
  bool leaving_ = false;
};
