/*
 * Runs the end of a won battle in one fixed sequence. initAnimation darkens the battle and plays
 * the victory movement, and pollAnimation waits for it to finish before calling initLayer and then
 * initShow. initLayer loads the layout and the profile, has initReward apply payRewards and show
 * the result, and saves; initShow then only animates what is already paid. The outcome travels in
 * rewards_, while root_ stays null when the layout failed, in which case the widget steps are
 * skipped. A confirm tap ends in leave, which changes the scene and takes the battle layer down.
 */
#include "game/screens/battle/win_menu.h"

#include <algorithm>
#include <limits>

#include "engine/actions/instant.h"
#include "engine/actions/interval.h"
#include "engine/assets/armature.h"
#include "engine/core/director.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/ui_layer.h"
#include "game/model/user_profile.h"
#include "game/screens/battle/battle_results.h"
#include "game/screens/campaign/new_level.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

const char* kPollKey = "WinMenu.poll";
constexpr float kFadeTime = 0.5f;

// Stone names in the order of the profile's counters and of their pictures "stuff_1..4.png".
const char* kStones[] = {"一阶进化石", "二阶进化石", "三阶进化石", "四阶进化石"};

// The index follows kStones, so payRewards can use one loop counter for the name, the counter and
// the picture. Everything but 0, 1 and 2 lands on the last counter, so callers must stay within
// 0..3.
int* stoneCounter(UserProfile* p, int index) {
  switch (index) {
    case 0:
      return &p->stuffGreen;
    case 1:
      return &p->stuffBlue;
    case 2:
      return &p->stuffPurple;
    default:
      return &p->stuffRed;
  }
}

// A species number written by the battle: decimal digits only, of a known species.
bool parseSpecies(const std::string& piece, int& species) {
  // Six digits at most keep std::stoi within int (999999 fits), so it cannot throw for range. The
  // empty case needs its own test because all_of is true for an empty string and stoi would then
  // throw.
  if (piece.empty() || piece.size() > 6) return false;
  // stoi alone would accept a sign, leading blanks or a tail, reading "12a" as 12.
  if (!std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  // The output is written before the species is looked up, so callers may use it only when the
  // result is true.
  species = std::stoi(piece);
  return Helper::creatureData(species) != nullptr;
}

// Null widgets are passed over, so callers can hand in lookups unchecked. Opacity drops to 0 at
// once, not when the delay ends; otherwise a widget of a later wave would be seen until its turn.
// With a delay of 2 the fade is complete after 2.5 seconds.
void fadeIn(eng::Widget* w, float delay) {
  if (!w) return;
  w->setOpacity(0);
  if (delay > 0) {
    w->runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeIn::create(kFadeTime)));
  } else {
    w->runAction(eng::FadeIn::create(kFadeTime));
  }
}

