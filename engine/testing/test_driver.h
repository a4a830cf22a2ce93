#pragma once
// Drives the engine on the headless back end: a fresh director per driver (optionally with its
// own test environment: temporary store, resource paths, HTTP fakes), frames of exactly
// 1/60 s, touches at points, and a walk of the node tree. The UI layer adds widget helpers on
// top (the widget section below).

#include <functional>
#include <memory>
#include <string>

#include "engine/backend/headless/headless_host.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/test_environment.h"

namespace eng {

class Widget;

class TestDriver {
 public:
  static constexpr double kFrame = 1.0 / 60;

  struct Options {
    Size window{1024, 768};
    // Owns a test environment (made before the director, removed after it): a temporary
    // store and user-data folder, resource paths, the log captured, HTTP on request.
    bool ownEnvironment = true;
    TestEnvironment::Options environment;
    // When set (and the environment is owned), HTTP is answered by a fake with this handler.
    FakeHttpTransport::Handler http;
  };

  // A driver on the process's current store, paths and HTTP transport.
  explicit TestDriver(Size window = {1024, 768});
  explicit TestDriver(Options options);
  virtual ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  Director& director() { return *director_; }

  // The owned environment; throws std::logic_error when the driver was made without one.
  TestEnvironment& env() const;
  bool hasEnv() const { return env_ != nullptr; }

  // The shared settings store (the environment's when one is owned). The setters flush, so the
  // value is what a reopened store would read.
  std::string storeString(const std::string& key) const;
  int storeInt(const std::string& key) const;
  bool storeBool(const std::string& key) const;
  double storeDouble(const std::string& key) const;
  bool storeHas(const std::string& key) const;
  bool setStoreString(const std::string& key, const std::string& value);
  bool setStoreInt(const std::string& key, int value);
  bool setStoreBool(const std::string& key, bool value);
  bool setStoreDouble(const std::string& key, double value);

  // The environment's fake HTTP transport, installed (answering 200 with an empty body) on the
  // first call when none is; the requests it saw are in http().requests().
  FakeHttpTransport& http();
  // Waits for the requests in flight to get their answers, then steps one frame, in which
  // their callbacks run on this thread. Returns how many answers that frame delivered.
  int stepHttpAnswers();
  void stepFrames(int n);
  // Whole frames covering `seconds` of real time (rounded to the nearest frame).
  void stepSeconds(double seconds);
  // Steps until `done` is true or `maxFrames` have passed; returns whether it became true.
  bool stepUntil(const std::function<bool()>& done, int maxFrames);

  // Touches at design points, dispatched in the next frame (each call steps one frame).
  void press(Vec2 at);
  void move(Vec2 to);
  void release(Vec2 at);
  void cancel(Vec2 at);
  void tap(Vec2 at);

  Scene* runningScene() const { return director_->getRunningScene(); }
  // The name of the running scene, or of its first named child when the scene has none.
  std::string runningSceneName() const;
  // Depth-first walk of the running scene; the visitor gets each node and its depth.
  void walk(const std::function<void(Node*, int)>& visit) const;
  // One line per node, indented by depth: "Name (Type) tag=...": for failure messages.
  std::string dumpTree() const;

  // Writes the current frame as a PNG through the installed screenshot function (the SDL back
  // end installs one: eng::sdl::installScreenshots()). False, with a log line, without one.
  bool screenshot(const std::string& path);
  using ScreenshotFunction = HeadlessHost::ScreenshotFunction;
  static void setScreenshotFunction(ScreenshotFunction f);

  // Widgets of the running scene, by name. "a_Panel/b_Button" seeks each segment below the
  // previous match. With several matches the topmost (last drawn) one that is enabled in its
  // tree wins, else the last one. Null when there is none (lastError says which name).
  Widget* findWidget(const std::string& name) const;
  template <class T>
  T* findWidgetAs(const std::string& name) const {
    return dynamic_cast<T*>(findWidget(name));
  }
  // Touches at a widget's centre in world coordinates. False, with lastError set, when the
  // widget is missing or would not get the touch there: disabled (in its tree), not touch
  // enabled, or covered at its centre by another receiver (lastError names it). A widget kept
  // touchable while hidden still gets it. The touch goes through the dispatcher like a finger's.
  bool tapWidget(const std::string& name);
  bool pressWidget(const std::string& name);
  bool moveToWidget(const std::string& name);
  bool releaseOnWidget(const std::string& name);
  // A press at `from`, `steps` moves towards `to` and a release at `to`, one frame each.
  void drag(Vec2 from, Vec2 to, int steps = 5);
  // Taps the text field (attaching the input method) and types `text` into it. False when it
  // is missing or does not take the input (disabled, covered, touch off).
  bool typeInto(const std::string& name, const std::string& text);
  // Text of a label, bitmap-font label, atlas label, text area, text field or button title.
  std::string widgetText(const std::string& name) const;
  // Drawn: enabled and visible up to the scene.
  bool widgetShown(const std::string& name) const;
  bool widgetVisible(const std::string& name) const;  // its own visible flag
  bool widgetEnabled(const std::string& name) const;
  bool widgetTouchEnabled(const std::string& name) const;
  bool widgetBright(const std::string& name) const;
  bool widgetFocused(const std::string& name) const;
  // A loading bar's percent, or a scroll view's horizontal scroll percent; -1 when neither.
  float widgetPercent(const std::string& name) const;
  const std::string& lastError() const { return lastError_; }

 private:
  bool touchWidget(const std::string& name, int phase);
  // Why a touch at the widget's centre would not reach it, or empty.
  std::string whyNotTouchable(Widget* w) const;
  std::unique_ptr<TestEnvironment> env_;
  // After the environment: the director ends before the store and paths it may use.
  std::unique_ptr<HeadlessHost> host_;
  Director* director_ = nullptr;
  mutable std::string lastError_;
};

}  // namespace eng
