#pragma once
// The storage screen of the bottom banner: how full the creature storage is, five more slots
// for diamonds, and selling unplaced creatures for gold.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
}
class Confirm;
class OwnedCreature;
class StoreCreatureList;

class StoreMenu : public eng::Layer {
 public:
  static constexpr const char* kName = "StoreMenu";
  static constexpr const char* kLayout = "StoreMenu";
  static constexpr int kListTag = 20;
  static constexpr const char* kSellQuestion = "确定要出售怪物吗?";
  static constexpr const char* kSlotQuestion = "是否消耗5彩钻购买5格仓库?";
  static constexpr const char* kNoCash = "彩钻数量不足!";
  static constexpr const char* kBought = "购买成功!";
  static constexpr const char* kSellSound = "music/menu/sellCreature.mp3";

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<StoreMenu> create();
  bool init();
  void initLayer();
  // The count label and a new list (tag 20) in the current mode.
  void initScrollView(bool flag);

  void btnBuyStoreCallback(eng::Node* sender);
  void buyTeamBox(Confirm* question, eng::Node* sender);
  void btnSellMonsterCallback(eng::Node* sender);
  void btnCancelSellCallback(eng::Node* sender);
  void btnConfirmCallback(eng::Node* sender);
  void sellCreature(Confirm* question, eng::Node* sender);

  static const kit::WidgetTable<StoreMenu>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }
  StoreCreatureList* getList() const;
  // The open confirmation of this screen (confirmStore), while it is open.
  Confirm* getConfirm() const { return confirmStore_; }

 private:
  void ask(const char* text, void (StoreMenu::*action)(Confirm*, eng::Node*));
  void showDetail(const OwnedCreature& creature);
  void setSellMode(bool on);

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  Confirm* confirmStore_ = nullptr;
  bool leaving_ = false;
};
