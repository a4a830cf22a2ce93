#include "engine/core/director.h"

#include <algorithm>
#include <cmath>

#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/services/http_client.h"

namespace eng {

struct Director::Transition {
  RefPtr<Scene> out;
  RefPtr<Scene> in;
  double duration = 0;
  double elapsed = 0;
  Color3B color;
};

Director::Director() : link_(make<DirectorLink>()) { link_->director = this; }

Director::~Director() {
  // Scenes end while the link still leads here, so their nodes can unschedule.
  if (transition_) {
    transition_->out->onExit();
    transition_->out->cleanup();
    running_ = transition_->in;
    transition_.reset();
  }
  if (running_) {
    if (running_->isRunning()) running_->onExit();
    running_->cleanup();
  }
  running_.reset();
  next_.reset();
  releasePool_.clear();
  actions_.removeAllActions();
  scheduler_.unscheduleAll();
  touches_.removeAll();
  link_->director = nullptr;
  if (current_ == this) current_ = nullptr;
}

Director& Director::createShared() {
  if (!current_) current_ = new Director();
  return *current_;
}

void Director::resetShared() {
  Director* d = current_;
  if (d) delete d;  // the destructor clears current_
  current_ = nullptr;
}

namespace {

// The fixed-height rule applied again after a resize: window-sized containers at the origin
// (layers: they place their origin whatever the anchor) take the new visible size and their
// children are looked at in turn; anything else keeps its place relative to the middle of the
// visible area, as the 1024-point-wide layouts are centred.
void relayout(Node* n, Size from, Size to) {
  constexpr float kTolerance = 0.5f;
  for (const auto& c : n->getChildren()) {
    Size s = c->getContentSize();
    Vec2 p = c->getPosition();
    const bool fills = std::fabs(s.width - from.width) < kTolerance &&
                       std::fabs(s.height - from.height) < kTolerance &&
                       std::fabs(p.x) < kTolerance && std::fabs(p.y) < kTolerance &&
                       c->isIgnoreAnchorPointForPosition();
    if (fills) {
      c->setContentSize(to);
      relayout(c.get(), from, to);
    } else {
      c->setPositionX(p.x + (to.width - from.width) / 2);
    }
  }
}

}  // namespace

void Director::setWindowSize(Size pixels) {
  if (pixels.width <= 0 || pixels.height <= 0) return;
  const Size before = winSize_;
  windowPixels_ = pixels;
  winSize_ = {pixels.width * kDesignHeight / pixels.height, kDesignHeight};
  if (std::fabs(winSize_.width - before.width) < 0.5f) return;
  for (Scene* s : {running_.get(), next_.get(), transition_ ? transition_->out.get() : nullptr,
                   transition_ ? transition_->in.get() : nullptr}) {
    if (!s) continue;
    s->setContentSize(winSize_);
    relayout(s, before, winSize_);
  }
}

Vec2 Director::pixelsToPoints(Vec2 px) const {
  float s = getContentScale();
  return {px.x / s, (windowPixels_.height - px.y) / s};
}

Vec2 Director::pointsToPixels(Vec2 pt) const {
  float s = getContentScale();
  return {pt.x * s, windowPixels_.height - pt.y * s};
}

void Director::runWithScene(const RefPtr<Scene>& scene) {
  if (running_ || !scene) {
    replaceScene(scene);
    return;
  }
  running_ = scene;
  running_->adoptDirector(*this);
  running_->onEnter();
  running_->onEnterTransitionDidFinish();
}

void Director::replaceScene(const RefPtr<Scene>& scene) {
  if (!scene) return;
  if (!running_) {
    runWithScene(scene);
    return;
  }
  next_ = scene;
  next_->adoptDirector(*this);
}

void Director::replaceSceneWithFade(const RefPtr<Scene>& scene, float duration, Color3B color) {
  if (!scene) return;
  if (!running_) {
    runWithScene(scene);
    return;
  }
  if (transition_) finishTransition();
  if (next_) setNextScene();
  auto t = std::make_unique<Transition>();
  t->out = running_;
  t->in = scene;
  t->in->adoptDirector(*this);
  t->duration = duration;
  t->color = color;
  transition_ = std::move(t);
  touches_.setEnabled(false);
  // Like a real fade, the incoming scene is live from the start; the old one is drawn until
  // the midpoint and destroyed at the end.
  transition_->in->onEnter();
  if (touches_.isTouching()) touches_.dispatch(TouchDispatcher::Phase::Cancelled, {});
}

Scene* Director::getRunningScene() const {
  return transition_ ? transition_->in.get() : running_.get();
}

Scene* Director::getOutgoingScene() const { return transition_ ? transition_->out.get() : nullptr; }

float Director::transitionProgress() const {
  if (!transition_) return -1;
  if (transition_->duration <= 0) return 1;
  return static_cast<float>(std::min(1.0, transition_->elapsed / transition_->duration));
}

void Director::finishTransition() {
  auto t = std::move(transition_);
  if (t->out->isRunning()) t->out->onExit();
  t->out->cleanup();
  deferRelease(t->out);
  running_ = t->in;
  running_->onEnterTransitionDidFinish();
  touches_.setEnabled(true);
}

void Director::setNextScene() {
  RefPtr<Scene> old = running_;
  running_ = std::move(next_);
  if (old) {
    if (old->isRunning()) old->onExit();
    old->cleanup();
    deferRelease(old);
  }
  running_->onEnter();
  running_->onEnterTransitionDidFinish();
}

void Director::queueTouch(TouchDispatcher::Phase phase, Vec2 location) {
  queuedTouches_.emplace_back(phase, location);
}

int Director::addFrameStartHook(std::function<void()> hook) {
  int id = nextHookId_++;
  hooks_.emplace_back(id, std::move(hook));
  return id;
}

void Director::removeFrameStartHook(int id) {
  std::erase_if(hooks_, [id](const auto& h) { return h.first == id; });
}

void Director::deferRelease(RefPtr<Node> node) {
  if (node) releasePool_.push_back(std::move(node));
}

void Director::mainLoop(double dt) {
  if (!animating_) return;
  ++frames_;
  totalTime_ += dt;
  if (next_) {
    if (transition_) finishTransition();
    setNextScene();
  }

  HttpClient::shared().dispatchFinished();
  if (!hooks_.empty()) {
    auto hooks = hooks_;  // a hook may add or remove hooks
    for (auto& h : hooks) h.second();
  }

  while (!queuedTouches_.empty()) {
    auto [phase, at] = queuedTouches_.front();
    queuedTouches_.pop_front();
    touches_.dispatch(phase, at);
  }

  if (!paused_) {
    float fdt = static_cast<float>(dt);
    // Actions run first on the same scaled clock as the scheduler.
    actions_.update(static_cast<float>(dt * scheduler_.getTimeScale()));
    scheduler_.update(fdt);
    if (transition_) {
      transition_->elapsed += dt * scheduler_.getTimeScale();
      if (transition_->elapsed + 1e-6 >= transition_->duration) finishTransition();
    }
  }

  releasePool_.clear();
  if (renderer_) drawScene(*renderer_);
}

void Director::drawScene(Renderer& r) {
  r.beginFrame(clearColor_);
  Affine id;
  if (transition_) {
    float p = transitionProgress();
    // First half: the old scene fades to the colour; second half: the new scene fades in.
    Scene* shown = p < 0.5f ? transition_->out.get() : transition_->in.get();
    shown->visit(r, id, 1.0f);
    float a = p < 0.5f ? p * 2 : (1 - p) * 2;
    Color3B c = transition_->color;
    r.drawRect(id, {0, 0, winSize_.width, winSize_.height},
               {c.r, c.g, c.b, static_cast<uint8_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255))});
  } else if (running_) {
    running_->visit(r, id, 1.0f);
  }
  r.endFrame();
}

}  // namespace eng
