// The player save: first run, the file form, reading back, the wallet and guns,
// recovery from damaged files and repairs of damaged values.
#include <algorithm>
#include <csignal>
#include <random>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/ConfigManager.h"
#include "data/DataStartup.h"
#include "data/GameDataManager.h"
#include "data/GameSave.h"
#include "engine/core/log.h"
#include "failing_file_ops.h"
#include "test_world.h"

namespace {

namespace fs = std::filesystem;
using holdout::ConfigManager;
using holdout::ECombatItemType;
using holdout::GameDataManager;
using Json = nlohmann::ordered_json;
using engine::DateTime;

// Wednesday 23 December 2026, 10:15:30 at an offset of 60 minutes. The expected dates in the tests
// follow from it: midnight of the 24th, midnight of the 30th seven days on, 10:20:30 for the gift,
// and the 20261223-101530 stamp in a set-aside file's name. Moving it means changing all of those.
const DateTime kStart = DateTime::FromCivil(2026, 12, 23, 10, 15, 30, 60);

// Keys compared with this list must match in spelling, number and position, so a renamed, added or
// moved save field fails the tests. Odd spellings such as SingInGoldArray are the real keys in the
// file and have to stay.
const std::vector<std::string> kFieldOrder = {"nextResetDate",
                                              "nextWeekResetDate",
                                              "loginDayCount",
                                              "missionArray",
                                              "currPushLevel",
                                              "totalKillZombie",
                                              "gold",
                                              "diamond",
                                              "myGunsID",
                                              "CheckPointArray",
                                              "freeLotteryCount",
                                              "videoLotteryCount",
                                              "myShareArray",
                                              "SignInArray",
                                              "SingInGoldArray",
                                              "tomorrowGiftDic",
                                              "GetMilitaryRankAwardTime",
                                              "combatItemConfigArray",
                                              "MovieNum",
                                              "resurrectionCount",
                                              "todayRewardCount",
                                              "todayReward_NextTime",
                                              "openSound",
                                              "openVibrate",
                                              "inviteNum",
                                              "selectedGunId",
                                              "isFirstTimeShare",
                                              "shareSuccessTime",
                                              "CheckInStartNum",
                                              "CheckInNum",
                                              "TodayCanCheckIn",
                                              "CheckingRewards",
                                              "NowHaveGuns",
                                              "ArmorySeeMovie",
                                              "todayTotalMission",
                                              "totalMissionRewardArray",
                                              "killMonsterCount",
                                              "passChapterCount",
                                              "useCombatItemCount",
                                              "_reviveCount",
                                              "seeVideoCount"};

// ordered_json iterates in insertion order, so for parsed text this returns the keys as they stand
// in the file. The plain nlohmann::json type would sort them and hide a change of order.
std::vector<std::string> Keys(const Json& obj) {
  std::vector<std::string> keys;
  for (auto it = obj.begin(); it != obj.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Binary mode keeps the bytes exactly as stored, which the byte-for-byte comparisons rely on. A
// file that does not exist gives an empty string, not an error.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Writes straight to the path, past the game's own save code, so a test can plant any bytes
// without a backup being made. The stream closes on return, so the text is in place before the
// next Load.
void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// rfind with position 0 can match only at the start of the name, so "GameSave.txt.corrupt-" does
// not pick up "GameSave.txt.bak.corrupt-...". Directory order is unspecified, hence the sort.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
  std::sort(found.begin(), found.end());
  return found;
}

// Each test gets its own world and tables on a data folder. Boot and Relaunch play the part of
// process starts, Load reads or creates the save, and the File helpers look at what reached the
// disk, which can differ from what GameDataManager holds in memory.
class SaveTest : public holdout::testing::TestWorld {
 protected:
  // The base class has to set up first, because Boot sets the clock of the world it provides.
  // Nothing is loaded here: each test decides what lies in the folder before it calls Load.
  void SetUp() override {
    TestWorld::SetUp();
    Boot(kStart);
  }

  // A process start: fresh World on the same data folder, tables, clock.
  void Boot(const DateTime& now) {
    // The clock is set before anything loads, since a first run derives its reset dates and gift
    // time from it.
    world().deviceClock().Set(now);
    // The save shares rows with the tables and changes them in place, for example the grenade
    // count. Without a new instance, a later start in the same test would see counts and claimed
    // gifts left by the earlier one.
    ConfigManager::ResetInstance();
    ConfigManager::Instance().LoadAllConfigs();
  }
  // Restart replaces the world, so the clock and tables must be set up again by Boot. The data
  // folder stays as it is, which is what lets a test check that something survived a restart.
  void Relaunch(const DateTime& now) {
    Restart();
    Boot(now);
  }
  // ASSERT_TRUE returns from this helper only, so a failed load marks the test as failed but the
  // caller runs on. Tests that expect the load to return false call LoadLocalData themselves.
  void Load() {
    std::string error;
    ASSERT_TRUE(GameDataManager::LoadLocalData(&error)) << error;
  }

  fs::path SavePath() const { return dataDir() / "GameSave.txt"; }
  std::string FileText() const { return ReadText(SavePath()); }
  Json FileJson() const { return Json::parse(FileText()); }

  // A complete save as the game writes it after a first run, for edits.
  Json FirstRunJson() {
    // The file is parsed into j before the folder is emptied, so the result no longer depends on
    // the disk. The relaunch also drops the state of this first run from memory and gives the
    // caller unused table rows.
    Load();
    Json j = FileJson();
    Relaunch(kStart);
    // Everything goes, backups included. Otherwise the next Load could find a good older save
    // beside the damaged one a test is about to write.
    for (auto& e : fs::directory_iterator(dataDir())) fs::remove_all(e.path());
    return j;
  }

  // Matches any part of any captured line, from whatever point in the test it came. A test that
  // must tell one load from another uses CaptureSize and CapturedSince instead.
  bool LogHas(const std::string& needle) const {
    for (const auto& line : engine::Log::Captured())
      if (line.find(needle) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SaveTest, FirstRunWritesTheStartingStateToTheFile) {
  // Proves that the folder starts without a save, so the file found after Load was written by Load
  // itself.
  ASSERT_FALSE(fs::exists(SavePath()));
  Load();
  ASSERT_TRUE(fs::exists(SavePath()));
  EXPECT_TRUE(GameDataManager::WasFirstRun());
  const Json j = FileJson();
  EXPECT_EQ(Keys(j), kFieldOrder);

  struct Case {
    const char* name;
    const char* pointer;
    Json expected;
  };
  // Each pointer is a path into the parsed file, and list positions count from zero:
  // /combatItemConfigArray/2 is the grenade and /missionArray/4 the fifth mission. The gift unlock
  // is the start time plus 300 seconds, 10:15:30 to 10:20:30, while the daily and weekly resets
  // fall on midnight.
  const Case cases[] = {
      {"gold", "/gold", 0},
      {"diamonds", "/diamond", 0},
      {"only the first gun", "/myGunsID", Json::array({130100})},
      {"one grenade", "/combatItemConfigArray/2/count", 1},
      {"no molotov", "/combatItemConfigArray/3/count", 0},
      {"free spin", "/freeLotteryCount", 1},
      {"video spin", "/videoLotteryCount", 1},
      {"movie allowance", "/MovieNum", 1},
      {"revive step", "/resurrectionCount", 1},
      {"check-in open", "/TodayCanCheckIn", true},
      {"next daily reset", "/nextResetDate", "2026-12-24T00:00:00+01:00"},
      {"next weekly reset", "/nextWeekResetDate", "2026-12-30T00:00:00+01:00"},
      {"login days", "/loginDayCount", 1},
      {"login gift unlock", "/todayReward_NextTime", "2026-12-23T10:20:30+01:00"},
      {"rank award time", "/GetMilitaryRankAwardTime", "2026-12-23T10:15:30+01:00"},
      {"chapter", "/currPushLevel", 1},
      {"sound on", "/openSound", true},
      {"check-in rewards", "/CheckingRewards", Json::array({true, true, true})},
      {"first day's kill mission", "/missionArray/0/id", 1001},
      {"five missions", "/missionArray/4/type", 5},
  };
  // at() throws when a path does not exist, so a missing field fails the test and cannot pass as a
  // null.
  for (const auto& c : cases) EXPECT_EQ(j.at(Json::json_pointer(c.pointer)), c.expected) << c.name;

  // A fatal check, because the loop below indexes twenty slots and must not run past a shorter
  // list.
  ASSERT_EQ(j.at("myShareArray").size(), 20u);
  for (int i = 0; i < 20; ++i) {
    const Json& slot = j["myShareArray"][static_cast<size_t>(i)];
    EXPECT_EQ(slot["num"], i + 1);
    EXPECT_EQ(slot["name"], "邀请一位好友");
    EXPECT_EQ(slot["head"], " ");
    EXPECT_EQ(slot["diamonNum"], 100);
    EXPECT_EQ(slot["isShare"], false);
  }
}

TEST_F(SaveTest, FirstRunSharesTheItemRowsAndTheTableCollections) {
  Load();
  auto* tables = &ConfigManager::Instance();
  // This compares pointers, not contents: the save must hold the very row the table holds. A copy
  // with equal values would fail, and later changes through one side would no longer show on the
  // other.
  EXPECT_EQ(GameDataManager::GetCombatItem(ECombatItemType::Grenade), tables->combatItemArray[2]);
  EXPECT_EQ(tables->combatItemArray[2]->count, 1) << "the count lives in the table row";
  EXPECT_EQ(GameDataManager::gameSave.tomorrowGiftDic, tables->tomorrowGiftDic);
  EXPECT_EQ(GameDataManager::gameSave.CheckPointArray, tables->checkPointArry);
}

TEST_F(SaveTest, FileIsCompactUtf8WithRowFieldsInDeclarationOrder) {
  Load();
  const std::string text = FileText();
  // Guards the first-three-bytes check: a shorter text could never equal the mark and would pass
  // without proving anything.
  ASSERT_GE(text.size(), 3u);
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
  EXPECT_EQ(text.front(), '{');
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // The searched text is comma, space, quote, which a spaced-out writer would put between two
  // members. A comma inside a name does not match unless a space and a quote follow it.
  EXPECT_EQ(text.find(", \""), std::string::npos) << "no spaces between members";
  EXPECT_NE(text.find("\"name\":\"邀请一位好友\""), std::string::npos) << "non-ASCII as is";
  EXPECT_EQ(text.find("\\u"), std::string::npos);
  // The file must equal what the serialiser gives for the state in memory, byte for byte. The call
  // needs no holdout:: prefix because its argument's type lives in that namespace.
  EXPECT_EQ(text, GameSaveToText(GameDataManager::gameSave));

  const Json j = Json::parse(text);
  EXPECT_EQ(Keys(j["missionArray"][0]), (std::vector<std::string>{"id", "type", "Level", "content", "currProgress",
                                                                  "totalProgress", "reward", "isGetReward"}));
  EXPECT_EQ(Keys(j["CheckPointArray"][0]), (std::vector<std::string>{"name", "image", "CheckpointNum", "num"}));
  EXPECT_EQ(Keys(j["myShareArray"][0]), (std::vector<std::string>{"num", "name", "diamonNum", "head", "isShare"}));
  EXPECT_EQ(Keys(j["combatItemConfigArray"][0]),
            (std::vector<std::string>{"id", "name", "modelName", "count", "price"}));
  ASSERT_TRUE(j["tomorrowGiftDic"].is_object());
  EXPECT_EQ(Keys(j["tomorrowGiftDic"]["1"]), (std::vector<std::string>{"loginDayCount", "RewardId", "count", "isGet"}));
  std::vector<std::string> days;
  // The days are collected in the table's own iteration order, so the comparison checks order as
  // well as content. A map sorted as text would put "10" before "2".
  for (const auto& [day, row] : *ConfigManager::Instance().tomorrowGiftDic) days.push_back(std::to_string(day));
  EXPECT_EQ(Keys(j["tomorrowGiftDic"]), days) << "days as decimal text, in table order";
}

// Needs no fixture: it converts a GameSave to JSON and back without a world, tables or a file.
TEST(SaveDates, WrittenInTheirThreeForms) {
  holdout::GameSave s;
  s.nextResetDate = DateTime::FromCivil(2026, 12, 24, 0, 0, 0, 60);
  // Five million ticks are half a second, so one tick is 100 nanoseconds. The fraction appears as
  // .5 with no trailing zeros, and a whole second is written without a fraction.
  s.todayReward_NextTime = DateTime::FromCivil(2026, 12, 23, 10, 15, 30, 60).AddTicks(5'000'000);
  const Json j = holdout::GameSaveToJson(s);
  EXPECT_EQ(j["nextResetDate"], "2026-12-24T00:00:00+01:00");
  EXPECT_EQ(j["todayReward_NextTime"], "2026-12-23T10:15:30.5+01:00");
  // A field never set holds the default DateTime, written as year 1 with no offset. It must read
  // back as that same default, which the last check here confirms.
  EXPECT_EQ(j["nextWeekResetDate"], "0001-01-01T00:00:00");

  holdout::GameSave back;
  ASSERT_TRUE(holdout::GameSaveFromJson(j, back, nullptr));
  EXPECT_EQ(back.todayReward_NextTime, s.todayReward_NextTime);
  // The offset gets its own check, so the test holds it to 60 whether or not DateTime equality
  // looks at offsets.
  EXPECT_EQ(back.todayReward_NextTime.offsetMinutes, 60);
  EXPECT_EQ(back.nextWeekResetDate, DateTime{});
}

TEST_F(SaveTest, ReloadingGivesBackTheSameFile) {
  Load();
  // This is a reference to the live save, so the edits below bypass the operations that write the
  // file. They reach the disk only with the explicit SaveLocalData.
  auto& s = GameDataManager::gameSave;
  s.gold = 1234;
  s.SignInArray[3] = true;
  // Only the owned gun is put in use. An id that is not owned would be repaired on the next load,
  // and the file would no longer match.
  s.NowHaveGuns = {130100, 0, 0};
  s.ArmorySeeMovie = {1, 2};
  s.myShareArray[4].isShare = true;
  s.openVibrate = false;
  ASSERT_TRUE(GameDataManager::SaveLocalData());
  const std::string before = FileText();

  // One minute later is still the same day, so no reset date has passed and the load has no reason
  // to change a value.
  Relaunch(kStart.AddSeconds(60));
  Load();
  EXPECT_FALSE(GameDataManager::WasFirstRun());
  // Comparing the whole text catches any field that changes on its way through reading and
  // writing, not just the ones edited above.
  EXPECT_EQ(FileText(), before);
  EXPECT_EQ(GameDataManager::Gold(), 1234);
  EXPECT_TRUE(LogHas("读取本地存档 GameSave"));
}

TEST_F(SaveTest, MissingKeysKeepTheirConstructionDefaults) {
  const Json full = FirstRunJson();
  struct Case {
    const char* key;
    const char* pointer;
    Json edited;  // what the file held before the key was removed
    Json expected;
  };
  // The expected values are the defaults a GameSave is built with, and several are not zero: 3000
  // for shareSuccessTime, 1 for todayRewardCount, true for each check-in reward. A reader that
  // filled absent keys with zero or false would fail here.
  const Case cases[] = {
      {"CheckingRewards", "/CheckingRewards", Json::array({false, false, false}), Json::array({true, true, true})},
      {"openSound", "/openSound", false, true},
      {"shareSuccessTime", "/shareSuccessTime", 5, 3000},
      {"isFirstTimeShare", "/isFirstTimeShare", false, true},
      {"todayRewardCount", "/todayRewardCount", 4, 1},
      {"ArmorySeeMovie", "/ArmorySeeMovie", Json::array({3, 3}), Json::array({0, 0})},
  };
  for (const auto& c : cases) {
    Json j = full;
    j[c.key] = c.edited;
    j.erase(c.key);
    j["aFieldFromTheFuture"] = 7;
    WriteText(SavePath(), j.dump());
    Load();
    // No save is requested between Load and this read, so Load itself has written the completed
    // state back, with the erased key present again.
    const Json written = FileJson();
    EXPECT_EQ(written.at(Json::json_pointer(c.pointer)), c.expected) << c.key;
    EXPECT_EQ(Keys(written), kFieldOrder) << "unknown keys are not carried";
    Relaunch(kStart);
  }
}

TEST_F(SaveTest, StoredLoginGiftsReplaceTheTableRowsByDay) {
  Json j = FirstRunJson();
  // This holds the table's row, not a copy of its values, so the later comparison proves that day
  // 2 is still the same object. It works only because no relaunch comes between here and Load.
  const auto tableDay2 = *ConfigManager::Instance().tomorrowGiftDic->Find(2);
  // The stored map names day 1 alone. Days it does not name must keep their table rows, so loading
  // merges by day and does not replace the whole map.
  j["tomorrowGiftDic"] = Json::object();
  j["tomorrowGiftDic"]["1"] = {{"loginDayCount", 1}, {"RewardId", 310200}, {"count", 777}, {"isGet", true}};
  WriteText(SavePath(), j.dump());
  Load();

  auto& table = *ConfigManager::Instance().tomorrowGiftDic;
  // The save and the tables still share one map after the merge, so a claimed gift is visible
  // through both.
  EXPECT_EQ(GameDataManager::gameSave.tomorrowGiftDic.get(), &table);
  auto day1 = GameDataManager::GetTomorrowGiftConfigByLoginDay(1);
  ASSERT_TRUE(day1);
  EXPECT_TRUE(day1->isGet);
  EXPECT_EQ(day1->count, 777);
  EXPECT_EQ(*table.Find(1), day1) << "the stored row is now the table's row";
  auto day2 = GameDataManager::GetTomorrowGiftConfigByLoginDay(2);
  EXPECT_EQ(day2, tableDay2);
  EXPECT_FALSE(day2->isGet);
  EXPECT_EQ(GameDataManager::GetTomorrowGiftConfigByLoginDay(999), nullptr);
  // The stored row takes over the existing entry. Removing it and adding it again would move day 1
  // to the end and change the order in which days are written.
  EXPECT_EQ(table.KeyAt(0), 1) << "day 1 keeps its place in the map";
}

TEST_F(SaveTest, NullLoginGiftMapLeavesTheTableMap) {
  Json j = FirstRunJson();
  j["tomorrowGiftDic"] = nullptr;
  WriteText(SavePath(), j.dump());
  Load();
  // An explicit null counts as nothing stored: the save keeps sharing the table's map, and day 1
  // is still unclaimed.
  EXPECT_EQ(GameDataManager::gameSave.tomorrowGiftDic, ConfigManager::Instance().tomorrowGiftDic);
  EXPECT_FALSE(GameDataManager::GetTomorrowGiftConfigByLoginDay(1)->isGet);
}

TEST_F(SaveTest, WalletChangesNotifyThenWriteWithoutALowerBound) {
  Load();
  std::vector<std::pair<int, int>> seen;
  // The callback reads both balances at the moment it is called, so the recorded pairs show that
  // the new value is already in place when listeners hear of it.
  auto id = GameDataManager::SubscribeCurrencyChanged(
      [&] { seen.emplace_back(GameDataManager::Gold(), GameDataManager::Diamond()); });
  GameDataManager::AddGold(30);
  GameDataManager::AddGold(-50);
  GameDataManager::AddDiamond(5);
  // 0 + 30 - 50 gives -20, which is kept and written as it is. Negative balances are raised to 0
  // only when a save is loaded, so this value would not survive a restart.
  EXPECT_EQ(GameDataManager::Gold(), -20);
  EXPECT_EQ(FileJson()["gold"], -20);
  EXPECT_EQ(FileJson()["diamond"], 5);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{30, 0}, {-20, 0}, {-20, 5}}));

  GameDataManager::UnsubscribeCurrencyChanged(id);
  GameDataManager::AddGold(1);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SaveTest, GunOperationsWriteOnlyWhenTheyChangeSomething) {
  Load();
  // The upgrade replaces 130100 with 130101 in the list and does not add a second entry. The gun
  // still belongs to family R1895, so that family counts as owned.
  GameDataManager::UpgradeGun(130100, 130101);
  EXPECT_EQ(FileJson()["myGunsID"], Json::array({130101}));
  EXPECT_TRUE(GameDataManager::OwnedGun("R1895"));

  // Changes made in memory only show whether an operation wrote the file.
  GameDataManager::gameSave.gold = 999;
  // Both calls must leave the list alone: R1895 is already owned through 130101, and 555555 is not
  // in the list to be upgraded. The file still showing gold 0 while memory holds 999 proves that
  // neither wrote.
  GameDataManager::UnlockGun("R1895");
  GameDataManager::UpgradeGun(555555, 130102);
  EXPECT_EQ(GameDataManager::gameSave.myGunsID, (std::vector<int>{130101}));
  EXPECT_EQ(FileJson()["gold"], 0) << "no write for an owned family or an absent gun";

  const auto& families = ConfigManager::Instance().gunNameDic;
  ASSERT_GE(families.size(), 2u);
  std::string other;
  int otherFirst = 0;
  for (const auto& [name, rows] : families)
    if (name != "R1895" && !rows.empty()) {
      other = name;
      otherFirst = rows.front()->id;
      break;
    }
  GameDataManager::UnlockGun(other);
  // Unlocking adds the first row of the family, and the stored list is in ascending id order.
  // Sorting here keeps the test independent of which family the table happens to yield.
  std::vector<int> expected{130101, otherFirst};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FileJson()["myGunsID"], Json(expected));
  // A write always covers the whole save, so the gold set only in memory earlier reaches the disk
  // together with the new gun.
  EXPECT_EQ(FileJson()["gold"], 999);
}

