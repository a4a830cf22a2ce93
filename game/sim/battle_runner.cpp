/*
 * Plays a battle from a setup record without a player and returns its figures. One path builds the
 * real battle scene in a headless host and steps it frame by frame; the other drives the battle
 * core directly and can advance many frames at once. Both deliver the recorded inputs on their
 * frames, buy automatic revives after a defeat and feed the core's events into the same tally. The
 * constructor has to load the game data and install a session before either can run, and the
 * destructor takes these down again.
 */
#include "game/sim/battle_runner.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/backend/headless/headless_host.h"
#include "engine/core/director.h"
#include "engine/services/file_utils.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "game/app/game_data.h"
#include "game/app/session_setup.h"
#include "game/screens/battle/battle_timing.h"
#include "game/screens/battle/fight_menu.h"
#include "game/screens/battle/fight_setup.h"
#include "game/screens/battle/lost_menu.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// Longest battle worth waiting for: four full countdowns at speed 1 plus the animations.
constexpr uint64_t kMaxFrames = 4 * (300 * 60 + 600);
// Frames the defeat menu may take to offer its revive.
constexpr uint64_t kReviveWaitFrames = 600;

bool hasRevive(const std::vector<BattleInput>& inputs) {
  return std::any_of(inputs.begin(), inputs.end(),
                     [](const BattleInput& in) { return in.kind == BattleInput::Kind::kRevive; });
}

// Looks at direct children only and returns the first of type T; a null parent gives null, so
// lookups can be chained.
template <class T>
T* childOf(eng::Node* parent) {
  if (!parent) return nullptr;
  for (const auto& c : parent->getChildren())
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

// The defeat menu's revive button, when it can be pressed.
eng::Button* offeredRevive(FightMenu* fight) {
  LostMenu* lost = childOf<LostMenu>(fight);
  // The menu can exist before its layer is built, and until then there is no button to look for.
  if (!lost || !lost->isLayerBuilt()) return nullptr;
  auto* ui = dynamic_cast<eng::UILayer*>(lost->getUILayer());
  auto* button = ui ? dynamic_cast<eng::Button*>(ui->getWidgetByName("reborn_Button")) : nullptr;
  // The button counts as offered only when it both accepts touches and is drawn bright.
  if (!button || !button->isTouchEnabled() || !button->isBright()) return nullptr;
  return button;
}

// Adds one event to the figures (and the log): the rows are the core's creatures in order.
void tallyEvent(BattleResult& result, const battle::State& state, const battle::Event& e,
                bool keepLog) {
  // Kinds that are not logged stop here, so they change neither the figures nor the tick count.
  if (!battle::isLogged(e.kind)) return;
  if (keepLog) result.log.push_back(battle::describe(state, e));
  result.ticks = std::max(result.ticks, e.tick);
  // Events may name no creature, for example with index -1; such an index gives null, and the
  // cases below skip the missing row.
  auto row = [&](int index) -> CreatureTally* {
    return index >= 0 && static_cast<size_t>(index) < result.creatures.size()
               ? &result.creatures[static_cast<size_t>(index)]
               : nullptr;
  };
  CreatureTally* actor = row(e.actor);
  CreatureTally* target = row(e.target);
  switch (e.kind) {
    case battle::EventKind::kDamage:
      // Thorns count for the creature whose thorns they are; what a creature took is the hp
      // it lost.
      if (CreatureTally* dealer = e.by >= 0 ? row(e.by) : actor) dealer->damageDealt += e.amount;
      if (target) target->damageTaken += e.value;
      break;
    case battle::EventKind::kHeal:
      if (actor) actor->heals += e.amount;
      break;
    case battle::EventKind::kSkill:
      if (actor) ++actor->skills;
      break;
    case battle::EventKind::kDeath:
      if (actor) actor->deathTick = e.tick;
      break;
    case battle::EventKind::kEnd:
      // The end event carries a tick in its value as well; the larger of the two is kept, so the
      // count never goes back.
      result.ticks = std::max(result.ticks, e.value);
      break;
    case battle::EventKind::kDrop:
      if (e.drop >= 0) result.drops.push_back(e.drop);
      break;
    case battle::EventKind::kRevive:
      // A revive brings the team back, so the death ticks of rows whose id starts with "friend"
      // return to -1. Enemy rows keep theirs.
      for (auto& t : result.creatures)
        if (t.id.rfind("friend", 0) == 0) t.deathTick = -1;
      break;
    default:
      break;
  }
}

}  // namespace

