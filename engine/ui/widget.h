#pragma once
// Widget: the base of the UI kit. A widget is a node with a name-driven identity and touch state.
//
//   enabled   false: neither drawn nor touchable, with everything below it.
//   visible   drawing only: an invisible but enabled widget still takes touches (a hotspot).
//   touch     only touch-enabled widgets receive touches; others let them through.
//   bright    false: drawn dimmed; a dimmed button takes no touches.
//   focused   drawn as pressed (tab buttons).
//
// One listener receives began / moved / ended / cancelled. A touch that began on a widget and is
// released outside it ends as cancelled. Widgets receive touches from the UILayer that holds
// their tree (engine/ui/ui_layer.h).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/touch.h"

namespace eng {

enum class TouchEventType { Began, Moved, Ended, Cancelled };

// Receives the widget (as the sender) and the phase.
using TouchEventCallback = std::function<void(Ref* sender, TouchEventType type)>;

// Where a picture comes from: a file, or a frame of a loaded sprite sheet. Both are looked up by
// name at draw time, so the kind only matters to the back end.
enum class TextureResType { Local, Plist };

class Widget : public Node {
 public:
  Widget();
  ~Widget() override;
  static RefPtr<Widget> create() { return make<Widget>(); }

  // The kind as layout files spell it ("Button", "Panel", ...).
  virtual const char* kind() const { return "Widget"; }

  // Size is the content size; widgets whose size follows their content override it.
  virtual void setSize(Size s) { setContentSize(s); }
  Size getSize() const { return getContentSize(); }

  void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }
  void setTouchEnabled(bool on) { touchEnabled_ = on; }
  bool isTouchEnabled() const { return touchEnabled_; }
  void setBright(bool on);
  bool isBright() const { return bright_; }
  void setFocused(bool on) { focused_ = on; }
  bool isFocused() const { return focused_; }
  // While pressed the widget is drawn at (1 + zoom) x its own scale.
  void setPressedActionEnabled(bool on) { pressedZoom_ = on; }
  bool isPressedActionEnabled() const { return pressedZoom_; }
  void setZoomScale(float zoom) { zoom_ = zoom; }
  float getZoomScale() const { return zoom_; }
  // True between an accepted "began" and its end, while the touch is inside the widget.
  bool isHighlighted() const { return highlighted_; }
  // True while a touch that began on this widget is in progress.
  bool isTouching() const { return touching_; }

  // The listener gets every phase; a later call replaces the earlier listener.
  void addTouchEventListener(TouchEventCallback cb) { listener_ = std::move(cb); }
  template <class T>
  void addTouchEventListener(T* target, void (T::*handler)(Ref*, TouchEventType)) {
    listener_ = [target, handler](Ref* sender, TouchEventType type) {
      (target->*handler)(sender, type);
    };
  }
  bool hasTouchEventListener() const { return static_cast<bool>(listener_); }

  // Direct child widget by name (null when none); seekWidgetByName searches the whole subtree.
  Widget* getChildByName(const std::string& name) const;
  Widget* getChildByTag(int tag) const;
  // Child widgets in drawing order (non-widget children are skipped).
  std::vector<Widget*> getWidgetChildren() const;

  // Layout file the tree was read from (set on the root by LayoutReader; searched upwards).
  void setLayoutFile(std::string file) { layoutFile_ = std::move(file); }
  const std::string& getLayoutFile() const;

  // Enabled here and in every widget above (up to the first non-widget ancestor).
  bool isEnabledInTree() const;
  // Drawn: enabled in the tree and visible up to the scene.
  bool isShownInTree() const;
  // Whether a touch at a world point would be taken by this widget: enabled in the tree,
  // touch enabled, accepting touches in its current state, inside its rectangle and inside
  // every clipping ancestor.
  bool hitsAt(Vec2 world) const;
  // Inside the widget's rectangle and every clipping ancestor's (state ignored).
  bool containsWorldPoint(Vec2 world) const;
  // Centre of the rectangle in world coordinates.
  Vec2 getWorldCenter() const;
  // Whether this widget clips its children to its rectangle (layouts and scroll views).
  virtual bool clipsChildren() const { return false; }

  // Touch entry points, called by the UILayer. onTouchBegan returns whether the widget takes
  // the touch. The widget is kept alive by the caller while its listener runs.
  virtual bool onTouchBegan(const Touch& t);
  virtual void onTouchMoved(const Touch& t);
  virtual void onTouchEnded(const Touch& t);
  virtual void onTouchCancelled(const Touch& t);
  // Called on every widget ancestor of the widget that took a touch, for each phase, so that
  // scroll views may take a drag over: returning true on a phase with a `target` takes the
  // touch; the target is then cancelled and the rest of the touch comes here with a null
  // target.
  virtual bool interceptTouch(TouchEventType, const Touch&, Widget* /*target*/) { return false; }

  void visit(Renderer& r, const Affine& parentWorld, float parentOpacity) override;

 protected:
  // Whether the widget takes touches in its current state (a dimmed button does not).
  virtual bool acceptsTouches() const { return true; }
  // Pressed look changes (buttons swap pictures); called when highlighted changes.
  virtual void onPressStateChanged() {}
  virtual void onBrightChanged() {}
  void emit(TouchEventType type);
  void setHighlighted(bool on);

  bool enabled_ = true;
  bool touchEnabled_ = false;
  bool bright_ = true;
  bool focused_ = false;
  bool pressedZoom_ = false;
  float zoom_ = 0.1f;
  bool highlighted_ = false;
  bool touching_ = false;
  float restScaleX_ = 1, restScaleY_ = 1;  // scale before the pressed zoom
  TouchEventCallback listener_;
  std::string layoutFile_;
};

// Depth-first search for a widget by name anywhere below `root`, `root` included.
Widget* seekWidgetByName(Widget* root, const std::string& name);
Widget* seekWidgetByTag(Widget* root, int tag);
// "panel_Panel/child_Button": each segment sought below the previous match.
Widget* seekWidgetByPath(Widget* root, const std::string& path);

// Typed lookups: null when missing or of another kind.
template <class T>
T* seek(Widget* root, const std::string& name) {
  return dynamic_cast<T*>(seekWidgetByName(root, name));
}

// Helper mirroring the usual static spelling: UIHelper::seekWidgetByName(root, "x_Button").
struct UIHelper {
  static Widget* seekWidgetByName(Widget* root, const std::string& name) {
    return eng::seekWidgetByName(root, name);
  }
  static Widget* seekWidgetByTag(Widget* root, int tag) { return eng::seekWidgetByTag(root, tag); }
};

}  // namespace eng
