// Battle records: any text is read or refused with an error; what is read writes back to a text
// that reads the same; a record the runner accepts is replayed through the real battle to an
// outcome or a stated reason.
#include "game/rules/battle_record.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/sim/battle_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  static std::unique_ptr<BattleRunner> runner = [] {
    auto r = std::make_unique<BattleRunner>(LONGGU_RESOURCES);
    if (!r->ready()) fuzz::fail("the battle runner cannot load the data: " + r->error());
    return r;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  BattleSetup setup;
  std::string error;
  if (!readBattleRecord(text, setup, error)) {
    fuzz::check(!error.empty(), "refused without an error");
    return 0;
  }
  BattleSetup back;
  fuzz::check(readBattleRecord(writeBattleRecord(setup), back, error),
              "a written record does not read: " + error);
  fuzz::check(back == setup, "a record changes when written and read");
  if (!runner->validate(setup).empty()) return 0;
  BattleResult result = runner->run(setup);
  // Inputs that do not fit the battle (a revive where none is offered) end the replay with a
  // reason; anything else is an outcome.
  fuzz::check(result.outcome != "error" || !result.error.empty(),
              "a replay error without a reason");
  return 0;
}
