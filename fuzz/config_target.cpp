// One config table through ConfigManager::LoadAllConfigs, the others being the small
// complete set of the tests; what loads then goes through the data checker.
#include <map>

#include "data/ConfigManager.h"
#include "data/DataCheck.h"
#include "engine/core/world.h"
#include "fuzz/support.h"

namespace holdout::fuzz {
namespace {

namespace fs = std::filesystem;

// Feeds one replaced table, among otherwise valid ones, to the ConfigManager singleton and checks
// the state it ends in. The input's first line names the table and the rest is its text; the
// loader serves that text for the name and the cached fixture for the others. A ConfigError must
// leave the manager unloaded and empty, and counts as a rejection. After a successful load the
// lookups are compared with the rows, and the data checker's problems are counted.
const std::map<std::string, std::string, std::less<>>& BaseTables() {
  static const auto tables = [] {
    std::map<std::string, std::string, std::less<>> t;
    for (const auto& e : fs::directory_iterator(SourceDir() / "tests" / "fixtures" / "config" / "tiny" / "Config"))
      if (e.path().extension() == ".json") t[e.path().stem().string()] = ReadFile(e.path());
    return t;
  }();
  return tables;
}

// The manager is shared between inputs, so this also catches rows surviving from an earlier
// successful load. checkPointArry and tomorrowGiftDic are dereferenced, so they must be non-null
// even after a failure.
bool Empty(const ConfigManager& c) {
  return c.gunNameDic.empty() && c.gunConfigDic.empty() && c.zombieArray.empty() && c.chapterDic.empty() &&
         c.missionRows().empty() && c.combatItemArray.empty() && c.militaryRankArry.empty() &&
         c.checkPointArry->empty() && c.lotteryArray.empty() && c.checkInArray.empty() && c.tomorrowGiftDic->empty() &&
         c.reliveArray.empty() && c.gunBuffRows().empty() && c.TryGunconfigs.empty();
}

}  // namespace

Result ConfigTable(std::string_view input) {
  PrepareProcess();
  // For "a\n[1]" eol is 1, giving name "a" and text "[1]". Without a newline the whole input is
  // the name and the text is empty.
  const size_t eol = input.find('\n');
  const std::string_view name = input.substr(0, eol);
  const std::string_view text = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
  if (!BaseTables().count(name)) return {Outcome::Rejected, "no table of that name"};

  engine::World world;
  ConfigManager& config = ConfigManager::Instance();
  const TextLoader loader = [&](std::string_view path) -> std::optional<std::string> {
    if (path.substr(0, 7) != "Config/") return std::nullopt;
    const std::string_view table = path.substr(7);
    // Tested before the fixtures, otherwise the input's text would never reach the manager.
    if (table == name) return std::string(text);
    auto it = BaseTables().find(table);
    if (it == BaseTables().end()) return std::nullopt;
    return it->second;
  };
  try {
    config.LoadAllConfigs(loader);
  } catch (const ConfigError& e) {
    // A failed load never leaves half of the tables behind.
    if (config.loaded() || !Empty(config)) Broken("config", "a failed load left tables behind");
    if (e.table().empty()) Broken("config", "an error that names no table");
    return {Outcome::Rejected, e.what()};
  }
  // Every lookup the game makes on what loaded answers without fault.
  for (const auto& [id, gun] : config.gunConfigDic) {
    if (config.GetGunConfigByID(id) != gun) Broken("config", "gun lookup by id misses a row");
    if (!config.GetGunConfigArrayByName(gun->name)) Broken("config", "a gun's family is missing");
  }
  for (const auto& [id, chapter] : config.chapterDic)
    if (config.GetChapterConfigByID(id) != chapter) Broken("config", "chapter lookup by id misses a row");
  // Levels -1 to 3 include values below the first row; the results are dropped because only the
  // call itself is being tried.
  for (int level = -1; level < 4; ++level) {
    (void)config.GetMissionArrayByLevel(level);
    (void)config.GetGunBuffConfig(level);
    (void)config.GetReliveConfigByCount(level);
  }
  (void)config.GetLotteryAllWeight();
  // Data problems do not reject the input; their number goes into the detail.
  const auto problems = CheckData(config);
  return {Outcome::Accepted, std::to_string(problems.size()) + " data problems"};
}

}  // namespace holdout::fuzz
