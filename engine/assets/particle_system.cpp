/*
 * Simulates particle effects and hands each live particle to the renderer as a textured square. A
 * descriptor is parsed into a process-wide cache, and each system works on its own copy of it. A
 * tick in update ages and removes particles, logs the time step and emits new ones, but moves
 * nothing; catchUp replays the logged steps when draw or particles() needs positions. visit has to
 * run before draw, because it stores the parent's frame that free particles are drawn in. The
 * batch node limits how many particles its child systems may have together.
 */
#include "engine/assets/particle_system.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/assets/descriptor_reader.h"
#include "engine/core/director.h"
#include "engine/core/renderer.h"
#include "engine/services/file_utils.h"
#include "engine/services/log.h"

namespace eng {

namespace {

// Absorbs rounding from adding up many small steps. It is used both as seconds (life, duration)
// and as a fraction of a particle: an emission counter of 0.9999995 counts as one whole particle.
constexpr double kTimeEpsilon = 1e-6;
// Motion steps logged before the particles are brought up to date anyway (10 s of frames).
constexpr size_t kMaxLoggedSteps = 600;
constexpr float kPi = 3.14159265358979f;

// Failures are stored too, with `ok` false, so a missing or malformed file is read and logged
// once, not at each create, until purgeCache.
struct CacheEntry {
  bool ok = false;
  ParticleDescriptor desc;
};

// A static inside the function is built on first use, so the cache works even when called during
// the start-up of other static objects.
std::map<std::string, CacheEntry>& cache() {
  static std::map<std::string, CacheEntry> c;
  return c;
}

// Each system gets its own seed in creation order, so runs repeat exactly.
uint32_t nextSeed() {
  static uint32_t counter = 0;
  // Unsigned arithmetic wraps without error, and because the multiplier is odd, different counter
  // values give different 32-bit results.
  return 0x9E3779B9u * ++counter + 1;
}

// Descriptors give colours as 0..255, while the code works in 0..1. The default is scaled up first
// so that an absent member takes the same way back: 1 becomes 255 and then 1 again. A given 51
// becomes 0.2.
Color4F readColor(const JsonValue& doc, const char* key, const std::string& where, Color4F def) {
  float c[4] = {def.r * 255, def.g * 255, def.b * 255, def.a * 255};
  descriptor::numbers(doc, key, where, 4, c, false);
  for (float v : c) {
    if (v < 0 || v > 255) descriptor::fail(where, "\"" + std::string(key) + "\" must be 0..255");
  }
  return {c[0] / 255, c[1] / 255, c[2] / 255, c[3] / 255};
}

Color4F readVariance(const JsonValue& doc, const char* key, const std::string& where) {
  return readColor(doc, key, where, {0, 0, 0, 0});
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

bool ParticleSystem::parseDescriptor(const std::string& file, const std::string& text,
                                     ParticleDescriptor& out, std::string& error) {
  using namespace descriptor;
  // Everything is read into a local descriptor and moved to `out` only at the end, so a fault
  // halfway leaves the caller's value untouched.
  ParticleDescriptor d;
  d.file = file;
  try {
    JsonValue doc = parseObject(text);
    const std::string w;
    d.texture = descriptor::text(doc, "texture", w, "");
    d.duration = static_cast<float>(number(doc, "duration", w));
    if (d.duration < 0 && d.duration != -1) fail(w, "\"duration\" must be -1 or at least 0");
    d.maxParticles = wholeNumber(doc, "maxParticles", w);
    if (d.maxParticles < 1 || d.maxParticles > 10000) {
      fail(w, "\"maxParticles\" must be 1..10000");
    }
    d.life = static_cast<float>(number(doc, "life", w));
    d.lifeVariance = static_cast<float>(number(doc, "lifeVariance", w, 0.0));
    if (d.life <= 0 || d.lifeVariance < 0) {
      fail(w, "\"life\" must be above 0 and \"lifeVariance\" not negative");
    }
    d.emissionRate = static_cast<float>(number(doc, "emissionRate", w));
    // Written as a negated range test so that a value which compares false with everything, such
    // as NaN, is refused as well.
    if (!(d.emissionRate >= 0 && d.emissionRate <= ParticleDescriptor::kMaxEmissionRate)) {
      fail(w, "\"emissionRate\" must be 0.." +
                  std::to_string(static_cast<int>(ParticleDescriptor::kMaxEmissionRate)));
    }
    d.startColor = readColor(doc, "startColor", w, {1, 1, 1, 1});
    d.startColorVariance = readVariance(doc, "startColorVariance", w);
    // Has to follow startColor: without an endColor, a particle keeps its start colour and fades
    // to alpha 0.
    d.endColor = readColor(doc, "endColor", w, {d.startColor.r, d.startColor.g, d.startColor.b, 0});
    d.endColorVariance = readVariance(doc, "endColorVariance", w);
    d.startSize = static_cast<float>(number(doc, "startSize", w, 16.0));
    d.startSizeVariance = static_cast<float>(number(doc, "startSizeVariance", w, 0.0));
    d.endSize = static_cast<float>(number(doc, "endSize", w, -1.0));
    d.endSizeVariance = static_cast<float>(number(doc, "endSizeVariance", w, 0.0));
    if (d.startSize < 0 || (d.endSize < 0 && d.endSize != -1)) {
      fail(w, "sizes must not be negative (\"endSize\" -1 keeps the start size)");
    }
    d.speed = static_cast<float>(number(doc, "speed", w, 0.0));
    d.speedVariance = static_cast<float>(number(doc, "speedVariance", w, 0.0));
    d.angle = static_cast<float>(number(doc, "angle", w, 90.0));
    d.angleVariance = static_cast<float>(number(doc, "angleVariance", w, 0.0));
    float g[2] = {0, 0};
    numbers(doc, "gravity", w, 2, g, false);
    d.gravity = {g[0], g[1]};
    float v[2] = {0, 0};
    numbers(doc, "sourcePositionVariance", w, 2, v, false);
    d.sourcePositionVariance = {v[0], v[1]};
    d.rotationStart = static_cast<float>(number(doc, "rotationStart", w, 0.0));
    d.rotationStartVariance = static_cast<float>(number(doc, "rotationStartVariance", w, 0.0));
    // Defaults to the start angle, so without rotationEnd and variances a particle does not spin.
    d.rotationEnd = static_cast<float>(number(doc, "rotationEnd", w, d.rotationStart));
    d.rotationEndVariance = static_cast<float>(number(doc, "rotationEndVariance", w, 0.0));
    std::string pos = descriptor::text(doc, "positionType", w, "free");
    if (pos != "free" && pos != "relative") {
      fail(w, "\"positionType\" must be \"free\" or \"relative\"");
    }
    d.freePosition = pos == "free";
    d.additive = flag(doc, "additive", w, false);
  } catch (const Fault& f) {
    error = "particle file \"" + file + "\": " + f.message;
    return false;
  }
  out = std::move(d);
  return true;
}

void ParticleSystem::purgeCache() { cache().clear(); }

ParticleSystem::ParticleSystem(ParticleDescriptor descriptor, bool valid)
    : desc_(std::move(descriptor)), valid_(valid), rng_(nextSeed()) {
  setAnchorPoint({0.5f, 0.5f});
  // An invalid system is inactive and has no particles, so isFinished holds from the start and its
  // first update removes it from its parent unless auto-removal is off.
  if (!valid_) {
    desc_.duration = 0;
    desc_.emissionRate = 0;
    active_ = false;
  }
}

RefPtr<ParticleSystem> ParticleSystem::create(const std::string& file) {
  auto& c = cache();
  auto it = c.find(file);
  if (it == c.end()) {
    CacheEntry e;
    auto text = FileUtils::shared().getStringFromFile(file);
    std::string error;
    if (!text) {
      logLine("particle file \"" + file + "\": file not found");
    } else if (parseDescriptor(file, *text, e.desc, error)) {
      e.ok = true;
    } else {
      logLine(error);
    }
    it = c.emplace(file, std::move(e)).first;
  }
  if (!it->second.ok) {
    ParticleDescriptor empty;
    empty.file = file;
    return make<ParticleSystem>(std::move(empty), false);
  }
  // The system stores its own copy of the cached descriptor, so setDuration or setEmissionRate on
  // one effect does not change later ones from the same file.
  return make<ParticleSystem>(it->second.desc);
}

RefPtr<ParticleSystem> ParticleSystem::createWithDescriptor(ParticleDescriptor descriptor) {
  return make<ParticleSystem>(std::move(descriptor));
}

// Shifts the raw value to start at 0, scales it to 0..1 and then to -1..1: the generator's
// smallest value gives -1, its largest 1. Each call advances the generator, so adding, dropping or
// reordering calls in emit changes every later particle of the system.
float ParticleSystem::rand11() {
  return static_cast<float>(rng_() - rng_.min()) / static_cast<float>(rng_.max() - rng_.min()) *
             2.0f -
         1.0f;
}

// Null when there is no parent or the parent is not a batch; update then applies only the system's
// own limit.
ParticleBatchNode* ParticleSystem::batch() const {
  return dynamic_cast<ParticleBatchNode*>(parent_);
}

void ParticleSystem::stopSystem() {
  active_ = false;
  // Drops the fraction of a particle still owed.
  emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
  // An invalid system stays inactive even after a reset.
  active_ = valid_;
  elapsed_ = 0;
  emitCounter_ = 0;
  particles_.clear();
  // Step numbers go on counting past the dropped steps instead of restarting at 0.
  stepsBase_ += steps_.size();
  steps_.clear();
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  // A node can enter more than once; the test keeps it from being scheduled a second time.
  if (!director().getScheduler().hasUpdate(this)) scheduleUpdate(0);
}

// Adds exactly `count` particles without checking any limit; update has already capped the number
// to the room left.
void ParticleSystem::emit(size_t count) {
  const ParticleDescriptor& d = desc_;
  for (size_t i = 0; i < count; ++i) {
    Particle p;
    // With a variance larger than `life` this can come out as 0. Such a particle is still added
    // and goes at the next tick.
    p.timeToLive = std::max(0.0f, d.life + d.lifeVariance * rand11());
    Vec2 offset{d.sourcePositionVariance.x * rand11(), d.sourcePositionVariance.y * rand11()};
    // Free particles live in the parent's space from the emitter's current place.
    p.pos = d.freePosition ? nodeToParentTransform().apply(getAnchorPointInPoints() + offset)
                           : getAnchorPointInPoints() + offset;
    float angle = (d.angle + d.angleVariance * rand11()) * kPi / 180.0f;
    float speed = d.speed + d.speedVariance * rand11();
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    // Braced initialisers are evaluated left to right, so the random draws happen in the fixed
    // order r, g, b, a. Plain function arguments would not promise that, and runs could differ
    // between compilers.
    auto pick = [&](const Color4F& base, const Color4F& var) {
      return Color4F{clamp01(base.r + var.r * rand11()), clamp01(base.g + var.g * rand11()),
                     clamp01(base.b + var.b * rand11()), clamp01(base.a + var.a * rand11())};
    };
    Color4F start = pick(d.startColor, d.startColorVariance);
    Color4F end = pick(d.endColor, d.endColorVariance);
    p.color = start;
    float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    p.deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                    (end.a - start.a) / life};
    p.size = std::max(0.0f, d.startSize + d.startSizeVariance * rand11());
    // A negative endSize repeats this particle's own start size, variance included, so its size
    // stays constant and endSizeVariance has no effect.
    float endSize =
        d.endSize < 0 ? p.size : std::max(0.0f, d.endSize + d.endSizeVariance * rand11());
    p.deltaSize = (endSize - p.size) / life;
    p.rotation = d.rotationStart + d.rotationStartVariance * rand11();
    float endRot = d.rotationEnd + d.rotationEndVariance * rand11();
    p.deltaRotation = (endRot - p.rotation) / life;
    p.movedSteps = stepsBase_ + steps_.size();  // moves from the next step on
    particles_.push_back(p);
  }
}

void ParticleSystem::update(float dt) {
  // removeFromParent at the end may release the last other reference; this one keeps the object
  // alive until update returns.
  RefPtr<ParticleSystem> keep(this);
  // Age what exists, then emit: a particle lives its whole life from the tick after its birth.
  for (auto& p : particles_) p.timeToLive -= dt;
  // Dead particles go before the room is counted, so their places can be filled in the same tick.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.timeToLive <= kTimeEpsilon; }),
                   particles_.end());
  // With nothing to move, the step need not be logged. Particles emitted below start after the
  // logged steps, so they do not take this tick's step in either case.
  if (!particles_.empty()) {
    steps_.push_back(dt);
    if (steps_.size() >= kMaxLoggedSteps) catchUp();
  }

