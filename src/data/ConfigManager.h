// ConfigManager owns every read-only balance table: it parses the JSON tables under
// "Config/" once at start-up into row records and lookup collections.
// Lives from the first Instance() until ResetInstance() (World teardown); rows are held
// by shared_ptr and shared with the player save. Callers must not keep raw pointers to
// rows across a reset, and must test every lookup result for none.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/ConfigRows.h"

namespace holdout {

// One authoring error of the shipped data. The message names the table, the row (from
// 0), the key and the offending value, whichever of them apply.
class ConfigError : public std::runtime_error {
 public:
  ConfigError(std::string table, int row, std::string key, std::string value, const std::string& problem);

  const std::string& table() const { return table_; }
  int row() const { return row_; }  // -1 when the whole table is at fault
  const std::string& key() const { return key_; }
  const std::string& value() const { return value_; }

 private:
  std::string table_;
  int row_;
  std::string key_;
  std::string value_;
};

// Reads the text of a resource path such as "Config/gunconfig"; none when it is missing.
using TextLoader = std::function<std::optional<std::string>(std::string_view path)>;

using GunGroup = std::vector<std::shared_ptr<GunConfig>>;

class ConfigManager {
 public:
  static ConfigManager& Instance();
  static void ResetInstance();

  // Loads every table in the fixed order through the current World's resources. Throws
  // ConfigError on the first fault; the manager is then left without any table, so a
  // failed load never leaves half of the tables behind.
  void LoadAllConfigs();
  void LoadAllConfigs(const TextLoader& loader);
  bool loaded() const { return loaded_; }

  // The single-table loaders, in load order. Each appends to its collection.
  void LoadGameConfigs(const TextLoader& loader);
  void LoadGunConfigs(const TextLoader& loader);
  void LoadZombieConfigs(const TextLoader& loader);
  void LoadChapterConfigs(const TextLoader& loader);
  void LoadMissionConfigs(const TextLoader& loader);
  void LoadCombatItemConfigs(const TextLoader& loader);
  void LoadMilitaryRankConfigs(const TextLoader& loader);
  void LoadCheckPointConfig(const TextLoader& loader);
  void LoadLotteryConfigs(const TextLoader& loader);
  void LoadCheckInConfigs(const TextLoader& loader);
  void LoadTomorrowGiftConfigs(const TextLoader& loader);
  void LoadReliveConfigs(const TextLoader& loader);
  void LoadGunBuffConfig(const TextLoader& loader);
  void LoadTryGunConfig(const TextLoader& loader);

  // Lookups; none is nullptr.
  std::shared_ptr<GunConfig> GetGunConfigByID(int id) const;
  const GunGroup* GetGunConfigArrayByName(const std::string& name) const;
  std::shared_ptr<ZombieConfig> GetZombieConfigByID(int id) const;
  std::vector<std::shared_ptr<ZombieConfig>> GetZombieConfigByType(int type) const;
  std::shared_ptr<ChapterConfig> GetChapterConfigByID(int id) const;
  std::shared_ptr<CombatItemConfig> GetCombatItemByID(int id) const;
  std::shared_ptr<ReliveConfig> GetReliveConfigByCount(int count) const;
  std::shared_ptr<DropConfing> GetGunBuffConfig(int num) const;
  std::vector<std::shared_ptr<MissionConfig>> GetMissionArrayByType(EMissionType type) const;
  std::vector<std::shared_ptr<MissionConfig>> GetMissionArrayByLevel(int level) const;
  int GetLotteryAllWeight() const;

  // Read-only views of the private tables, for the data checker.
  const std::vector<std::shared_ptr<MissionConfig>>& missionRows() const { return missionArray; }
  const std::vector<std::shared_ptr<DropConfing>>& gunBuffRows() const { return DropBuffArray; }

 private:
  InGameConfig gameConfig;

 public:
  OrderedMap<std::string, GunGroup> gunNameDic;
  OrderedMap<int, std::shared_ptr<GunConfig>> gunConfigDic;
  std::vector<std::shared_ptr<ZombieConfig>> zombieArray;
  OrderedMap<int, std::shared_ptr<ChapterConfig>> chapterDic;

 private:
  std::vector<std::shared_ptr<MissionConfig>> missionArray;

 public:
  std::vector<std::shared_ptr<CombatItemConfig>> combatItemArray;
  std::vector<std::shared_ptr<MilitaryRankConfig>> militaryRankArry;
  std::shared_ptr<CheckPointList> checkPointArry = std::make_shared<CheckPointList>();
  std::vector<std::shared_ptr<LotteryConfig>> lotteryArray;
  std::vector<std::shared_ptr<CheckInConfig>> checkInArray;
  std::shared_ptr<TomorrowGiftDic> tomorrowGiftDic = std::make_shared<TomorrowGiftDic>();
  std::vector<std::shared_ptr<ReliveConfig>> reliveArray;

 private:
  std::vector<std::shared_ptr<DropConfing>> DropBuffArray;

 public:
  std::vector<std::shared_ptr<TryGunconfigS>> TryGunconfigs;

 private:
  bool loaded_ = false;
};

// The resource root's tables through a plain folder, for tools and tests:
// "Config/gunconfig" reads <root>/Config/gunconfig.json. Refuses paths that leave the root.
TextLoader FolderTextLoader(const std::string& root);

}  // namespace holdout
