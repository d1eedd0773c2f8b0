/*
 * Loads the tables before the save, because loading the save checks its values against them; only
 * a table failure ends the start-up early.
 */
#include "data/DataStartup.h"

#include <exception>

#include <nlohmann/json.hpp>

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "data/GameSave.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace holdout {

bool StartDataLayer(std::string* error) {
  try {
    ConfigManager::Instance().LoadAllConfigs();
  } catch (const std::exception& e) {
    if (error) *error = std::string("The tables did not load: ") + e.what();
    engine::Log::Error(std::string("The tables did not load: ") + e.what());
    return false;
  }
  std::string saveError;
  if (!GameDataManager::LoadLocalData(&saveError))
    engine::Log::Error("Playing on without a saved copy of the latest progress: " + saveError);
  // The lambda reads gameSave when it is called, so a dump shows the progress of that moment.
  if (auto* world = engine::World::Current())
    world->RegisterDumpSection("save", [] { return GameSaveToJson(GameDataManager::gameSave); });
  return true;
}

}  // namespace holdout
