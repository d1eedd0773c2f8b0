#include "app/register_game.h"

#include "engine/core/registry.h"
#include "platform/CustomFontImportor.h"

namespace holdout {

// Each game module adds its component types and singleton resets here.
void RegisterGameComponents() {
  engine::RegisterEngineComponents();
  RegisterFontSupport();
}

}  // namespace holdout
