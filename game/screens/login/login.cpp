/*
 * Takes the player from the title picture into the game. A tap on the picture starts the platform
 * login while no user is known; once the listener has stored a uid in Helper, the next tap asks
 * the server for that user's profile. A found profile is saved locally and followed by a server
 * time request, whose answer updates the login times and calls enterGame; an empty result creates
 * and registers a new account instead. Answers pass through the answers_ guard, so onExit and
 * enterGame can drop those still pending. The server list is only a popup beside this path.
 */
#include "game/screens/login/login.h"

#include <vector>

#include "engine/actions/ease.h"
#include "engine/actions/instant.h"
#include "engine/actions/interval.h"
#include "engine/assets/armature.h"
#include "engine/assets/particle_system.h"
#include "engine/core/director.h"
#include "engine/services/json.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_reader.h"
#include "engine/ui/ui_layer.h"
#include "game/rules/recovery_timers.h"
#include "game/screens/login/next_scenes.h"
#include "game/screens/login/register_menu.h"
#include "game/screens/ui/confirm.h"
#include "game/screens/ui/load_menu.h"
#include "game/screens/ui/tutorial_helper.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/credentials.h"
#include "game/services/documents.h"
#include "game/services/game_settings.h"
#include "game/services/helper.h"
#include "game/services/online_helper.h"
#include "game/services/session.h"
#include "game/services/timer_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

// What a found profile document gives the local profile. The password is not among them: the
// server never sends it, and the device keeps the one it authenticated with.
const std::vector<std::string>& foundMembers() {
  // The username is not listed either: onGetResponse sets it from the platform's uid, the key the
  // profile was looked up by.
  static const std::vector<std::string> members = {"email",
                                                   "userCost",
                                                   "userLevel",
                                                   "userEx",
                                                   "userMaxLevel",
                                                   "energy",
                                                   "energyRecover",
                                                   "gameLevel",
                                                   "gold",
                                                   "cash",
                                                   "stuffGreen",
                                                   "stuffBlue",
                                                   "stuffPurple",
                                                   "stuffRed",
                                                   "buildingMine",
                                                   "buildingMineRecover",
                                                   "buildingFuse",
                                                   "buildingCastle",
                                                   "buildingFlag",
                                                   "buildingNest",
                                                   "buildingNestRecover",
                                                   "nestOpenBox",
                                                   "onlineTime",
                                                   "loginTime",
                                                   "createTime",
                                                   "modifiTime",
                                                   "maxBox",
                                                   "getGift",
                                                   "firstLevels",
                                                   "loginDayNumber",
                                                   "creatureId",
                                                   "levelTimes",
                                                   "isNestCanDraw",
                                                   "isMineCanDraw",
                                                   "creatureList",
                                                   "nestCreature",
                                                   "isTutorial"};
  return members;
}

// The name is the number inside the slot's widget names, as in "database2_Button"; the two flags
// say which marks setServerMarks shows.
struct Slot {
  const char* name;
  bool notOpen, free;
};
// The order must match serverNames_, which setServerMarks reads with the same index. A change in
// the number of slots also has to reach that loop, which counts to 4.
constexpr Slot kSlots[4] = {
    {"1", false, true}, {"2", true, false}, {"3", true, false}, {"4", true, false}};

}  // namespace

