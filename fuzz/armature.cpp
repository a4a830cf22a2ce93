// The armature reader: any descriptor registers its armatures or is refused whole; what is
// registered can be created and played for a few frames.
#include "engine/assets/armature.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/armature_data.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  const std::string text(reinterpret_cast<const char*>(data), size);
  eng::ArmatureDataManager& m = eng::ArmatureDataManager::shared();
  m.removeAll();
  const bool ok = m.addArmatureFileInfoFromText("fuzz/fuzz.ExportJson", text);
  fuzz::check(ok || !m.lastError().empty(), "refused without an error");
  if (!ok) return 0;
  int made = 0;
  for (const std::string& name : m.armatureNames()) {
    if (++made > 4) break;
    eng::RefPtr<eng::Armature> a = eng::Armature::create(name);
    if (!a) continue;
    auto data = m.getArmatureData(name);
    if (data && !data->movements.empty()) {
      a->getAnimation()->play(data->movements.back().name);
      for (int i = 0; i < 5; ++i) a->update(1.0f / 60);
    }
  }
  m.removeAll();
  return 0;
}
