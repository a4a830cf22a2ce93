#pragma once
// Particle effects from descriptors ("Particles/castle_effect.plist", ...; the format is in
// resources/Particles/README.md). A system emits for `duration` scheduler seconds (-1: until
// stopped), then its particles burn out; when none is left it removes itself from its parent
// (unless auto-removal is switched off). It follows the director's time scale. A missing
// descriptor is not fatal (an empty system that is done at once); a malformed one is logged with
// the file and the fault, and gives the same empty system.
//
// Particles use their own generator, never the game's random source, so effects cannot change
// a battle's outcome.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace eng {

class ParticleBatchNode;

struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
};

struct ParticleDescriptor {
  std::string file;
  std::string texture;  // picture of one particle; "" draws a placeholder dot
  float duration = -1;  // seconds of emission; -1 for ever
  // Above any effect's need; a descriptor beyond it is refused.
  static constexpr float kMaxEmissionRate = 100000;
  float emissionRate = 10;  // particles per second
  int maxParticles = 100;   // alive at once
  float life = 1, lifeVariance = 0;
  Color4F startColor, startColorVariance, endColor, endColorVariance;
  float startSize = 16, startSizeVariance = 0;
  float endSize = -1, endSizeVariance = 0;  // -1: keep the start size
  float speed = 0, speedVariance = 0;
  float angle = 90, angleVariance = 0;  // degrees, counter-clockwise from +x
  Vec2 gravity;
  Vec2 sourcePositionVariance;
  float rotationStart = 0, rotationStartVariance = 0, rotationEnd = 0, rotationEndVariance = 0;
  bool freePosition = true;  // emitted particles stay where they are when the system moves
  bool additive = false;     // additive blending hint for back ends
};

struct Particle {
  Vec2 pos;  // in the parent's space (free) or the system's space (relative)
  Vec2 velocity;
  Color4F color, deltaColor;
  float size = 0, deltaSize = 0;
  float rotation = 0, deltaRotation = 0;
  float timeToLive = 0;
  uint64_t movedSteps = 0;  // the system's motion steps this particle has taken
};

class ParticleSystem : public Node {
 public:
  explicit ParticleSystem(ParticleDescriptor descriptor, bool valid = true);
  // Reads (once per file, then from a cache) and starts the effect.
  static RefPtr<ParticleSystem> create(const std::string& file);
  static RefPtr<ParticleSystem> createWithDescriptor(ParticleDescriptor descriptor);

  // Parses descriptor text as if read from `file`; false with `error` naming the file.
  static bool parseDescriptor(const std::string& file, const std::string& text,
                              ParticleDescriptor& out, std::string& error);
  // Forgets cached descriptors (also the remembered faults of bad files).
  static void purgeCache();

  bool isValid() const { return valid_; }
  const ParticleDescriptor& getDescriptor() const { return desc_; }
  const std::string& getFile() const { return desc_.file; }
  const std::string& getTexture() const { return desc_.texture; }

  float getDuration() const { return desc_.duration; }
  void setDuration(float d) { desc_.duration = d; }
  float getEmissionRate() const { return desc_.emissionRate; }
  void setEmissionRate(float r) { desc_.emissionRate = r; }
  int getTotalParticles() const { return desc_.maxParticles; }
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }

  // Emitting now.
  bool isActive() const { return active_; }
  // Stops emitting; live particles burn out.
  void stopSystem();
  // Starts over: clears the particles and emits for `duration` again.
  void resetSystem();
  // Emission over and every particle gone.
  bool isFinished() const { return !active_ && particles_.empty(); }
  size_t getParticleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const {
    catchUp();
    return particles_;
  }
  // Scheduler seconds since the (re)start.
  double getElapsed() const { return elapsed_; }

  void onEnter() override;
  void update(float dt) override;
  void draw(Renderer& r, const Affine& world, uint8_t opacity) override;
  void visit(Renderer& r, const Affine& parentWorld, float parentOpacity) override;

 private:
  void emit(size_t count);
  // Applies the motion steps logged since the last catch-up to every particle.
  void catchUp() const;
  float rand11();  // uniform in [-1, 1]
  ParticleBatchNode* batch() const;

  ParticleDescriptor desc_;
  bool valid_;
  bool active_ = true;
  bool autoRemove_ = true;
  double elapsed_ = 0;
  double emitCounter_ = 0;
  // Particles move only when someone looks (drawing, particles()): most die unseen in headless
  // runs. Each tick's step is logged and replayed later in the same order, to the same values.
  mutable std::vector<Particle> particles_;
  mutable std::vector<float> steps_;  // motion steps not yet applied, oldest first
  mutable uint64_t stepsBase_ = 0;    // number of the first step in steps_
  std::minstd_rand rng_;
  Affine parentWorld_;  // drawing frame of free particles
};

// Holds particle systems drawn with one texture, with room for `capacity` particles in all: a
// system in a full batch emits only when particles of the batch have died.
class ParticleBatchNode : public Node {
 public:
  ParticleBatchNode(std::string texture, int capacity);
  static RefPtr<ParticleBatchNode> create(const std::string& texture, int capacity = 500);
  static RefPtr<ParticleBatchNode> createWithTexture(const std::string& texture,
                                                     int capacity = 500) {
    return create(texture, capacity);
  }

  const std::string& getTexture() const { return texture_; }
  int getCapacity() const { return capacity_; }
  // Particles alive in the child systems.
  size_t getParticleCount() const;
  size_t roomLeft() const;

 private:
  std::string texture_;
  int capacity_;
};

}  // namespace eng
