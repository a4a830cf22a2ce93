/*
 * Steps a test driver frame by frame and checks on which frame an armature reports its movement
 * and frame events, then checks which descriptors the shared data manager accepts. The fixture
 * registers one descriptor text, and add() puts an armature on the running scene with callbacks
 * that append each report and its frame number to one list. Tests play a movement, step an exact
 * number of frames and compare that list. A movement played in frame N takes its first step in N +
 * 1, so at normal speed one of length L completes in N + L. The descriptor tests at the end need
 * no scene.
 */
#include "engine/assets/armature.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../services/support/log_capture.h"
#include "../services/support/search_path_scope.h"
#include "../services/support/temp_dir.h"
#include "engine/core/scene.h"
#include "engine/services/file_utils.h"
#include "engine/testing/test_driver.h"

namespace {

using eng::Armature;
using eng::ArmatureDataManager;
using eng::MovementEventType;

// The lengths and events are picked for their edges: 31 does not divide by a speed of 2, "one"
// starts and completes in the same frame, "spin" lists frame 10 before frame 0 to show that firing
// order does not follow file order, and "hit" has an event on its very last frame. Changing a
// length changes the frame numbers expected in the tests below.
const char* kEffects = R"({
  "armatures": [
    {"name": "fx", "size": [120, 80], "anchor": [0.5, 0],
     "movements": [
       {"name": "once", "length": 30},
       {"name": "odd", "length": 31},
       {"name": "one", "length": 1},
       {"name": "long", "length": 45},
       {"name": "spin", "length": 20, "loop": true,
        "events": [{"frame": 10, "name": "mid"}, {"frame": 0, "name": "begin"}]},
       {"name": "hit", "length": 12, "events": [{"frame": 6, "name": "strike"}, {"frame": 12, "name": "end"}],
        "images": ["hit_0.png", "hit_1.png", "hit_2.png"]}
     ]},
    {"name": "drop", "movements": [{"name": "drop", "length": 10}, {"name": "drop_replay", "length": 5, "loop": true}]}
  ]
})";

struct Event {
  std::string what;  // "START once", "COMPLETE once", "frame strike"
  // The director's total frame count at the moment the callback ran, so tests can compare it with
  // the frame in which they called play().
  uint64_t frame;
};

// There is no default label, so a compiler that checks enum switches can point out an enumerator
// added later. The return after the switch covers a value that matches no case.
const char* typeName(MovementEventType t) {
  switch (t) {
    case MovementEventType::START:
      return "START";
    case MovementEventType::COMPLETE:
      return "COMPLETE";
    case MovementEventType::LOOP_COMPLETE:
      return "LOOP_COMPLETE";
  }
  return "?";
}

class ArmatureTest : public testing::Test {
 protected:
  // The manager outlives a single test, so it is emptied before the descriptor goes in. A failed
  // ASSERT here keeps the test body from running on missing data. The one frame stepped at the end
  // gets the scene running and takes the frame count past 0, which leaves 0 free to mean "did not
  // happen" in frameOf() and in the tests' playedIn.
  void SetUp() override {
    ArmatureDataManager::shared().removeAll();
    ASSERT_TRUE(ArmatureDataManager::shared().addArmatureFileInfoFromText(
        "animation/fx/fx.ExportJson", kEffects))
        << ArmatureDataManager::shared().lastError();
    scene_ = eng::Scene::create();
    driver_.director().runWithScene(scene_);
    driver_.stepFrames(1);
  }
  void TearDown() override { ArmatureDataManager::shared().removeAll(); }

  uint64_t frame() { return driver_.director().getTotalFrames(); }

