#pragma once
// The fuse popup over the hub: the fuse building's panel (built and upgraded as every building)
// and the fusion: a receiving creature, the creatures to consume, the preview of exp, gold and
// levels, and the transfer. The choices live in the session while the player picks them on
// other screens, so the popup is rebuilt from them whenever the hub reopens it.

#include "engine/core/ref.h"
#include "game/rules/fusion.h"
#include "game/screens/base/building_menu.h"

class FuseMenu : public BuildingMenu {
 public:
  static constexpr const char* kLayout = "FuseMenu";
  static constexpr const char* kStage = "FuseMenu";
  static constexpr const char* kNoGold = "金钱不足!";
  static constexpr float kRebuildDelay = 1.0f;
  static constexpr int kReceiverHeadTag = 140;
  static constexpr int kConsumedHeadTag = 141;

  FuseMenu();
  static eng::RefPtr<FuseMenu> create();
  static const kit::WidgetTable<BuildingMenu>& widgetTable();

  void closeCallback(eng::Node* sender) override;
  void btnExpMonsterCallback(eng::Node* sender);
  void btnConsumeMonsterCallback(eng::Node* sender);
  void btnTransferCallback(eng::Node* sender);
  void addCreatureHead(const OwnedCreature& creature);
  void addCreatureHeadList(const OwnedCreature& creature, eng::Vec2 position);
  void reDt(float dt);

  // What the popup shows now (for tests and scripts).
  const rules::FusePreview& preview() const { return preview_; }

 protected:
  const kit::WidgetTable<BuildingMenu>& table() const override { return widgetTable(); }

 private:
  void initCreatureSide();
  void leaveTo(const char* scene);

  rules::FusePreview preview_;
  bool leaving_ = false;
};
