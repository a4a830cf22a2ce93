/*
 * Checks the recording and silent audio back ends and the shared engine that forwards calls to
 * whichever is installed. Recorded calls become text lines that are compared as one list, so order
 * counts as much as content. The engine takes ownership of a back end and answers null with the
 * silent one, which the second test leaves installed.
 */
#include "engine/services/audio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(AudioTest, RecordingAudioRecordsEveryCallAsALine) {
  eng::RecordingAudio audio;
  audio.preloadMusic("music/menu/main.mp3");
  audio.playMusic("music/menu/main.mp3", true);
  audio.pauseMusic();
  audio.resumeMusic();
  audio.stopMusic();
  audio.preloadEffect("music/menu/click.mp3");
  // The ids are kept because stopEffect names a playing effect by id, and its expected line is
  // built from the same value.
  const unsigned a = audio.playEffect("music/menu/click.mp3", false);
  const unsigned b = audio.playEffect("music/creature/fire.mp3", true);
  audio.stopEffect(a);
  audio.pauseAllEffects();
  audio.resumeAllEffects();
  audio.stopAllEffects();
  audio.unloadEffect("music/menu/click.mp3");
  EXPECT_NE(a, b);
  const std::vector<std::string> expected = {
      "preloadMusic music/menu/main.mp3",
      "playMusic music/menu/main.mp3 loop",
      "pauseMusic",
      "resumeMusic",
      "stopMusic",
      "preloadEffect music/menu/click.mp3",
      "playEffect music/menu/click.mp3",
      "playEffect music/creature/fire.mp3 loop",
      "stopEffect " + std::to_string(a),
      "pauseAllEffects",
      "resumeAllEffects",
      "stopAllEffects",
      "unloadEffect music/menu/click.mp3",
  };
  EXPECT_EQ(audio.calls, expected);
}

TEST(AudioTest, EngineRoutesToTheInstalledBackendAndFallsBackToSilence) {
  auto& engine = eng::AudioEngine::shared();
  auto recording = std::make_unique<eng::RecordingAudio>();
  // Ownership moves into the engine, so this plain pointer is how the test reads the calls; it
  // must not be used after setBackend(nullptr).
  eng::RecordingAudio* rec = recording.get();
  engine.setBackend(std::move(recording));
  engine.backend().playEffect("music/menu/click.mp3", false);
  ASSERT_EQ(rec->calls.size(), 1u);
  EXPECT_EQ(rec->calls[0], "playEffect music/menu/click.mp3");

  engine.setBackend(nullptr);
  EXPECT_NE(dynamic_cast<eng::NullAudio*>(&engine.backend()), nullptr);
  // The silent back end still hands out distinct effect ids.
  const unsigned x = engine.backend().playEffect("a.mp3", false);
  const unsigned y = engine.backend().playEffect("a.mp3", false);
  EXPECT_NE(x, y);
}

}  // namespace