// Returns false without touching anything when no revive is on offer. The menu lookup needs no
// null check, because offeredRevive has just found the button through that same menu.
bool pressOfferedRevive(FightMenu* fight) {
  eng::Button* button = offeredRevive(fight);
  if (!button) return false;
  childOf<LostMenu>(fight)->reBornCallback(button);
  return true;
}

// Sets the random seed, stage and speed before the scene is built. The stored profile is
// overwritten only when `storeProfile` is set, which runScene does when revives may be bought.
void prepareBattle(const BattleSetup& setup, const FightSetup& fight, bool storeProfile) {
  eng::Random::shared().seed(setup.seed);
  Helper::currentLevel() = setup.stage;
  Helper::speedUp() = setup.speed;
  if (!storeProfile) return;
  eng::RefPtr<UserProfile> profile = UserProfileManager::initUserProfile();
  // Replaces the two starter creatures, so the stored roster is the team that fights.
  profile->creatureList = fight.team;
  profile->buildingFlag = setup.flagLevel;
  profile->buildingCastle = setup.castleLevel;
  profile->gameLevel = setup.stage;
  profile->cash = 5 + 10 + 15;  // every revive a battle may buy
  UserProfileManager::saveProfile(profile.get());
}

// The search path has to be set before the tables are loaded from it. If loading fails, the
// constructor stops before it swaps the shared settings store or installs a session, and the run
// methods report error_.
BattleRunner::BattleRunner(std::string resourcesDir) : resources_(std::move(resourcesDir)) {
  eng::FileUtils::shared().setSearchPaths({resources_});
  std::shared_ptr<const GameData> data = loadGameData(&error_);
  if (!data) return;
  // Revives and rewards read the profile from the store; in memory, runs stay off the disk.
  eng::SettingsStore::setShared(std::make_unique<eng::SettingsStore>(":memory:"));
  // The scope keeps this session current for the runner's lifetime; the switches below belong to
  // the current session, so they have to come after it.
  session_ = std::make_unique<SessionScope>(createSession(data));
  Helper::isOnline() = false;
  Helper::isBackgroundMusic() = false;
  Helper::isEffect() = false;
  species_ = loadSpeciesStats();
  timing_ = loadBattleTiming();
}

// Undoes the set-up from the outside in: the director goes while the session is still installed,
// and the shared store is replaced only once the session is gone.
BattleRunner::~BattleRunner() {
  eng::Director::resetShared();
  session_.reset();
  eng::SettingsStore::setShared(nullptr);
}

// Returns an empty string for a setup that can run, otherwise the first problem found. Stages and
// species are looked up in the game data, so the runner's session must be installed.
std::string BattleRunner::validate(const BattleSetup& s) const {
  if (!Helper::levelData(s.stage))
    return "stage " + std::to_string(s.stage) + " does not exist (1.." +
           std::to_string(Helper::allLevelData() ? Helper::allLevelData()->size() : 0) + ")";
  if (s.speed < 1 || s.speed > 3) return "speed must be 1, 2 or 3";
  if (s.flagLevel < 0 || s.flagLevel > 10) return "flag level must be 0..10";
  if (s.castleLevel < 0 || s.castleLevel > 10) return "castle level must be 0..10";
  if (s.autoRevives < 0 || s.autoRevives > LostMenu::kMaxRevives) return "revives must be 0..3";
  // The ranges are checked first; building a trial fight then catches what fromRecord itself
  // refuses, and gives the team whose species are checked below.
  FightSetup fs;
  std::string error;
  if (!FightSetup::fromRecord(s, fs, error)) return error;
  for (const auto& c : fs.team->items())
    if (!Helper::creatureData(c->category))
      return "team creature " + c->id + " is of unknown species " + std::to_string(c->category);
  return "";
}

