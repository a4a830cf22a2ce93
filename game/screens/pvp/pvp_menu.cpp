/*
 * Drives the PvP menu as a chain of server requests in which each answer handler sends the next.
 * Opening it reads the player's record, counts the rank, stores the record and fetches the top
 * five, and only then is the screen shown. A challenge counts and finds opponents in a window of
 * points around the player's own, while a friend challenge looks up one name; both end in
 * startFight. The handlers share the record and the enemy in PvpHelper, which the fight and its
 * result screen read afterwards, so these must be filled in before the scene changes.
 */
#include "game/screens/pvp/pvp_menu.h"

#include "engine/core/director.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_field.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/pvp.h"
#include "game/screens/pvp/pvp_fight.h"
#include "game/screens/shop/shop_popup.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/layout_fallback.h"
#include "game/screens/ui/load_menu.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/pvp_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// Dialogs lie above the overlay, so a message can be read even while a request is still out.
constexpr int kOverlayZ = 100;
constexpr int kDialogZ = 200;

// A whole non-negative decimal number of at most nine digits (surrounding blanks allowed).
bool wholeCount(const std::string& body, int& out) {
  const size_t b = body.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return false;
  const size_t e = body.find_last_not_of(" \t\r\n");
  const std::string t = body.substr(b, e - b + 1);
  // The limit keeps stoi within a 32-bit int: 999999999 fits, whereas a tenth digit could overflow
  // it and throw.
  if (t.size() > 9) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  out = std::stoi(t);
  return true;
}

}  // namespace

eng::RefPtr<PvpMenu> PvpMenu::create() {
  auto menu = eng::make<PvpMenu>();
  menu->init();
  return menu;
}

const kit::WidgetTable<PvpMenu>& PvpMenu::widgetTable() {
  static const kit::WidgetTable<PvpMenu> table = [] {
    using E = kit::WidgetTable<PvpMenu>::Entry;
    std::vector<E> e = {
        {"under_ImageView", "ImageView"},
        {"goldValue_Label", "Label"},
        {"actionValue_Label", "Label"},
        {"item_Label", "Label"},
        {"myNum_LabelBMFont", "LabelBMFont"},
        {"myRting_LabelBMFont", "LabelBMFont"},
        {"myHraitng_LabelBMFont", "LabelBMFont"},
        {"rating_Button", "Button", &PvpMenu::rating_ButtonCallback, {false, true}},
        {"friend_Button", "Button", &PvpMenu::friend_ButtonCallback, {false, true}},
        {"item_Button", "Button", &PvpMenu::item_ButtonCallback, {false, true}},
        {"close_Button", "Button", &PvpMenu::closeCallback},
        {"challenge_Panel", "Panel"},
        {"challenge_Panel/challengeNum_Label", "Label"},
        {"challenge_Panel/challenge_Button", "Button", &PvpMenu::challenge_ButtonCallback},
        {"friend_Panel", "Panel"},
        {"friend_Panel/friend_TextField", "TextField"},
        {"friend_Panel/challengeFriend_Button", "Button", &PvpMenu::challengeFriend_ButtonCallback},
    };
    // onfindTop5Response builds these names again from its index plus one, so the five here and
    // the five there must change together.
    for (int i = 1; i <= 5; ++i) {
      e.push_back({"numId_Label" + std::to_string(i), "Label"});
      e.push_back({"numRating_Label" + std::to_string(i), "Label"});
    }
    return kit::WidgetTable<PvpMenu>(kLayout, std::move(e));
  }();
  return table;
}

