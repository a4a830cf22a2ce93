#pragma once
// Background music and effects through SDL2_mixer. Sound files are found through the file
// search paths; a missing or unreadable file plays nothing (logged once), so a game without its
// sounds still runs. Effect ids count up like the null back end's.

#include <memory>
#include <string>

#include "engine/services/audio.h"

namespace eng::sdl {

class SdlAudio : public AudioBackend {
 public:
  // Opens the audio device; a machine without one gives a back end that is not open().
  SdlAudio();
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open() const;
  const std::string& error() const;

  void preloadMusic(const std::string& path) override;
  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void preloadEffect(const std::string& path) override;
  unsigned playEffect(const std::string& path, bool loop) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void unloadEffect(const std::string& path) override;

  bool isMusicPlaying() const;
  bool isEffectPlaying(unsigned id) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Installs SDL audio into the audio engine when a device opens, else leaves it silent. Returns
// whether sound is on.
bool installSdlAudio();

}  // namespace eng::sdl
