/*
 * Hands the reset functions of the tables and the player state to the engine's teardown, under
 * their names.
 */
#include "data/DataModule.h"

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/core/teardown.h"

namespace holdout {

void RegisterDataModule() {
  engine::ResetAtTeardown("ConfigManager", &ConfigManager::ResetInstance);
  engine::ResetAtTeardown("GameDataManager", &GameDataManager::Reset);
}

}  // namespace holdout
