#pragma once
// Every action: include this to build animations.

#include "engine/actions/action.h"
#include "engine/actions/animate.h"
#include "engine/actions/ease.h"
#include "engine/actions/instant.h"
#include "engine/actions/interval.h"
#include "engine/actions/spline.h"
