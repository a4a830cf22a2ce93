#pragma once
// The slot card of the team screen: the creature's figure on its bed, the species card (name,
// stars, cost, hero mark) and its level and figures. Pressing it briefly opens the selection to
// replace or remove the creature.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/model/owned_creature.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
class Armature;
}  // namespace eng

class Card : public eng::Layer {
 public:
  static constexpr const char* kLayout = "Card";
  static constexpr int kMaxStars = 5;
  static constexpr float kFigureX = 115;  // from the screen offset
  static constexpr float kFigureY = 320;

  static eng::RefPtr<Card> create();
  bool initLayer(OwnedCreature* creature);
  void initText(OwnedCreature* creature);
  // The replace flow: the card's creature becomes the slot being edited, and the selection
  // opens (with the remove tile).
  void dispose();
  void closeCallback(eng::Node*) {}

  static const kit::WidgetTable<Card>& widgetTable();
  OwnedCreature* getCreature() const { return creature_.get(); }
  eng::UILayer* getUILayer() const { return uiLayer_; }
  eng::Armature* getFigure() const { return figure_; }
  // A widget of the card's table by its path (null until the layout is bound).
  template <class T = eng::Widget>
  T* widget(const std::string& name) const {
    return widgets_.get<T>(name);
  }

 private:
  eng::RefPtr<OwnedCreature> creature_;
  eng::UILayer* uiLayer_ = nullptr;
  eng::Armature* figure_ = nullptr;
  kit::Bound widgets_;
  bool leaving_ = false;
};
