#include "app/register_game.h"

#include "battle/BattleModule.h"
#include "engine/core/registry.h"
#include "meta/MetaModule.h"
#include "platform/PlatformModule.h"
#include "ui/UiModule.h"

namespace holdout {

// One start-up per folder; each registers its own component types and teardown hooks.
void RegisterGameComponents() {
  engine::RegisterEngineComponents();
  RegisterPlatformModule();
  RegisterBattleModule();
  RegisterUiModule();
  RegisterMetaModule();
}

}  // namespace holdout
