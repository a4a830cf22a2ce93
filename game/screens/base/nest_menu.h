#pragma once
// The nest's popup: four lairs (the first open, the others unlocked with diamonds), each
// offering one creature of a drawn species for gold; the whole offer is redrawn for free when
// its countdown has run out (the nest level's hours) or at once for 20 diamonds. It also carries
// the common build and upgrade flow and the tutorial's steps 10 and 11.

#include <string>
#include <vector>

#include "engine/assets/armature.h"
#include "engine/core/ref.h"
#include "game/rules/nest.h"
#include "game/screens/base/building_menu.h"

class Confirm;

class NestMenu : public BuildingMenu {
 public:
  static constexpr const char* kLayout = "NestMenu";
  static constexpr const char* kUpdateKey = "NestMenu.update";
  static constexpr float kRefreshRise = 270;  // "refresh_UI" plays this far above the button
  static constexpr const char* kNoCash = "彩钻数量不足!";
  static constexpr const char* kNoGold = "金钱不足！";
  static constexpr const char* kBought = "购买成功!";
  static constexpr const char* kRefreshed = "刷新完成！";
  static constexpr const char* kBuySound = "music/menu/buyCreature.mp3";

  NestMenu();
  static eng::RefPtr<NestMenu> create();
  static const kit::WidgetTable<BuildingMenu>& widgetTable();

  void update(float dt) override;
  // Shows the offer of the open lairs; `quiet` plays no "refresh_monster" and stops after the
  // first lair showing a creature.
  void initCreature(const UserProfile& profile, bool quiet);
  // One species from the star pools by the nest's table; -1 (logged) when the pool drawn is
  // empty or damaged.
  static int randomCreatureCategory();
  static int nestPercent(int i);
  static int getBasePercent(int n, const std::vector<int>& p);

  void btnRefreshCallback(eng::Node* sender);
  void useGemCallback(Confirm* question, eng::Node* sender);
  void unLockCallback(eng::Node* sender);
  void useGemUnlockCallback(Confirm* question, eng::Node* sender);
  void btnBuyCallback(eng::Node* sender);
  void refEventCallFunc(eng::Armature* armature);
  void tutorial10ClickCallback(eng::Node* sender);
  void tutorial11ClickCallback(eng::Node* sender);

  // Replaces this popup on the hub by a new one (after a redraw or a tutorial purchase).
  void rebuild();
  bool isRefreshing() const { return refreshing_; }

 protected:
  const kit::WidgetTable<BuildingMenu>& table() const override { return widgetTable(); }
  void onViewFilled(int level) override;
  void onRaised(UserProfile& profile, int newLevel) override;
  bool hammers() const override;
  const char* builtMessage() const override { return kRefreshed; }
  bool closeInstead() override;

 private:
  // A new offer for the open lairs into `profile`; false (nothing changed) when a draw was
  // refused.
  static bool drawOffer(UserProfile& profile);
  void playRefresh();
  void placeTutorial();

  bool refreshing_ = false;
};
