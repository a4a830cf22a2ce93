/*
 * Runs the end of a PvP fight as a chain of steps: initAnimation plays the title, poll waits for
 * it, initLayer binds the widgets and initShow reveals them. A matchmade fight goes through
 * initData and onCountResponse in between, so its reveal waits for the server's answer, while a
 * friend fight or a missing record goes straight to initShow. victory_ carries the outcome from
 * the first step to the answer handler. The record held by PvpHelper is shared with the menu:
 * initData puts the new point into it, and onCountResponse adds rank and roster before posting it.
 */
#include "game/screens/pvp/pvp_end.h"

#include <cmath>

#include "engine/actions/interval.h"
#include "engine/assets/armature.h"
#include "engine/core/director.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_layer.h"
#include "game/model/decimal.h"
#include "game/rules/pvp.h"
#include "game/screens/base/main_menu.h"
#include "game/screens/battle/battle_results.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/pvp_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

const char* kPollKey = "PvpEnd.poll";
constexpr float kFade = 0.5f;
const eng::Color3B kGreen{127, 255, 0};
const eng::Color3B kRed{255, 0, 0};

// The whole body as a count: digits only (after trimming), within an int. Anything else is no
// count at all.
bool readCount(const std::string& body, int& out) {
  size_t b = body.find_first_not_of(" \t\r\n");
  size_t e = body.find_last_not_of(" \t\r\n");
  if (b == std::string::npos) return false;
  const std::string t = body.substr(b, e - b + 1);
  // Nine digits keep stoi within a 32-bit int. " 42\n" is trimmed and gives 42, while "-1", "4 2"
  // and the ten digits of 1234567890 are refused and leave out untouched.
  if (t.empty() || t.size() > 9) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  out = std::stoi(t);
  return true;
}

}  // namespace

eng::RefPtr<PvpEnd> PvpEnd::create() {
  auto layer = eng::make<PvpEnd>();
  layer->init();
  return layer;
}

bool PvpEnd::init() {
  setName("PvpEnd");
  return true;
}

const kit::WidgetTable<PvpEnd>& PvpEnd::widgetTable() {
  // Built once and shared by all instances. setText and initShow put "pveLose_Panel/" before the
  // short names they are given, so a widget renamed here must be renamed there too. The exit
  // button has no handler in the table; initLayer attaches it.
  static const kit::WidgetTable<PvpEnd> table(kLayout,
                                              {{"winTitle_Panel", "Panel"},
                                               {"loseTitle_Panel", "Panel"},
                                               {"pveLose_Panel", "Panel"},
                                               {"pveLose_Panel/arrow1_ImageView", "ImageView"},
                                               {"pveLose_Panel/arrow2_ImageView", "ImageView"},
                                               {"pveLose_Panel/rating_Label", "Label"},
                                               {"pveLose_Panel/rating_Label1", "Label"},
                                               {"pveLose_Panel/rating_Label2", "Label"},
                                               {"pveLose_Panel/rank_Label", "Label"},
                                               {"pveLose_Panel/rank_Label1", "Label"},
                                               {"pveLose_Panel/rank_Label2", "Label"},
                                               {"pveLose_Panel/exit_Button", "Button"}});
  return table;
}

void PvpEnd::initAnimation(bool victory) {
  victory_ = victory;
  const float offset = static_cast<float>(ViewPopupHelper::horizontalOffset());
  const eng::Size win = eng::Director::shared().getWinSize();
  // The shade covers the whole window: moved right by the layouts' offset it would leave a
  // bright strip on the left of a window wider than the layouts.
  auto shade = eng::ColorLayer::create(eng::Color4B{0, 0, 0, 153}, win.width, win.height);
  shade->setPosition(0, 0);
  addChild(shade);
  Helper::soundManagerEffect(victory ? "music/menu/win.mp3" : "music/menu/lost.mp3",
                             Helper::isEffect());
  auto title = eng::Armature::create(victory ? "win" : "lost");
  title->setPosition(victory ? eng::Vec2(offset, 0) : eng::Vec2(offset + 200, 220));
  title->getAnimation()->play("Animation1", 0);
  addChild(title);
  title_ = title.get();
  // The same key stops the polling in poll, so the two calls must go on using kPollKey.
  schedule([this](float dt) { poll(dt); }, 0, kPollKey);
}

