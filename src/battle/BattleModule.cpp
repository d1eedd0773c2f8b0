/*
 * Makes the battle code known to the engine: zombie contacts first, then component types under
 * their string names, then the resets that clear state shared across Worlds. It creates no battle
 * objects itself; it only leaves the engine with defaults, types and callbacks to use later.
 */
#include "battle/BattleModule.h"

#include "battle/BuffManager.h"
#include "battle/DropPickups.h"
#include "battle/Pool.h"
#include "battle/TriggerCom.h"
#include "battle/GameManager.h"
#include "battle/GunRuntime.h"
#include "battle/ZombieManager.h"
#include "battle/ZombieRuntime.h"
#include "engine/core/registry.h"
#include "engine/core/layers.h"
#include "engine/core/teardown.h"
#include "engine/physics/physics.h"

namespace holdout {

void RegisterBattleModule() {
  // A zombie's parts act on nothing but the defended line (its trigger, TriggerCom):
  // they make no contact with each other, the floor or props.
  const int zombie = engine::Layers::Define(kZombieLayer);
  const int line = engine::Layers::Define(kCrossLineLayer);
  // The loop also meets the zombie layer itself, which turns off contacts between zombies; only
  // the pass where other equals line leaves contact on.
  for (int other = 0; other < engine::kLayerCount; ++other)
    engine::Physics::SetDefaultLayerCollision(zombie, other, other == line);
  // The string is the lookup key, so renaming a class here must leave it unchanged or templates
  // using it no longer match.
  engine::ComponentRegistry::Register<GameManager>("GameManager");
  engine::ComponentRegistry::Register<GunRuntime>("GunRuntime");
  engine::ComponentRegistry::Register<ZombieManager>("ZombieManager");
  engine::ComponentRegistry::Register<ZombieRuntime>("ZombieRuntime");
  engine::ComponentRegistry::Register<TriggerCom>("TriggerCom");
  engine::ComponentRegistry::Register<ZombieGait>("ZombieGait");
  engine::ComponentRegistry::Register<AddBlood>("AddBlood");
  engine::ComponentRegistry::Register<AddBoom>("AddBoom");
  engine::ComponentRegistry::Register<AddGun>("AddGun");
  engine::ResetAtTeardown("GameManager", &GameManager::ResetInstance);
  engine::ResetAtTeardown("ZombieManager", &ZombieManager::ResetInstance);
  engine::ResetAtTeardown("BuffManager", &BuffManager::ResetInstance);
  // These counters are reset through the class, not through a manager instance, so they need a
  // hook of their own.
  engine::ResetAtTeardown("ZombieRuntime statistics", &ZombieRuntime::ResetStatistics);
  engine::ResetAtTeardown("Pool", &Pool::ResetAll);
}

}  // namespace holdout
