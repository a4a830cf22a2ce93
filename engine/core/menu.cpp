/*
 * Turns touches into button presses: a menu's single handler tracks the item under the finger and
 * activates it on release. The handler is made on the first onEnter and reused on later ones.
 * selectedItem_ carries the state from the began step through the moves to the end or cancel.
 */
#include "engine/core/menu.h"

#include "engine/core/director.h"
#include "engine/core/sprite.h"

namespace eng {

RefPtr<MenuItem> MenuItem::create(Callback cb) {
  auto m = make<MenuItem>();
  m->setAnchorPoint({0.5f, 0.5f});
  m->setCallback(std::move(cb));
  return m;
}

RefPtr<MenuItem> MenuItem::createWithImage(const std::string& normal, const std::string& selected,
                                           Callback cb) {
  auto m = create(std::move(cb));
  auto img = Sprite::create(normal);
  img->setAnchorPoint({0, 0});
  m->setContentSize(img->getContentSize());
  m->addChild(img, 0, "normal");
  if (!selected.empty()) {
    auto sel = Sprite::create(selected);
    sel->setAnchorPoint({0, 0});
    sel->setVisible(false);
    m->addChild(sel, 0, "selected");
  }
  return m;
}

void MenuItem::activate() {
  if (enabled_ && callback_) {
    RefPtr<MenuItem> keep(this);  // the callback may remove the item
    callback_(this);
  }
}

Menu::Menu() {
  setIgnoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Director::currentWinSize());
}

RefPtr<Menu> Menu::create() { return make<Menu>(); }

void Menu::setTouchPriority(int p) {
  priority_ = p;
  if (handler_) {
    handler_->priority = p;
    if (running_) {
      auto& td = director().getTouchDispatcher();
      // Registered again so that the dispatcher receives the handler with its new priority.
      td.remove(handler_.get());
      td.add(handler_, this);
    }
  }
}

MenuItem* Menu::itemAt(Vec2 world) const {
  const auto& kids = getChildren();
  // Children are sorted in drawing order, so walking backwards lets the item drawn on top win
  // where items overlap.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(it->get());
    if (item && item->isVisible() && item->isEnabled() && item->hitTest(world)) return item;
  }
  return nullptr;
}

void Menu::onEnter() {
  if (!handler_) {
    TouchHandler h;
    h.priority = priority_;
    h.swallows = true;
    h.onBegan = [this](const Touch& t) {
      if (!enabled_ || !isVisibleInTree()) return false;
      selectedItem_ = itemAt(t.location);
      if (!selectedItem_) return false;
      selectedItem_->selected();
      return true;
    };
    h.onMoved = [this](const Touch& t) {
      MenuItem* now = itemAt(t.location);
      // Sliding off every item leaves this null while the touch goes on; sliding onto another
      // selects that one instead.
      if (now != selectedItem_) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = now;
        if (selectedItem_) selectedItem_->selected();
      }
    };
    h.onEnded = [this](const Touch&) {
      if (MenuItem* item = selectedItem_) {
        // Cleared before activate(), because the callback may remove the item.
        selectedItem_ = nullptr;
        item->unselected();
        item->activate();
      }
    };
    h.onCancelled = [this](const Touch&) {
      if (selectedItem_) selectedItem_->unselected();
      selectedItem_ = nullptr;
    };
    // On first entry the node is not running yet, so this only stores the handler; Node::onEnter
    // below registers it.
    handler_ = addTouchHandler(std::move(h));
  }
  Node::onEnter();
}

}  // namespace eng
