/*
 * Looks up one of a stage's four enemies by slot number; the record keeps ownership.
 */
#include "game/model/records.h"

LevelCreature* LevelBaseData::enemy(int slot) const {
  switch (slot) {
    case 1:
      return enemy1.get();
    case 2:
      return enemy2.get();
    case 3:
      return enemy3.get();
    case 4:
      return enemy4.get();
    default:
      return nullptr;
  }
}
