/*
 * Plays one movement at a time for an armature node and reports its start, end, loop passes and
 * frame events. A play request is resolved against the descriptor data and resets the clock in
 * start; after that the scheduler's tick calls update, which either just adds time or hands over
 * to advance for reporting. Callbacks may call play or stop in the middle of a tick, so both bump
 * generation_, and the firing helpers tell advance to give up when it has changed. Drawing reads
 * the resulting progress to choose the picture.
 */
#include "engine/assets/armature.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/director.h"
#include "engine/core/renderer.h"
#include "engine/services/log.h"

namespace eng {

namespace {
// Float steps of 1/60 s must add up to whole frames.
constexpr double kFrameEpsilon = 1e-6;
}  // namespace

// ---- ArmatureAnimation ----

void ArmatureAnimation::play(const std::string& movementID, int loop) {
  const ArmatureData* data = owner_->getArmatureData();
  if (!data) {
    // With no descriptor any ID is accepted, and the default loop of -1 plays once.
    start(nullptr, movementID, kPlaceholderLength, loop > 0);
    return;
  }
  const MovementData* md = data->movement(movementID);
  if (!md) {
    log("armature \"%s\": no movement \"%s\" (file \"%s\")", data->name.c_str(), movementID.c_str(),
        data->file.c_str());
    return;
  }
  start(md, movementID, md->length, loop < 0 ? md->loop : loop > 0);
}

void ArmatureAnimation::playWithIndex(int index, int loop) {
  const ArmatureData* data = owner_->getArmatureData();
  if (!data || index < 0 || static_cast<size_t>(index) >= data->movements.size()) {
    log("armature \"%s\": no movement number %d", owner_->getArmatureName().c_str(), index);
    return;
  }
  play(data->movements[static_cast<size_t>(index)].name, loop);
}

// A non-null data points into the ArmatureData that the owner holds by shared pointer, so it stays
// valid for the armature's lifetime. Clearing started_ keeps quiet_ false until advance reports
// START.
void ArmatureAnimation::start(const MovementData* data, const std::string& id, int length,
                              bool loop) {
  data_ = data;
  hasFrameEvents_ = data && !data->events.empty();
  movementID_ = id;
  length_ = length;
  loop_ = loop;
  playing_ = true;
  paused_ = false;
  complete_ = false;
  started_ = false;
  elapsed_ = 0;
  playFrame_ = frameNow();
  ++generation_;
  refreshQuiet();
}

// elapsed_ and the movement ID stay, so the picture reached remains on show. The new generation
// ends a tick whose callback called this.
void ArmatureAnimation::stop() {
  playing_ = false;
  paused_ = false;
  ++generation_;
  refreshQuiet();
}

void ArmatureAnimation::pause() {
  if (playing_) paused_ = true;
  refreshQuiet();
}

void ArmatureAnimation::resume() {
  paused_ = false;
  refreshQuiet();
}

float ArmatureAnimation::progress() const {
  if (complete_) return 1.0f;
  if (length_ <= 0) return 0.0f;
  double p = elapsed_ * kArmatureFrameRate / length_;
  return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

int ArmatureAnimation::getCurrentFrameIndex() const {
  if (complete_) return length_;
  // A sum just short of a whole frame, such as 11.9999999, counts as frame 12 rather than 11.
  int f = static_cast<int>(std::floor(elapsed_ * kArmatureFrameRate + kFrameEpsilon));
  return std::clamp(f, 0, length_);
}

int ArmatureAnimation::getMovementCount() const {
  const ArmatureData* data = owner_->getArmatureData();
  return data ? static_cast<int>(data->movements.size()) : 0;
}

bool ArmatureAnimation::hasMovement(const std::string& movementID) const {
  const ArmatureData* data = owner_->getArmatureData();
  return data && data->movement(movementID) != nullptr;
}

// Returns false when the callback played or stopped a movement; the caller must then leave the
// clock alone, as it may belong to a new movement.
bool ArmatureAnimation::fireMovement(MovementEventType type) {
  if (!movementCb_) return true;
  const uint64_t gen = generation_;
  MovementCallback cb = movementCb_;  // the callback may replace itself
  cb(owner_, type, movementID_);
  return gen == generation_;
}

bool ArmatureAnimation::fireFrameEvents(double fromFrame, double toFrame, bool includeFrom) {
  if (!data_ || data_->events.empty()) return true;
  const uint64_t gen = generation_;
  const MovementData* md = data_;
  for (const auto& e : md->events) {
    double f = e.frame;
    // A tick from frame 4 to 6 reports events at 5 and 6; the one at 4 belonged to the tick
    // before. The first tick includes its start, or an event at frame 0 would be lost.
    bool after = includeFrom ? f + kFrameEpsilon >= fromFrame : f > fromFrame + kFrameEpsilon;
    if (!after || f > toFrame + kFrameEpsilon) continue;
    if (frameCb_) {
      FrameCallback cb = frameCb_;
      cb(owner_, e.name, e.frame, getCurrentFrameIndex());
      if (gen != generation_) return false;
    }
  }
  return true;
}

// With no director this is 0, which never exceeds playFrame_, so update holds the movement still.
uint64_t ArmatureAnimation::frameNow() const {
  const Director* d = owner_ ? owner_->getDirector() : nullptr;
  return d ? d->getTotalFrames() : 0;
}

void ArmatureAnimation::update(float dt) {
  if (quiet_) {
    if (frameNow() <= playFrame_) return;  // started in this frame
    // Most ticks of most armatures: time passes, nothing to report.
    const double next = elapsed_ + static_cast<double>(dt) * speedScale_;
    // A tick that would reach the end leaves elapsed_ untouched here, because advance adds dt
    // itself.
    if (next * kArmatureFrameRate + kFrameEpsilon < length_) {
      elapsed_ = next;
      return;
    }
    advance(dt);
    return;
  }
  if (!playing_ || paused_) return;
  if (frameNow() <= playFrame_) return;  // started in this frame
  advance(dt);
}

void ArmatureAnimation::advance(float dt) {
  const bool first = !started_;
  RefPtr<Armature> keep(owner_);  // a callback may remove the armature
  const uint64_t gen = generation_;
  if (first) {
    // Set before the callback, so that a play() inside it can clear the flag again for its own
    // START.
    started_ = true;
    refreshQuiet();
    if (!fireMovement(MovementEventType::START)) return;
  }
  const double duration = static_cast<double>(length_) / kArmatureFrameRate;
  const double before = elapsed_ * kArmatureFrameRate;
  elapsed_ += static_cast<double>(dt) * speedScale_;
  const bool reachedEnd = elapsed_ * kArmatureFrameRate + kFrameEpsilon >= length_;
  if (!reachedEnd) {
    fireFrameEvents(before, elapsed_ * kArmatureFrameRate, first);
    return;
  }
  if (!fireFrameEvents(before, length_, first)) return;
  if (!loop_) {
    elapsed_ = duration;
    playing_ = false;
    refreshQuiet();
    // The state is final before the callback runs, so it can query isComplete() or play the next
    // movement without being overwritten afterwards.
    complete_ = true;
    fireMovement(MovementEventType::COMPLETE);
    return;
  }
  // One pass report per tick; the rest of the time carries into the next pass.
  elapsed_ = std::fmod(std::max(0.0, elapsed_ - duration), duration);
  // In a 30-frame loop, 0.52 s carries 0.02 s, or frame 1.2. A remainder within rounding of the
  // full duration would count as another finished pass on the next tick, so it becomes 0.
  if (elapsed_ * kArmatureFrameRate + kFrameEpsilon >= length_) elapsed_ = 0;
  if (!fireMovement(MovementEventType::LOOP_COMPLETE)) return;
  if (gen != generation_) return;
  // Events at frame 0 of the new pass, and any the carried time passed.
  fireFrameEvents(0, elapsed_ * kArmatureFrameRate, true);
}

// ---- Armature ----

Armature::Armature(const std::string& name)
    : armatureName_(name),
      data_(ArmatureDataManager::shared().getArmatureData(name)),
      animation_(this) {
  setName(name);
  if (data_) {
    setContentSize(data_->size);
    setAnchorPoint(data_->anchor);
  } else {
    setContentSize({100, 100});
    setAnchorPoint({0.5f, 0.5f});
    log("armature \"%s\" is not registered: playing placeholders", name.c_str());
  }
}

RefPtr<Armature> Armature::create(const std::string& name) { return make<Armature>(name); }

void Armature::onEnter() {
  Node::onEnter();
  Scheduler& scheduler = director().getScheduler();
  if (scheduler.hasUpdate(this)) return;
  // The direct route below would bypass a subclass's update, so only an exact Armature takes it.
  if (typeid(*this) != typeid(Armature)) {
    scheduleUpdate(kAnimationPriority);  // a subclass's own update
    return;
  }
  // Every armature ticks every frame: straight to the animation, without the virtual update.
  scheduler.scheduleUpdate(
      [](void* self, float dt) { static_cast<Armature*>(self)->animation_.update(dt); }, this,
      kAnimationPriority, paused_);
}

void Armature::update(float dt) { animation_.update(dt); }

std::string Armature::currentImage() const {
  const MovementData* md = animation_.data_;
  if (md && !md->images.empty()) {
    size_t n = md->images.size();
    // With 4 pictures, progress 0.5 picks index 2, and progress 1 gives 4, which the min below
    // brings back to 3.
    size_t i = static_cast<size_t>(animation_.progress() * static_cast<float>(n));
    return md->images[std::min(i, n - 1)];
  }
  return data_ ? data_->image : std::string();
}

std::string Armature::placeholderLabel() const {
  const std::string& m = animation_.getCurrentMovementID();
  return m.empty() ? armatureName_ : armatureName_ + ":" + m;
}

void Armature::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  r.drawAnimated(world, currentImage(), {0, 0, size_.width, size_.height}, color_, opacity,
                 placeholderLabel(), animation_.getCurrentMovementID(), animation_.progress());
}

}  // namespace eng
