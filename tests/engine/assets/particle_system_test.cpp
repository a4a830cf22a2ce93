/*
 * Runs particle systems loaded from small descriptor files and checks how many particles live at a
 * given time, when a system leaves its parent and how bad descriptors are reported. The fixture
 * writes the files into a temporary directory on the search path and starts a scene; tests create
 * systems by file name, attach them, step the driver and count. Expected numbers follow from rate,
 * life and duration in scheduler seconds, at 60 frames per second and normal speed. Parsed files
 * are cached across systems, so the cache is purged around each test.
 */
#include "engine/assets/particle_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../services/support/log_capture.h"
#include "../services/support/search_path_scope.h"
#include "../services/support/temp_dir.h"
#include "engine/core/scene.h"
#include "engine/services/random.h"
#include "engine/testing/test_driver.h"

namespace {

using eng::ParticleBatchNode;
using eng::ParticleSystem;

// The three descriptors cover the cases the tests need: "burst" stops by itself after 0.5 s,
// "ambient" runs on with a steady count below its maximum, and "flood" emits faster than its
// maximum of 400 can hold.
class ParticleTest : public testing::Test {
 protected:
  void SetUp() override {
    ParticleSystem::purgeCache();
    // An output stream creates files but not directories, so the folder has to exist before the
    // first write.
    std::filesystem::create_directories(dir_.file("Particles"));
    write("Particles/burst.plist",
          R"({"texture": "spark.png", "duration": 0.5, "emissionRate": 20, "maxParticles": 100,
              "life": 1.0, "speed": 60, "angle": 90, "gravity": [0, -10]})");
    write("Particles/ambient.plist",
          R"({"duration": -1, "emissionRate": 30, "maxParticles": 50, "life": 0.5})");
    write("Particles/flood.plist",
          R"({"duration": -1, "emissionRate": 600, "maxParticles": 400, "life": 2})");
    scene_ = eng::Scene::create();
    driver_.director().runWithScene(scene_);
    driver_.stepFrames(1);
  }
  void TearDown() override { ParticleSystem::purgeCache(); }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_.file(name)) << text;
  }

  // The order matters: paths_ is initialised from dir_.path(), and in reverse order of destruction
  // the search path is given back before the directory object goes.
  testsupport::TempDir dir_;
  testsupport::SearchPathScope paths_{{dir_.path()}};
  eng::TestDriver driver_;
  eng::RefPtr<eng::Scene> scene_;
};

// Emits for its duration, burns out, then leaves its parent by itself; twice as fast at x2.
TEST_F(ParticleTest, FinishedSystemRemovesItselfOnTheScaledClock) {
  struct Case {
    float timeScale;
    int framesBeforeLastDies;  // emission ends at 0.5 s; the last particle lives 1 s more
  };
  // The last particle is born near 0.5 s and dies near 1.5 s, which is frame 90 at normal speed
  // and frame 45 at x2. 88 and 44 stop just before that. A third of the way, at 29 and 14 frames,
  // the system has run for less than 0.5 s and still emits.
  const Case cases[] = {{1, 88}, {2, 44}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.timeScale);
    driver_.director().getScheduler().setTimeScale(c.timeScale);
    auto batch = ParticleBatchNode::create("spark.png", 500);
    auto ps = ParticleSystem::create("Particles/burst.plist");
    ASSERT_TRUE(ps->isValid());
    EXPECT_EQ(ps->getTexture(), "spark.png");
    batch->addChild(ps);
    scene_->addChild(batch);
    driver_.stepFrames(c.framesBeforeLastDies / 3);
    EXPECT_TRUE(ps->isActive());
    EXPECT_GT(ps->getParticleCount(), 0u);
    driver_.stepFrames(c.framesBeforeLastDies - c.framesBeforeLastDies / 3);
    EXPECT_FALSE(ps->isActive());
    EXPECT_EQ(ps->getParent(), batch.get()) << "removed before its particles burnt out";
    EXPECT_GT(ps->getParticleCount(), 0u);
    // Adds 88 / 8 + 2 = 13 frames, or 44 / 8 + 2 = 7 at x2, which takes both cases to about 1.7 s
    // and so past the last death.
    driver_.stepFrames(c.framesBeforeLastDies / 8 + 2);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    EXPECT_EQ(ps->getParent(), nullptr);
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    EXPECT_EQ(batch->getParent(), scene_.get());  // the batch stays for its owner to remove
    batch->removeFromParent();
  }
  driver_.director().getScheduler().setTimeScale(1);
}

