#pragma once
// Armature: a skeletal-animation node created by armature name, playing one movement at a time on
// the scaled scheduler clock (it follows the director's time scale). Movement events START,
// COMPLETE and LOOP_COMPLETE and the descriptor's frame events reach one callback each.
//
// Timing: time counts from the frame after the one in which play() was called (or, when it is
// called between frames, from the next frame): a movement of n frames played in frame k
// completes in frame k + n at time scale 1 and in frame k + n/2 at scale 2. START is reported
// on the first counted tick, before that tick's frame events. Armatures tick before ordinary
// node updates, so a node polling isComplete() sees the completion in the frame it happens.
// Callbacks may play another movement, stop, or remove the armature.
//
// An armature whose descriptor is not registered plays every movement as a placeholder of
// kPlaceholderLength frames, so that a game missing its art still runs; playing a movement that a
// registered armature lacks logs the fault and changes nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/armature_data.h"
#include "engine/core/node.h"

namespace eng {

class Armature;

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

// Scheduler priority of armatures: before ordinary node updates.
constexpr int kAnimationPriority = kPrioritySystem + 1;

class ArmatureAnimation {
 public:
  using MovementCallback =
      std::function<void(Armature*, MovementEventType, const std::string& movementID)>;
  using FrameCallback =
      std::function<void(Armature*, const std::string& event, int originFrame, int currentFrame)>;

  static constexpr int kPlaceholderLength = 30;

  explicit ArmatureAnimation(Armature* owner) : owner_(owner) {}

  // loop: -1 the descriptor's setting, 0 once, 1 (or more) for ever. Restarts a movement that
  // is already playing.
  void play(const std::string& movementID, int loop = -1);
  void playWithIndex(int index, int loop = -1);
  // Stops where it is; no event.
  void stop();
  void pause();
  void resume();

  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  // The last movement played ran to its end (never true for a looping movement).
  bool isComplete() const { return complete_; }
  const std::string& getCurrentMovementID() const { return movementID_; }
  bool isLooping() const { return loop_; }
  // Position in the current pass, 0..1 (1 once a non-looping movement completed).
  float progress() const;
  // Frame index in the current pass, 0..length.
  int getCurrentFrameIndex() const;
  int getLength() const { return length_; }
  int getMovementCount() const;
  bool hasMovement(const std::string& movementID) const;

  // Multiplies the clock of this armature only (1 by default).
  void setSpeedScale(float s) { speedScale_ = s; }
  float getSpeedScale() const { return speedScale_; }

  void setMovementEventCallFunc(MovementCallback cb) { movementCb_ = std::move(cb); }
  void setFrameEventCallFunc(FrameCallback cb) { frameCb_ = std::move(cb); }

  // Advances by dt scheduler seconds (the owner's update calls it).
  void update(float dt);

 private:
  friend class Armature;
  void start(const MovementData* data, const std::string& id, int length, bool loop);
  // Reports the frame events in (from, to] (or [from, to] when includeFrom); false when a
  // callback played, stopped or removed something that ends this tick's work.
  bool fireFrameEvents(double fromFrame, double toFrame, bool includeFrom);
  bool fireMovement(MovementEventType type);
  // A tick that may report something (kept apart from update's quiet path, which is most ticks).
  [[gnu::noinline]] void advance(float dt);

  // The frame count of the owner's director (0 without one).
  uint64_t frameNow() const;
  Armature* owner_;
  const MovementData* data_ = nullptr;  // null for placeholder movements
  bool hasFrameEvents_ = false;
  std::string movementID_;
  int length_ = 0;
  bool loop_ = false;
  bool playing_ = false, paused_ = false, complete_ = false;
  bool started_ = false;  // START reported
  // playing, not paused, START reported and no frame events: most ticks only add time.
  bool quiet_ = false;
  void refreshQuiet() { quiet_ = playing_ && !paused_ && started_ && !hasFrameEvents_; }
  double elapsed_ = 0;       // seconds into the current pass
  uint64_t playFrame_ = 0;   // director frame in which play() was called
  uint64_t generation_ = 0;  // bumped by play and stop, so callbacks can end a tick's work
  float speedScale_ = 1;
  MovementCallback movementCb_;
  FrameCallback frameCb_;
};

class Armature : public Node {
 public:
  explicit Armature(const std::string& name);
  // The armature of that name from the registered descriptors (a placeholder when none).
  static RefPtr<Armature> create(const std::string& name);

  ArmatureAnimation* getAnimation() { return &animation_; }
  const ArmatureAnimation* getAnimation() const { return &animation_; }
  const std::string& getArmatureName() const { return armatureName_; }
  // Descriptor data; null for a placeholder armature.
  const ArmatureData* getArmatureData() const { return data_.get(); }
  bool isPlaceholder() const { return data_ == nullptr; }

  // For back ends: the picture to show now ("" when the descriptor names none; draw a
  // placeholder) and the label of a placeholder ("name:movement").
  std::string currentImage() const;
  std::string placeholderLabel() const;

  void onEnter() override;
  // Drives the animation; a subclass overriding update must call this.
  void update(float dt) override;
  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

 private:
  std::string armatureName_;
  std::shared_ptr<const ArmatureData> data_;
  ArmatureAnimation animation_;
};

}  // namespace eng
