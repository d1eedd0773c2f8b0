#pragma once
// UI graphics share the engine's one colour-target interface with mesh renderers
// and billboards, so clips and tweens drive them alike; it is defined once, here
// re-exported for UI code.
#include "engine/scene3d/color_target.h"
