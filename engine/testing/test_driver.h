#pragma once
// Drives the engine on the headless back end: a fresh director per driver, frames of exactly
// 1/60 s, touches at points, and a walk of the node tree. The UI layer adds widget helpers on
// top (see engine/testing/ui_driver.h).

#include <functional>
#include <string>

#include "engine/core/director.h"
#include "engine/core/scene.h"

namespace eng {

class TestDriver {
 public:
  static constexpr double kFrame = 1.0 / 60;

  explicit TestDriver(Size window = {1024, 768});
  virtual ~TestDriver();
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  Director& director() { return *director_; }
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

 private:
  Director* director_ = nullptr;
};

}  // namespace eng