  // An armature on the scene whose events are recorded with their frame.
  eng::RefPtr<Armature> add(const std::string& name) {
    // The callbacks capture the fixture and write to its events_, so armatures made here in one
    // test share one list. A test that sets its own movement callback afterwards replaces this one
    // and has to record the events itself.
    auto a = Armature::create(name);
    a->getAnimation()->setMovementEventCallFunc(
        [this](Armature*, MovementEventType type, const std::string& id) {
          events_.push_back({std::string(typeName(type)) + " " + id, frame()});
        });
    a->getAnimation()->setFrameEventCallFunc([this](Armature*, const std::string& e, int, int) {
      events_.push_back({"frame " + e, frame()});
    });
    scene_->addChild(a);
    return a;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : events_) out.push_back(e.what);
    return out;
  }
  // Finds the nth report of that text, counting from 0. The count goes down only on a match,
  // because && skips nth-- for other texts: with nth = 1 the first match lowers it to 0 and the
  // second one is returned. A result of 0 means there was no such report.
  uint64_t frameOf(const std::string& what, int nth = 0) const {
    for (auto& e : events_)
      if (e.what == what && nth-- == 0) return e.frame;
    return 0;
  }

  // Members are destroyed in reverse order, so scene_ gives up its reference while the driver and
  // its director still exist.
  eng::TestDriver driver_;
  eng::RefPtr<eng::Scene> scene_;
  std::vector<Event> events_;
};

struct TimingCase {
  const char* movement;
  float timeScale;
  // The movement's length divided by the time scale, rounded up to a whole frame: 31 / 2 = 15.5
  // gives 16, 45 / 3 gives 15 and 30 / 0.5 gives 60.
  int framesToComplete;
};

TEST_F(ArmatureTest, CompletionFallsOnTheExactFrameOfTheScaledClock) {
  const TimingCase cases[] = {
      {"once", 1, 30}, {"once", 2, 15}, {"odd", 2, 16},
      {"one", 1, 1},   {"long", 3, 15}, {"once", 0.5f, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.movement) + " at x" + std::to_string(c.timeScale));
    events_.clear();
    driver_.director().getScheduler().setTimeScale(c.timeScale);
    auto a = add("fx");
    a->getAnimation()->play(c.movement);
    const uint64_t start = frame();
    // Stops one frame short to prove that completion is not early. For "one" this steps 0 frames,
    // so the two checks below see the state play() itself leaves: playing and not complete.
    driver_.stepFrames(c.framesToComplete - 1);
    EXPECT_FALSE(a->getAnimation()->isComplete());
    EXPECT_TRUE(a->getAnimation()->isPlaying());
    driver_.stepFrames(1);
    EXPECT_TRUE(a->getAnimation()->isComplete());
    EXPECT_FALSE(a->getAnimation()->isPlaying());
    EXPECT_FLOAT_EQ(a->getAnimation()->progress(), 1.0f);
    EXPECT_EQ(names(), (std::vector<std::string>{std::string("START ") + c.movement,
                                                 std::string("COMPLETE ") + c.movement}));
    // START is sent by the first step of the clock and not by play(), hence start + 1. For "one"
    // both reports fall on that same frame, START first.
    EXPECT_EQ(frameOf(std::string("START ") + c.movement), start + 1);
    EXPECT_EQ(frameOf(std::string("COMPLETE ") + c.movement), start + c.framesToComplete);
    driver_.stepFrames(40);
    EXPECT_EQ(events_.size(), 2u);  // nothing more once complete
    // Takes the armature off the scene before the next case, so that only the new one is stepped
    // and can write to the cleared list.
    a->removeFromParent();
  }
  driver_.director().getScheduler().setTimeScale(1);
}

