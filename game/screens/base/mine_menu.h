#pragma once
// The mine's popup: one free draw whenever its countdown has run out (the wait is the mine
// level's hours), an immediate draw for 20 diamonds that leaves the countdown alone, and the
// common build and upgrade flow. A draw plays the "draw" armature; the reward is drawn and paid
// when it ends.

#include <string>
#include <vector>

#include "engine/assets/armature.h"
#include "engine/core/ref.h"
#include "game/screens/base/building_menu.h"

class Confirm;

class MineMenu : public BuildingMenu {
 public:
  static constexpr const char* kLayout = "MineMenu";
  static constexpr const char* kUpdateKey = "MineMenu.update";
  static constexpr int kDrawTag = 33;
  static constexpr float kDrawX = 742, kDrawY = 450;    // the draw armature
  static constexpr float kPrizeX = 748, kPrizeY = 449;  // the reward's picture
  static constexpr const char* kNoCash = "彩钻数量不足!";

  MineMenu();
  static eng::RefPtr<MineMenu> create();
  static const kit::WidgetTable<BuildingMenu>& widgetTable();

  // Every second while built (and once per filling): the countdown and which draw is offered.
  void update(float dt) override;
  void btnDrawCallback(eng::Node* sender);
  void useGemCallback(Confirm* question, eng::Node* sender);
  void movementEventCallFunc(eng::Armature* armature, eng::MovementEventType type,
                             const std::string& id);
  // Draws one reward, credits and saves it; its text, empty when nothing was won.
  std::string randomCreatureMine();

  static int minePercent(int i);
  static int getBasePercent(int n, const std::vector<int>& p);

  bool isDrawing() const { return drawing_; }
  // The picture and caption of the last reward, while shown.
  eng::Node* getPrizePicture() const { return prize_; }
  const std::string& getLastPrize() const { return lastPrize_; }

  void onExit() override;

 protected:
  const kit::WidgetTable<BuildingMenu>& table() const override { return widgetTable(); }
  void onViewFilled(int level) override;
  void onRaised(UserProfile& profile, int newLevel) override;

 private:
  void startDraw();
  void hidePrize();

  bool drawing_ = false;        // the draw armature plays; its reward is not yet paid
  eng::Node* prize_ = nullptr;  // child of the UI layer
  std::string lastPrize_;
};