  if (active_) {
    const double before = elapsed_;
    elapsed_ += dt;
    // Emission runs over [0, duration): time past the end emits nothing.
    double emitting = dt;
    if (desc_.duration >= 0) {
      // With duration 1, a tick from 0.95 to 1.05 emits for 0.05 s only. Once the end is past the
      // difference is negative, and max turns it into 0.
      emitting = std::max(0.0, std::min(elapsed_, static_cast<double>(desc_.duration)) - before);
    }
    emitCounter_ += emitting * desc_.emissionRate;
    // The inner min keeps the unsigned subtraction from wrapping should there be more particles
    // than maxParticles.
    size_t room = static_cast<size_t>(desc_.maxParticles) -
                  std::min(particles_.size(), static_cast<size_t>(desc_.maxParticles));
    if (ParticleBatchNode* b = batch()) room = std::min(room, b->roomLeft());
    // Capped before the conversion: no more than the room can ever be emitted at once.
    const double owed = std::min(emitCounter_ + kTimeEpsilon, static_cast<double>(room) + 1.0);
    size_t want = static_cast<size_t>(owed);
    size_t n = std::min(want, room);
    // Particles without room are not owed later.
    emitCounter_ =
        owed < emitCounter_ + kTimeEpsilon ? 0.0 : emitCounter_ - static_cast<double>(want);
    // The epsilon can round a counter just under a whole number up, which leaves a tiny negative
    // rest.
    if (emitCounter_ < 0) emitCounter_ = 0;
    emit(n);
    if (desc_.duration >= 0 && elapsed_ + kTimeEpsilon >= desc_.duration) stopSystem();
  } else {
    elapsed_ += dt;
  }

