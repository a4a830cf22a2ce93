// Sound switches and the random source.
#include <ctime>

#include "engine/services/audio.h"
#include "engine/services/log.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "game/services/helper.h"

// The caller passes the switch; when it is off, the audio engine is not touched.
void Helper::soundManagerEffect(const std::string& path, bool enabled) {
  if (enabled) eng::AudioEngine::shared().backend().playEffect(path, false);
}

void Helper::soundManagerBgSound(const std::string& path, bool enabled) {
  if (enabled) eng::AudioEngine::shared().backend().playMusic(path, true);
}

void Helper::loadSoundSwitches() {
  if (!eng::SettingsStore::hasShared()) return;
  const eng::SettingsStore& store = eng::SettingsStore::shared();
  isBackgroundMusic() = !store.has(kMusicSwitchKey) || store.getBool(kMusicSwitchKey);
  isEffect() = !store.has(kEffectSwitchKey) || store.getBool(kEffectSwitchKey);
}

bool Helper::saveSoundSwitches() {
  if (!eng::SettingsStore::hasShared()) return false;
  eng::SettingsStore& store = eng::SettingsStore::shared();
  store.setBool(kMusicSwitchKey, isBackgroundMusic());
  store.setBool(kEffectSwitchKey, isEffect());
  if (store.flush()) return true;
  eng::log("sound switches not saved: %s", store.lastError().c_str());
  return false;
}

// A run started with a seed keeps its one sequence through every login: same seed, same game.
void Helper::initRandom() {
  eng::Random::shared().seedFromClock(static_cast<uint64_t>(std::time(nullptr)));
}

float Helper::getRandom(int n) {
  // Must precede the unsigned cast, which would turn -1 into 4294967295.
  if (n < 1) return 0.0f;
  return static_cast<float>(eng::Random::shared().next(static_cast<uint32_t>(n)));
}
