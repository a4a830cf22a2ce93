#pragma once
// Menu: a touch layer that runs the callback of the item under a released touch.

#include <functional>

#include "engine/core/node.h"

namespace eng {

class MenuItem : public Node {
 public:
  using Callback = std::function<void(MenuItem*)>;
  MenuItem() = default;
  static RefPtr<MenuItem> create(Callback cb = nullptr);
  // An item showing a picture (normal and optional selected picture).
  static RefPtr<MenuItem> createWithImage(const std::string& normal, const std::string& selected,
                                          Callback cb);
  void setCallback(Callback cb) { callback_ = std::move(cb); }
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  virtual void activate();

 private:
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

class Menu : public Node {
 public:
  Menu();
  static RefPtr<Menu> create();
  // Touch priority of the menu's handler (lower is earlier); swallows touches it takes.
  void setTouchPriority(int p);
  int getTouchPriority() const { return priority_; }
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  void onEnter() override;

 private:
  MenuItem* itemAt(Vec2 world) const;
  int priority_ = -128;
  bool enabled_ = true;
  MenuItem* selectedItem_ = nullptr;
  std::shared_ptr<TouchHandler> handler_;
};

}  // namespace eng
