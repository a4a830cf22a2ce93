#pragma once
// Audio engine: background music and effects. Back ends: null, recording (tests), SDL_mixer.

#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void preloadMusic(const std::string& path) = 0;
  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void stopMusic() = 0;
  // Whether background music was started and not stopped since (paused music still counts).
  virtual bool isMusicPlaying() const = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void preloadEffect(const std::string& path) = 0;
  virtual unsigned playEffect(const std::string& path, bool loop) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void stopAllEffects() = 0;
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
  virtual void unloadEffect(const std::string& path) = 0;
};

// The default back end: plays nothing; effect ids still count up so callers can stop them.
class NullAudio : public AudioBackend {
 public:
  void preloadMusic(const std::string&) override {}
  void playMusic(const std::string&, bool) override { music_ = true; }
  void stopMusic() override { music_ = false; }
  bool isMusicPlaying() const override { return music_; }
  void pauseMusic() override {}
  void resumeMusic() override {}
  void preloadEffect(const std::string&) override {}
  unsigned playEffect(const std::string& p, bool loop) override;
  void stopEffect(unsigned) override {}
  void stopAllEffects() override {}
  void pauseAllEffects() override {}
  void resumeAllEffects() override {}
  void unloadEffect(const std::string&) override {}

 private:
  unsigned nextId_ = 1;
  bool music_ = false;
};

// Records every call as one text line, for tests: the call's name, then its argument
// ("playEffect music/menu/click.mp3", "stopEffect 3"), then " loop" when a play loops.
class RecordingAudio : public AudioBackend {
 public:
  void preloadMusic(const std::string& p) override;
  void playMusic(const std::string& p, bool loop) override;
  void stopMusic() override;
  bool isMusicPlaying() const override { return music_; }
  void pauseMusic() override;
  void resumeMusic() override;
  void preloadEffect(const std::string& p) override;
  unsigned playEffect(const std::string& p, bool loop) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void unloadEffect(const std::string& p) override;
  std::vector<std::string> calls;

 private:
  unsigned nextId_ = 1;
  bool music_ = false;
};

class AudioEngine {
 public:
  static AudioEngine& shared();
  // Installs a back end; the default (and what nullptr restores) is NullAudio.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend();

 private:
  std::unique_ptr<AudioBackend> backend_;
};

}  // namespace eng
