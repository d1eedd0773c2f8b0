#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "data/ConfigManager.h"

namespace {

// Every shipped table, read from disk once, so the figure is the parse and build cost
// of a start-up load.
holdout::TextLoader CachedShippedTables() {
  static const std::map<std::string, std::string> texts = [] {
    std::map<std::string, std::string> m;
    const holdout::TextLoader disk = holdout::FolderTextLoader(HOLDOUT_ASSET_ROOT);
    for (const char* t : {"gameconfig", "gunconfig", "monster", "chapter", "mission", "item", "achievement",
                          "checkPoint", "turntable", "signin", "todayreward", "relive", "gunbuff", "guntrial"})
      m[std::string("Config/") + t] = disk(std::string("Config/") + t).value_or("");
    return m;
  }();
  return [](std::string_view path) -> std::optional<std::string> {
    auto it = texts.find(std::string(path));
    if (it == texts.end()) return std::nullopt;
    return it->second;
  };
}

void BM_LoadAllConfigs(benchmark::State& state) {
  const holdout::TextLoader loader = CachedShippedTables();
  for (auto _ : state) {
    holdout::ConfigManager::ResetInstance();
    holdout::ConfigManager::Instance().LoadAllConfigs(loader);
    benchmark::DoNotOptimize(holdout::ConfigManager::Instance().chapterDic.size());
  }
  holdout::ConfigManager::ResetInstance();
}
BENCHMARK(BM_LoadAllConfigs)->Unit(benchmark::kMillisecond);

// The same load reading the files from disk each time, as start-up does.
void BM_LoadAllConfigsFromDisk(benchmark::State& state) {
  const holdout::TextLoader loader = holdout::FolderTextLoader(HOLDOUT_ASSET_ROOT);
  for (auto _ : state) {
    holdout::ConfigManager::ResetInstance();
    holdout::ConfigManager::Instance().LoadAllConfigs(loader);
  }
  holdout::ConfigManager::ResetInstance();
}
BENCHMARK(BM_LoadAllConfigsFromDisk)->Unit(benchmark::kMillisecond);

}  // namespace