TEST_F(ParticleTest, EmitsAtItsRateAndMovesParticles) {
  auto ps = ParticleSystem::create("Particles/burst.plist");
  scene_->addChild(ps);
  driver_.stepFrames(30);  // 0.5 s at 20 per second
  // Particles live 1 s, so none has died yet and the count is simply 0.5 * 20.
  EXPECT_EQ(ps->getParticleCount(), 10u);
  float highest = 0;
  for (const auto& p : ps->particles()) highest = std::max(highest, p.pos.y);
  // Half a second at 60 points per second gives at most 30, less about one point for gravity; 20
  // leaves room for the oldest particle being born a little after the start.
  EXPECT_GT(highest, 20.0f);  // flying up at 60 points per second
}

TEST_F(ParticleTest, EndlessSystemRunsUntilStoppedThenBurnsOut) {
  auto ps = ParticleSystem::create("Particles/ambient.plist");
  scene_->addChild(ps);
  driver_.stepSeconds(600);  // ten minutes
  EXPECT_EQ(ps->getParent(), scene_.get());
  EXPECT_TRUE(ps->isActive());
  EXPECT_NEAR(static_cast<double>(ps->getParticleCount()), 15.0, 1.0);  // 30/s living 0.5 s
  ps->stopSystem();
  // Slightly longer than the 0.5 s life, so the last particles burn out after the stop and the
  // system then removes itself.
  driver_.stepSeconds(0.6);
  EXPECT_EQ(ps->getParent(), nullptr);

  // Kept when auto-removal is off.
  auto kept = ParticleSystem::create("Particles/ambient.plist");
  kept->setAutoRemoveOnFinish(false);
  scene_->addChild(kept);
  driver_.stepSeconds(1);
  kept->stopSystem();
  driver_.stepSeconds(1);
  EXPECT_TRUE(kept->isFinished());
  EXPECT_EQ(kept->getParent(), scene_.get());
}

TEST_F(ParticleTest, BatchCapacityBoundsAllItsSystems) {
  auto batch = ParticleBatchNode::create("", 500);
  EXPECT_EQ(batch->getCapacity(), 500);
  auto a = ParticleSystem::create("Particles/flood.plist");
  auto b = ParticleSystem::create("Particles/flood.plist");
  batch->addChild(a);
  batch->addChild(b);
  scene_->addChild(batch);
  // The peak is taken over every frame, so a short overshoot would show too. Each system emits 600
  // / 60 = 10 particles a frame and they live 2 s, so the pair fills the 500 places after about 25
  // frames. Bounded only by their own maximum of 400, they would reach 800.
  size_t most = 0;
  for (int i = 0; i < 120; ++i) {
    driver_.stepFrames(1);
    most = std::max(most, batch->getParticleCount());
  }
  EXPECT_EQ(most, 500u);
  EXPECT_EQ(batch->roomLeft(), 0u);
  EXPECT_LE(a->getParticleCount(), 400u);
  EXPECT_GT(b->getParticleCount(), 0u);
}

// A second of "flood" emits enough to reach its maximum, so plenty of particles are made. A single
// draw from the shared generator would shift the results the game gets from the same seed.
TEST_F(ParticleTest, EffectsNeverDrawFromTheGameRandomSource) {
  auto& rng = eng::Random::shared();
  rng.seed(77);
  auto ps = ParticleSystem::create("Particles/flood.plist");
  scene_->addChild(ps);
  driver_.stepFrames(60);
  EXPECT_EQ(rng.draws(), 0u);
}

