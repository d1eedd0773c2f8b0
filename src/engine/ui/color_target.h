#pragma once
// UI graphics implement the engine's one colour-target interface, shared with
// mesh renderers and billboards so that tweens drive them all alike.
#include "engine/scene3d/color_target.h"