// The timer fires inside some frame P, and "drop" is 10 long, so it completes in P + 10. The
// callback plays the 5 frame replay in that same frame; its START waits for P + 11 and its passes
// end in P + 15 and P + 20. Chaining therefore loses no frame and counts none twice.
TEST_F(ArmatureTest, MovementPlayedInsideAFrameCountsFromTheNextFrame) {
  auto a = add("drop");
  uint64_t playedIn = 0;
  // Played from a timer; on completion the callback chains the looping replay.
  scene_->scheduleOnce(
      [&](float) {
        playedIn = frame();
        a->getAnimation()->play("drop");
      },
      0.1f, "later");
  a->getAnimation()->setMovementEventCallFunc(
      [&](Armature* self, MovementEventType type, const std::string& id) {
        events_.push_back({std::string(typeName(type)) + " " + id, frame()});
        if (type == MovementEventType::COMPLETE && id == "drop")
          self->getAnimation()->play("drop_replay");
      });
  driver_.stepFrames(40);
  ASSERT_NE(playedIn, 0u);
  EXPECT_EQ(frameOf("START drop"), playedIn + 1);
  EXPECT_EQ(frameOf("COMPLETE drop"), playedIn + 10);
  EXPECT_EQ(frameOf("START drop_replay"), playedIn + 11);
  EXPECT_EQ(frameOf("LOOP_COMPLETE drop_replay"), playedIn + 15);
  EXPECT_EQ(frameOf("LOOP_COMPLETE drop_replay", 1), playedIn + 20);
  EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "drop_replay");
  EXPECT_TRUE(a->getAnimation()->isPlaying());
}

TEST_F(ArmatureTest, MovementPlayedBeforeTheSchedulerTickOfItsFrameStillWaitsForTheNext) {
  // HTTP answers and touches are handled at the start of a frame, before the clock advances.
  auto a = add("fx");
  uint64_t playedIn = 0;
  // The hook runs on each frame, so playedIn also serves as a latch that lets it play only once.
  // It captures locals by reference and must be removed before they go out of scope, since the
  // driver belongs to the fixture and lives longer.
  const int hook = driver_.director().addFrameStartHook([&] {
    if (playedIn == 0 && frame() == 5) {
      playedIn = frame();
      a->getAnimation()->play("once");
    }
  });
  driver_.stepFrames(40);
  driver_.director().removeFrameStartHook(hook);
  ASSERT_NE(playedIn, 0u);
  EXPECT_EQ(frameOf("START once"), playedIn + 1);
  EXPECT_EQ(frameOf("COMPLETE once"), playedIn + 30);
}

TEST_F(ArmatureTest, LoopSettingComesFromTheDescriptorUnlessGiven) {
  struct Case {
    const char* movement;
    // The second argument of play(): -1 takes the descriptor's "loop", 0 plays once even if the
    // descriptor loops, and 1 loops even if it does not.
    int loop;
    bool loops;
  };
  const Case cases[] = {
      {"spin", -1, true}, {"spin", 0, false}, {"once", -1, false}, {"once", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.movement) + " loop " + std::to_string(c.loop));
    events_.clear();
    auto a = add("fx");
    a->getAnimation()->play(c.movement, c.loop);
    EXPECT_EQ(a->getAnimation()->isLooping(), c.loops);
    driver_.stepFrames(90);
    int loops = 0, completes = 0;
    for (auto& e : events_) {
      // rfind with position 0 matches at the start of the text only. A plain find for "COMPLETE"
      // would also count each LOOP_COMPLETE as a completion.
      loops += e.what.rfind("LOOP_COMPLETE", 0) == 0;
      completes += e.what.rfind("COMPLETE", 0) == 0;
    }
    const int length = a->getAnimation()->getLength();
    // Whole passes in 90 frames by integer division: "spin" gives 90 / 20 = 4 and the looped
    // "once" gives 90 / 30 = 3. A looping movement sends LOOP_COMPLETE at the end of a pass and no
    // COMPLETE.
    EXPECT_EQ(loops, c.loops ? 90 / length : 0);
    EXPECT_EQ(completes, c.loops ? 0 : 1);
    EXPECT_EQ(a->getAnimation()->isPlaying(), c.loops);
    a->removeFromParent();
  }
}

