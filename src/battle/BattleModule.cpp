#include "battle/BattleModule.h"

#include "battle/BuffManager.h"
#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "battle/ZombieManager.h"
#include "battle/ZombieRuntime.h"
#include "engine/core/registry.h"
#include "engine/core/teardown.h"

namespace holdout {

void RegisterBattleModule() {
  engine::ComponentRegistry::Register<GameManager>("GameManager");
  engine::ComponentRegistry::Register<GunRuntime>("GunRuntime");
  engine::ComponentRegistry::Register<ZombieManager>("ZombieManager");
  engine::ComponentRegistry::Register<ZombieRuntime>("ZombieRuntime");
  engine::ResetAtTeardown("GameManager", &GameManager::ResetInstance);
  engine::ResetAtTeardown("ZombieManager", &ZombieManager::ResetInstance);
  engine::ResetAtTeardown("BuffManager", &BuffManager::ResetInstance);
  engine::ResetAtTeardown("ZombieRuntime statistics", &ZombieRuntime::ResetStatistics);
}

}  // namespace holdout
