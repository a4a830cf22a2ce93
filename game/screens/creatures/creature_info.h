#pragma once
// The creature detail popup: the species card (name, stars, cost, hero mark), level and exp,
// the evolution needs, the figures with their growth grades, the spent and unspent growth
// points, the skill, and the creature's figure. Opened from the encyclopedia, evolution, the
// starter choice and the fusion list; the caller adds it to its scene and pops its UI layer in.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/model/owned_creature.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Armature;
}  // namespace eng

class CreatureInfo : public eng::Layer {
 public:
  static constexpr const char* kLayout = "MonsterInfoMenu";
  static constexpr int kBackdropOpacity = 178;
  static constexpr int kMaxStars = 5;

  static eng::RefPtr<CreatureInfo> create();
  // Builds the popup for `creature` (kept; the caller may drop its copy).
  bool initLayer(OwnedCreature* creature);
  void initData(OwnedCreature* creature);
  // True for the single species from 76 to the last one.
  static bool isOther(int species);
  void closeCallback(eng::Node* sender);
  void dispose();

  static const kit::WidgetTable<CreatureInfo>& widgetTable();
  eng::UILayer* getUILayer() const { return uiLayer_; }
  OwnedCreature* getCreature() const { return creature_.get(); }
  eng::Armature* getFigure() const { return figure_; }

 private:
  eng::RefPtr<OwnedCreature> creature_;
  eng::UILayer* uiLayer_ = nullptr;
  eng::Armature* figure_ = nullptr;
  kit::Bound widgets_;
};