// Leaves the menu hidden behind the loading overlay until onfindTop5Response has filled it. False
// means that the layout could not be loaded: a tap area that closes the menu is shown instead and
// no request is sent.
bool PvpMenu::init() {
  setName("PvpMenu");
  const eng::Size win = eng::Director::shared().getWinSize();
  ViewPopupHelper::unTouch(this);
  auto dim = eng::ColorLayer::create(eng::Color4B{0, 0, 0, 178}, win.width, win.height);
  dim->setVisible(false);
  addChild(dim);
  dimLayer = dim.get();

  auto ui = eng::UILayer::create();
  ui->setName("PvpMenu_UILayer");
  ui->setTouchEnabled(true);
  auto cover = eng::Layout::create();
  cover->setTouchEnabled(true);
  cover->setSize(win);
  // The layer itself is moved right by the offset, so the cover goes left by as much to start at
  // the window's edge: with an offset of 40 it lies at -40 in the layer and at 0 in the window.
  cover->setPosition(-static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  ui->addWidget(cover);
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  ui->setVisible(false);
  addChild(ui);
  uiLayer = ui.get();
  if (!widgetTable().load(this, uiLayer, widgets_)) {
    uiLayer->setVisible(true);
    uifallback::addTapArea(uiLayer, "竞技场", [this] { removeFromParentAndCleanup(true); });
    return false;
  }

  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  post(&PvpMenu::onGetResponse, "find", OnlineHelper::findPvpRecordPayload(profile->username));
  addOverlay();
  return true;
}

// --- Plumbing ---------------------------------------------------------------------------

void PvpMenu::post(Handler handler, const std::string& operation, const std::string& payload) {
  // The handler is wrapped by answers_, which is what lets closeCallback, failAndClose and
  // startFight call off outstanding answers with cancelAll. A request sent past this method would
  // escape that.
  PvpHelper::httpPost(
      this, answers_.guard([this, handler](const eng::HttpResponse* r) { (this->*handler)(r); }), 0,
      operation, payload);
}

void PvpMenu::addOverlay() {
  // The pointer doubles as the flag for a shown overlay, so there is at most one. removeOverlay
  // clears it again and may be called when nothing is shown.
  if (loadingOverlay) return;
  auto overlay = LoadMenu::create();
  addChild(overlay, kOverlayZ);
  loadingOverlay = overlay.get();
}

void PvpMenu::removeOverlay() {
  if (!loadingOverlay) return;
  loadingOverlay->remove();
  loadingOverlay = nullptr;
}

void PvpMenu::message(const std::string& text) {
  auto dialog = Confirm::create();
  dialog->initLayer(text, nullptr, 0.7f);
  ViewPopupHelper::popupShow(dialog->getUILayer());
  addChild(dialog, kDialogZ);
  messageDialog = dialog.get();
}

// For failures that leave the menu unusable. The message goes to the parent because a child of
// this menu would vanish with it, and the removal comes last because the parent is needed before
// it and the menu may not outlive it.
void PvpMenu::failAndClose() {
  removeOverlay();
  answers_.cancelAll();
  shoppopup::message(getParent(), kNetworkError);
  removeFromParentAndCleanup(true);
}

// Gives 0 both for a true count of none and for an answer without a usable number, so callers
// cannot tell the two apart and treat 0 as no rank or no opponent.
int PvpMenu::countOf(const eng::HttpResponse* response) {
  // Read whatever came: a failed or empty answer, or one that is not a number, counts 0.
  if (!response) return 0;
  OnlineHelper::readAnswer(response);
  int n = 0;
  return wholeCount(response->data, n) ? n : 0;
}

// --- Loading the own record ---------------------------------------------------------------

void PvpMenu::onGetResponse(const eng::HttpResponse* response) {
  std::string body;
  if (OnlineHelper::readAnswer(response, &body) != OnlineHelper::Answer::Ok) {
    failAndClose();
    return;
  }
  std::vector<eng::JsonValue> docs = PvpHelper::documentsOf(body);
  // An empty list is not an error but a player without a record. The rank for the starting point
  // is counted first, and insertCountRatingResponse then creates the record with it.
  if (docs.empty()) {
    post(&PvpMenu::insertCountRatingResponse, "count",
         OnlineHelper::countPvpAbovePayload(rules::pvp::kStartPoint));
    return;
  }
  eng::RefPtr<PvpData> record = PvpHelper::readRecord(docs.front());
  PvpHelper::applyNewDay(*record);
  PvpHelper::pvpData() = record;
  post(&PvpMenu::onCountRatingResponse, "count", OnlineHelper::countPvpAbovePayload(record->point));
}

void PvpMenu::onCountRatingResponse(const eng::HttpResponse* response) {
  eng::RefPtr<PvpData> old = PvpHelper::pvpData();
  if (!old) return;
  const int n = countOf(response);
  // The count is taken as the rank as it is. With a best rank of 8, a count of 5 makes both 5,
  // while a count of 0 sets the rank to 0 and leaves the best at 8.
  old->rating = n;
  // A failed count reads 0, which is no rank: the best rank keeps what it was.
  if (n >= 1 && n < old->topRating) old->topRating = n;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // The record is built anew from the current profile, and the values that belong to the stored
  // record are carried over one by one. Another such field would need its own line here, or the
  // update below would store the freshly built value over it.
  eng::RefPtr<PvpData> record = PvpHelper::buildFromProfile(*profile);
  record->rating = old->rating;
  record->point = old->point;
  record->topRating = old->topRating;
  record->energy = old->energy;
  record->maxEnergy = old->maxEnergy;
  PvpHelper::applyNewDay(*record);
  PvpHelper::pvpData() = record;
  PvpHelper::postUpdateRequest(this, *record);
  post(&PvpMenu::onfindTop5Response, "find", OnlineHelper::findPvpTop5Payload());
}

void PvpMenu::insertCountRatingResponse(const eng::HttpResponse* response) {
  const int n = countOf(response);
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  eng::RefPtr<PvpData> record = PvpHelper::buildFromProfile(*profile);
  record->rating = n;
  // There is no earlier best to compare with, so the first rank is also the best, capped at
  // kUnranked. A count of 0 leaves the value the build gave it.
  if (n >= 1) record->topRating = std::min(PvpLimits::kUnranked, n);
  PvpHelper::pvpData() = record;
  PvpHelper::insertRequest(this, *record);
  post(&PvpMenu::onfindTop5Response, "find", OnlineHelper::findPvpTop5Payload());
}

void PvpMenu::onfindTop5Response(const eng::HttpResponse* response) {
  std::string body;
  if (OnlineHelper::readAnswer(response, &body) != OnlineHelper::Answer::Ok) {
    failAndClose();
    return;
  }
  std::vector<eng::JsonValue> docs = PvpHelper::documentsOf(body);
  // With fewer than five records the remaining rows keep the text of the layout.
  for (size_t i = 0; i < docs.size() && i < 5; ++i) {
    eng::RefPtr<PvpData> r = PvpHelper::readRecord(docs[i]);
    const std::string n = std::to_string(i + 1);
    widgets_.get<eng::Label>("numId_Label" + n)->setText(r->username);
    widgets_.get<eng::Label>("numRating_Label" + n)->setText(Helper::intToString(r->point));
  }
  // The challenge tab is open at first. One panel is enabled at a time and initTxtView reads that
  // state, so the panels are set before it is called, and the layer is shown only once its texts
  // are in place.
  widgets_.get("friend_Panel")->setVisible(true);
  widgets_.get("friend_Panel")->setEnabled(false);
  widgets_.get("challenge_Panel")->setEnabled(true);
  widgets_.get("rating_Button")->setFocused(true);
  widgets_.get("friend_Button")->setFocused(false);
  initTxtView();
  uiLayer->setVisible(true);
  removeOverlay();
  dimLayer->setVisible(true);
  ready_ = true;
}

void PvpMenu::initTxtView() {
  eng::RefPtr<PvpData> r = PvpHelper::pvpData();
  if (!r) return;
  // The widget names do not tell what they show: the first gets the best rank, myRting the point
  // and myNum the current rank.
  widgets_.get<eng::LabelBMFont>("myHraitng_LabelBMFont")
      ->setText(Helper::intToString(r->topRating));
  widgets_.get<eng::LabelBMFont>("myRting_LabelBMFont")->setText(Helper::intToString(r->point));
  widgets_.get<eng::LabelBMFont>("myNum_LabelBMFont")->setText(Helper::intToString(r->rating));
  // The counter is written only while the challenge tab is open; rating_ButtonCallback calls this
  // method again when the player returns to it.
  if (widgets_.get("challenge_Panel")->isEnabled())
    widgets_.get<eng::Label>("challenge_Panel/challengeNum_Label")
        ->setText(Helper::intToString(r->energy) + "/" + Helper::intToString(r->maxEnergy));
  const rules::pvp::Reward reward = rules::pvp::rankReward(r->rating);
  widgets_.get<eng::Label>("actionValue_Label")->setText(Helper::intToString(reward.energy));
  widgets_.get<eng::Label>("goldValue_Label")->setText(Helper::intToString(reward.gold));
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (rules::pvp::rewardCollectedToday(profile->levelTimes))
    widgets_.get<eng::Label>("item_Label")->setText(kCollectedLabel);
}

// --- Tabs and the reward ------------------------------------------------------------------

void PvpMenu::rating_ButtonCallback(eng::Node*) {
  widgets_.get("rating_Button")->setFocused(true);
  widgets_.get("friend_Button")->setFocused(false);
  // Must come before initTxtView, which would otherwise skip the challenge counter.
  widgets_.get("challenge_Panel")->setEnabled(true);
  widgets_.get("friend_Panel")->setEnabled(false);
  initTxtView();
}

void PvpMenu::friend_ButtonCallback(eng::Node*) {
  widgets_.get("friend_Button")->setFocused(true);
  widgets_.get("rating_Button")->setFocused(false);
  widgets_.get("friend_Panel")->setEnabled(true);
  widgets_.get("challenge_Panel")->setEnabled(false);
}

void PvpMenu::item_ButtonCallback(eng::Node*) {
  eng::RefPtr<PvpData> r = PvpHelper::pvpData();
  if (!r) return;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // Works out the outcome and the new values together. Nothing is written to the profile until the
  // switch has let kDone through, so a refusal leaves energy, gold and the collection mark as they
  // were.
  const rules::pvp::Collect c =
      rules::pvp::collectReward(r->rating, profile->energy, profile->gold, profile->levelTimes);
  switch (c.result) {
    case rules::pvp::Collect::Result::kAlreadyCollected:
      message(kCollected);
      return;
    case rules::pvp::Collect::Result::kEnergyFull:
      message(kEnergyFull);
      return;
    case rules::pvp::Collect::Result::kNotRanked:
      message(kNotRanked);
      return;
    case rules::pvp::Collect::Result::kDone:
      break;
  }
  profile->energy = c.energy;
  profile->gold = c.gold;
  profile->levelTimes = c.levelTimes;
  UserProfileManager::saveProfile(profile.get());
  shoppopup::refreshTopBanner();
  message(kCollectDone);
  widgets_.get<eng::Label>("item_Label")->setText(kCollectedLabel);
}

void PvpMenu::closeCallback(eng::Node*) {
  // Called off first, so that a late answer does not go on with the chain and show a menu that has
  // been closed.
  answers_.cancelAll();
  removeOverlay();
  ViewPopupHelper::popupHidden(uiLayer);
}

// --- Challenges ---------------------------------------------------------------------------

void PvpMenu::challenge_ButtonCallback(eng::Node* sender) {
  eng::RefPtr<PvpData> r = PvpHelper::pvpData();
  // The button is released on the paths that end here. Once a search has begun it stays locked
  // until endSearch, so a second search cannot run beside the first and share its window.
  if (!r || leaving_) {
    kit::unlock(dynamic_cast<eng::Widget*>(sender));
    return;
  }
  if (r->energy > 0) {
    // Every search starts again from the narrowest window, whatever the last one reached. With a
    // point of 1200 and a window of 100, the request would span 1100 to 1300.
    searchWindow = rules::pvp::kSearchStart;
    post(&PvpMenu::onCountResponse, "count",
         OnlineHelper::countPvpBetweenPayload(r->point - searchWindow, r->point + searchWindow));
    addOverlay();
    return;
  }
  kit::unlock(dynamic_cast<eng::Widget*>(sender));
  auto question = Confirm::create();
  question->initLayer(
      kBuyQuestion, [this](Confirm* q, eng::Node* s) { recoverEnergy(q, s); }, 0.7f);
  ViewPopupHelper::popupShow(question->getUILayer());
  addChild(question, kDialogZ);
}

void PvpMenu::recoverEnergy(Confirm* question, eng::Node*) {
  eng::RefPtr<PvpData> r = PvpHelper::pvpData();
  if (!r) return;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // The purchase is worked out before anything is changed. A refusal returns early with cash and
  // challenges untouched and leaves the question open; only a completed purchase removes it.
  const rules::pvp::Purchase p = rules::pvp::buyChallenges(r->energy, profile->cash);
  switch (p.result) {
    case rules::pvp::Purchase::Result::kFull:
      message(kChallengesFull);
      return;
    case rules::pvp::Purchase::Result::kNoCash:
      message(kNoCash);
      return;
    case rules::pvp::Purchase::Result::kDone:
      break;
  }
  profile->cash = p.cash;
  UserProfileManager::saveProfile(profile.get());
  r->energy = p.challenges;
  // Stored at once: the next load reads the server's copy, and the diamond is already spent.
  PvpHelper::postUpdateRequest(this, *r);
  shoppopup::refreshTopBanner();
  message(kBought);
  initTxtView();
  if (question) question->removeFromParentAndCleanup(true);
}

// Uses searchWindow as it stands at the moment of the call. The record is not checked for null
// here, because both callers have done so already.
void PvpMenu::sendCountBetween() {
  eng::RefPtr<PvpData> r = PvpHelper::pvpData();
  post(&PvpMenu::onCountResponse, "count",
       OnlineHelper::countPvpBetweenPayload(r->point - searchWindow, r->point + searchWindow));
}

// Undoes what challenge_ButtonCallback set up, the overlay and the locked button. Each failed end
// of a search has to come through here, or the player could not try again.
void PvpMenu::endSearch() {
  removeOverlay();
  kit::unlock(widgets_.get("challenge_Panel/challenge_Button"));
}

void PvpMenu::onCountResponse(const eng::HttpResponse* response) {
  eng::RefPtr<PvpData> r = PvpHelper::pvpData();
  if (!r) return;
  const int w = searchWindow;
  const int count = countOf(response);
  // This limit ends the search. A failed count reads as 0 and is asked again, so without it a dead
  // connection would keep the requests going for ever.
  if (w > rules::pvp::kSearchLimit) {
    endSearch();
    message(kNoOpponent);
    return;
  }
  // A count only says that records lie in the range; one of them may be the player's own. The find
  // therefore fetches the records themselves, and onfindEmenyResponse does the choosing.
  if (count != 0) {
    post(&PvpMenu::onfindEmenyResponse, "find",
         OnlineHelper::findPvpOpponentsPayload(r->point - w, r->point + w, 0));
  } else {
    sendCountBetween();
  }
  searchWindow = w + rules::pvp::kSearchStep;
}

void PvpMenu::onfindEmenyResponse(const eng::HttpResponse* response) {
  eng::RefPtr<PvpData> own = PvpHelper::pvpData();
  if (!own) return;
  std::string body;
  if (OnlineHelper::readAnswer(response, &body) != OnlineHelper::Answer::Ok) {
    endSearch();
    message(kNetworkError);
    return;
  }
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  eng::RefPtr<PvpData> opponent;
  for (const eng::JsonValue& doc : PvpHelper::documentsOf(body)) {
    eng::RefPtr<PvpData> r = PvpHelper::readRecord(doc);
    // Never the player's own record (nor one without a name, which no one could own).
    if (r->username.empty() || r->username == profile->username) continue;
    opponent = r;
    break;
  }
  // Nobody suitable was among the records, so the search goes back to counting, by now with the
  // window that onCountResponse has widened.
  if (!opponent) {
    sendCountBetween();
    return;
  }
  PvpHelper::enemyData() = opponent;
  // The challenge is paid for only now that an opponent is found, so a search that finds nobody
  // costs nothing.
  own->energy -= 1;
  PvpHelper::isFriend() = false;
  // Saved before the loss is booked, because PvpEnd reckons a win from this value. If a loss took
  // the point from 1000 to 990, oldPoint would still hold 1000.
  PvpHelper::oldPoint() = own->point;
  PvpHelper::oldRating() = own->rating;
  // Booked now, so that a fight never finished counts as lost.
  own->point = rules::pvp::lossPoint(own->point, opponent->point);
  own->creatureList = rules::pvp::teamMembers(profile->creatureList.get());
  PvpHelper::postUpdateRequest(this, *own);
  startFight();
}

void PvpMenu::startFight() {
  // Makes further taps on the challenge button do nothing during the transition. enemyData has to
  // be set by now, since PvpFight::scene reads it while building the battle.
  leaving_ = true;
  answers_.cancelAll();
  ViewPopupHelper::sceneTransition(PvpFight::scene());
  removeOverlay();
}

// --- Friend challenge ---------------------------------------------------------------------

void PvpMenu::challengeFriend_ButtonCallback(eng::Node* sender) {
  const std::string name =
      widgets_.get<eng::TextField>("friend_Panel/friend_TextField")->getStringValue();
  for (const char* refused : kRefusedNames) {
    if (name == refused) {
      // No request has been sent and no overlay is up yet, so releasing the button is all there is
      // to undo.
      kit::unlock(dynamic_cast<eng::Widget*>(sender));
      message(kIllegalName);
      return;
    }
  }
  post(&PvpMenu::onfindFriendResponse, "find", OnlineHelper::findPvpRecordPayload(name));
  addOverlay();
}

void PvpMenu::onfindFriendResponse(const eng::HttpResponse* response) {
  std::string body;
  bool ok = OnlineHelper::readAnswer(response, &body) == OnlineHelper::Answer::Ok;
  // The server refuses a name no account can have: there is no such record.
  if (response && response->responseCode >= 400 && response->responseCode < 500) ok = true;
  std::vector<eng::JsonValue> docs =
      ok ? PvpHelper::documentsOf(body) : std::vector<eng::JsonValue>{};
  // Both cases end the attempt, but with different messages: a 404 or an empty list says that
  // there is no such record, while an answer that never came is reported as a network error.
  if (!ok || docs.empty()) {
    removeOverlay();
    kit::unlock(widgets_.get("friend_Panel/challengeFriend_Button"));
    message(ok ? kNoRecord : kNetworkError);
    return;
  }
  PvpHelper::enemyData() = PvpHelper::readRecord(docs.front());
  // Tells PvpEnd to leave point and rank alone; accordingly no challenge is taken and no loss is
  // booked here. The flag outlives this menu, which is why the matchmade path sets it back to
  // false.
  PvpHelper::isFriend() = true;
  startFight();
}
