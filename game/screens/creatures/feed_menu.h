#pragma once
// The feeding screen: one owned creature's card, stats, ability and exp, and its growth points,
// assigned with held buttons (one at once, then one every 0.2 s), committed, or all refunded for
// diamonds. Pending points live in the screen only. It also carries the evolution button.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/rules/growth.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Widget;
}  // namespace eng
class Confirm;
class EvolutionCard;

class FeedMenu : public eng::Layer {
 public:
  static constexpr const char* kName = "FeedMenu";
  static constexpr const char* kLayout = "FeedMenu";
  static constexpr int kCardTag = 100;
  static constexpr float kRepeatInterval = 0.2f;
  static constexpr float kEvolutionRebuild = 1.7f;
  static constexpr const char* kPointSound = "music/menu/addAbility.mp3";
  static constexpr const char* kEvolutionSound = "music/menu/evolution.mp3";
  static constexpr const char* kDistributed = "分配完成";
  static constexpr const char* kNothingToReset = "点数未使用，不需要重置!";
  static constexpr const char* kResetQuestion = "是否使用10彩钻立即刷新怪物？";
  static constexpr const char* kNoCash = "彩钻数量不足!";
  static constexpr const char* kResetDone = "重置成功!";

  static eng::RefPtr<eng::Scene> scene();
  static eng::RefPtr<FeedMenu> create();
  bool init();
  void initLayer();
  // Refreshes every label from the stored creature plus the pending points; with a button, the
  // point effect plays next to it.
  void initTxtView(eng::Widget* button);

  void feedCallback(eng::Node* sender);
  void damageUpCallback(eng::Node* sender, int event);
  void damageDownCallback(eng::Node* sender, int event);
  void hpUpCallback(eng::Node* sender, int event);
  void hpDownCallback(eng::Node* sender, int event);
  void speedUpCallback(eng::Node* sender, int event);
  void speedDownCallback(eng::Node* sender, int event);
  void updateDamageUp(float dt);
  void updateDamageDown(float dt);
  void updateHpUp(float dt);
  void updateHpDown(float dt);
  void updateSpeedUp(float dt);
  void updateSpeedDown(float dt);
  void resetCallback(eng::Node* sender);
  void useGemReStartCallback(Confirm* question, eng::Node* sender);
  void confirmCallback(eng::Node* sender);
  void btnEvolutionCallback(eng::Node* sender);
  void scheduleOnceCallback(float dt);

  void tutorial14ClickCallback(eng::Node* sender);
  void tutorial17ClickCallback(eng::Node* sender);
  void tutorial18ClickCallback(eng::Node* sender);
  void tutorial19ClickCallback(eng::Node* sender);
  void tutorial20ClickCallback(eng::Node* sender);
  void tutorial22ClickCallback(eng::Node* sender);

  static int evolutionTree(int species, bool first);
  static bool isOther(int species);

  static const kit::WidgetTable<FeedMenu>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }
  template <class T = eng::Widget>
  T* widget(const std::string& name) const {
    return widgets_.get<T>(name);
  }
  const std::string& shownCreatureId() const { return shownCreatureId_; }
  const rules::PendingPoints& pending() const { return pending_; }
  // The creature shown, read from a fresh profile (null when none).
  eng::RefPtr<OwnedCreature> storedCreature() const;

 private:
  enum class Repeat { kNone, kDamageUp, kDamageDown, kHpUp, kHpDown, kSpeedUp, kSpeedDown };
  void held(Repeat which, int event);
  void step(Repeat which);
  void stopRepeat();
  void message(const std::string& text);
  void evolveInto(int successor);

  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  std::string shownCreatureId_;
  rules::PendingPoints pending_;
  Repeat repeat_ = Repeat::kNone;
  bool leaving_ = false;
};
