/*
 * Reads the home slot used for sorting from the end of the id: "enemy3" gives 3, and an empty id
 * gives 0.
 */
#include "game/screens/battle/base_actor.h"

int BaseActor::homeSlot() const {
  if (id.empty()) return 0;
  char c = id.back();
  return (c >= '0' && c <= '9') ? c - '0' : 0;
}
