// The particle reader: any descriptor is read or refused with an error; what is read emits and
// moves particles for frames of any length without undefined arithmetic.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/particle_system.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  eng::ParticleDescriptor d;
  std::string error;
  if (!eng::ParticleSystem::parseDescriptor("Particles/fuzz.plist", text, d, error)) {
    fuzz::check(!error.empty(), "refused without an error");
    return 0;
  }
  eng::RefPtr<eng::ParticleSystem> ps = eng::ParticleSystem::createWithDescriptor(d);
  // Frames of the display's length, a long stall and a huge one.
  for (float dt : {1.0f / 60, 1.0f / 60, 0.5f, 1.0f / 60, 30.0f, 1e30f}) ps->update(dt);
  (void)ps->particles().size();  // moves the particles
  return 0;
}