// The outcome starts as "error" and changes only when the battle has ended, so every early return
// reports a failure.
BattleResult BattleRunner::runScene(const BattleSetup& setup, bool keepLog) {
  BattleResult result;
  result.outcome = "error";
  if (!ready()) {
    result.error = error_;
    return result;
  }
  FightSetup fs;
  // The fight is built only when validation found nothing; if building fails, `bad` receives the
  // reason, so one message covers both.
  if (std::string bad = validate(setup); !bad.empty() || !FightSetup::fromRecord(setup, fs, bad)) {
    result.error = bad;
    return result;
  }
  // The results menus are only needed to buy revives; otherwise the run stops at the end.
  const bool revives = setup.autoRevives > 0 || hasRevive(setup.inputs);
  fs.showResults = revives;
  fs.floatingNumbers = false;  // nobody watches; the numbers change nothing

  eng::HeadlessHost host({1024, 768});
  eng::Director& director = host.director();
  prepareBattle(setup, fs, revives);

  // Events of the set-up come before the rows exist; they are tallied once the rows are made.
  std::vector<battle::Event> early;
  bool rows = false;
  // The callback writes to the local result, early list and flag by reference, so it must not be
  // called after this method returns.
  fs.onEvent = [&](const battle::State& st, const battle::Event& e) {
    if (rows) {
      tallyEvent(result, st, e, keepLog);
    } else {
      early.push_back(e);
    }
  };
  eng::RefPtr<eng::Scene> scene = FightMenu::scene(fs);
  // A plain pointer into the scene; the `scene` reference above keeps it alive to the end of the
  // method.
  FightMenu* fight = childOf<FightMenu>(scene.get());
  if (!fight) {
    result.error = "the battle scene could not be built";
    return result;
  }

  // The tally's rows in the core's creature order.
  for (int i = 0; i < fight->core().count; ++i) {
    const battle::Creature& c = fight->core().creatures[static_cast<size_t>(i)];
    result.creatures.push_back({battle::creatureId(fight->core(), i), c.category, c.level});
  }
  // The held events are tallied before the flag is raised, which keeps the log in event order.
  for (const battle::Event& e : early) tallyEvent(result, fight->core(), e, keepLog);
  rows = true;

  director.runWithScene(scene);
  size_t next = 0;
  int revivesLeft = setup.autoRevives;
  uint64_t waitingSince = 0;
  std::string failure;
  for (uint64_t frames = 0; frames < kMaxFrames; ++frames) {
    // Inputs are timed by the battle's own frame count, not by the loop counter, which only limits
    // the run to 74,400 passes: 4 * (18,000 + 600).
    const uint64_t now = fight->frame();
    // Delivers every input due on this frame, so two inputs at frame 30 both run there. With
    // frames 50 and 40 in that order, the first runs at 50 and the second is already past, which
    // ends the run with an error.
    while (failure.empty() && next < setup.inputs.size() && setup.inputs[next].frame <= now) {
      const BattleInput& in = setup.inputs[next++];
      if (in.frame < now) {
        failure = "input at frame " + std::to_string(in.frame) + " comes after frame " +
                  std::to_string(now) + " (inputs must be in frame order)";
        break;
      }
      // The speed buttons and surrender lie under the results menu: a tap there does nothing.
      if (in.kind != BattleInput::Kind::kRevive && fight->isOver()) continue;
      // Inputs skipped above are left out, while a surrender before the start is recorded although
      // it does nothing.
      result.inputs.push_back(in);
      if (in.kind == BattleInput::Kind::kSpeed) {
        fight->setSpeed(in.value);
      } else if (in.kind == BattleInput::Kind::kSurrender) {
        if (fight->isStarted()) fight->surrender();
      } else if (eng::Button* button = offeredRevive(fight)) {
        LostMenu* lost = childOf<LostMenu>(fight);
        lost->reBornCallback(button);
      } else {
        failure = "frame " + std::to_string(now) + ": no revive on offer";
      }
    }
    if (!failure.empty()) break;

    if (fight->isOver()) {
      // Only inputs not yet delivered count. While a recorded revive is still to come, the loop
      // goes on through the defeat and automatic revives hold back.
      const bool pendingRevive =
          std::any_of(setup.inputs.begin() + static_cast<long>(next), setup.inputs.end(),
                      [](const BattleInput& in) { return in.kind == BattleInput::Kind::kRevive; });
      if (fight->getOutcome() == FightMenu::Outcome::kVictory ||
          (revivesLeft == 0 && !pendingRevive))
        break;
      if (revivesLeft > 0 && !pendingRevive) {
        // 0 stands for not waiting. If the wait starts at pass 1000, pass 1600 still looks for the
        // button and pass 1601 gives up, as 601 exceeds the limit of 600.
        if (!waitingSince) waitingSince = frames;
        if (eng::Button* button = offeredRevive(fight)) {
          // An automatic revive is recorded like a given one, with the frame on which it was
          // pressed.
          result.inputs.push_back({now, BattleInput::Kind::kRevive, 0});
          childOf<LostMenu>(fight)->reBornCallback(button);
          --revivesLeft;
          waitingSince = 0;
          if (fight->isOver()) break;  // refused: the defeat stands
        } else if (frames - waitingSince > kReviveWaitFrames) {
          break;  // no revive on offer any more
        }
      }
    }

    director.mainLoop(eng::HeadlessHost::kFrame);
  }
  // The figures are filled in for failed runs too, so they show how far the battle got. An input
  // error takes precedence over a battle that did not end.
  result.frames = fight->frame();
  result.seconds = fight->core().seconds;
  result.revives = fight->core().revives;
  if (!failure.empty()) {
    result.error = failure;
  } else if (!fight->isOver()) {
    result.error = "the battle did not end within " + std::to_string(kMaxFrames) + " frames";
  } else {
    result.outcome = FightMenu::outcomeName(fight->getOutcome());
  }
  return result;
}

