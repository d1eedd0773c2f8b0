// GameDataManager: the static holder of the one player state (gameSave), its wallet,
// guns, combat items, the daily and weekly cycle and the mission counters, and the
// durable file "GameSave.txt" in the data folder. Lives from LoadLocalData to Reset()
// (World teardown). Main thread only; callers that change gameSave fields directly must
// call SaveLocalData themselves, and must not replace the rows the save shares with
// ConfigManager when they mean to edit them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "data/ConfigRows.h"
#include "data/GameSave.h"

namespace holdout {

// What the save needs from the battle controller, which registers it when it is
// created and clears it (SetBattleLink(nullptr)) when it goes away.
class IBattleLink {
 public:
  virtual ~IBattleLink() = default;
  // The chapter of the coming or running battle, picking it first when none is loaded.
  virtual std::shared_ptr<ChapterConfig> CurrentChapterOrPick() = 0;
  // A first run begins: raise the recruit-gift and guide flags.
  virtual void OnFirstRun() = 0;
};

class GameDataManager {
 public:
  using ListenerId = std::uint64_t;

  static inline GameSave gameSave{};

  // Start-up: read (or recover, or create) the save, run due resets, start the minute
  // clock, write. Needs the config tables loaded. Returns false only when the final
  // write failed (error says why); the game can go on with the state in memory.
  static bool LoadLocalData(std::string* error = nullptr);
  // Writes the whole record durably. False (and error) when the write failed; the
  // in-memory state keeps the change and the file keeps its previous content.
  static bool SaveLocalData(std::string* error = nullptr);

  static int Gold() { return gameSave.gold; }
  static int Diamond() { return gameSave.diamond; }
  // No lower bound: callers that spend check the balance first.
  static void AddGold(int v);
  static void AddDiamond(int v);

  static bool OwnedGun(const std::string& name);
  static void UnlockGun(const std::string& name);
  static void UpgradeGun(int currGunID, int nextGunID);

  static void AddCombatItem(ECombatItemType type, int count);
  // None when the position is missing from the list.
  static std::shared_ptr<CombatItemConfig> GetCombatItem(ECombatItemType type);

  static void RandomShare();
  static void RandomGetMilitaryRankAwardTime();

  static void RandomizeMissions();
  static void MissionAddProgress(EMissionType type, int amount);
  static void SetTodayReward_NextTime();
  static std::shared_ptr<TomorrowGiftConfig> GetTomorrowGiftConfigByLoginDay(int day);

  // The minute clock's check; public so that a host resuming from sleep can run it.
  static void MinuteTick();

  // Currency bar refresh after every AddGold/AddDiamond (after the change, before the write).
  static ListenerId SubscribeCurrencyChanged(std::function<void()> listener);
  static void UnsubscribeCurrencyChanged(ListenerId id);

  static void SetBattleLink(IBattleLink* link);
  // The chapter the daily missions come from: the battle link's, or else the chapter
  // at position currPushLevel - 1 of the chapter table (clamped into the table).
  static std::shared_ptr<ChapterConfig> CurrentChapter();

  // True when the last LoadLocalData began a first run.
  static bool WasFirstRun();
  // What the player should be told about the last load (a damaged save set aside,
  // a restore from the backup, repairs); empty when all was well.
  static const std::string& LoadNotice();
  // The last failed write's reason, empty after a successful one.
  static const std::string& LastSaveError();
  // Folder of the save; by default the World's data folder.
  static void SetSaveFolder(std::filesystem::path folder);
  static std::filesystem::path SaveFilePath();

  // World teardown: forget the state, listeners, link and clock.
  static void Reset();

 private:
  static void InitCombatItemSave();
  static void DailyReset();
  static void WeeklyReset();
};

}  // namespace holdout
