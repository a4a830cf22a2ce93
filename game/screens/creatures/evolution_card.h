#pragma once
// The creature card of the feeding screen: name, stars, cost, level, exp, what its evolution
// costs (stones and gold, red when short) and its figure, which a tap sends to the creature
// list to choose another.

#include <functional>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/model/owned_creature.h"
#include "game/screens/kit/screen_kit.h"

namespace eng {
class UILayer;
}

class EvolutionCard : public eng::Layer {
 public:
  static constexpr const char* kLayout = "EvolutionCard";

  static eng::RefPtr<EvolutionCard> create();
  void initLayer(const OwnedCreature& creature);
  void initData(const OwnedCreature& creature);
  void changeCallback(eng::Node* sender);

  static const kit::WidgetTable<EvolutionCard>& widgetTable();
  template <class T = eng::Widget>
  T* widget(const std::string& name) const {
    return widgets_.get<T>(name);
  }
  // The figure's tappable item (for tests and scripts).
  eng::Node* figure() const { return figure_; }

 private:
  eng::UILayer* uiLayer_ = nullptr;
  kit::Bound widgets_;
  eng::Node* figure_ = nullptr;
  bool leaving_ = false;
};