TEST_F(SaveTest, CombatItemsByTypePosition) {
  Load();
  GameDataManager::AddCombatItem(ECombatItemType::Landmine, 3);
  // The first run gives one grenade, so taking one leaves 0. The enum value is the position in the
  // list, which is why the file checks use 2 and 4.
  GameDataManager::AddCombatItem(ECombatItemType::Grenade, -1);
  EXPECT_EQ(GameDataManager::GetCombatItem(ECombatItemType::Landmine)->count, 3);
  EXPECT_EQ(FileJson()["combatItemConfigArray"][4]["count"], 3);
  EXPECT_EQ(FileJson()["combatItemConfigArray"][2]["count"], 0);
  // A type beyond the five rows gives null, so callers have to test the result before they use it.
  EXPECT_EQ(GameDataManager::GetCombatItem(static_cast<ECombatItemType>(9)), nullptr);
}

TEST_F(SaveTest, FailedWriteIsReportedAndKeepsTheChangeInMemory) {
  Load();
  const std::string before = FileText();
  // A folder with something in it now occupies the name the save writes to first. It cannot be
  // opened as a file or removed by a plain delete, so every save fails until the test clears it.
  fs::create_directories(dataDir() / "GameSave.txt.tmp" / "blocker");
  GameDataManager::AddGold(10);
  // The gain is not rolled back when the write fails. It stays in memory, and the next successful
  // save carries it to the file.
  EXPECT_EQ(GameDataManager::Gold(), 10);
  EXPECT_FALSE(GameDataManager::LastSaveError().empty());
  std::string error;
  EXPECT_FALSE(GameDataManager::SaveLocalData(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(FileText(), before);

  fs::remove_all(dataDir() / "GameSave.txt.tmp");
  EXPECT_TRUE(GameDataManager::SaveLocalData());
  // A successful save clears the earlier error, so LastSaveError speaks of the latest attempt
  // only.
  EXPECT_TRUE(GameDataManager::LastSaveError().empty());
  EXPECT_EQ(FileJson()["gold"], 10);
}

// ---- recovery from files that cannot be used ----------------------------------

TEST_F(SaveTest, DamagedSaveIsKeptAsideAndTheBackupIsLoaded) {
  Json good = FirstRunJson();
  good["gold"] = 4321;
  const std::string goodText = good.dump();
  const std::string bakName = "GameSave.txt.bak";

  struct Case {
    const char* name;
    bool mainIsFolder;
    const char* mainText;  // nullptr: no main file
    bool backupGood;
    int expectGold;  // 0 with a first run
    int corruptCopies;
  };
  // A main file that exists but cannot be used gives one kept copy, and a torn backup adds
  // another, so "both torn" expects two. A missing main leaves nothing to keep, hence 0, yet the
  // backup is still loaded. 4321 can only come from the backup.
  const Case cases[] = {
      {"torn main, good backup", false, "{\"nextResetDate\":\"2026-12-24T0", true, 4321, 1},
      {"not an object", false, "[1,2,3]", true, 4321, 1},
      {"empty main, good backup", false, "", true, 4321, 1},
      {"main missing, good backup", false, nullptr, true, 4321, 0},
      {"unreadable main", true, nullptr, true, 4321, 1},
      {"torn main, no backup", false, "{\"gold\":", false, 0, 1},
      {"both torn", false, "garbage", false, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& e : fs::directory_iterator(dataDir())) fs::remove_all(e.path());
    // A folder under the save's name stands for a file that exists but cannot be read. The entry
    // inside keeps it from being empty, so it has to be moved aside as a whole.
    if (c.mainIsFolder) fs::create_directories(SavePath() / "x");
    if (c.mainText) WriteText(SavePath(), c.mainText);
    if (c.backupGood) {
      WriteText(dataDir() / bakName, goodText);
    } else if (std::string(c.name) == "both torn") {
      WriteText(dataDir() / bakName, "{{{");
    }

    Load();
    EXPECT_EQ(GameDataManager::Gold(), c.expectGold);
    EXPECT_EQ(GameDataManager::WasFirstRun(), c.expectGold == 0);
    // The main file must be usable again straight after Load, whether the state came from the
    // backup or from a first run.
    EXPECT_EQ(FileJson()["gold"], c.expectGold);
    const auto copies = FilesStartingWith(dataDir(), "GameSave.txt.corrupt-");
    const auto bakCopies = FilesStartingWith(dataDir(), "GameSave.txt.bak.corrupt-");
    EXPECT_EQ(static_cast<int>(copies.size() + bakCopies.size()), c.corruptCopies);
    // Only a plain file can be compared as text, so the folder case is left out. For the others
    // the copy must match the planted bytes, since it may be all that is left of the player's
    // progress.
    if (c.mainText && !copies.empty() && !fs::is_directory(copies[0])) {
      EXPECT_EQ(ReadText(copies[0]), c.mainText) << "the damaged bytes are kept as they were";
    }
    // The player is told whenever something was set aside or the backup stepped in, including the
    // missing-main case, where no copy is made.
    if (c.corruptCopies > 0 || c.backupGood) {
      EXPECT_FALSE(GameDataManager::LoadNotice().empty());
    }
    Relaunch(kStart);
  }
}

// When the file system refuses to move a damaged save aside, nothing may write over
// it: the session plays on unsaved and says so.
TEST_F(SaveTest, DamagedSaveThatCannotBeMovedAsideIsNeverWrittenOver) {
  Json good = FirstRunJson();
  good["gold"] = 4321;
  const std::string torn = "{\"nextResetDate\":\"2026-12-24T0";
  struct Case {
    const char* name;
    bool backup;
    int gold;  // in memory after the load
  };
  for (const Case& c : {Case{"no backup", false, 0}, Case{"good backup", true, 4321}}) {
    SCOPED_TRACE(c.name);
    for (auto& e : fs::directory_iterator(dataDir())) fs::remove_all(e.path());
    WriteText(SavePath(), torn);
    if (c.backup) WriteText(dataDir() / "GameSave.txt.bak", good.dump());
    holdout::testing::FailingFileOps ops;
    // The name contains the clock's time, so this rule matches only because each round runs at
    // kStart. Only that rename is refused, with the error of a read-only file system.
    ops.Fail(holdout::testing::FailingFileOps::Op::Rename, "GameSave.txt.corrupt-20261223-101530", EROFS, 0);
    // Stays in force to the end of the round, so the AddGold below is tested under the same
    // failure. ops is declared first and therefore outlives it.
    holdout::savefile::ScopedFileOps scoped(ops);

    std::string error;
    // The load reports failure even when the backup was readable, yet the backup's state is in
    // memory: gold is 4321 with it and 0 without.
    EXPECT_FALSE(GameDataManager::LoadLocalData(&error));
    EXPECT_NE(error.find("could not be moved aside"), std::string::npos) << error;
    EXPECT_NE(GameDataManager::LoadNotice().find("progress will not be saved"), std::string::npos)
        << GameDataManager::LoadNotice();
    EXPECT_EQ(GameDataManager::Gold(), c.gold);
    GameDataManager::AddGold(5);
    EXPECT_EQ(GameDataManager::Gold(), c.gold + 5) << "play goes on in memory";
    EXPECT_FALSE(GameDataManager::LastSaveError().empty());
    EXPECT_EQ(FileText(), torn) << "the damaged bytes are still there, untouched";
    if (c.backup) {
      EXPECT_EQ(ReadText(dataDir() / "GameSave.txt.bak"), good.dump());
    }
    EXPECT_TRUE(FilesStartingWith(dataDir(), "GameSave.txt.corrupt-").empty());
    Relaunch(kStart);
  }
}

TEST_F(SaveTest, RepairWithoutRoomForTheOriginalSaysSoAndKeepsTheRepairedState) {
  Json j = FirstRunJson();
  // 42 is not a known gun, so the load must repair the list, and that is what makes it try to keep
  // a copy of the original.
  j["myGunsID"] = Json::array({42, 130100});
  WriteText(SavePath(), j.dump());
  holdout::testing::FailingFileOps ops;
  // The copy goes through a .tmp name, and opening that fails as on a full disk. Losing the copy
  // must not stop the load, which Load itself asserts.
  ops.Fail(holdout::testing::FailingFileOps::Op::Open, ".tmp", ENOSPC);
  {
    holdout::savefile::ScopedFileOps scoped(ops);
    Load();
  }
  EXPECT_NE(GameDataManager::LoadNotice().find("no copy of the original could be kept"), std::string::npos)
      << GameDataManager::LoadNotice();
  EXPECT_TRUE(FilesStartingWith(dataDir(), "GameSave.txt.repaired-").empty());
  // Nothing saves after Load, so the repaired list was written by Load itself although the copy
  // had failed.
  EXPECT_EQ(FileJson()["myGunsID"], Json::array({130100}));
}

TEST_F(SaveTest, EveryWriteKeepsThePreviousFileAsBackup) {
  Load();
  GameDataManager::AddGold(5);
  GameDataManager::AddGold(6);
  // The first gain writes 5, and the second moves that file to the backup and writes 5 + 6 = 11.
  // The backup is therefore exactly one write behind.
  EXPECT_EQ(Json::parse(ReadText(dataDir() / "GameSave.txt.bak"))["gold"], 5);
  EXPECT_EQ(FileJson()["gold"], 11);
}

// ---- repairs of values a damaged or edited file can carry --------------------

TEST_F(SaveTest, DamagedValuesAreRepairedLoggedAndTheOriginalKept) {
  const Json full = FirstRunJson();
  // edit and check are plain function pointers, so the lambdas cannot capture anything and work
  // only on their argument. An ASSERT inside check leaves that lambda alone, and the rest of the
  // round still runs.
  struct Case {
    const char* name;
    void (*edit)(Json&);
    void (*check)(const holdout::GameSave&);
  };
  const Case cases[] = {
      {"unknown gun ids",
       [](Json& j) {
         j["myGunsID"] = Json::array({42, 130100, 999999});
         j["selectedGunId"] = 31337;
         // The unknown 77 becomes 0 in its own slot. The other slots do not move up, since a
         // position in this list has a meaning of its own.
         j["NowHaveGuns"] = Json::array({130100, 77, 0});
       },
       [](const holdout::GameSave& s) {
         EXPECT_EQ(s.myGunsID, (std::vector<int>{130100}));
         EXPECT_EQ(s.selectedGunId, 0);
         EXPECT_EQ(s.NowHaveGuns, (std::array<int, 3>{130100, 0, 0}));
       }},
      {"no gun left", [](Json& j) { j["myGunsID"] = Json::array({5}); },
       [](const holdout::GameSave& s) { EXPECT_EQ(s.myGunsID, (std::vector<int>{130100})); }},
      {"short fixed arrays",
       [](Json& j) {
         // What the file does hold is kept, and the missing tail takes the construction defaults.
         // That is why CheckingRewards ends as false, true, true while the other flag lists are
         // filled with false.
         j["SignInArray"] = Json::array({true, true});
         j["SingInGoldArray"] = Json::array();
         j["CheckingRewards"] = Json::array({false});
         j["NowHaveGuns"] = Json::array({130100});
         j["ArmorySeeMovie"] = Json::array({2});
         j["totalMissionRewardArray"] = Json::array({true});
       },
       [](const holdout::GameSave& s) {
         EXPECT_EQ(s.SignInArray, (std::array<bool, 7>{true, true, false, false, false, false, false}));
         EXPECT_EQ(s.SingInGoldArray, (std::array<bool, 7>{}));
         EXPECT_EQ(s.CheckingRewards, (std::array<bool, 3>{false, true, true}));
         EXPECT_EQ(s.NowHaveGuns, (std::array<int, 3>{130100, 0, 0}));
         EXPECT_EQ(s.ArmorySeeMovie, (std::array<int, 2>{2, 0}));
         EXPECT_EQ(s.totalMissionRewardArray, (std::array<bool, 3>{true, false, false}));
       }},
      {"short item list",
       [](Json& j) {
         // The higher index goes first, because erasing row 3 would shift row 4 down and leave
         // index 4 out of range.
         j["combatItemConfigArray"].erase(4);
         j["combatItemConfigArray"].erase(3);
         j["combatItemConfigArray"][2]["count"] = 6;
       },
       [](const holdout::GameSave& s) {
         ASSERT_EQ(s.combatItemConfigArray.size(), 5u);
         // The stored count of a surviving row is kept, while the two lost rows come back from the
         // tables with a count of 0.
         EXPECT_EQ(s.combatItemConfigArray[2]->count, 6);
         EXPECT_EQ(s.combatItemConfigArray[4]->id, 210300);
         EXPECT_EQ(s.combatItemConfigArray[4]->count, 0);
       }},
      {"short and broken mission list",
       [](Json& j) {
         // One good mission, one entry that is not an object and three missing ones. Each place
         // must end up with a mission of its own type, because place i belongs to type i + 1.
         j["missionArray"] = Json::array({j["missionArray"][0], "junk"});
       },
       [](const holdout::GameSave& s) {
         ASSERT_EQ(s.missionArray.size(), 5u);
         for (int i = 0; i < 5; ++i) {
           ASSERT_TRUE(s.missionArray[i]);
           EXPECT_EQ(static_cast<int>(s.missionArray[i]->type), i + 1);
         }
       }},
      {"counts below what their users index by",
       [](Json& j) {
         j["currPushLevel"] = 0;
         j["resurrectionCount"] = -2;
         j["CheckInNum"] = -1;
       },
       [](const holdout::GameSave& s) {
         EXPECT_EQ(s.currPushLevel, 1);
         EXPECT_EQ(s.resurrectionCount, 1);
         EXPECT_EQ(s.CheckInNum, 0);
       }},
      {"counts no play reaches, which the next addition would overflow",
       [](Json& j) {
         // The limit is 1000000 and is inclusive: that value stays, 1000001 drops to it, and so
         // does 2147483647, which could not take another 1 without overflowing an int.
         j["currPushLevel"] = 1000000;
         j["CheckInNum"] = 1000001;
         j["todayRewardCount"] = 2147483647;
       },
       [](const holdout::GameSave& s) {
         EXPECT_EQ(s.currPushLevel, 1000000) << "the most kept as it is";
         EXPECT_EQ(s.CheckInNum, 1000000);
         EXPECT_EQ(s.todayRewardCount, 1000000);
       }},
      {"a login gift time past a day beyond its wait",
       [](Json& j) { j["todayReward_NextTime"] = "2027-03-01T00:00:00+00:00"; },
       [](const holdout::GameSave& s) { EXPECT_EQ(s.todayReward_NextTime, kStart.AddSeconds(300)); }},
      {"negative wallet and stock",
       [](Json& j) {
         // Spending during play may take the wallet below zero, but a loaded save starts from 0 at
         // least. The same goes for the item stock.
         j["gold"] = -50;
         j["diamond"] = -1;
         j["combatItemConfigArray"][2]["count"] = -3;
       },
       [](const holdout::GameSave& s) {
         EXPECT_EQ(s.gold, 0);
         EXPECT_EQ(s.diamond, 0);
         EXPECT_EQ(s.combatItemConfigArray[2]->count, 0);
       }},
      {"guns in use that are not owned",
       [](Json& j) {
         j["myGunsID"] = Json::array({130100});
         // 130101 is a known gun, so a check against the tables alone would let it through. Guns
         // in use must also be in the owned list, and the owned list is not extended to fit them.
         j["selectedGunId"] = 130101;
         j["NowHaveGuns"] = Json::array({130100, 130101, 0});
       },
       [](const holdout::GameSave& s) {
         EXPECT_EQ(s.myGunsID, (std::vector<int>{130100})) << "what the player owns is kept";
         EXPECT_EQ(s.selectedGunId, 0);
         EXPECT_EQ(s.NowHaveGuns, (std::array<int, 3>{130100, 0, 0}));
       }},
      {"missions the table lacks or in another type's place",
       [](Json& j) {
         j["missionArray"][0]["id"] = 999999;
         // Place 1 now holds a copy of the type 3 mission. It exists in the table but is in the
         // wrong place, so it is replaced just like the unknown id in place 0.
         j["missionArray"][1] = j["missionArray"][2];
       },
       [](const holdout::GameSave& s) {
         ASSERT_EQ(s.missionArray.size(), 5u);
         for (int i = 0; i < 5; ++i) {
           ASSERT_TRUE(s.missionArray[i]);
           EXPECT_EQ(static_cast<int>(s.missionArray[i]->type), i + 1);
           EXPECT_NE(s.missionArray[i]->id, 999999);
         }
       }},
      {"values of the wrong kind",
       [](Json& j) {
         j["gold"] = "lots";
         // 1e40 is a number, but far outside what an int can hold, so it falls back to 0 like the
         // text in gold. The 3 in openSound is not taken as a flag, and the default true remains.
         j["diamond"] = 1e40;
         j["openSound"] = 3;
         j["nextWeekResetDate"] = "next tuesday";
         j["myShareArray"] = 5;
       },
       [](const holdout::GameSave& s) {
         EXPECT_EQ(s.gold, 0);
         EXPECT_EQ(s.diamond, 0);
         EXPECT_TRUE(s.openSound);
         EXPECT_TRUE(s.myShareArray.empty());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json j = full;
    c.edit(j);
    const std::string damaged = j.dump();
    WriteText(SavePath(), damaged);
    // Taken just before Load, so that a repair line logged by an earlier case cannot satisfy this
    // one.
    const size_t mark = engine::Log::CaptureSize();
    Load();
    c.check(GameDataManager::gameSave);
    bool logged = false;
    for (const auto& line : engine::Log::CapturedSince(mark))
      logged = logged || line.find("Save repaired: ") != std::string::npos;
    EXPECT_TRUE(logged);
    const auto copies = FilesStartingWith(dataDir(), "GameSave.txt.repaired-");
    // Exactly one copy, which holds because the folder is emptied after each case. The check is
    // fatal since the next line reads copies[0].
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadText(copies[0]), damaged);
    // The repaired state is usable by the operations that index it.
    GameDataManager::AddCombatItem(ECombatItemType::Landmine, 1);
    // Landmines and the fifth mission both sit at index 4, the last place in their lists. A list
    // left too short by a repair would be caught here.
    GameDataManager::MissionAddProgress(holdout::EMissionType::_5_SeeVideo, 1);
    EXPECT_TRUE(GameDataManager::LastSaveError().empty());
    Relaunch(kStart);
    for (auto& e : fs::directory_iterator(dataDir())) fs::remove_all(e.path());
  }
}

TEST_F(SaveTest, SaturatingCountersNeverOverflow) {
  Json j = FirstRunJson();
  // Loading keeps the largest int for gold and killMonsterCount, unlike the counts that are cut to
  // 1000000. The additions must therefore stop at the maximum, because overflow of a signed int is
  // undefined.
  j["gold"] = 2147483647;
  j["killMonsterCount"] = 2147483647;
  WriteText(SavePath(), j.dump());
  Load();
  GameDataManager::AddGold(5);
  GameDataManager::MissionAddProgress(holdout::EMissionType::_1_KillMonster, 1);
  EXPECT_EQ(GameDataManager::Gold(), 2147483647);
  EXPECT_EQ(GameDataManager::gameSave.killMonsterCount, 2147483647);
}

TEST(SaveStartup, DataLayerLeavesTheSaveAndDumpsItAsWritten) {
  // These tests run without the fixture, so they set up logging, the components and the folder
  // themselves, and remove the folder at the end.
  engine::Log::Init({engine::LogLevel::Warn, {}, true});
  holdout::RegisterGameComponents();
  const fs::path dir = holdout::testing::MakeTempDir("startup");
  engine::WorldOptions o;
  o.assetRoot = holdout::testing::AssetRoot();
  o.dataDir = dir;
  {
    // The inner block ends this world before the next one starts. Both use the same options and
    // folder, so the second stands for a restart of the game.
    engine::World world(o);
    world.deviceClock().Set(kStart);
    std::string error;
    ASSERT_TRUE(holdout::StartDataLayer(&error)) << error;
    ASSERT_TRUE(world.dumpSections().count("save"));
    // The section is a function that builds its JSON when called, and its compact text must equal
    // the file. It is compared before AddGold, while both show the starting state.
    EXPECT_EQ(world.dumpSections().at("save")().dump(), ReadText(dir / "GameSave.txt"));
    GameDataManager::AddGold(75);
  }
  {
    engine::World world(o);
    world.deviceClock().Set(kStart.AddSeconds(120));
    std::string error;
    ASSERT_TRUE(holdout::StartDataLayer(&error)) << error;
    EXPECT_FALSE(GameDataManager::WasFirstRun());
    EXPECT_EQ(GameDataManager::Gold(), 75);
  }
  // No world exists at this point. The 75 was in memory a moment ago, so the 0 shows that state
  // does not leak from one world into the next.
  EXPECT_EQ(GameDataManager::Gold(), 0) << "World teardown clears the holder";
  fs::remove_all(dir);
}

TEST(SaveStartup, BrokenTablesStopTheStartUpWithAReason) {
  engine::Log::Init({engine::LogLevel::Off, {}, true});
  const fs::path dir = holdout::testing::MakeTempDir("startup-bad");
  engine::WorldOptions o;
  // This folder is never created, so the tables cannot be loaded, while the data folder itself is
  // usable. A missing save afterwards is then due to the tables and not to the disk.
  o.assetRoot = dir / "no-such-root";
  o.dataDir = dir;
  engine::World world(o);
  std::string error;
  EXPECT_FALSE(holdout::StartDataLayer(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir / "GameSave.txt")) << "no save is started without tables";
  fs::remove_all(dir);
}

// State n of the crash test, told apart by its gold; the share list makes the lengths differ.
void MakeState(holdout::GameSave& s, const holdout::ShareConfig& slot, int n) {
  // With the same slot, n fixes the whole state, so the text expected for a file can be rebuilt
  // from the gold read out of it.
  s.gold = n;
  // The list has 1 to 20 entries: n = 19 gives 20 and n = 20 gives 1. The drop from long to short
  // would expose a tail left over from a longer file.
  s.myShareArray.assign(static_cast<size_t>(n % 20 + 1), slot);
}

// The child reports each finished save on a pipe and is killed after k of them,
// inside a later save: the file is one whole state holding every reported gain.
TEST_F(SaveTest, GameKilledWhileSavingAlwaysLeavesAWholeSave) {
  Load();
  auto& s = GameDataManager::gameSave;
  // A copy, not a reference: MakeState reassigns this very list, and its fill value must not be
  // one of the elements being replaced.
  const holdout::ShareConfig slot = s.myShareArray.at(0);
  MakeState(s, slot, 0);
  ASSERT_TRUE(GameDataManager::SaveLocalData());
  // The fixed seed repeats the same numbers of saves to wait for. The exact moment of each kill
  // still depends on scheduling, so the rounds cover many points within a save.
  std::mt19937 rng(777);
  std::uniform_int_distribution<int> finished(0, 4);
  int last = 0;
  for (int kill = 0; kill < 150; ++kill) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      // The child goes on from the state in the file and never leaves this loop by itself, so a
      // kill always finds it at work.
      for (int n = last + 1;; ++n) {
        MakeState(s, slot, n);
        // _exit ends the child at once, without running the test framework's exit code or flushing
        // buffers copied from the parent. The codes 3 and 4 show up in the status message below.
        if (!GameDataManager::SaveLocalData()) ::_exit(3);
        // The byte is sent only after SaveLocalData has returned true, so each byte the parent
        // reads stands for one save that must not be lost.
        if (::write(pipeFds[1], "s", 1) != 1) ::_exit(4);
      }
    }
    ::close(pipeFds[1]);
    const int k = finished(rng);
    for (int got = 0; got < k; ++got) {
      char c;
      // The read waits for a byte and returns 0 once no write end is open. The parent has closed
      // its own, so a child that quits early fails the test and does not hang it.
      ASSERT_EQ(::read(pipeFds[0], &c, 1), 1) << "the writer stopped by itself";
    }
    ::kill(child, SIGKILL);
    ::close(pipeFds[0]);
    int status = 0;
    // Waiting makes sure the child is gone before the file is read, so nothing can change it
    // during the checks, and no zombie process is left behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

    const std::string text = FileText();
    // Parsing without exceptions gives a discarded value for torn text, so the failure can name
    // the round.
    const Json j = Json::parse(text, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "after kill " << kill << " the save does not parse";
    const int n = j.at("gold").get<int>();
    // With last = 7 and k = 3 the child has reported states 8, 9 and 10, so the file must hold at
    // least 10. It may hold more, since the child can finish further saves before the kill lands.
    ASSERT_GE(n, last + k) << "after kill " << kill << ": a save reported finished is not in the file";
    MakeState(s, slot, n);
    // Gold alone could be right in a file mixed from two states. Comparing the full text proves
    // that everything in it belongs to state n.
    ASSERT_EQ(text, holdout::GameSaveToText(s)) << "after kill " << kill;
    // The next child starts at n + 1, so the numbers only rise and an older state left in the file
    // would be noticed.
    last = n;
  }
}

}  // namespace
