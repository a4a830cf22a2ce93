/*
 * Holds the shared audio engine and the method bodies of its silent and recording back ends.
 * Callers reach the installed back end through AudioEngine::shared().backend(), which creates a
 * silent one if none is set. The recording one plays nothing and appends a line to calls for each
 * command, in call order.
 */
#include "engine/services/audio.h"

namespace eng {
namespace {

std::string withLoop(const std::string& name, const std::string& path, bool loop) {
  return name + " " + path + (loop ? " loop" : "");
}

}  // namespace

unsigned NullAudio::playEffect(const std::string&, bool) { return nextId_++; }

void RecordingAudio::preloadMusic(const std::string& p) { calls.push_back("preloadMusic " + p); }
void RecordingAudio::playMusic(const std::string& p, bool loop) {
  calls.push_back(withLoop("playMusic", p, loop));
  music_ = true;
}
void RecordingAudio::stopMusic() {
  calls.push_back("stopMusic");
  music_ = false;
}
void RecordingAudio::pauseMusic() { calls.push_back("pauseMusic"); }
void RecordingAudio::resumeMusic() { calls.push_back("resumeMusic"); }
void RecordingAudio::preloadEffect(const std::string& p) { calls.push_back("preloadEffect " + p); }
unsigned RecordingAudio::playEffect(const std::string& p, bool loop) {
  calls.push_back(withLoop("playEffect", p, loop));
  // The id is not in the recorded line; the first effect returns 1, so stopping it records
  // "stopEffect 1".
  return nextId_++;
}
void RecordingAudio::stopEffect(unsigned id) {
  calls.push_back("stopEffect " + std::to_string(id));
}
void RecordingAudio::stopAllEffects() { calls.push_back("stopAllEffects"); }
void RecordingAudio::pauseAllEffects() { calls.push_back("pauseAllEffects"); }
void RecordingAudio::resumeAllEffects() { calls.push_back("resumeAllEffects"); }
void RecordingAudio::unloadEffect(const std::string& p) { calls.push_back("unloadEffect " + p); }

AudioEngine& AudioEngine::shared() {
  static AudioEngine instance;
  return instance;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  // Replacing destroys the previous back end, so references taken earlier from backend() are no
  // longer valid.
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudio>();
}

AudioBackend& AudioEngine::backend() {
  if (!backend_) backend_ = std::make_unique<NullAudio>();
  return *backend_;
}

}  // namespace eng