void PvpEnd::poll(float) {
  const eng::ArmatureAnimation* anim = title_ ? title_->getAnimation() : nullptr;
  // A movement that could not start counts as done.
  if (anim && !anim->isComplete() && anim->isPlaying()) return;
  // Stopped before the layer is built, so the settlement is started once and not again on the next
  // tick. With no title at all the wait is skipped.
  unschedule(kPollKey);
  initLayer(victory_);
}

void PvpEnd::setText(const char* widget, int value) {
  if (auto* l = widgets_.get<eng::Label>(std::string("pveLose_Panel/") + widget))
    l->setText(Helper::intToString(value));
}

void PvpEnd::initLayer(bool victory) {
  // A second call would settle the fight again, so an existing layer ends it here.
  if (uiLayer_) return;
  victory_ = victory;
  uiLayer_ = battleresults::addMenuLayer(this, "PvpEnd_UILayer");
  if (!widgetTable().load(this, uiLayer_, widgets_)) {
    // Without the layout the values cannot be shown; the settlement still happens.
    uifallback::addTapArea(uiLayer_, victory ? "胜利" : "失败",
                           [this] { exitCallback(nullptr, eng::TouchEventType::Began); });
  } else {
    auto* exit = widgets_.get<eng::Button>("pveLose_Panel/exit_Button");
    exit->addTouchEventListener(this, &PvpEnd::exitCallback);
    // The button stays off until initShow, which for a matchmade fight comes after the count has
    // been answered and the record posted.
    exit->setTouchEnabled(false);
    widgets_.get("winTitle_Panel")->setVisible(false);
    widgets_.get("loseTitle_Panel")->setVisible(false);
    widgets_.get("pveLose_Panel/rating_Label2")->setColor(victory ? kGreen : kRed);
    // Made transparent here because initShow only fades widgets in; a name added to one list
    // belongs in the other as well.
    for (const char* w :
         {"rating_Label", "rank_Label", "rating_Label1", "rank_Label1", "arrow1_ImageView",
          "arrow2_ImageView", "rating_Label2", "rank_Label2", "exit_Button"})
      widgets_.get(std::string("pveLose_Panel/") + w)->setOpacity(0);
  }
  eng::RefPtr<PvpData> record = PvpHelper::pvpData();
  if (!record) {
    eng::log("PvpEnd: no own record; nothing to settle");
    initShow();
    return;
  }
  // A friend fight has nothing to settle: old and new show the same value and no request is sent.
  // The widgets named rating show the record's point, and those named rank show its rating field.
  if (PvpHelper::isFriend()) {
    setText("rating_Label1", record->point);
    setText("rating_Label2", record->point);
    setText("rank_Label1", record->rating);
    setText("rank_Label2", record->rating);
    initShow();
    return;
  }
  initData(victory);
}

void PvpEnd::initData(bool victory) {
  eng::RefPtr<PvpData> record = PvpHelper::pvpData();
  // The point from before the fight. The record already holds the loss booked by the menu, so a
  // win has to be reckoned from this older value or the loss would be counted in as well. Without
  // an enemy record both sides are taken as equal.
  const int ro = PvpHelper::oldPoint();
  const int re = PvpHelper::enemyData() ? PvpHelper::enemyData()->point : ro;
  // A loss keeps the point the menu booked when the fight started.
  const int newPoint = victory ? rules::pvp::winPoint(ro, re) : record->point;
  setText("rating_Label1", ro);
  setText("rating_Label2", newPoint);
  setText("rank_Label1", record->rating);
  // Written before the request goes out, so the update posted by onCountResponse carries the new
  // point even when the count fails.
  record->point = newPoint;
  // Holds a reference to this layer until the function returns, whatever the request does
  // meanwhile.
  eng::RefPtr<PvpEnd> keep(this);
  PvpHelper::httpPost(this,
                      answers_.guard([this](const eng::HttpResponse* r) { onCountResponse(r); }), 0,
                      "count", OnlineHelper::countPvpAbovePayload(newPoint));
}