TEST_F(ArmatureTest, FrameEventsFireOncePerPassInFrameOrder) {
  auto a = add("fx");
  a->getAnimation()->play("spin");
  const uint64_t start = frame();
  driver_.stepFrames(40);
  // Forty frames are exactly two passes of 20, yet a third "begin" is expected. Frame 40 ends the
  // second pass and is also frame 0 of the next, so the frame 0 event fires right after
  // LOOP_COMPLETE in the same step.
  EXPECT_EQ(names(), (std::vector<std::string>{"START spin", "frame begin", "frame mid",
                                               "LOOP_COMPLETE spin", "frame begin", "frame mid",
                                               "LOOP_COMPLETE spin", "frame begin"}));
  EXPECT_EQ(frameOf("frame mid"), start + 10);
  EXPECT_EQ(frameOf("frame mid", 1), start + 30);
  EXPECT_EQ(frameOf("LOOP_COMPLETE spin", 1), start + 40);

  // An event on the last frame comes before COMPLETE.
  events_.clear();
  a->getAnimation()->play("hit");
  driver_.stepFrames(12);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"START hit", "frame strike", "frame end", "COMPLETE hit"}));
}

TEST_F(ArmatureTest, BackEndsReadMovementProgressAndPicture) {
  auto a = add("fx");
  EXPECT_EQ(a->getContentSize(), eng::Size(120, 80));
  EXPECT_EQ(a->getAnchorPoint(), eng::Vec2(0.5f, 0));
  a->getAnimation()->play("hit");
  // The first picture is there as soon as play() returns, before any step. With three pictures
  // over 12 frames, the middle at frame 6 shows the second, and the finished movement holds the
  // last one instead of running past the end of the list.
  EXPECT_EQ(a->currentImage(), "hit_0.png");
  driver_.stepFrames(6);
  EXPECT_FLOAT_EQ(a->getAnimation()->progress(), 0.5f);
  EXPECT_EQ(a->getAnimation()->getCurrentFrameIndex(), 6);
  EXPECT_EQ(a->currentImage(), "hit_1.png");
  EXPECT_EQ(a->placeholderLabel(), "fx:hit");
  driver_.stepFrames(6);
  EXPECT_EQ(a->currentImage(), "hit_2.png");
}

TEST_F(ArmatureTest, UnknownMovementIsLoggedAndChangesNothing) {
  auto a = add("fx");
  a->getAnimation()->play("once");
  driver_.stepFrames(10);
  testsupport::LogCapture logs;
  a->getAnimation()->play("fx_attack");
  EXPECT_TRUE(logs.contains(
      {"armature \"fx\"", "no movement \"fx_attack\"", "animation/fx/fx.ExportJson"}));
  EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "once");
  a->getAnimation()->playWithIndex(99);
  EXPECT_TRUE(logs.contains({"no movement number 99"}));
  // 10 frames before the failed calls and 20 after make the 30 of "once", so COMPLETE is due on
  // exactly this frame. Had either failed call restarted or stopped the movement, it would be late
  // or absent.
  driver_.stepFrames(20);
  EXPECT_EQ(frameOf("COMPLETE once"), frame());  // the old movement ran on undisturbed
  EXPECT_EQ(events_.size(), 2u);
}

TEST_F(ArmatureTest, UnregisteredArmaturePlaysPlaceholderMovements) {
  // The capture has to exist before add(), because the missing registration is logged while the
  // armature is being created.
  testsupport::LogCapture logs;
  auto a = add("creature_without_art");
  EXPECT_TRUE(a->isPlaceholder());
  EXPECT_TRUE(logs.contains({"armature \"creature_without_art\" is not registered"}));
  a->getAnimation()->play("creature_without_art_attack");
  const uint64_t start = frame();
  driver_.stepFrames(eng::ArmatureAnimation::kPlaceholderLength);
  EXPECT_EQ(frameOf("COMPLETE creature_without_art_attack"),
            start + eng::ArmatureAnimation::kPlaceholderLength);
  EXPECT_EQ(a->placeholderLabel(), "creature_without_art:creature_without_art_attack");
  a->getAnimation()->play("creature_without_art_stand", 1);
  driver_.stepFrames(90);
  EXPECT_TRUE(a->getAnimation()->isPlaying());
}

