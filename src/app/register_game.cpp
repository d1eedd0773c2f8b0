#include "app/register_game.h"

#include "battle/BattleModule.h"
#include "data/DataModule.h"
#include "engine/register_engine.h"
#include "meta/MetaModule.h"
#include "platform/PlatformModule.h"
#include "ui/UiModule.h"

namespace holdout {

// One start-up per folder; each registers its own component types and teardown hooks.
void RegisterGameComponents() {
  engine::RegisterEngineComponents();
  RegisterDataModule();
  RegisterPlatformModule();
  RegisterBattleModule();
  RegisterUiModule();
  RegisterMetaModule();
}

}  // namespace holdout
