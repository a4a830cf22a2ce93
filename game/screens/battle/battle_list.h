#pragma once
// A team in battle: the engine's object array of creature actors, in list order.

#include "engine/core/ref_array.h"

class CreatureActor;
using BattleList = eng::RefArray<CreatureActor>;
