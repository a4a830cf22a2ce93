#pragma once
// The director runs the frame loop. One frame, in this order: hand over finished HTTP answers
// (and any other frame-start hooks), dispatch queued touches, advance the scheduler by
// dt x time scale (actions first, then node updates and timers), release what was removed
// during the frame, draw.

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/node.h"
#include "engine/core/scheduler.h"
#include "engine/core/touch.h"

namespace eng {

class Scene;
class Renderer;

// Pixel format of new textures; back ends may honour it where it saves memory.
enum class PixelFormat { kRGBA8888, kRGBA4444 };

class Director {
 public:
  static constexpr float kDesignWidth = 1024;
  static constexpr float kDesignHeight = 768;

  Director();
  ~Director();
  Director(const Director&) = delete;
  Director& operator=(const Director&) = delete;

  // The process-wide director; created on first use. resetShared() ends the current one
  // (its scenes are destroyed) and starts a new one: tests call it between cases. Nodes reach
  // their own director through their tree; other directors may live beside this one (each
  // steps only its own scenes, schedules and actions).
  // Inline: every node, action and armature asks for it, many times a frame.
  static Director& shared() { return current_ ? *current_ : createShared(); }
  static Director* current() { return current_; }
  static void resetShared();
  // The current director's visible size, or the design size when there is none yet (new scenes
  // and layers take it without making a director).
  static Size currentWinSize() {
    return current_ ? current_->getWinSize() : Size{kDesignWidth, kDesignHeight};
  }

  // Window size in pixels; the design height of 768 points fills it (fixed-height policy).
  // A change of the visible width lays the running scenes out again by the same rule:
  // window-sized containers at the origin follow the new size, the rest keeps its place
  // relative to the middle (layouts are 1024 points wide and centred).
  void setWindowSize(Size pixels);
  Size getWindowSizeInPixels() const { return windowPixels_; }
  // Visible size in points: (window width x 768 / window height, 768).
  Size getWinSize() const { return winSize_; }
  Size getVisibleSize() const { return winSize_; }
  float getContentScale() const { return windowPixels_.height / kDesignHeight; }
  // Window pixels (origin top-left) to design points (origin bottom-left) and back.
  Vec2 pixelsToPoints(Vec2 px) const;
  Vec2 pointsToPixels(Vec2 pt) const;

  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double getAnimationInterval() const { return interval_; }
  void setDisplayStats(bool on) { displayStats_ = on; }
  void setClearColor(Color4B c) { clearColor_ = c; }
  Color4B getClearColor() const { return clearColor_; }
  bool isDisplayStats() const { return displayStats_; }
  void setDefaultPixelFormat(PixelFormat f) { pixelFormat_ = f; }
  PixelFormat getDefaultPixelFormat() const { return pixelFormat_; }

  void runWithScene(const RefPtr<Scene>& scene);
  // Plain replacement: the old scene exits and is released at the end of the frame.
  void replaceScene(const RefPtr<Scene>& scene);
  // Fade through `color` over `duration` seconds: the old scene stays alive and drawn until
  // the fade is done; then it exits and is destroyed. Touches are off during the fade.
  void replaceSceneWithFade(const RefPtr<Scene>& scene, float duration, Color3B color = {0, 0, 0});
  Scene* getRunningScene() const;
  // The scene being faded out (null when no transition runs).
  Scene* getOutgoingScene() const;
  bool isInTransition() const { return transition_ != nullptr; }
  // Fade progress 0..1, for drawing the fade colour; -1 without a transition.
  float transitionProgress() const;

  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }
  // stopAnimation/startAnimation: the host stops calling mainLoop while in the background.
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }

  // The handle this director's nodes keep (see Node::getDirector).
  const RefPtr<DirectorLink>& link() const { return link_; }

  Scheduler& getScheduler() { return scheduler_; }
  ActionManager& getActionManager() { return actions_; }
  TouchDispatcher& getTouchDispatcher() { return touches_; }

  // Queues a touch (design points); it is dispatched at the start of the next frame.
  void queueTouch(TouchDispatcher::Phase phase, Vec2 location);

  // Runs `hook` at the start of every frame (e.g. the HTTP client's delivery).
  int addFrameStartHook(std::function<void()> hook);
  void removeFrameStartHook(int id);

  // Keeps a node alive until the end of the frame.
  void deferRelease(RefPtr<Node> node);

  void setRenderer(Renderer* r) { renderer_ = r; }
  Renderer* getRenderer() const { return renderer_; }

  // One frame of dt real seconds (headless hosts pass exactly the animation interval).
  void mainLoop(double dt);
  // Draws the current tree to a renderer (the frame loop calls it when a renderer is set).
  void drawScene(Renderer& r);

  uint64_t getTotalFrames() const { return frames_; }
  double getTotalTime() const { return totalTime_; }

 private:
  struct Transition;
  static Director& createShared();
  void finishTransition();
  void setNextScene();

  Size windowPixels_{1024, 768};
  Size winSize_{1024, 768};
  double interval_ = 1.0 / 60;
  bool displayStats_ = false;
  Color4B clearColor_{0, 0, 0, 0};
  PixelFormat pixelFormat_ = PixelFormat::kRGBA8888;
  bool paused_ = false;
  bool animating_ = true;

  RefPtr<DirectorLink> link_;
  Scheduler scheduler_;
  ActionManager actions_;
  TouchDispatcher touches_;
  RefPtr<Scene> running_;
  RefPtr<Scene> next_;
  std::unique_ptr<Transition> transition_;
  std::deque<std::pair<TouchDispatcher::Phase, Vec2>> queuedTouches_;
  std::vector<std::pair<int, std::function<void()>>> hooks_;
  int nextHookId_ = 1;
  std::vector<RefPtr<Node>> releasePool_;
  Renderer* renderer_ = nullptr;
  uint64_t frames_ = 0;
  double totalTime_ = 0;

  static inline Director* current_ = nullptr;
};

}  // namespace eng
