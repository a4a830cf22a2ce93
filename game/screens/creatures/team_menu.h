#pragma once
// The team screen: four beds, each empty (a hint, a hot spot that opens the selection for that
// slot) or holding the slot card of its creature. A short press on a card replaces or removes
// the creature; a long press (0.5 s) drags it onto another bed: onto a card the two swap,
// onto an empty bed it moves there. The label shows the leadership sum against the limit.

#include <array>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/touch.h"
#include "game/model/user_profile.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Armature;
}  // namespace eng
class Card;
class OwnedCreature;

class TeamMenu : public eng::Layer {
 public:
  static constexpr const char* kName = "TeamMenu";
  static constexpr const char* kLayout = "TeamMenu";
  static constexpr int kCardTagBase = 120;  // slot s: 120 + s
  static constexpr float kCardY = -22;
  static constexpr std::array<float, 4> kSlotX = {784, 524, 263, 3};
  static constexpr float kLongPress = 0.5f;
  static constexpr const char* kTouchTimeKey = "touchTime";

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<TeamMenu> create();
  bool init();
  void initLayer();
  void initCreature(UserProfile* profile);
  void removeCard();
  Card* locationGetCard(int slot) const;
  eng::Rect checkRect(const Card* card) const;
  void saveLocation(OwnedCreature* a, OwnedCreature* b, int locationA, int locationB);
  void saveLocationEmpty(OwnedCreature* creature, int location);

  void registerWithTouchDispatcher();
  bool ccTouchBegan(const eng::Touch& touch);
  void ccTouchMoved(const eng::Touch& touch);
  void ccTouchEnded(const eng::Touch& touch);
  void ccTouchCancelled(const eng::Touch& touch);
  void touchTime(float dt);

  void btnClick1Callback(eng::Node* sender);
  void btnClick2Callback(eng::Node* sender);
  void btnClick3Callback(eng::Node* sender);
  void btnClick4Callback(eng::Node* sender);
  void tutorial1ClickCallback(eng::Node* sender);
  void tutorial4ClickCallback(eng::Node* sender);
  void selectCreatureCallback(eng::Node* sender);

  static const kit::WidgetTable<TeamMenu>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }
  bool isSlotUsed(int slot) const { return slot >= 1 && slot <= 4 && slotUsed_[slot - 1]; }
  bool isDragging() const { return isDragging_; }
  int getDragSlot() const { return dragSlot_; }
  // Where a finger presses to take the card of `slot` (the middle of its touch area).
  eng::Vec2 slotTouchPoint(int slot) const;
  // The world rectangle of an empty bed's hot-spot panel.
  eng::Rect bedRect(int slot) const;

 private:
  void chooseFor(int slot, eng::Node* sender);
  eng::Widget* bedPanel(int slot) const;

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  std::array<Card*, 4> slotCards_{};
  std::array<bool, 4> slotUsed_{};
  std::array<eng::Armature*, 4> hints_{};
  int dragSlot_ = 0;
  bool isDragging_ = false;
  eng::Vec2 dragOrigin_;
  bool leaving_ = false;
};
