// Particles move only when someone looks at them. Looking every frame and looking once at the
// end must give the same particles, bit for bit, whatever the clock did in between.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/assets/particle_system.h"
#include "engine/core/scene.h"
#include "engine/testing/test_driver.h"

namespace {

using eng::Particle;
using eng::ParticleDescriptor;
using eng::ParticleSystem;

// No variances: every system emits the same particles whatever its generator, so two systems
// can be compared. Particles of different ages still differ.
ParticleDescriptor moving(float life) {
  ParticleDescriptor d;
  d.duration = -1;
  d.emissionRate = 40;
  d.maxParticles = 300;
  d.life = life;
  d.speed = 80;
  d.angle = 60;
  d.gravity = {3, -25};
  d.startColor = {1, 0.5f, 0.25f, 1};
  d.startColorVariance = {0, 0, 0, 0};
  d.endColor = {0, 0, 0, 0};
  d.endColorVariance = {0, 0, 0, 0};
  d.startSize = 10;
  d.endSize = 40;
  d.rotationEnd = 720;
  return d;
}

bool same(const Particle& a, const Particle& b) {
  return std::memcmp(&a.pos, &b.pos, sizeof a.pos) == 0 &&
         std::memcmp(&a.velocity, &b.velocity, sizeof a.velocity) == 0 &&
         std::memcmp(&a.color, &b.color, sizeof a.color) == 0 && a.size == b.size &&
         a.rotation == b.rotation && a.timeToLive == b.timeToLive;
}

TEST(ParticleMotion, LookingLateGivesWhatLookingEveryFrameGives) {
  struct Case {
    const char* what;
    float life;
    int frames;
  };
  // Short lives: most particles die unseen. Long lives: more steps than are logged at once.
  const Case cases[] = {{"short lives", 0.4f, 200}, {"long lives", 30, 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::TestDriver driver;
    auto scene = eng::Scene::create();
    driver.director().runWithScene(scene);
    auto watched = ParticleSystem::createWithDescriptor(moving(c.life));
    auto unwatched = ParticleSystem::createWithDescriptor(moving(c.life));
    scene->addChild(watched);
    scene->addChild(unwatched);
    size_t seen = 0;
    for (int f = 0; f < c.frames; ++f) {
      // The battle speeds: frames of 1/60, 2/60 and 3/60 scheduler seconds.
      driver.director().getScheduler().setTimeScale(static_cast<float>(1 + (f / 37) % 3));
      driver.stepFrames(1);
      seen += watched->particles().size();
      if (f == c.frames / 3) unwatched->particles();  // one look part way
    }
    ASSERT_GT(seen, 0u);
    const std::vector<Particle>& a = watched->particles();
    const std::vector<Particle>& b = unwatched->particles();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(same(a[i], b[i])) << "particle " << i;
    // They did move: sizes grow toward the end size.
    EXPECT_GT(a.front().size, 10.0f);
  }
}

TEST(ParticleMotion, ARestartDropsTheStepsOfTheOldParticles) {
  eng::TestDriver driver;
  auto scene = eng::Scene::create();
  driver.director().runWithScene(scene);
  auto ps = ParticleSystem::createWithDescriptor(moving(5));
  scene->addChild(ps);
  driver.stepFrames(120);
  ps->resetSystem();
  driver.stepFrames(2);  // one emission, then one step
  ASSERT_FALSE(ps->particles().empty());
  for (const Particle& p : ps->particles()) {
    // One step of 1/60 s from the emitter: far from where two seconds of steps would put it.
    EXPECT_LT(std::abs(p.pos.x), 200.0f / 60 + 1);
    EXPECT_LT(std::abs(p.pos.y), 200.0f / 60 + 1);
  }
}

}  // namespace
