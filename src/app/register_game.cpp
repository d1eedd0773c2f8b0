#include "app/register_game.h"

#include "engine/core/registry.h"

namespace holdout {

// Each game module adds its component types and singleton resets here.
void RegisterGameComponents() { engine::RegisterEngineComponents(); }

}  // namespace holdout
