#pragma once
// Fusion: the creatures ticked for consumption give their exp (times the fuse building's
// multiplier) to one receiving creature, for gold (the same multiplier). The ticks are a text of
// ids each followed by "_", in ticking order.

#include <string>
#include <vector>

#include "game/model/game_data.h"
#include "game/model/owned_creature.h"

namespace rules {

// `selection` without any occurrence of id + "_".
std::string removeFromSelection(const std::string& selection, const std::string& id);
// The ids of a selection, in order.
std::vector<std::string> selectionIds(const std::string& selection);
// The multiplier of fuse building level `fuseLevel` (its row's value; 1 when the row is missing).
float fuseMultiplier(const GameData& data, int fuseLevel);
// Columns of the multi-select grid for n creatures: n / 2, and 2 more when n is odd.
int fuseGridColumns(int n);
// x of the i-th of n consumed heads on the popup.
inline int fuseHeadX(int n, int i) { return 740 - 10 * n + 30 * i; }
inline constexpr int kFuseHeadY = 530;

// What the popup shows and the transfer pays. Only creatures that will really be consumed count:
// found in the roster, in no team slot, and not the receiver.
struct FusePreview {
  std::vector<std::string> consumed;  // ids, in ticking order
  long long expTotal = 0;             // before the multiplier
  long long goldTotal = 0;
  int exp = 0;   // shown and given: integer part of expTotal x multiplier (single precision)
  int gold = 0;  // price: integer part of goldTotal x multiplier
  int beforeLevel = 0;
  int afterLevel = 0;  // the receiver's level after the exp, capped at its maxLevel
};
FusePreview fusePreview(const GameData& data, const CreatureRoster& roster,
                        const std::string& selection, const OwnedCreature* receiver,
                        float multiplier);

enum class FuseResult { kNothing, kNoGold, kDone };
struct FuseOutcome {
  FuseResult result = FuseResult::kNothing;
  FusePreview preview;
  std::vector<std::string> removed;  // last roster entry first
};
// The transfer on a loaded roster: refused (nothing changed) without a receiver in the roster,
// without anything to consume, or when `gold` is short; otherwise gold is paid, the receiver
// gains the exp (its level follows, capped) and the consumed creatures leave the roster.
FuseOutcome fuse(const GameData& data, CreatureRoster& roster, int& gold,
                 const std::string& selection, const std::string& receiverId, float multiplier);

}  // namespace rules
