// Cost of a durable player-save write (temporary file, fsync, backup link, rename,
// folder fsync) against the least any durable write costs: the same bytes written
// over one file and fsynced. Both run in the same folder of the same disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "app/register_game.h"
#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "data/GameSave.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchFolder(const char* tag) {
  fs::path dir = fs::temp_directory_path() / ("holdout-save-bench-" + std::to_string(::getpid()) + "-" + tag);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A first-run save, as a player has it after the first start.
struct SaveScene {
  explicit SaveScene(const char* tag) : dir(BenchFolder(tag)) {
    engine::Log::Init({engine::LogLevel::Error, {}, false});
    holdout::RegisterGameComponents();
    engine::WorldOptions o;
    o.assetRoot = HOLDOUT_ASSET_ROOT;
    o.dataDir = dir;
    world = std::make_unique<engine::World>(o);
    world->deviceClock().Set(engine::DateTime::FromCivil(2026, 12, 23, 10, 0, 0, 60));
    holdout::ConfigManager::ResetInstance();
    holdout::ConfigManager::Instance().LoadAllConfigs();
    holdout::GameDataManager::LoadLocalData();
  }
  ~SaveScene() {
    world.reset();
    holdout::ConfigManager::ResetInstance();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::unique_ptr<engine::World> world;
};

void BM_SaveLocalData(benchmark::State& state) {
  SaveScene scene("durable");
  for (auto _ : state) {
    holdout::GameDataManager::gameSave.gold += 1;
    if (!holdout::GameDataManager::SaveLocalData()) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(holdout::GameSaveToText(holdout::GameDataManager::gameSave).size()));
}
BENCHMARK(BM_SaveLocalData)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareWriteFsync(benchmark::State& state) {
  SaveScene scene("bare");
  const fs::path file = scene.dir / "bare.txt";
  for (auto _ : state) {
    holdout::GameDataManager::gameSave.gold += 1;
    const std::string text = holdout::GameSaveToText(holdout::GameDataManager::gameSave);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || ::fsync(fd) != 0) {
      state.SkipWithError("write failed");
    }
    if (fd >= 0) ::close(fd);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(holdout::GameSaveToText(holdout::GameDataManager::gameSave).size()));
}
BENCHMARK(BM_BareWriteFsync)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
