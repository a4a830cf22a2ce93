#pragma once
// The PvP menu, a popup of the hub: loads (or makes) the player's PvP record on the server and
// ranks it, shows the top five, the rank, best rank and point, the daily ranking reward and the
// challenges left; finds an opponent in a widening point window (the loss is booked on the
// server before the fight) or a named player (a friend challenge, nothing at stake) and starts
// the PvP battle. Every answer read from the server is another player's data: it is brought
// into range where it is read (PvpHelper::readRecord).

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/services/http_client.h"
#include "game/screens/kit/screen_kit.h"
#include "game/services/pending_answers.h"

namespace eng {
class UILayer;
class ColorLayer;
}  // namespace eng
class Confirm;
class LoadMenu;

class PvpMenu : public eng::Layer {
 public:
  static constexpr const char* kLayout = "PvpMenu";
  static constexpr const char* kNetworkError = "网络异常!";
  static constexpr const char* kNoOpponent = "实力过于强大，实在找不到对手了!";
  static constexpr const char* kCollected = "今天已经领取!";
  static constexpr const char* kEnergyFull = "体力值满!";
  static constexpr const char* kCollectDone = "领取完成!";
  static constexpr const char* kNotRanked = "暂无排名!";
  static constexpr const char* kCollectedLabel = "排名奖励（今天已经领取）";
  static constexpr const char* kBuyQuestion = "是否使用1彩钻增加3次挑战次数？";
  static constexpr const char* kBought = "购买成功";
  static constexpr const char* kNoCash = "彩钻数量不足!";
  static constexpr const char* kChallengesFull = "挑战次数已满!";
  static constexpr const char* kIllegalName = "非法字符!";
  static constexpr const char* kNoRecord = "查无记录!";
  static constexpr const char* kRefusedNames[2] = {"钓鱼岛", "尖阁列岛"};

  static eng::RefPtr<PvpMenu> create();
  bool init();

  // --- Answers ----------------------------------------------------------------------------
  void onGetResponse(const eng::HttpResponse* response);
  void onCountRatingResponse(const eng::HttpResponse* response);
  void insertCountRatingResponse(const eng::HttpResponse* response);
  void onfindTop5Response(const eng::HttpResponse* response);
  void onCountResponse(const eng::HttpResponse* response);
  void onfindEmenyResponse(const eng::HttpResponse* response);
  void onfindFriendResponse(const eng::HttpResponse* response);

  // --- Taps -------------------------------------------------------------------------------
  void rating_ButtonCallback(eng::Node* sender);
  void friend_ButtonCallback(eng::Node* sender);
  void item_ButtonCallback(eng::Node* sender);
  void challenge_ButtonCallback(eng::Node* sender);
  void challengeFriend_ButtonCallback(eng::Node* sender);
  void closeCallback(eng::Node* sender);
  void recoverEnergy(Confirm* question, eng::Node* sender);

  static const kit::WidgetTable<PvpMenu>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer; }
  bool isReady() const { return ready_; }
  bool isSearching() const { return loadingOverlay != nullptr; }
  // The count answer as this menu reads it: a whole decimal number, else 0.
  static int countOf(const eng::HttpResponse* response);

  eng::UILayer* uiLayer = nullptr;
  eng::ColorLayer* dimLayer = nullptr;
  int searchWindow = 0;
  Confirm* messageDialog = nullptr;
  LoadMenu* loadingOverlay = nullptr;

 private:
  using Handler = void (PvpMenu::*)(const eng::HttpResponse*);
  void post(Handler handler, const std::string& operation, const std::string& payload);
  void addOverlay();
  void removeOverlay();
  void message(const std::string& text);
  // Shows the text on the hub and takes the menu away (a failed load).
  void failAndClose();
  void initTxtView();
  void sendCountBetween();
  void endSearch();
  void startFight();

  kit::Bound widgets_;
  PendingAnswers answers_;
  bool ready_ = false;
  bool leaving_ = false;
};