const kit::WidgetTable<Login>& Login::widgetTable() {
  static const kit::WidgetTable<Login> table = [] {
    // The start picture locks itself while it asks the platform; the list's buttons do not.
    const kit::TapStyle list{false, true};
    // Entries without a handler are still checked for presence and kind, which lets the rest of
    // the screen use them without null checks. The start picture has its click sound turned off
    // here because btnStartCallback plays it itself, and only when it really asks for the profile.
    std::vector<kit::WidgetTable<Login>::Entry> entries = {
        {"login_Panel", "Panel"},
        {"databaselist_Panel", "Panel"},
        {"database_Panel", "Panel"},
        {"bg_ImageView", "ImageView", &Login::btnStartCallback, {true, false}},
        {"entrance_ImageView", "ImageView"},
        {"logo_ImageView", "ImageView"},
        {"full_ImageView", "ImageView"},
        {"free_ImageView", "ImageView"},
        {"maintence_ImageView", "ImageView"},
        {"name_Label", "Label"},
        {"database_Button", "Button", &Login::btnDatabaseCallback, list},
        {"close_Button", "Button", &Login::btnCloseCallback, list}};
    // Slot 2, for example, adds database2_Button, name2_Label, newicon2_ImageView and the four
    // marks from notopen2_ImageView to full2_ImageView.
    for (const Slot& slot : kSlots) {
      const std::string n = slot.name;
      entries.push_back({"database" + n + "_Button", "Button", &Login::btnSelectCallback, list});
      entries.push_back({"name" + n + "_Label", "Label"});
      // The first slot binds no "new" icon, and setServerMarks skips it in the same way; the two
      // conditions must stay in step, or the lookup there would give null.
      if (n != "1") entries.push_back({"newicon" + n + "_ImageView", "ImageView"});
      for (const char* mark : {"notopen", "free", "maintence", "full"})
        entries.push_back({mark + n + "_ImageView", "ImageView"});
    }
    return kit::WidgetTable<Login>(kScreen, std::move(entries));
  }();
  return table;
}

eng::RefPtr<eng::Scene> Login::scene() {
  auto scene = eng::Scene::create();
  scene->setName("Login");
  scene->addChild(create());
  return scene;
}

eng::RefPtr<Login> Login::create() {
  auto layer = eng::make<Login>();
  layer->init();
  return layer;
}

// The listener is a member of this layer, so a pointer left in the bridge would dangle once the
// layer is destroyed. onExit clears it too; this covers a layer that is destroyed without leaving
// a scene.
Login::~Login() {
  if (GameProxy::installed()) {
    // The platform must not call back into a screen that is gone.
    if (auto* bridge = GameProxy::installed(); bridge) bridge->setUserListener(nullptr);
  }
}

bool Login::init() {
  setName("Login");
  initLayer();
  return true;
}

void Login::initLayer() {
  // The data files are loaded once by the application, before the first scene, and shared
  // read-only from then on; the title screen does not load them again.
  serverNames_ = {"龙骨深渊", "四叶长廊", "圆月荒野", "闪光之巅"};

  auto ui = eng::UILayer::create();
  ui->setName("LoginMenu_UILayer");
  ui->setPosition(static_cast<float>(ViewPopupHelper::horizontalOffset()), 0);
  uiLayer_ = ui.get();
  addChild(ui);
  std::string error;
  eng::Widget* root = ui->addLayout(kScreen, &error);
  // A failed bind wires no handler at all, so no tap can reach the callbacks that use the pointers
  // set below. A null root is handled inside the bind, which reports why the layout could not be
  // read.
  if (!widgetTable().bind(this, root, widgets_, &error)) return;
  auto* loginPanel = widgets_.get<eng::Layout>("login_Panel");
  serverListPanel_ = widgets_.get<eng::Layout>("databaselist_Panel");
  entrancePanel_ = widgets_.get<eng::Layout>("database_Panel");
  startImage_ = widgets_.get<eng::ImageView>("bg_ImageView");
  entranceImage_ = widgets_.get<eng::ImageView>("entrance_ImageView");
  logoImage_ = widgets_.get<eng::ImageView>("logo_ImageView");
  serverButton_ = widgets_.get<eng::Button>("database_Button");
  closeButton_ = widgets_.get<eng::Button>("close_Button");

  // Both panels start disabled; btnDatabaseCallback enables the server list when the player opens
  // it.
  loginPanel->setEnabled(false);
  serverListPanel_->setEnabled(false);
  widgets_.get("full_ImageView")->setVisible(false);
  widgets_.get("maintence_ImageView")->setVisible(false);
  widgets_.get("free_ImageView")->setVisible(true);
  serverButton_->setEnabled(true);

  const eng::Size win = eng::Director::shared().getWinSize();
  // Beneath the UI layer: the embers rise behind the entrance and the server list.
  if (eng::Node* embers = ViewPopupHelper::addParticles(this, {win.width / 2, 0}, kParticles))
    embers->setLocalZOrder(-1);

  startImage_->setTouchEnabled(true);
  startImage_->setVisible(false);
  // The still logo remains hidden and serves as the reference point for the animated one, so this
  // shift has to come before the armature is placed.
  logoImage_->setPosition(logoImage_->getPositionX() - 1, logoImage_->getPositionY() + 6);
  logoImage_->setVisible(false);

  // One full blink takes two seconds: one fading out, one fading in.
  entranceImage_->runAction(eng::RepeatForever::create(
      eng::Sequence::create(eng::FadeOut::create(1.0f), eng::FadeIn::create(1.0f))));

  auto logo = eng::Armature::create("logoflash");
  logo->setName("logoflash");
  logo->getAnimation()->play("logo_flash");
  // Measured from the already shifted logo, so against the layout's own position the armature sits
  // 538 to the left and 39 up.
  logo->setPosition(logoImage_->getPositionX() - 537, logoImage_->getPositionY() + 33);
  logoArmature_ = logo.get();
  ui->addChild(logo, -1);  // beneath the layout, so the server list covers it
}