// Sums of stored counters saturate: a store holding a huge value must not overflow them.
int saturatingAdd(int a, long long b) {
  // The sum is formed in 64 bits, where two int-sized values cannot overflow, and only then cut
  // back to the int range.
  long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(
      std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int saturatingInt(double x) {
  // NaN is the one value unequal to itself. clamp would let it through, and converting it to int
  // is undefined, so it becomes 0.
  if (!(x == x)) return 0;
  return static_cast<int>(
      std::clamp<double>(x, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// Neither branch can pass kEnergyCap: 100 becomes 120, and 110 also becomes 120, a gain of only
// 10.
int WinMenu::energyAfterLevelUp(int energy) {
  // The game's own rule: +20 up to 100, and anything above that becomes exactly the cap, even
  // energy that PvP rewards had put over it.
  return energy <= 100 ? energy + 20 : kEnergyCap;
}

// The steps run in a fixed order on one profile: some read what an earlier one left, such as the
// pictures already taken or the new experience total. Nothing is saved here, and a second call
// would pay everything again.
WinMenu::Rewards WinMenu::payRewards(UserProfile* profile, const std::string& dropList) {
  Rewards r;
  // The number is copied because step 7 can change Helper::currentLevel(); the daily record and
  // r.stage must keep the stage that was actually won.
  const int stageNumber = Helper::currentLevel();
  const LevelBaseData* stage = Helper::levelData(stageNumber);
  if (!profile || !stage) {
    eng::log("WinMenu: stage %d has no record; no rewards paid", stageNumber);
    return r;
  }
  // Set only past the check above, so an unpaid result comes back with its defaults and an
  // untouched profile.
  r.paid = true;
  r.stage = stageNumber;

  // The bonus is a fraction of the stage's experience: with 100 experience and a value of 0.5 the
  // player gets 150, and each team member a quarter of that, 37.5, cut to 37. Without a building
  // row it stays 0 and the base amount is still paid.
  float castle = 0;
  if (const BuildingBaseData* row =
          Helper::buildingData(buildingrow::kCastle + profile->buildingCastle)) {
    castle = row->value;
  } else {
    eng::log("WinMenu: castle level %d has no building row; no castle bonus",
             profile->buildingCastle);
  }
  const float stageEx = static_cast<float>(stage->ex);

  // 1. Experience with the castle bonus, and the stage's gold.
  r.expGain = static_cast<int>(stageEx + stageEx * castle);
  r.gold = stage->gold;

  // 2. A quarter of it to every team member, in roster order.
  const int gain = static_cast<int>(static_cast<float>(r.expGain) * 0.25f);
  for (const auto& creature : *profile->creatureList) {
    // A location of 0 or less means the creature is not in the team, so it gets no share and no
    // entry in r.team.
    if (creature->location <= 0) continue;
    TeamGain t;
    t.slot = creature->location;
    t.species = creature->category;
    t.gain = gain;
    t.head = Helper::getCreatureNameEn(creature->category, "head_", ".png");
    creature->ex = saturatingAdd(creature->ex, gain);
    // The old level is read before it is overwritten with the one derived from the new experience
    // total; levelRose below compares the two.
    const int oldLevel = creature->level;
    creature->level = Helper::getCreatureLevel(creature->category, creature->ex);
    // Without a species record both flags stay false, but the experience and the level are still
    // applied.
    if (const CreatureBaseData* data = Helper::creatureData(creature->category)) {
      t.atMaxLevel = creature->level >= data->maxLevel;
      t.canEvolve = t.atMaxLevel && !data->evolutionStuff.empty();
    }
    t.levelRose = creature->level > oldLevel;
    r.team.push_back(t);
  }

  // 3. An evolution stone, on the stage's roll.
  const float roll = Helper::getRandom(100);
  // dropPercent is a fraction scaled to the roll: 0.25 lets a roll of up to 25 win the stone.
  if (roll <= stage->dropPercent * 100) {
    for (int i = 0; i < 4; ++i) {
      // The stone is found by its exact name. A stage naming something else gives no stone and
      // uses no picture slot.
      if (stage->dropStuff == kStones[i]) {
        *stoneCounter(profile, i) += 1;
        r.pictures.push_back("stuff_" + Helper::intToString(i + 1) + ".png");
        break;
      }
    }
  }

  // 4. Today's win of a stage with a daily limit.
  if (stage->times >= 0) profile->levelTimes += "_level" + Helper::intToString(stageNumber) + "_";

  // 5. Captured creatures, while a reward picture is free; the rest are let go.
  for (const std::string& piece : Helper::splitString(dropList, "_")) {
    if (piece == "empty") continue;
    // A stone from step 3 has already taken a slot, which leaves room for three creatures instead
    // of four. Stopping before the creature is made keeps the profile and the pictures in
    // agreement.
    if (static_cast<int>(r.pictures.size()) >= kRewardSlots) break;
    int species = 0;
    // Checked before anything changes, so a rejected piece neither advances creatureId nor fills a
    // slot.
    if (!parseSpecies(piece, species)) {
      eng::log("WinMenu: drop \"%s\" is not a known species; skipped", piece.c_str());
      continue;
    }
    profile->creatureId += 1;
    Helper::getNewCreature(profile, species);
    r.pictures.push_back(Helper::getCreatureNameEn(species, "stuff_", ".png"));
  }

  // 6. Gold.
  profile->gold = saturatingAdd(profile->gold, stage->gold);

  // 7. The frontier moves on only when the highest open stage was won.
  if (profile->gameLevel == Helper::currentLevel()) {
    // Winning frontier stage 7 sets both the profile and the current level to 8; replaying stage 3
    // changes neither.
    profile->gameLevel += 1;
    Helper::currentLevel() = profile->gameLevel;
  }

  // 8. Player experience and level; a level-up brings energy.
  profile->userEx =
      saturatingInt(static_cast<float>(profile->userEx) + (stageEx + stageEx * castle));
  const LevelProgress progress = Helper::userLevelProgress(profile->userEx);
  const int newLevel = progress.level;
  // The comparison needs the old userLevel, so the new one is stored only after it. Several levels
  // gained at once still bring energy a single time.
  if (newLevel > profile->userLevel) {
    r.userLevelUp = true;
    profile->energy = energyAfterLevelUp(profile->energy);
  }
  profile->userLevel = newLevel;
  r.userLevel = newLevel;

  // 9. Progress to the next level.
  if (progress.nextLevelNeedEx > 0)
    r.expPercent =
        static_cast<float>(progress.currentEx) / static_cast<float>(progress.nextLevelNeedEx) * 100;
  return r;
}

eng::RefPtr<WinMenu> WinMenu::create() {
  auto menu = eng::make<WinMenu>();
  menu->init();
  return menu;
}

bool WinMenu::init() {
  setName("WinMenu");
  return true;
}

// Nothing is paid yet. The drop list is copied into the menu because it is read only after the
// movement, long after this call has returned.
void WinMenu::initAnimation(eng::Ref* friends, eng::Ref* enemies, const std::string& dropList) {
  Helper::soundManagerEffect("music/menu/win.mp3", Helper::isEffect());
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  eng::Size win = eng::Director::shared().getWinSize();
  // An alpha of 153 out of 255 makes the shade 60 percent opaque, so the battle stays faintly
  // visible behind the menu.
  auto shade = eng::ColorLayer::create(eng::Color4B{0, 0, 0, 153}, win.width, win.height);
  shade->setPosition(offset, 0);
  addChild(shade);

  friends_ = friends;
  enemies_ = enemies;
  dropList_ = dropList;

  auto armature = eng::Armature::create("win");
  armature->getAnimation()->play("Animation1", 0);
  armature->setPosition(offset, 0);
  addChild(armature);
  // A plain pointer is enough because the child list holds the armature; pollAnimation reads it to
  // see whether the movement is over.
  armature_ = armature.get();
  schedule([this](float dt) { pollAnimation(dt); }, 0, kPollKey);
}

// Waits only while a movement is both unfinished and playing. With no armature or no animation it
// goes on at once, so the player still reaches the rewards.
void WinMenu::pollAnimation(float) {
  auto* armature = static_cast<eng::Armature*>(armature_);
  const eng::ArmatureAnimation* anim = armature ? armature->getAnimation() : nullptr;
  // A movement that could not start (missing from its descriptor) counts as done.
  if (anim && !anim->isComplete() && anim->isPlaying()) return;
  // The timer must stop first: initLayer guards itself against a second run, but initShow would
  // restart the fades and add another level-up armature on each tick.
  unschedule(kPollKey);
  initLayer();
  initShow();
}

// The table is built on the first call and shared by later ones. Marks inside a head are listed by
// path, as in "head_Image1/levelUp_ImageView", because the plain name occurs in several places.
const kit::WidgetTable<WinMenu>& WinMenu::widgetTable() {
  static const kit::WidgetTable<WinMenu> table = [] {
    using Entry = kit::WidgetTable<WinMenu>::Entry;
    std::vector<Entry> e = {{"victory_Panel", "Panel"},
                            {"goldTitle_Label", "Label"},
                            {"goldIcon_ImageView", "ImageView"},
                            {"gold_Label", "Label"},
                            {"expTitle_Label", "Label"},
                            {"expIcon_ImageView", "ImageView"},
                            {"exp_Label", "Label"},
                            {"level_Label", "Label"},
                            {"exp_LoadingBar", "LoadingBar"},
                            {kLevelUpMark, "ImageView"},
                            {"monsterTitle_Label", "Label"},
                            {"reward_ImageView", "ImageView"},
                            {"confirm_Button", "Button", &WinMenu::confirmCallback}};
    for (int i = 1; i <= kRewardSlots; ++i) {
      const std::string head = "head_Image" + std::to_string(i);
      e.push_back({head, "ImageView"});
      e.push_back({head + "/evolution_ImageView", "ImageView"});
      e.push_back({head + "/levelUp_ImageView", "ImageView"});
      e.push_back({"monsterExp_Label" + std::to_string(i), "Label"});
      e.push_back({"stuff_ImageView" + std::to_string(i), "ImageView"});
    }
    return kit::WidgetTable<WinMenu>("VictoryMenu", std::move(e));
  }();
  return table;
}

eng::Widget* WinMenu::getLevelUpMark() const { return widgets_.get(kLevelUpMark); }

void WinMenu::initLayer() {
  // The layer pointer doubles as the mark that the rewards were handled, so a second call cannot
  // pay twice.
  if (uiLayer_) return;
  battleresults::recordStageFought();
  eng::UILayer* ui = battleresults::addMenuLayer(this, "WinMenu_UILayer");
  uiLayer_ = ui;
  root_ = widgetTable().load(this, ui, widgets_);
  if (root_) {
    auto* confirm = widgets_.get<eng::Button>("confirm_Button");
    confirm->setTouchEnabled(false);  // until the rewards have faded in
    confirm->setPressedActionEnabled(true);
  } else {
    // A broken layout must not trap the player on this screen; the rewards are still paid.
    uifallback::addTapArea(ui, "胜利", [this] { confirmCallback(nullptr); });
  }

  // Loading, paying and saving follow each other directly, before any reward is shown, so the save
  // does not depend on the player confirming.
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  initReward(profile.get());
  UserProfileManager::saveProfile(profile.get());
}

void WinMenu::initReward(UserProfile* profile) {
  // Paying comes before the test for a layout; the other way round a missing layout would cost the
  // player the rewards.
  rewards_ = payRewards(profile, dropList_);
  if (!root_) return;
  const Rewards& r = rewards_;

  const kit::Bound& w = widgets_;
  w.get<eng::Label>("gold_Label")->setText("+" + Helper::intToString(r.gold));
  w.get<eng::Label>("exp_Label")->setText("+" + Helper::intToString(r.expGain));
  // All marks start hidden because the team loop below only visits occupied slots and would leave
  // the layout's own state on the empty ones.
  for (int slot = 1; slot <= kRewardSlots; ++slot) {
    const std::string head = "head_Image" + Helper::intToString(slot);
    w.get(head + "/evolution_ImageView")->setVisible(false);
    w.get(head + "/levelUp_ImageView")->setVisible(false);
  }
  for (const TeamGain& t : r.team) {
    // A creature placed outside slots 1..4 was paid as well, but there is no head widget to show
    // it on.
    if (t.slot < 1 || t.slot > kRewardSlots) continue;
    const std::string slot = Helper::intToString(t.slot), head = "head_Image" + slot;
    w.get<eng::ImageView>(head)->loadTexture(t.head, eng::TextureResType::Plist);
    // The maximum level takes precedence: a creature that reached it in this very fight shows the
    // evolution mark, or none if it cannot evolve, and not the level-up mark.
    if (t.atMaxLevel) {
      w.get(head + "/evolution_ImageView")->setVisible(t.canEvolve);
    } else if (t.levelRose) {
      w.get(head + "/levelUp_ImageView")->setVisible(true);
    }
    w.get<eng::Label>("monsterExp_Label" + slot)->setText("EXP+" + Helper::intToString(t.gain));
  }
  for (size_t i = 0; i < r.pictures.size() && i < kRewardSlots; ++i) {
    w.get<eng::ImageView>("stuff_ImageView" + Helper::intToString(static_cast<int>(i) + 1))
        ->loadTexture(r.pictures[i], eng::TextureResType::Plist);
  }
  getLevelUpMark()->setVisible(r.userLevelUp);
  w.get<eng::Label>("level_Label")->setText(Helper::a2u("等级" + Helper::intToString(r.userLevel)));
  // The bar takes 0 to 100: 50 experience out of the 200 needed for the next level gives 25.
  w.get<eng::LoadingBar>("exp_LoadingBar")->setPercent(r.expPercent);
}

// The waves start after 0, 1 and 2 seconds: the player's gains, then the team, then the reward
// pictures with the confirm button.
void WinMenu::initShow() {
  if (!root_) return;
  for (const char* name : {"goldTitle_Label", "goldIcon_ImageView", "gold_Label", "expTitle_Label",
                           "expIcon_ImageView", "level_Label", "exp_LoadingBar", "exp_Label"})
    fadeIn(widgets_.get(name), 0);
  eng::Widget* mark = getLevelUpMark();
  fadeIn(mark, 0);
  // Visibility was decided by initReward, which is why it has to run first; fadeIn changes only
  // the opacity.
  if (mark->isVisible()) {
    auto levelUp = eng::Armature::create("levelUp");
    eng::Size win = eng::Director::shared().getWinSize();
    levelUp->setPosition(win.width / 2, win.height / 2);
    // The armature removes itself once its movement completes, so no pointer to it is kept. The
    // callback is set before play so that the end cannot be missed.
    levelUp->getAnimation()->setMovementEventCallFunc(
        [](eng::Armature* armature, eng::MovementEventType type, const std::string&) {
          if (type == eng::MovementEventType::COMPLETE) armature->removeFromParent();
        });
    levelUp->getAnimation()->play("levelUp", 0);
    addChild(levelUp);
  }
  for (int i = 1; i <= kRewardSlots; ++i) {
    fadeIn(widgets_.get("head_Image" + Helper::intToString(i)), 1);
    fadeIn(widgets_.get("monsterExp_Label" + Helper::intToString(i)), 1);
  }
  fadeIn(widgets_.get("monsterTitle_Label"), 1);
  for (int i = 1; i <= kRewardSlots; ++i)
    fadeIn(widgets_.get("stuff_ImageView" + Helper::intToString(i)), 2);
  fadeIn(widgets_.get("reward_ImageView"), 2);
  eng::Widget* confirm = widgets_.get("confirm_Button");
  fadeIn(confirm, 2);
  confirm->setTouchEnabled(true);
}

void WinMenu::confirmCallback(eng::Node*) {
  // The button and the fallback tap area both arrive here, and a second tap must not start another
  // scene change.
  if (leaving_) return;
  leaving_ = true;
  leave();
}

void WinMenu::leave() {
  ViewPopupHelper::sceneTransition(NewLevel::scene());
  // The battle layer goes at once: its teardown stops every timer of the fight.
  eng::Node* battle = getParent();
  // This menu is a child of the battle layer and may be destroyed along with it, so no member may
  // be touched after this call. A battle layer that is already detached is left alone.
  if (battle && battle->getParent()) battle->removeFromParentAndCleanup(true);
}