TEST_F(ParticleTest, MissingAndMalformedDescriptorsGiveAnEmptySystemAndOneLogLine) {
  struct Case {
    const char* file;
    const char* text;  // null: no such file
    const char* error;
  };
  const Case cases[] = {
      {"Particles/none.plist", nullptr, "file not found"},
      {"Particles/b1.plist", "{\"duration\": 1", "JSON parse error at line 1"},
      {"Particles/b2.plist", R"({"emissionRate": 1, "maxParticles": 5, "life": 1})",
       "\"duration\" is missing"},
      {"Particles/b3.plist", R"({"duration": -2, "emissionRate": 1, "maxParticles": 5, "life": 1})",
       "\"duration\" must be -1 or at least 0"},
      {"Particles/b4.plist", R"({"duration": 1, "emissionRate": 1, "maxParticles": 0, "life": 1})",
       "\"maxParticles\" must be 1..10000"},
      {"Particles/b5.plist",
       R"({"duration": 1, "emissionRate": 1, "maxParticles": 5, "life": "1"})",
       "\"life\" must be a number"},
      {"Particles/b6.plist",
       R"({"duration": 1, "emissionRate": 1, "maxParticles": 5, "life": 1, "startColor": [255, 0, 0]})",
       "\"startColor\" must be 4 numbers"},
      {"Particles/b7.plist",
       R"({"duration": 1, "emissionRate": 1, "maxParticles": 5, "life": 1, "endColor": [300, 0, 0, 0]})",
       "\"endColor\" must be 0..255"},
      {"Particles/b8.plist",
       R"({"duration": 1, "emissionRate": 1, "maxParticles": 5, "life": 1, "positionType": "grouped"})",
       "\"positionType\" must be \"free\" or \"relative\""},
      // Rates past any effect's need made the emission step convert an out-of-range count.
      {"Particles/b9.plist",
       R"({"duration": 1, "emissionRate": 1e21, "maxParticles": 5, "life": 1})",
       "\"emissionRate\" must be 0..100000"},
      {"Particles/b10.plist",
       R"({"duration": -1, "emissionRate": 1e400, "maxParticles": 5, "life": 1})",
       "JSON parse error at line 1, column"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.text) write(c.file, c.text);
    testsupport::LogCapture logs;
    auto ps = ParticleSystem::create(c.file);
    // A bad file still gives an object and not null, so callers can attach it as usual; isValid()
    // tells the difference.
    ASSERT_TRUE(ps);
    EXPECT_FALSE(ps->isValid());
    EXPECT_TRUE(logs.contains({std::string("particle file \"") + c.file + "\": ", c.error}))
        << (logs.lines().empty() ? "" : logs.lines()[0]);
    logs.clear();
    // The failure is remembered as well, so the second create() does not log again. The purge in
    // SetUp() makes the first report come afresh in each test.
    auto again = ParticleSystem::create(c.file);
    EXPECT_TRUE(logs.lines().empty()) << "a bad file is reported once";
    scene_->addChild(ps);
    driver_.stepFrames(2);
    EXPECT_EQ(ps->getParent(), nullptr);  // done at once, gone
    EXPECT_EQ(ps->getParticleCount(), 0u);
  }
}

TEST_F(ParticleTest, RateSetInCodeBeyondTheRoomEmitsOnlyTheRoom) {
  write("Particles/fast.plist",
        R"({"duration": -1, "emissionRate": 100000, "maxParticles": 7, "life": 10})");
  auto ps = ParticleSystem::create("Particles/fast.plist");
  ASSERT_TRUE(ps->isValid());
  // The file asks for 100000, the highest rate a descriptor may give, and code then sets far more.
  // One frame at 3.0e38 per second comes to about 5e36 particles, which no standard integer type
  // can hold, so the count has to be limited to the 7 free places before it is converted. With a
  // life of 10 s none of them dies within the three frames.
  ps->setEmissionRate(3.0e38f);
  scene_->addChild(ps);
  driver_.stepFrames(3);
  EXPECT_EQ(ps->getParticleCount(), 7u);
}

}  // namespace