TEST_F(ArmatureTest, CallbackMayRemoveTheArmature) {
  // Built without add(), since this test needs its own callback and must give up its reference.
  // Once a.reset() has run, removeFromParent() in the callback lets go of the scene's reference in
  // the middle of the armature's own step. The two extra frames at the end check that nothing goes
  // on stepping it.
  auto a = Armature::create("fx");
  eng::Armature* raw = a.get();
  bool removed = false;
  a->getAnimation()->setMovementEventCallFunc(
      [&](Armature* self, MovementEventType type, const std::string&) {
        if (type == MovementEventType::COMPLETE) {
          self->removeFromParent();
          removed = true;
        }
      });
  a->getAnimation()->play("hit");
  scene_->addChild(a);
  a.reset();  // only the scene holds it now
  driver_.stepFrames(12);
  EXPECT_TRUE(removed);
  EXPECT_EQ(scene_->getChildrenCount(), 0u);
  driver_.stepFrames(2);
  (void)raw;
}

TEST_F(ArmatureTest, PausedNodesAndUnattachedArmaturesDoNotAdvance) {
  auto a = add("fx");
  a->getAnimation()->play("once");
  driver_.stepFrames(10);
  a->pauseSchedulerAndActions();
  driver_.stepFrames(50);
  // Pausing the node and pausing the animation each hold the movement at frame 10, and paused time
  // is not made up later: after 100 paused frames it still needs the remaining 20 to reach 30.
  EXPECT_EQ(a->getAnimation()->getCurrentFrameIndex(), 10);
  a->resumeSchedulerAndActions();
  a->getAnimation()->pause();
  driver_.stepFrames(50);
  EXPECT_EQ(a->getAnimation()->getCurrentFrameIndex(), 10);
  a->getAnimation()->resume();
  driver_.stepFrames(20);
  EXPECT_TRUE(a->getAnimation()->isComplete());

  auto loose = Armature::create("fx");
  loose->getAnimation()->play("once");
  driver_.stepFrames(60);
  EXPECT_EQ(loose->getAnimation()->getCurrentFrameIndex(), 0);
}

TEST_F(ArmatureTest, ArmaturesKeepTheirDataWhenTheCacheIsPurged) {
  auto a = add("fx");
  a->getAnimation()->play("hit");
  // Purged in mid movement: the manager no longer knows "fx", but the armature goes on with the
  // data it was created with. After 12 frames the strike of frame 6 lies 6 frames back.
  ArmatureDataManager::shared().removeAll();
  EXPECT_EQ(ArmatureDataManager::shared().getArmatureData("fx"), nullptr);
  driver_.stepFrames(12);
  EXPECT_EQ(frameOf("frame strike"), frame() - 6);
  EXPECT_TRUE(a->getAnimation()->isComplete());
}

// ---- descriptors ----