void Login::onExit() {
  // Answers still to come are for a screen that is gone.
  answers_.cancelAll();
  // The time-out handler captures this layer and would open a dialog on it, so it is dropped
  // together with the answers.
  unschedule(kTimeoutKey);
  if (PlatformBridge* bridge = GameProxy::installed()) bridge->setUserListener(nullptr);
  eng::Layer::onExit();
}

// --- The server list ------------------------------------------------------------------------

void Login::setServerMarks() {
  // Puts every slot into its full state each time the list opens. Slot 1 shows its "free" mark and
  // hides "notopen"; slots 2 to 4 do the reverse.
  for (int i = 0; i < 4; ++i) {
    const std::string n = kSlots[i].name;
    widgets_.get<eng::Label>("name" + n + "_Label")->setText(serverNames_[static_cast<size_t>(i)]);
    if (i > 0) widgets_.get("newicon" + n + "_ImageView")->setVisible(false);
    widgets_.get("notopen" + n + "_ImageView")->setVisible(kSlots[i].notOpen);
    widgets_.get("free" + n + "_ImageView")->setVisible(kSlots[i].free);
    widgets_.get("maintence" + n + "_ImageView")->setVisible(false);
    widgets_.get("full" + n + "_ImageView")->setVisible(false);
    widgets_.get("database" + n + "_Button")->setTag(i + 1);
  }
}

void Login::btnDatabaseCallback(eng::Node*) {
  // A closing animation may still be running if the player reopens the list quickly. Its last step
  // would take away the panel that was just opened, so it is stopped first.
  serverListPanel_->stopAllActions();
  serverListPanel_->setEnabled(true);
  ViewPopupHelper::popupShow(serverListPanel_);
  setServerMarks();
  // While the list is open, a tap must not reach the start picture and begin a login;
  // hideServerList turns its touch back on.
  startImage_->setTouchEnabled(false);
}

void Login::hideServerList() {
  // The list shrinks away and stays for the next time (the whole popup is not removed: it is
  // part of the login layout).
  eng::Layout* panel = serverListPanel_;
  panel->stopAllActions();
  // The panel is put away only after the shrink has finished. The callback can hold a plain
  // pointer because the sequence runs on the panel itself.
  panel->runAction(eng::Sequence::create(
      eng::EaseBackIn::create(eng::ScaleTo::create(ViewPopupHelper::kPopupTime, 0)),
      eng::CallFunc::create([panel] { ViewPopupHelper::removePanel(panel); })));
  startImage_->setTouchEnabled(true);
}

// Every slot only closes the list: the first server is the only one open.
void Login::btnSelectCallback(eng::Node*) { hideServerList(); }
void Login::btnCloseCallback(eng::Node*) { hideServerList(); }

// --- Start ----------------------------------------------------------------------------------

void Login::Listener::onLoginSuccess(VLUser user, const char*) {
  std::string id = user.getUserId();
  // Returning before either value is written keeps the flag and the uid consistent:
  // btnStartCallback needs both.
  if (id.empty()) {
    eng::log("login success without a user id; ignored");
    return;
  }
  Helper::isLoginSuccess() = true;
  eng::log("login success");
  Helper::uid() = id;
}

