// The feeding, evolution, fusion and encyclopedia screens use the creature lists' touch tiles
// and detail popup.
#include "engine/core/scene.h"
#include "engine/ui/ui_layer.h"
#include "game/screens/creatures/creature_info.h"
#include "game/screens/creatures/growth_figures.h"
#include "game/screens/creatures/touch_sprite.h"
#include "game/screens/ui/view_popup_helper.h"

namespace growthui {

// Gives the popup a copy, so the caller's creature is not the one handed over. If initLayer fails,
// nothing is added to the parent.
void showCreature(eng::Node* parent, const OwnedCreature& creature) {
  if (!parent) return;
  auto copy = eng::make<OwnedCreature>(creature);
  auto popup = CreatureInfo::create();
  if (!popup->initLayer(copy.get())) return;
  if (popup->getUILayer()) ViewPopupHelper::popupShow(popup->getUILayer());
  parent->addChild(popup, 1000);
}

// The local creature ends with this call, which works because showCreature makes its own copy.
void showDetail(eng::Node* parent, int species) {
  OwnedCreature fresh;
  fresh.category = species;
  fresh.level = 1;
  showCreature(parent, fresh);
}

// The callback is captured by value, so it lives as long as the tile's handler; an empty one makes
// clicks do nothing.
eng::RefPtr<eng::Node> touchHead(const std::string& frame, int row, int cell,
                                 OwnedCreature* creature, std::function<void(eng::Node*)> onClick) {
  auto sprite = TouchSprite::createWithPic(frame, row, cell, [onClick](TouchSprite* s) {
    if (onClick) onClick(s);
  });
  sprite->setCreature(creature);
  return sprite;
}

// The cast yields null for a null node or one of another type, so callers can pass in whatever
// node was clicked.
OwnedCreature* creatureOf(eng::Node* tile) {
  auto* sprite = dynamic_cast<TouchSprite*>(tile);
  return sprite ? sprite->getCreature() : nullptr;
}

}  // namespace growthui
