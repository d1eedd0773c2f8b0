#include "battle/BattleModule.h"

#include "battle/BuffManager.h"
#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "battle/ZombieManager.h"
#include "battle/ZombieRuntime.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace holdout {

void RegisterBattleModule() {
  engine::ComponentRegistry::Register<GameManager>("GameManager");
  engine::ComponentRegistry::Register<GunRuntime>("GunRuntime");
  engine::ComponentRegistry::Register<ZombieManager>("ZombieManager");
  engine::ComponentRegistry::Register<ZombieRuntime>("ZombieRuntime");
  engine::World::AddTeardownHook("GameManager", [] { GameManager::ResetInstance(); });
  engine::World::AddTeardownHook("ZombieManager", [] { ZombieManager::ResetInstance(); });
  engine::World::AddTeardownHook("BuffManager", [] { BuffManager::ResetInstance(); });
  engine::World::AddTeardownHook("ZombieRuntime statistics", [] { ZombieRuntime::ResetStatistics(); });
}

}  // namespace holdout
