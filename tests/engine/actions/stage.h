#pragma once
// A running scene with one node, for action tests: run, step and find the frame an action ends.

#include <functional>

#include "engine/actions/actions.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/test_driver.h"

namespace eng::testing_actions {

struct Stage {
  explicit Stage(float timeScale = 1) {
    scene = Scene::create();
    d.director().runWithScene(scene);
    d.director().getScheduler().setTimeScale(timeScale);
    node = Node::create();
    scene->addChild(node);
  }
  int frame() { return static_cast<int>(d.director().getTotalFrames()); }
  // Steps until the node has no action left; returns that frame, or -1 after maxFrames.
  int runUntilIdle(int maxFrames = 100000) {
    for (int i = 0; i < maxFrames; ++i) {
      d.stepFrames(1);
      if (node->getNumberOfRunningActions() == 0) return frame();
    }
    return -1;
  }
  // Steps frame by frame, calling `each` after every frame.
  void stepWatching(int frames, const std::function<void(int)>& each) {
    for (int i = 0; i < frames; ++i) {
      d.stepFrames(1);
      each(frame());
    }
  }

  TestDriver d;
  RefPtr<Scene> scene;
  RefPtr<Node> node;
};

}  // namespace eng::testing_actions
