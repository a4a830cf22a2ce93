#pragma once
// UILayer: a layer holding a widget tree and handing it touches. It takes (and swallows) a touch
// only when the touch begins on an enabled, touch-enabled widget; otherwise the touch goes on
// to the handlers below. When several UI layers share a touch priority the one drawn on top
// decides first, so a popup's layer shields the screen under it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/layout.h"

namespace eng {

class UILayer : public Layer {
 public:
  UILayer();
  ~UILayer() override;
  static RefPtr<UILayer> create() { return make<UILayer>(); }

  // The root holds the added widgets; it is window-sized and takes no touches itself.
  Layout* getRootWidget() const { return root_.get(); }
  void addWidget(const RefPtr<Widget>& widget);
  void removeWidget(Widget* widget);
  void clear();
  // Loads "Export/UI/<screen>.ExportJson" into the root; null (and `error` set, and logged)
  // when the file is missing or malformed; nothing is added then.
  Widget* addLayout(const std::string& screen, std::string* error = nullptr);
  // Anywhere below the root.
  Widget* getWidgetByName(const std::string& name) const;
  Widget* getWidgetByTag(int tag) const;

  void setTouchEnabled(bool on) { touchEnabled_ = on; }
  bool isTouchEnabled() const { return touchEnabled_; }
  // Lower goes first; 0 by default.
  void setTouchPriority(int priority);
  int getTouchPriority() const { return priority_; }

  // The widget a touch at the world point would go to: the topmost hit widget, or null.
  Widget* widgetAt(Vec2 world) const;
  // The widget holding the current touch, if any.
  Widget* touchedWidget() const { return target_.get(); }

  void onEnter() override;
  void onExit() override;

 private:
  bool began(const Touch& t);
  void moved(const Touch& t);
  void ended(const Touch& t, bool cancelled);
  // The running UI layer of this priority drawn on top that has a widget under the touch.
  UILayer* topmostTaker(const Touch& t, Widget** hit) const;
  void start(Widget* hit, const Touch& t);
  void routeMoved(const Touch& t);
  void routeEnded(const Touch& t, bool cancelled);
  void dropTouch(const Touch* t);
  void installHandler();

  RefPtr<Layout> root_;
  bool touchEnabled_ = true;
  int priority_ = 0;
  std::shared_ptr<TouchHandler> handler_;
  // The layer this layer's handler passed the current touch to (itself, most often); checked
  // against the live layers before use.
  UILayer* routedTo_ = nullptr;
  // On the layer that took the touch: the widget, its widget ancestors (nearest first, they may
  // take a drag over) and the one that did.
  RefPtr<Widget> target_;
  std::vector<RefPtr<Widget>> interceptors_;
  RefPtr<Widget> interceptor_;
};

}  // namespace eng