// Leaves `out` unchanged when the record is refused. Unknown species are not looked for here;
// validate does that, so call it first for an unchecked record.
bool BattleRunner::coreSetup(const BattleSetup& setup, battle::Setup& out,
                             std::string& error) const {
  FightSetup fs;
  if (!FightSetup::fromRecord(setup, fs, error)) return false;
  battle::Setup cs = fs.core(setup.seed, setup.speed, &species_, &timing_);
  out = std::move(cs);
  return true;
}

// Plays on the core alone, with no scene or stored profile. It checks the record, turns it into a
// core setup and leaves the play to runPrepared.
BattleResult BattleRunner::run(const BattleSetup& setup, bool keepLog) const {
  BattleResult result;
  result.outcome = "error";
  if (!ready()) {
    result.error = error_;
    return result;
  }
  battle::Setup cs;
  std::string bad = validate(setup);
  if (!bad.empty() || !coreSetup(setup, cs, bad)) {
    result.error = bad;
    return result;
  }
  return runPrepared(cs, setup, keepLog);
}

// Takes a core setup that is already built and does not validate the record. Only the inputs and
// the number of automatic revives are read from `setup`; stage, team and speed must already be in
// `cs`.
BattleResult BattleRunner::runPrepared(const battle::Setup& cs, const BattleSetup& setup,
                                       bool keepLog) const {
  BattleResult result;
  result.outcome = "error";
  std::string bad;
  battle::State state;
  battle::Events events;
  events.reserve(1024);
  if (!battle::init(state, cs, events, &bad)) {
    result.error = bad;
    return result;
  }
  // The tally's rows in the core's creature order: the team in roster order, then the enemies
  // by slot.
  for (const auto& f : cs.friends)
    if (f.slot >= 1 && f.slot <= 4)
      result.creatures.push_back({"friend" + std::to_string(f.slot), f.category, f.level});
  // Rows are found by creature index, so their order has to match the core's; a row added or left
  // out would shift the figures of those after it.
  for (const auto& e : cs.enemies)
    result.creatures.push_back({"enemy" + std::to_string(e.slot), e.category, e.level});

  // Emptying the list after the tally keeps an event from being counted twice. It follows each
  // call that can add events, while the state still fits them.
  auto drain = [&] {
    for (const battle::Event& e : events) tallyEvent(result, state, e, keepLog);
    events.clear();
  };
  // The set-up's events wait until the rows exist; tallied earlier, they would find no creature to
  // count for.
  drain();

  size_t next = 0;
  int revivesLeft = setup.autoRevives;
  uint64_t waitingSince = 0;
  std::string failure;
  for (uint64_t frames = 0; frames < kMaxFrames; ++frames) {
    const uint64_t now = state.frame;
    while (failure.empty() && next < setup.inputs.size() && setup.inputs[next].frame <= now) {
      const BattleInput& in = setup.inputs[next++];
      if (in.frame < now) {
        failure = "input at frame " + std::to_string(in.frame) + " comes after frame " +
                  std::to_string(now) + " (inputs must be in frame order)";
        break;
      }
      // Read again for each input, because an earlier one on the same frame, such as a surrender
      // or a revive, can change the outcome.
      const bool isOver = state.outcome != battle::Outcome::kNone;
      if (in.kind != BattleInput::Kind::kRevive && isOver) continue;
      result.inputs.push_back(in);
      if (in.kind == BattleInput::Kind::kSpeed) {
        battle::setSpeed(state, in.value, events);
      } else if (in.kind == BattleInput::Kind::kSurrender) {
        if (state.started) battle::surrender(state, events);
      } else if (battle::reviveOffered(state)) {
        battle::revive(state, events);
      } else {
        failure = "frame " + std::to_string(now) + ": no revive on offer";
      }
      drain();
    }
    if (!failure.empty()) break;

    if (state.outcome != battle::Outcome::kNone) {
      const bool pendingRevive =
          std::any_of(setup.inputs.begin() + static_cast<long>(next), setup.inputs.end(),
                      [](const BattleInput& in) { return in.kind == BattleInput::Kind::kRevive; });
      // A victory ends the run at once; a defeat does so only when no automatic revive is left and
      // no recorded one is still to come.
      if (state.outcome == battle::Outcome::kVictory || (revivesLeft == 0 && !pendingRevive)) break;
      if (revivesLeft > 0 && !pendingRevive) {
        // The wait is measured in frames, not passes, since one pass here can cover many frames.
        if (!waitingSince) waitingSince = frames;
        if (battle::reviveOffered(state)) {
          result.inputs.push_back({now, BattleInput::Kind::kRevive, 0});
          battle::revive(state, events);
          drain();
          --revivesLeft;
          waitingSince = 0;
        } else if (frames - waitingSince > kReviveWaitFrames) {
          break;
        }
      }
    }

    // Frames with nothing to deliver run in one go, up to the next input or the end.
    const uint64_t stop =
        std::min<uint64_t>(next < setup.inputs.size() ? setup.inputs[next].frame : kMaxFrames,
                           now + (kMaxFrames - frames));
    // With the battle at frame 120 and the next input at 300, up to 180 frames are requested.
    // Stopping there matters, because an input whose frame has passed is an error. The request is
    // at least 1, so the loop can move on.
    const uint32_t ran =
        battle::advance(state, events, static_cast<uint32_t>(std::max<uint64_t>(stop - now, 1)));
    // The loop adds one itself, so only the rest is added here: from 100, a run of 40 frames adds
    // 39 and the next pass starts at 140. This relies on at least one frame having run.
    frames += ran - 1;
    drain();
  }
  result.frames = state.frame;
  result.seconds = state.seconds;
  result.revives = state.revives;
  // The outcome stays "error" in the first two cases; only a finished battle replaces it with the
  // name of its result.
  if (!failure.empty()) {
    result.error = failure;
  } else if (state.outcome == battle::Outcome::kNone) {
    result.error = "the battle did not end within " + std::to_string(kMaxFrames) + " frames";
  } else {
    result.outcome = battle::outcomeName(state.outcome);
  }
  return result;
}