TEST(ArmatureDataTest, MalformedDescriptorsAreRefusedWholeNamingFileAndPlace) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Positions in the messages count from 1. An event may lie on the length itself, so 4 is the
  // first frame refused for length 3. The last two cases put a valid armature "ok" ahead of the
  // fault, to show that it is not registered either.
  const Case cases[] = {
      {"{", "JSON parse error at line 1"},
      {"[]", "must be a JSON object"},
      {R"({})", "\"armatures\" is missing"},
      {R"({"armatures": []})", "\"armatures\" is empty"},
      {R"({"armatures": [{"movements": [{"name": "m", "length": 1}]}]})",
       "armature 1: \"name\" is missing"},
      {R"({"armatures": [{"name": "a", "movements": []}]})",
       "armature 1 (\"a\"): \"movements\" is empty"},
      {R"({"armatures": [{"name": "a", "movements": [{"name": "m"}]}]})",
       "armature 1 (\"a\"): movement 1 (\"m\"): \"length\" is missing"},
      {R"({"armatures": [{"name": "a", "movements": [{"name": "m", "length": 0}]}]})",
       "at least 1 frame"},
      {R"({"armatures": [{"name": "a", "movements": [{"name": "m", "length": 2.5}]}]})",
       "\"length\" must be a whole number"},
      {R"({"armatures": [{"name": "a", "movements": [{"name": "m", "length": "30"}]}]})",
       "\"length\" must be a whole number"},
      {R"({"armatures": [{"name": "a", "movements": [{"name": "m", "length": 3, "loop": 1}]}]})",
       "\"loop\" must be true or false"},
      {R"({"armatures": [{"name": "a", "movements": [{"name": "m", "length": 3, "events": [{"frame": 4, "name": "e"}]}]}]})",
       "event 1: \"frame\" must lie between 0 and the length 3"},
      {R"({"armatures": [{"name": "a", "movements": [{"name": "m", "length": 3}, {"name": "m", "length": 3}]}]})",
       "movement \"m\" is listed twice"},
      {R"({"armatures": [{"name": "ok", "movements": [{"name": "m", "length": 3}]}, {"name": "ok", "movements": [{"name": "m", "length": 3}]}]})",
       "armature \"ok\" is listed twice"},
      {R"({"armatures": [{"name": "ok", "movements": [{"name": "m", "length": 3}]}, {"name": "b", "size": [1], "movements": [{"name": "m", "length": 3}]}]})",
       "armature 2 (\"b\"): \"size\" must be 2 numbers"},
  };
  auto& m = ArmatureDataManager::shared();
  // These tests do not use the fixture, so they empty the shared manager themselves; otherwise
  // names left by another test would upset the armatureNames() check.
  m.removeAll();
  testsupport::LogCapture logs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    logs.clear();
    EXPECT_FALSE(m.addArmatureFileInfoFromText("animation/bad/bad.ExportJson", c.text));
    EXPECT_EQ(m.lastError().rfind("armature file \"animation/bad/bad.ExportJson\": ", 0), 0u)
        << m.lastError();
    EXPECT_NE(m.lastError().find(c.error), std::string::npos) << m.lastError();
    EXPECT_TRUE(logs.contains({m.lastError()}));
    EXPECT_FALSE(m.isFileLoaded("animation/bad/bad.ExportJson"));
    EXPECT_TRUE(m.armatureNames().empty());  // nothing of a faulty file, not even its good part
  }
}

TEST(ArmatureDataTest, FilesRegisterThroughSearchPathsAndRemoveOnlyTheirOwnArmatures) {
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.file("animation/a"));
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the manager reads it.
  std::ofstream(dir.file("animation/a/a.ExportJson"))
      << R"({"armatures": [{"name": "a", "movements": [{"name": "a", "length": 5}]},
                           {"name": "shared", "movements": [{"name": "x", "length": 5}]}]})";
  std::ofstream(dir.file("animation/a/b.ExportJson"))
      << R"({"armatures": [{"name": "shared", "movements": [{"name": "y", "length": 7}]}]})";
  testsupport::SearchPathScope paths({dir.path()});
  auto& m = ArmatureDataManager::shared();
  m.removeAll();
  testsupport::LogCapture logs;

  EXPECT_FALSE(m.addArmatureFileInfo("animation/none/none.ExportJson"));
  EXPECT_TRUE(logs.contains({"armature file \"animation/none/none.ExportJson\": file not found"}));

  ASSERT_TRUE(m.addArmatureFileInfo("animation/a/a.ExportJson")) << m.lastError();
  EXPECT_TRUE(m.addArmatureFileInfo("animation/a/a.ExportJson"));  // again: nothing changes
  ASSERT_TRUE(m.addArmatureFileInfo("animation/a/b.ExportJson"));
  EXPECT_TRUE(logs.contains({"armature \"shared\"", "replaces"}));
  EXPECT_NE(m.getArmatureData("shared")->movement("y"), nullptr);

  // Both files define "shared", and b took it over when it was registered. Removing a's file must
  // therefore drop "a" alone; going by the names listed in a's text would wrongly take b's
  // "shared" with it.
  m.removeArmatureFileInfo("animation/a/a.ExportJson");
  EXPECT_EQ(m.getArmatureData("a"), nullptr);
  ASSERT_NE(m.getArmatureData("shared"), nullptr);  // b's version stays
  EXPECT_EQ(m.getArmatureData("shared")->movement("y")->length, 7);
  EXPECT_EQ(m.loadedFiles(), std::vector<std::string>{"animation/a/b.ExportJson"});
  m.removeAll();
}

}  // namespace