void PvpEnd::onCountResponse(const eng::HttpResponse* response) {
  eng::RefPtr<PvpData> record = PvpHelper::pvpData();
  if (!record) return;
  std::string body;
  int n = 0;
  const bool counted =
      OnlineHelper::readAnswer(response, &body) == OnlineHelper::Answer::Ok && readCount(body, n);
  if (counted) {
    const int rank = rules::pvp::rankAfter(n, victory_);
    // Compared with the old rank, so this must come before record->rating is overwritten. A
    // smaller number is a better rank: going from 12 to 9 turns the label green, from 12 to 15
    // red, and an equal rank keeps the layout's colour.
    if (auto* l = widgets_.get<eng::Label>("pveLose_Panel/rank_Label2")) {
      if (rank > record->rating) l->setColor(kRed);
      if (rank < record->rating) l->setColor(kGreen);
    }
    setText("rank_Label2", rank);
    // A rank of 0 never becomes the best one. With a best of 10, a rank of 9 replaces it and a
    // rank of 11 does not.
    if (rank != 0 && rank < record->topRating) record->topRating = rank;
    record->rating = rank;
  } else {
    // No count: the rank and the best rank stay as they were; the new point is still stored.
    eng::log("PvpEnd: the rank count failed; the rank is unchanged");
    setText("rank_Label2", record->rating);
  }
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  record->creatureList = rules::pvp::copyRoster(profile->creatureList.get());
  PvpHelper::postUpdateRequest(this, *record);
  initShow();
}

void PvpEnd::initShow() {
  shown_ = true;
  if (widgets_.empty()) return;
  auto fade = [this](const char* w, float delay) {
    eng::Widget* widget = widgets_.get(std::string("pveLose_Panel/") + w);
    if (delay > 0) {
      widget->runAction(
          eng::Sequence::create({eng::DelayTime::create(delay), eng::FadeIn::create(kFade)}));
    } else {
      widget->runAction(eng::FadeIn::create(kFade));
    }
  };
  // Four steps half a second apart, each fading for 0.5 s: captions, old values, arrows, then new
  // values with the exit button. The last step starts at 1.5 s, so all is visible after 2 s.
  fade("rating_Label", 0);
  fade("rank_Label", 0);
  fade("rating_Label1", 0.5f);
  fade("rank_Label1", 0.5f);
  fade("arrow1_ImageView", 1.0f);
  fade("arrow2_ImageView", 1.0f);
  fade("rating_Label2", 1.5f);
  fade("rank_Label2", 1.5f);
  fade("exit_Button", 1.5f);
  widgets_.get("pveLose_Panel/exit_Button")->setTouchEnabled(true);
}

void PvpEnd::exitCallback(eng::Ref* sender, eng::TouchEventType type) {
  // Acts on the press, not the release. leaving_ keeps a second press from starting another
  // transition; the fallback tap area passes a null sender, so the widget alone could not guard
  // against that.
  if (type != eng::TouchEventType::Began || leaving_) return;
  leaving_ = true;
  if (auto* w = dynamic_cast<eng::Widget*>(sender)) w->setTouchEnabled(false);
  Helper::soundManagerEffect("music/menu/click.mp3", Helper::isEffect());
  PvpHelper::isPvpMenu() = true;
  ViewPopupHelper::sceneTransition(MainMenu::scene());
}
