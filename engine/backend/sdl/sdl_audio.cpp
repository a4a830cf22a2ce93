/*
 * Plays music and effects through SDL_mixer, loading each sound on first use and keeping it under
 * its name, failed loads included. The constructor opens the device or leaves open false, and then
 * the calls do nothing, though playEffect() still hands out ids. Effects are tracked by channel:
 * playEffect() notes which id owns the channel SDL_mixer chose, and stopping or querying an id
 * searches those owners. Halting comes before freeing a sound, both in unloadEffect() and in the
 * destructor.
 */
#include "engine/backend/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <set>
#include <vector>

#include "engine/services/file_utils.h"
#include "engine/services/log.h"

namespace eng::sdl {

namespace {
constexpr int kChannels = 16;
}

struct SdlAudio::Impl {
  bool open = false;
  std::string error;
  std::map<std::string, Mix_Music*> music;
  std::map<std::string, Mix_Chunk*> chunks;
  std::set<std::string> missing;  // reported once
  // The id last started on each channel, 0 for none. An entry stays after its sound has ended by
  // itself, so isEffectPlaying() must ask the mixer as well.
  std::vector<unsigned> channelOwner = std::vector<unsigned>(kChannels, 0);
  unsigned nextId = 1;

  std::string locate(const std::string& name) {
    std::string full = FileUtils::shared().fullPathForFilename(name);
    if (full.empty() && missing.insert(name).second)
      log("sound \"%s\": no such file", name.c_str());
    return full;
  }
  Mix_Music* loadMusic(const std::string& name) {
    if (auto it = music.find(name); it != music.end()) return it->second;
    Mix_Music* m = nullptr;
    std::string full = locate(name);
    if (!full.empty()) {
      m = Mix_LoadMUS(full.c_str());
      if (!m) log("sound \"%s\": cannot load: %s", name.c_str(), Mix_GetError());
    }
    // A failed load is stored as null, so the disk is tried once and the message logged once, not
    // on every play.
    music.emplace(name, m);
    return m;
  }
  Mix_Chunk* loadChunk(const std::string& name) {
    if (auto it = chunks.find(name); it != chunks.end()) return it->second;
    Mix_Chunk* c = nullptr;
    std::string full = locate(name);
    if (!full.empty()) {
      c = Mix_LoadWAV(full.c_str());
      if (!c) log("sound \"%s\": cannot load: %s", name.c_str(), Mix_GetError());
    }
    chunks.emplace(name, c);
    return c;
  }
};

SdlAudio::SdlAudio() : impl_(std::make_unique<Impl>()) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    impl_->error = std::string("no audio: ") + SDL_GetError();
    return;
  }
  // 44100 Hz stereo with 1024 frames a buffer: about 23 ms of sound at a time (1024 / 44100).
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    impl_->error = std::string("no audio device: ") + Mix_GetError();
    // Undoes the subsystem start here, because the destructor returns early when open is false.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  Mix_AllocateChannels(kChannels);
  impl_->open = true;
}

SdlAudio::~SdlAudio() {
  if (!impl_->open) return;
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (auto& [name, m] : impl_->music)
    if (m) Mix_FreeMusic(m);
  for (auto& [name, c] : impl_->chunks)
    if (c) Mix_FreeChunk(c);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open() const { return impl_->open; }
const std::string& SdlAudio::error() const { return impl_->error; }

void SdlAudio::preloadMusic(const std::string& path) {
  if (impl_->open) impl_->loadMusic(path);
}

void SdlAudio::playMusic(const std::string& path, bool loop) {
  if (!impl_->open) return;
  Mix_Music* m = impl_->loadMusic(path);
  if (!m) {
    Mix_HaltMusic();  // the new music replaces the old one even when it is silent
    return;
  }
  if (Mix_PlayMusic(m, loop ? -1 : 0) != 0) {
    log("sound \"%s\": cannot play: %s", path.c_str(), Mix_GetError());
  }
}

void SdlAudio::stopMusic() {
  if (impl_->open) Mix_HaltMusic();
}
void SdlAudio::pauseMusic() {
  if (impl_->open) Mix_PauseMusic();
}
void SdlAudio::resumeMusic() {
  if (impl_->open) Mix_ResumeMusic();
}

void SdlAudio::preloadEffect(const std::string& path) {
  if (impl_->open) impl_->loadChunk(path);
}

unsigned SdlAudio::playEffect(const std::string& path, bool loop) {
  // Taken before any check, so the caller gets a fresh id even when nothing can play; such an id
  // owns no channel and stopping it does nothing.
  unsigned id = impl_->nextId++;
  if (!impl_->open) return id;
  Mix_Chunk* c = impl_->loadChunk(path);
  if (!c) return id;
  int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  // With all 16 channels busy SDL_mixer answers -1; the effect is then dropped.
  if (channel >= 0 && channel < kChannels) {
    impl_->channelOwner[static_cast<size_t>(channel)] = id;
  }
  return id;
}

void SdlAudio::stopEffect(unsigned id) {
  // 0 marks a channel without an owner, so an id of 0 would match those channels.
  if (!impl_->open || id == 0) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    // A channel is reused by later effects: only the effect that owns it now is stopped.
    if (impl_->channelOwner[static_cast<size_t>(ch)] == id) {
      Mix_HaltChannel(ch);
      impl_->channelOwner[static_cast<size_t>(ch)] = 0;
    }
  }
}

void SdlAudio::stopAllEffects() {
  if (!impl_->open) return;
  Mix_HaltChannel(-1);
  std::fill(impl_->channelOwner.begin(), impl_->channelOwner.end(), 0);
}
void SdlAudio::pauseAllEffects() {
  if (impl_->open) Mix_Pause(-1);
}
void SdlAudio::resumeAllEffects() {
  if (impl_->open) Mix_Resume(-1);
}

void SdlAudio::unloadEffect(const std::string& path) {
  if (!impl_->open) return;
  auto it = impl_->chunks.find(path);
  if (it == impl_->chunks.end()) return;
  // SDL_mixer still points at the chunk on the channels that played it, so they are halted first.
  // An entry stored as null is just erased, and the next play tries the file again.
  if (it->second) {
    for (int ch = 0; ch < kChannels; ++ch) {
      if (Mix_GetChunk(ch) == it->second) {
        Mix_HaltChannel(ch);
        impl_->channelOwner[static_cast<size_t>(ch)] = 0;
      }
    }
    Mix_FreeChunk(it->second);
  }
  impl_->chunks.erase(it);
}

bool SdlAudio::isMusicPlaying() const {
  // SDL_mixer counts paused music as playing, hence the second question.
  return impl_->open && Mix_PlayingMusic() && !Mix_PausedMusic();
}

bool SdlAudio::isEffectPlaying(unsigned id) const {
  if (!impl_->open || id == 0) return false;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (impl_->channelOwner[static_cast<size_t>(ch)] == id) {
      return Mix_Playing(ch) && !Mix_Paused(ch);
    }
  }
  return false;
}

bool installSdlAudio() {
  auto audio = std::make_unique<SdlAudio>();
  if (!audio->open()) {
    log("audio: %s; the game plays silently", audio->error().c_str());
    return false;
  }
  AudioEngine::shared().setBackend(std::move(audio));
  return true;
}

}  // namespace eng::sdl