  if (isFinished() && autoRemove_ && parent_) removeFromParent();
}

// Const because particles() needs it; the members it changes are mutable. Steps are replayed one
// by one, not summed, since gravity and clamping make the result depend on each step's length. The
// cost is particles times logged steps, which kMaxLoggedSteps bounds.
void ParticleSystem::catchUp() const {
  if (steps_.empty()) return;
  const uint64_t end = stepsBase_ + steps_.size();
  for (auto& p : particles_) {
    // A particle born after some of the logged steps skips those: with stepsBase_ 100 and three
    // steps logged at its birth, it starts at 103, which is index 3.
    for (uint64_t k = std::max(p.movedSteps, stepsBase_); k < end; ++k) {
      const float dt = steps_[static_cast<size_t>(k - stepsBase_)];
      // Velocity changes before position, so the new speed already counts in this step: from rest
      // with gravity -10 and a step of 0.1, velocity becomes -1 and the position moves by -0.1.
      // Swapping the lines would change every path.
      p.velocity = p.velocity + desc_.gravity * dt;
      p.pos = p.pos + p.velocity * dt;
      p.color = {clamp01(p.color.r + p.deltaColor.r * dt), clamp01(p.color.g + p.deltaColor.g * dt),
                 clamp01(p.color.b + p.deltaColor.b * dt),
                 clamp01(p.color.a + p.deltaColor.a * dt)};
      p.size = std::max(0.0f, p.size + p.deltaSize * dt);
      p.rotation += p.deltaRotation * dt;
    }
    p.movedSteps = end;
  }
  stepsBase_ = end;
  steps_.clear();
}

void ParticleSystem::visit(Renderer& r, const Affine& parentWorld, float parentOpacity) {
  // Stored before the base class goes on, because draw is given only the system's own frame.
  parentWorld_ = parentWorld;
  Node::visit(r, parentWorld, parentOpacity);
}

void ParticleSystem::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  catchUp();
  // Free particles hold positions in the parent's space, so applying the system's own transform
  // would count its place twice.
  const Affine& frame = desc_.freePosition ? parentWorld_ : world;
  for (const auto& p : particles_) {
    float half = p.size / 2;
    Affine at;
    float rad = -p.rotation * kPi / 180.0f;  // rotation is clockwise, like nodes
    at.a = std::cos(rad);
    at.b = std::sin(rad);
    at.c = -at.b;
    at.d = at.a;
    at.tx = p.pos.x;
    at.ty = p.pos.y;
    Affine w = at.then(frame);
    Color3B tint{static_cast<uint8_t>(std::lround(p.color.r * 255)),
                 static_cast<uint8_t>(std::lround(p.color.g * 255)),
                 static_cast<uint8_t>(std::lround(p.color.b * 255))};
    // Particle alpha scales the node's opacity: 0.5 at opacity 200 gives 100. Colours are clamped
    // to 0..1, so these products fit in a byte.
    auto a = static_cast<uint8_t>(std::lround(p.color.a * static_cast<float>(opacity)));
    r.drawParticle(w, desc_.texture, {-half, -half, p.size, p.size}, tint, a);
  }
}

// ---- ParticleBatchNode ----

ParticleBatchNode::ParticleBatchNode(std::string texture, int capacity)
    : texture_(std::move(texture)), capacity_(std::max(0, capacity)) {}

RefPtr<ParticleBatchNode> ParticleBatchNode::create(const std::string& texture, int capacity) {
  return make<ParticleBatchNode>(texture, capacity);
}

// Counted afresh from the children at each call, so particles that one system emits reduce the
// room of the next system within the same tick. Children of other types are skipped.
size_t ParticleBatchNode::getParticleCount() const {
  size_t n = 0;
  for (const auto& c : children_)
    if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) n += ps->getParticleCount();
  return n;
}

size_t ParticleBatchNode::roomLeft() const {
  size_t used = getParticleCount();
  size_t cap = static_cast<size_t>(capacity_);
  // Compared first because the unsigned difference would wrap to a huge number in an overfull
  // batch.
  return used >= cap ? 0 : cap - used;
}

}  // namespace eng
