// The persisted player state and its exact file form (one compact JSON object, keys
// in field order). GameSave is a plain record owned by GameDataManager; it shares the
// check-point list and the login-gift map with ConfigManager, and after a first run
// the combat-item rows too, so do not replace those pointers when you mean to edit rows.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/ConfigRows.h"
#include "engine/time/device_clock.h"

namespace holdout {

// An invite slot; only the save carries these.
struct ShareConfig {
  int num = 0;
  std::string name;
  int diamonNum = 0;
  std::string head;
  bool isShare = false;
};

struct GameSave {
  engine::DateTime nextResetDate{};
  engine::DateTime nextWeekResetDate{};
  int loginDayCount = 1;
  // Position type - 1 for each EMissionType.
  std::vector<std::shared_ptr<MissionConfig>> missionArray;
  int currPushLevel = 1;
  int totalKillZombie = 0;
  int gold = 0;
  int diamond = 0;
  std::vector<int> myGunsID;
  std::shared_ptr<CheckPointList> CheckPointArray;
  int freeLotteryCount = 0;
  int videoLotteryCount = 0;
  std::vector<ShareConfig> myShareArray;
  std::array<bool, 7> SignInArray{};
  std::array<bool, 7> SingInGoldArray{};
  std::shared_ptr<TomorrowGiftDic> tomorrowGiftDic;
  engine::DateTime GetMilitaryRankAwardTime{};
  // Indexed by the value of ECombatItemType; positions 0 and 1 are placeholders.
  std::vector<std::shared_ptr<CombatItemConfig>> combatItemConfigArray;
  int MovieNum = 1;
  int resurrectionCount = 1;
  int todayRewardCount = 1;
  engine::DateTime todayReward_NextTime{};
  bool openSound = true;
  bool openVibrate = true;
  int inviteNum = 0;
  int selectedGunId = 0;
  bool isFirstTimeShare = true;
  int shareSuccessTime = 3000;
  int CheckInStartNum = 0;
  int CheckInNum = 0;
  bool TodayCanCheckIn = true;
  std::array<bool, 3> CheckingRewards{true, true, true};
  // Gun id per gun type 1..3 (slot = gunType - 1); 0 = none.
  std::array<int, 3> NowHaveGuns{};
  std::array<int, 2> ArmorySeeMovie{};
  int todayTotalMission = 0;
  std::array<bool, 3> totalMissionRewardArray{};
  int killMonsterCount = 0;
  int passChapterCount = 0;
  int useCombatItemCount = 0;
  int _reviveCount = 0;
  int seeVideoCount = 0;
};

// The whole record as it goes into the file, keys in field order.
nlohmann::ordered_json GameSaveToJson(const GameSave& save);

// Compact UTF-8 text without a byte-order mark; non-ASCII is written as is and any
// invalid byte sequence in a text field is replaced rather than failing the write.
std::string GameSaveToText(const GameSave& save);

// Reads a parsed save object over into (which holds the construction defaults and the
// table collections). Missing keys keep into's values, unknown keys are ignored, the
// check-point list is not read, and login-gift entries replace into's map entries by
// day. A value of the wrong kind or shape keeps the default in its place and adds a
// line to repairs. Returns false (into untouched) when j is not an object.
bool GameSaveFromJson(const nlohmann::ordered_json& j, GameSave& into, std::vector<std::string>* repairs);

}  // namespace holdout
