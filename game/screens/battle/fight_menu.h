#pragma once
// The campaign battle on screen. The rules live in the battle core (game/rules/battle): this
// layer builds the core's state from the team and the stage, steps it once per frame at the
// director's time scale, and shows what its events report (the attack marker and movements,
// shakes, hit effects, banners, floating numbers, sounds, deaths and drops) and what its state
// holds (the head panels, the countdown). The speed buttons, surrender and revives are the
// core's inputs; the results menus follow its outcome.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/armature.h"
#include "engine/core/scene.h"
#include "engine/ui/widget.h"
#include "game/rules/battle/battle_core.h"
#include "game/screens/battle/battle_list.h"
#include "game/screens/battle/fight_setup.h"
#include "game/screens/battle/lost_menu.h"
#include "game/screens/kit/screen_kit.h"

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
  static constexpr int kTimeLimit = battle::kTimeLimit;
  static constexpr int kResultsZ = 1000;

  using Outcome = battle::Outcome;
  static const char* outcomeName(Outcome o) { return battle::outcomeName(o); }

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
  // Steps the core up to the director's frame and shows what happened.
  void update(float dt) override;
  // The widgets the battle binds from its layout (the asset check reads the same table).
  static const kit::WidgetTable<FightMenu>& widgetTable();

  void x1_ButtonCallback(eng::Ref* sender, eng::TouchEventType type);
  void x2_ButtonCallback(eng::Ref* sender, eng::TouchEventType type);
  void x3_ButtonCallback(eng::Ref* sender, eng::TouchEventType type);
  void surrenderCallback(eng::Ref* sender, eng::TouchEventType type);
  void onExit() override;

  // Chapter of a stage number (1 to 12).
  static int chapterOf(int stage);

  // --- RevivableBattle --------------------------------------------------------------------------
  std::string& getReviveMarks() override { return reviveMarks; }
  void reviveTeam() override;

  // --- For drivers (simulator, scripts, tests): each acts as the player's tap would ----------
  // Taps the speed button until the speed is `speed` (1..3); false when it is not one.
  bool setSpeed(int speed);
  // The speed the enabled button shows.
  int currentSpeed() const { return state_.speed; }
  void surrender();
  Outcome getOutcome() const { return state_.outcome; }
  bool isStarted() const { return state_.started; }
  bool isOver() const { return state_.outcome != Outcome::kNone; }
  // Frames the battle has run since it was created.
  uint64_t frame() const { return state_.frame; }
  // Enemy slot records the battle fights (slot 1..4; null for an empty slot).
  LevelCreature* enemySlot(int slot) const;
  eng::UILayer* getUILayer() const { return uiLayer; }
  // The battle itself. Changing it between frames is for tests that set up a situation.
  const battle::State& core() const { return state_; }
  battle::State& core() { return state_; }
  // The creature of the core behind a battlefield record.
  const battle::Creature& creature(const CreatureActor* c) const;
  // Shows events of the core appended outside a step (a test's own operations on core()) and
  // clears them.
  void showEvents(battle::Events& events);

  // --- What is shown (names as the rules give them) ---------------------------------------------
  // The battlefield records in the core's order within each team: the player's in roster order,
  // the enemies in slot order.
  eng::RefPtr<BattleList> friends;
  eng::RefPtr<BattleList> enemies;
  std::string dropList;  // one piece per counted enemy death: "12_" or "empty_"
  eng::Armature* startArmature = nullptr;
  std::string reviveMarks;

  eng::UILayer* uiLayer = nullptr;
  eng::Widget* fightPanel = nullptr;
  eng::Button* surrenderButton = nullptr;
  eng::Button* x1Button = nullptr;
  eng::Button* x2Button = nullptr;
  eng::Button* x3Button = nullptr;
  eng::LabelBMFont* timeLabel = nullptr;

 protected:
  // The endings: the victory and defeat menus of the campaign (a PvP battle shows its result).
  virtual void showDefeat();
  virtual void showVictory();
  bool isPvp() const { return pvp_; }

 private:
  struct HeadPanel {
    eng::Widget* panel = nullptr;
    eng::ImageView* head = nullptr;
    eng::LoadingBar* hp = nullptr;
    eng::LoadingBar* speed = nullptr;
    eng::Label* name = nullptr;
    std::array<eng::ImageView*, 3> debuff{};
    // What the panel shows, so that an unchanged value is not set again every frame.
    std::array<int, 3> shownMarks{-1, -1, -1};
    int shownMarkCount = -1;
    int shownNameOf = -1000;  // species whose name the panel shows
  };

  void initLayout();
  void initBackground();
  void addCreatures();
  void showEvents();
  void show(const battle::Event& e);
  void selectSpeed(int speed);
  void afterInput();
  void showPanels();
  void showCountdown();
  void loadHead(int index);
  void placeHome(int index);
  void dispose();
  CreatureActor* actorOf(int index) const;
  eng::Node* viewOf(int index) const;
  HeadPanel* panelOf(int index);
  void bindPanel(HeadPanel& panel, const std::string& name);

  int stage_ = 1;
  std::array<eng::RefPtr<LevelCreature>, 4> enemySlots_;
  eng::RefPtr<eng::UILayer> uiLayerRef_;
  bool showResults_ = true;
  bool pvp_ = false;
  int background_ = 1;
  bool disposed_ = false;
  int shownCountdown_ = -1;

  std::vector<battle::SpeciesStats> species_;
  battle::Timing timing_;
  battle::State state_;
  battle::Events events_;
  std::function<void(const battle::State&, const battle::Event&)> onEvent_;
  std::array<eng::RefPtr<CreatureActor>, battle::kCreatures> actors_;
  eng::RefPtr<eng::Armature> marker_;  // the attack marker over the attacker

  kit::Bound widgets_;
  std::array<HeadPanel, 4> friendPanels_;
  std::array<HeadPanel, 4> enemyPanels_;
};
