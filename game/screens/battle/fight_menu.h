#pragma once
// The campaign battle. The player's team fights the stage's enemy slots on a speed clock: every
// frame the clock advances 1, 2 or 3 ticks, the first creature whose action has fallen due
// strikes through its ability, the dead are counted one per frame, and the battle ends in
// victory, defeat, surrender or a time-out after 300 scheduler seconds.
//
// Frame order (update): death check over targetList; defeat; victory; nothing more while an
// attack plays; the clock step; fightTime := fightTick; fightTick += speed. The attack's
// completion is checked every frame after the update, so an attack resolves in the frame its
// attacker's movement completes and its dead are counted from the next frame on.

#include <array>
#include <cstdint>
#include <string>

#include "engine/assets/armature.h"
#include "engine/core/scene.h"
#include "engine/ui/widget.h"
#include "game/screens/battle/battle_list.h"
#include "game/screens/battle/fight_setup.h"
#include "game/screens/battle/lost_menu.h"
#include "game/screens/kit/screen_kit.h"

class CreatureActor;
namespace eng {
class UILayer;
class Button;
class ImageView;
class LoadingBar;
class Label;
class LabelBMFont;
}  // namespace eng

class FightMenu : public eng::Layer, public RevivableBattle {
 public:
  static constexpr const char* kScreen = "FightMenu";
  static constexpr int kTimeLimit = 300;
  static constexpr int kResultsZ = 1000;

  enum class Outcome { kNone, kVictory, kDefeat, kTimeout, kSurrender };
  static const char* outcomeName(Outcome o);

  // A new scene holding a new battle: the stored profile's team against Helper::currentLevel().
  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<eng::Scene> scene(const FightSetup& setup);
  static eng::RefPtr<FightMenu> create();
  static eng::RefPtr<FightMenu> create(const FightSetup& setup);
  FightMenu();
  ~FightMenu() override;
  bool init();
  bool init(const FightSetup& setup);

  // --- Entered from the engine ----------------------------------------------------------------
  void update(float dt) override;
  void secondUpdate(float dt);
  // The per-frame check of the attack in progress.
  void attackUpdate(float dt);
  // The widgets the battle binds from its layout (the asset check reads the same table).
  static const kit::WidgetTable<FightMenu>& widgetTable();

  void x1_ButtonCallback(eng::Ref* sender, eng::TouchEventType type);
  void x2_ButtonCallback(eng::Ref* sender, eng::TouchEventType type);
  void x3_ButtonCallback(eng::Ref* sender, eng::TouchEventType type);
  void surrenderCallback(eng::Ref* sender, eng::TouchEventType type);
  void onExit() override;

  // --- The turn loop --------------------------------------------------------------------------
  void timeManager();
  void attack(BattleList* targets, CreatureActor* creature);
  void checkDead();
  std::string getCreatureReward(int slot);
  static bool checkRewardPercent(float p);
  // The team aura of `species` over `list`, if it has one.
  static void checkBuff(BattleList* list, int species);
  static void buff(BattleList* list, double speedK, double hpK, double attackK);
  void loadHead(CreatureActor* creature);
  void initHeadHpPanel(CreatureActor* creature);
  void initHeadSpeedPanel(CreatureActor* creature);
  // Chapter of a stage number (1 to 12).
  static int chapterOf(int stage);

  // --- RevivableBattle --------------------------------------------------------------------------
  std::string& getReviveMarks() override { return reviveMarks; }
  void reviveTeam() override;

  // --- For drivers (simulator, scripts, tests): each acts as the player's tap would ----------
  // Taps the speed button until the speed is `speed` (1..3); false when it is not one.
  bool setSpeed(int speed);
  // The speed the enabled button shows.
  int currentSpeed() const;
  void surrender();
  Outcome getOutcome() const { return outcome_; }
  bool isStarted() const { return started_; }
  bool isOver() const { return outcome_ != Outcome::kNone; }
  // Frames since the battle was created.
  uint64_t frame() const;
  // Enemy slot records the battle fights (slot 1..4; null for an empty slot).
  LevelCreature* enemySlot(int slot) const;
  eng::UILayer* getUILayer() const { return uiLayer; }

  // --- State (names as the rules give them) -----------------------------------------------------
  eng::RefPtr<BattleList> friends;
  eng::RefPtr<BattleList> enemies;
  int friendsAlive = 0;
  int enemiesAlive = 0;
  int fightTick = 0;
  int countdown = kTimeLimit;
  CreatureActor* attacker = nullptr;
  BattleList* targetList = nullptr;
  bool attacking = false;
  std::string dropList;
  eng::RefPtr<eng::Armature> attackMarker;  // held so its completion can be read once it is gone
  eng::Armature* startArmature = nullptr;
  std::string reviveMarks;

  eng::UILayer* uiLayer = nullptr;
  eng::Widget* fightPanel = nullptr;
  eng::Button* surrenderButton = nullptr;
  eng::Button* x1Button = nullptr;
  eng::Button* x2Button = nullptr;
  eng::Button* x3Button = nullptr;
  eng::LabelBMFont* timeLabel = nullptr;

 private:
  struct HeadPanel {
    eng::Widget* panel = nullptr;
    eng::ImageView* head = nullptr;
    eng::LoadingBar* hp = nullptr;
    eng::LoadingBar* speed = nullptr;
    eng::Label* name = nullptr;
    std::array<eng::ImageView*, 3> debuff{};
    // What the panel shows, so that an unchanged value is not set again every frame.
    std::string shownDebuffs;
    bool debuffsShown = false;
    int shownNameOf = -1000;  // species whose name the panel shows
  };
  enum class AttackPhase { kNone, kMarker, kMovement };

  void initLayout();
  void initBackground();
  void addFriends(const FightSetup& setup);
  void addEnemies();
  void startBattle();
  void onStartAnimation(eng::Armature* armature, eng::MovementEventType type);
  void finish(Outcome outcome);
  void stopClock();
  void showDefeat();
  void showVictory();
  void selectSpeed(int speed);
  int tickAdvance() const;
  void resolveAttack();
  void returnHome(CreatureActor* creature);
  void dispose();
  HeadPanel* panelOf(const CreatureActor* creature);
  void bindPanel(HeadPanel& panel, const std::string& name);

  int stage_ = 1;
  std::array<eng::RefPtr<LevelCreature>, 4> enemySlots_;
  eng::RefPtr<eng::UILayer> uiLayerRef_;
  bool showResults_ = true;
  int speed_ = 1;
  bool started_ = false;
  bool disposed_ = false;
  Outcome outcome_ = Outcome::kNone;
  AttackPhase phase_ = AttackPhase::kNone;
  std::string attackMovement_;  // the attacker's "_attack" movement, set when it starts
  // The attacker's view as an armature, looked up once per attack: polled on every frame.
  eng::RefPtr<eng::Node> attackView_;
  eng::Armature* attackArmature_ = nullptr;
  uint64_t startFrame_ = 0;
  kit::Bound widgets_;
  std::array<HeadPanel, 4> friendPanels_;
  std::array<HeadPanel, 4> enemyPanels_;
};