// Nothing has to be restored after a failure, because btnStartCallback unlocked the picture before
// it called the platform. Another tap simply tries again.
void Login::Listener::onLoginFailed(const char*, const char*) {}
void Login::Listener::onLogout(const char*) {}

// The key contains the uid, so several accounts used on one device each keep their own password.
std::string Login::accountPassword(const std::string& uid) {
  return Session::current().store().getString(kAccountPasswordKeyPrefix + uid);
}

void Login::rememberAccountPassword(const std::string& uid, const std::string& password) {
  Session::current().store().setString(kAccountPasswordKeyPrefix + uid, password);
}

// One tap has three outcomes: it is ignored while the screen is leaving, it opens the platform
// login, or it requests the profile.
void Login::btnStartCallback(eng::Node*) {
  // The kit made the picture untouchable; each way out makes it touchable again.
  kit::unlock(startImage_);
  if (leaving_) return;
  const std::string uid = Helper::uid();
  if (!Helper::isLoginSuccess() || uid.empty()) {
    GameProxy::SetUserListener(&listener_);
    GameProxy::Login("login");
    return;
  }
  Helper::soundManagerEffect(kit::kClickSound, Helper::isEffect());
  eng::HttpRequest find = OnlineHelper::findProfile(uid);
  // An account that has no password stored on this device still sends the lookup, only without
  // authorization.
  const std::string password = accountPassword(uid);
  if (!password.empty()) online::authorize(find, uid, password);
  // The handler keeps the number its request was sent with. If request 1 times out and a second
  // tap raises profileRequest_ to 2, a late answer to request 1 no longer matches and is dropped,
  // so one login cannot be carried out twice.
  const int request = ++profileRequest_;
  send(std::move(find), [this, request](const eng::HttpResponse* response) {
    // A newer request was sent after this one (the player tapped again after a time-out).
    if (request != profileRequest_) return;
    onGetResponse(response);
  });
  Helper::initRandom();
  showOverlay();
  // A time-out left from an earlier tap is removed first, so the new request gets the whole of
  // kTimeout.
  unschedule(kTimeoutKey);
  scheduleOnce([this](float dt) { loginError(dt); }, kTimeout, kTimeoutKey);
}

// The request itself is not cancelled. If its answer still arrives and no newer tap has replaced
// it, onGetResponse handles it and the login continues.
void Login::loginError(float) {
  removeOverlay();
  showMessage(kTimeoutError);
}

// Requests of this screen go through here so that answers_.cancelAll can silence their handlers,
// which capture this layer.
void Login::send(eng::HttpRequest request, std::function<void(const eng::HttpResponse*)> handler) {
  OnlineHelper::send(std::move(request), this, answers_.guard(std::move(handler)));
}

void Login::showOverlay() {
  // A second tap while a request is running keeps the overlay already shown, so removeOverlay has
  // just one to take away.
  if (loadingOverlay_) return;
  auto overlay = LoadMenu::create();
  loadingOverlay_ = overlay.get();
  addChild(overlay);
}

void Login::removeOverlay() {
  // Callers need not know whether an overlay is up; without one this does nothing.
  if (!loadingOverlay_) return;
  loadingOverlay_->remove();
  loadingOverlay_ = nullptr;
}

void Login::showMessage(const std::string& text) {
  auto dialog = Confirm::create();
  dialog->initLayer(text, nullptr, 0.7f);
  ViewPopupHelper::popupShow(dialog->getUILayer());
  addChild(dialog);
}

// --- Answers --------------------------------------------------------------------------------

