#pragma once
// Screen tests of the feeding screen, evolution, fusion and the encyclopedia: the base screens'
// environment (real tables and layouts) with a roster the test shapes and helpers to read the
// dialog on screen.

#include <string>
#include <vector>

#include "game/screens/ui/confirm.h"
#include "tests/game/base/base_test_env.h"

namespace growthtest {

struct Entry {
  int species;
  int level;
  int slot = 0;
  int damage = 0, hp = 0, speed = 0;
  int ex = -1;  // -1: the exp of the level
};

class GrowthEnv : public basetest::BaseEnv {
 protected:
  // A roster of `entries` (ids creature1..), saved with `shape` applied after; returns nothing.
  void storeRoster(const std::vector<Entry>& entries,
                   const std::function<void(UserProfile&)>& shape = nullptr) {
    storeProfile([&](UserProfile& p) {
      p.creatureList = eng::make<CreatureRoster>();
      p.creatureId = 0;
      for (const Entry& e : entries) {
        OwnedCreature* c = Helper::getNewCreature(&p, e.species);
        c->level = e.level;
        c->location = e.slot;
        c->addDamage = e.damage;
        c->addHp = e.hp;
        c->addSpeed = e.speed;
        c->ex = e.ex >= 0 ? e.ex : Helper::getCreatureExFromLevel(e.level);
      }
      p.isTutorial = true;
      if (shape) shape(p);
    });
  }
  eng::RefPtr<OwnedCreature> stored(const std::string& id) {
    return Helper::getCreatureFromId(*profile(), id);
  }
  void choose(const std::string& id) { Helper::selectCreature() = stored(id); }

  // Taps the confirm button of the topmost dialog.
  bool tapDialogConfirm() {
    Confirm* top = nullptr;
    driver->walk([&](eng::Node* n, int) {
      if (auto* c = dynamic_cast<Confirm*>(n)) top = c;
    });
    if (!top) return false;
    eng::Widget* button = nullptr;
    for (const auto& child : top->getRootWidget()->getChildren())
      if (child->getName() == "confirm_Button") button = dynamic_cast<eng::Widget*>(child.get());
    if (!button) {
      std::function<void(eng::Node*)> find = [&](eng::Node* n) {
        for (const auto& c : n->getChildren()) {
          if (!button && c->getName() == "confirm_Button")
            button = dynamic_cast<eng::Widget*>(c.get());
          find(c.get());
        }
      };
      find(top->getRootWidget());
    }
    if (!button) return false;
    const eng::Rect box = button->getBoundingBox();
    driver->tap(button->getParent()->convertToWorldSpace(
        {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2}));
    driver->stepFrames(1);
    return true;
  }

  std::string dialogText() const {
    std::string text;
    driver->walk([&](eng::Node* n, int) {
      if (auto* c = dynamic_cast<Confirm*>(n)) text = c->getText();
    });
    return text;
  }
};

}  // namespace growthtest