void Login::onGetResponse(const eng::HttpResponse* response) {
  // Stopped before the answer is judged, so a failure shows one message and not a time-out message
  // as well.
  unschedule(kTimeoutKey);
  std::string body;
  eng::JsonValue found;
  // The body must be a JSON array: one holding a profile object leads to the found account, while
  // an empty array means the uid has no profile yet and leads to the new account below.
  const bool ok = OnlineHelper::readAnswer(response, &body) == OnlineHelper::Answer::Ok &&
                  OnlineHelper::parseJsonAnswer(body, found) && found.isArray();
  if (!ok) {
    // A garbage answer counts as a failed request, so the overlay never stays up.
    removeOverlay();
    showMessage(kNetworkError);
    return;
  }
  const std::string uid = Helper::uid();
  if (found.size() > 0 && found[0].isObject()) {
    // The local profile is the base, and only the members listed in foundMembers are read into it
    // from the document.
    eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
    profile->username = uid;
    online::readProfileDocument(found[0], *profile, foundMembers());
    // The device keeps the password it authenticated with; the server never sends one.
    profile->password = accountPassword(uid);
    if (!profile->isTutorial) {
      // An account that has not finished the tutorial starts over.
      eng::RefPtr<UserProfile> fresh = UserProfileManager::initUserProfile();
      // Only the username and password are carried over; the other values just read from the
      // document are dropped in favour of the starter ones.
      fresh->username = profile->username;
      fresh->password = profile->password;
      profile = fresh;
    }
    // Must happen before the time request, since onGetTimeResponse loads the profile again instead
    // of receiving this one.
    UserProfileManager::saveProfile(profile.get());
    TutorialHelper::init();
    send(OnlineHelper::getServerTime(),
         [this](const eng::HttpResponse* r) { onGetTimeResponse(r); });
    return;
  }
  // A new account: the starter profile, with a password made on this device.
  eng::RefPtr<UserProfile> profile = UserProfileManager::initUserProfile();
  profile->email = kNewAccountEmail;
  profile->username = uid;
  // A password set in the configuration takes precedence; only when there is none is a new one
  // generated.
  const std::string fixed = GameSettings::configuredServerAccountPassword();
  profile->password = fixed.empty() ? online::newAccountPassword() : fixed;
  // Stored before the insert is sent. If the answer to the insert is lost, the next tap can still
  // authorize its lookup with the same password.
  rememberAccountPassword(uid, profile->password);
  UserProfileManager::storeProfile(profile.get());
  eng::HttpRequest insert = OnlineHelper::insertProfile(*profile);
  online::authorize(insert, profile->username, profile->password);
  send(std::move(insert),
       [this](const eng::HttpResponse* r) { RegisterMenu::onGetFinished(this, r); });
}

// The last step for an existing account. The times are taken from the server's clock, not the
// device's, and without a readable time the login stops with the network message.
void Login::onGetTimeResponse(const eng::HttpResponse* response) {
  std::string body;
  std::optional<rules::Seconds> time;
  if (OnlineHelper::readAnswer(response, &body) == OnlineHelper::Answer::Ok)
    time = rules::parseServerTime(body);
  if (!time) {
    removeOverlay();
    showMessage(kNetworkError);
    return;
  }
  const rules::Seconds now = *time;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  // Zero marks a profile without a creation time; it receives the time of this login once and
  // keeps it afterwards.
  if (profile->createTime == 0) profile->createTime = static_cast<double>(now);
  // Needs the previous login time, so it has to run before loginTime is overwritten below.
  TimerHelper::checkDayAfterDay(now, static_cast<rules::Seconds>(profile->loginTime),
                                profile.get());
  // Also compares with the previous login time. With loginTime 100 and now 200, a modifiTime of
  // 120 becomes 200, while one of 80 is raised only to 100.
  profile->modifiTime =
      profile->modifiTime >= profile->loginTime ? static_cast<double>(now) : profile->loginTime;
  profile->loginTime = static_cast<double>(now);
  TimerHelper* timer = TimerHelper::sharedTimerHelper();
  if (TimerHelper::isLoad()) {
    // The countdown already runs (a second login in this run): keep it, keep the changes.
    UserProfileManager::saveProfile(profile.get());
  } else {
    timer->loadRecover(profile.get(), now);
  }
  GameProxy::SetExtRoleData(
      GameProxy::roleDataText(profile->cash, profile->userLevel, Helper::uid(), profile->username));
  enterGame(profile->isTutorial);
}

void Login::enterGame(bool tutorialDone) {
  if (leaving_) return;
  // Set before anything else, so that a further start tap or a second call cannot begin another
  // transition.
  leaving_ = true;
  answers_.cancelAll();
  unschedule(kTimeoutKey);
  // A finished tutorial leads to the hub, an unfinished one to the choice of a starter.
  ViewPopupHelper::sceneTransition(tutorialDone ? hubScene() : starterChoiceScene());
  removeOverlay();
}
