// The daily and weekly cycle on the device clock, and mission progress.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "data/ConfigManager.h"
#include "data/GameDataManager.h"
#include "engine/core/log.h"
#include "test_world.h"

namespace {

namespace fs = std::filesystem;
using holdout::ConfigManager;
using holdout::EMissionType;
using holdout::GameDataManager;
using Json = nlohmann::ordered_json;
using engine::DateTime;

// Every date falls in December 2026, so tests differ only by day and time. The last argument, 60,
// is the zone offset in minutes and appears in the save file as +01:00.
DateTime At(int day, int hour, int minute, int second = 0) {
  return DateTime::FromCivil(2026, 12, day, hour, minute, second, 60);
}

class DailyTest : public holdout::testing::TestWorld {
 protected:
  // The clock must be set before any load, because loading compares it with the saved reset dates.
  // The tables are rebuilt each time because missions are the tables' own rows, so a change to a
  // mission would otherwise carry over.
  void Boot(const DateTime& now) {
    world().deviceClock().Set(now);
    ConfigManager::ResetInstance();
    ConfigManager::Instance().LoadAllConfigs();
  }
  // A later run of the game: Restart comes first, then the save already on disk is loaded.
  // FirstLaunch skips the restart. A failed ASSERT leaves only this helper, and the calling test
  // goes on.
  void Launch(const DateTime& now) {
    Restart();
    Boot(now);
    std::string error;
    ASSERT_TRUE(GameDataManager::LoadLocalData(&error)) << error;
  }
  void FirstLaunch(const DateTime& now) {
    Boot(now);
    std::string error;
    ASSERT_TRUE(GameDataManager::LoadLocalData(&error)) << error;
  }
  // Game time and the device clock move together, frame by frame.
  void Pass(double seconds) {
    // Adding 0.5 rounds to the nearest whole frame, so a quotient a hair under an integer does not
    // lose a frame.
    const int frames = static_cast<int>(seconds / holdout::testing::kStep + 0.5);
    for (int i = 0; i < frames; ++i) {
      // The clock moves before the step, so each frame already sees its new time.
      world().deviceClock().Advance(holdout::testing::kStep);
      Step();
    }
  }
  // Spends the day's allowances so that a reset shows.
  static void SpendAllowances() {
    // Each value here must differ from the one AllowancesFresh expects, for example 3
    // resurrections against 1, or a reset of that field would go unnoticed.
    auto& s = GameDataManager::gameSave;
    s.freeLotteryCount = 0;
    s.videoLotteryCount = 0;
    s.MovieNum = 0;
    s.resurrectionCount = 3;
    s.todayTotalMission = 2;
    s.totalMissionRewardArray = {true, true, false};
    s.TodayCanCheckIn = false;
  }
  // True only when all seven fields hold their reset values. A false result therefore proves that
  // at least one is still spent, not that all are.
  static bool AllowancesFresh() {
    const auto& s = GameDataManager::gameSave;
    return s.freeLotteryCount == 1 && s.videoLotteryCount == 1 && s.MovieNum == 1 && s.resurrectionCount == 1 &&
           s.todayTotalMission == 0 && s.totalMissionRewardArray == std::array<bool, 3>{false, false, false} &&
           s.TodayCanCheckIn;
  }
  Json FileJson() const {
    // Reads what is really on disk, not the state in memory. A missing or empty file makes the
    // parse throw, which fails the test.
    std::ifstream in(dataDir() / "GameSave.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str());
  }
  // Counts captured lines, not occurrences: a line holding the text twice adds one. Clear the
  // capture first to count a single phase.
  static int LogCount(const std::string& needle) {
    int n = 0;
    for (const auto& line : engine::Log::Captured())
      if (line.find(needle) != std::string::npos) ++n;
    return n;
  }
};

TEST_F(DailyTest, DaysAwayRaiseLoginDaysByOneAndResetOnce) {
  FirstLaunch(At(20, 9, 0));
  SpendAllowances();
  GameDataManager::gameSave.killMonsterCount = 7;
  ASSERT_TRUE(GameDataManager::SaveLocalData());

  engine::Log::ClearCapture();
  Launch(At(23, 8, 30));
  const auto& s = GameDataManager::gameSave;
  EXPECT_EQ(s.loginDayCount, 2);
  EXPECT_EQ(LogCount("每_日_重置时间："), 1);
  EXPECT_EQ(LogCount("连续登录天数：2"), 1);
  EXPECT_TRUE(AllowancesFresh());
  // The new date is the midnight after the launch on the 23rd. Three days were missed, yet the
  // login count goes from 1 to 2 and one reset is logged.
  EXPECT_EQ(s.nextResetDate, At(24, 0, 0));
  EXPECT_EQ(FileJson()["nextResetDate"], "2026-12-24T00:00:00+01:00");
  EXPECT_EQ(s.killMonsterCount, 7) << "the daily reset leaves the mission counters";
  EXPECT_EQ(FileJson()["freeLotteryCount"], 1) << "the allowances reach the file with the start-up write";
}

TEST_F(DailyTest, SameDayRestartRunsNoReset) {
  FirstLaunch(At(23, 9, 0));
  SpendAllowances();
  ASSERT_TRUE(GameDataManager::SaveLocalData());
  Launch(At(23, 22, 0));
  EXPECT_EQ(GameDataManager::gameSave.loginDayCount, 1);
  EXPECT_FALSE(AllowancesFresh());
}

TEST_F(DailyTest, MinuteTickAtMidnightResetsWithoutCountingALogin) {
  FirstLaunch(At(23, 23, 59, 0));
  SpendAllowances();
  GameDataManager::MissionAddProgress(EMissionType::_1_KillMonster, 3);

  Pass(59.5);
  EXPECT_FALSE(AllowancesFresh()) << "23:59:59.5 is still the old day";
  // The clock goes from 23:59:59.5 to 00:00:00.5, so the reset comes from a running frame with no
  // load involved.
  Pass(1.0);
  EXPECT_TRUE(AllowancesFresh());
  const auto& s = GameDataManager::gameSave;
  EXPECT_EQ(s.loginDayCount, 1);
  EXPECT_EQ(s.nextResetDate, At(25, 0, 0));
  EXPECT_EQ(s.killMonsterCount, 3);
  EXPECT_EQ(s.missionArray.at(0)->currProgress, 3) << "a new day's kill mission can show progress at once";

  SpendAllowances();
  // Three more full minutes pass, 00:01 to 00:03, and none may reset again because the next date
  // is already the 25th.
  Pass(180);
  EXPECT_FALSE(AllowancesFresh()) << "one reset per day";
}

TEST_F(DailyTest, MinuteTicksFollowTheMinuteBoundaries) {
  // Starting at second 40 separates clock minutes from minutes since launch. Ticks every 60
  // seconds from launch would fall at 23:59:40 and 00:00:40, too late for the check at 00:00:00.5.
  FirstLaunch(At(23, 23, 58, 40));
  SpendAllowances();
  Pass(79.0);  // 23:59:59
  EXPECT_FALSE(AllowancesFresh());
  Pass(1.5);  // 00:00:00.5: the tick at the full minute has run
  EXPECT_TRUE(AllowancesFresh());
}

TEST_F(DailyTest, ClockSetBackRunsNoReset) {
  FirstLaunch(At(23, 10, 0));
  SpendAllowances();
  ASSERT_TRUE(GameDataManager::SaveLocalData());
  engine::Log::ClearCapture();

  Launch(At(21, 10, 0));
  EXPECT_EQ(GameDataManager::gameSave.loginDayCount, 1);
  EXPECT_FALSE(AllowancesFresh());
  // Crosses 10:01 and 10:02, so the minute tick is covered as well as the load. The stored date,
  // the 24th, stays ahead of the clock.
  Pass(150);
  EXPECT_FALSE(AllowancesFresh());
  EXPECT_EQ(GameDataManager::gameSave.nextResetDate, At(24, 0, 0));
  EXPECT_EQ(LogCount("每_日_重置时间："), 0);
}

TEST_F(DailyTest, WeeklyResetOnlyMovesItsDate) {
  FirstLaunch(At(10, 12, 0));
  SpendAllowances();
  auto& s = GameDataManager::gameSave;
  s.nextResetDate = At(31, 0, 0);  // no daily reset due
  ASSERT_TRUE(GameDataManager::SaveLocalData());
  engine::Log::ClearCapture();

  Launch(At(18, 12, 0));
  // Midnight seven days after the launch day, the 18th. The reference s stays valid across the
  // restart because gameSave is static.
  EXPECT_EQ(s.nextWeekResetDate, At(25, 0, 0));
  EXPECT_FALSE(AllowancesFresh());
  EXPECT_EQ(s.loginDayCount, 1);
  EXPECT_EQ(LogCount("每周重置"), 1);
}

TEST_F(DailyTest, KillsBeyondTheMissionAmountStopAtItButKeepCounting) {
  FirstLaunch(At(23, 10, 0));
  auto mission = GameDataManager::gameSave.missionArray.at(0);
  ASSERT_EQ(mission->type, EMissionType::_1_KillMonster);
  // Set to 10 so that the last two of twelve kills go past the limit: progress stays at 10 while
  // the counter reaches 12.
  mission->totalProgress = 10;
  for (int i = 0; i < 12; ++i) GameDataManager::MissionAddProgress(EMissionType::_1_KillMonster, 1);
  EXPECT_EQ(mission->currProgress, 10);
  EXPECT_EQ(GameDataManager::gameSave.killMonsterCount, 12);
  // Nothing here calls SaveLocalData, so these values reach the file through MissionAddProgress
  // itself.
  const Json j = FileJson();
  EXPECT_EQ(j["missionArray"][0]["currProgress"], 10);
  EXPECT_EQ(j["killMonsterCount"], 12);
  EXPECT_EQ(j["passChapterCount"], 0) << "each kind has its own counter";
}

TEST_F(DailyTest, MissionsComeFromTheCurrentChapterLevel) {
  FirstLaunch(At(23, 10, 0));
  auto& tables = ConfigManager::Instance();
  ASSERT_GE(tables.chapterDic.size(), 40u);

  GameDataManager::gameSave.currPushLevel = 40;
  GameDataManager::RandomizeMissions();
  // The push level counts from 1 and the table index from 0, so level 40 is row 39. Hence the
  // check for at least 40 rows.
  const int level = tables.chapterDic.ValueAt(39)->level;
  ASSERT_EQ(GameDataManager::gameSave.missionArray.size(), 5u);
  for (const auto& m : GameDataManager::gameSave.missionArray) EXPECT_EQ(m->Level, level);
  EXPECT_EQ(GameDataManager::gameSave.missionArray, tables.GetMissionArrayByLevel(level))
      << "the day's missions are the table's own rows";

  struct Link : holdout::IBattleLink {
    std::shared_ptr<holdout::ChapterConfig> chapter;
    int firstRuns = 0;
    std::shared_ptr<holdout::ChapterConfig> CurrentChapterOrPick() override { return chapter; }
    void OnFirstRun() override { ++firstRuns; }
  } link;
  link.chapter = std::make_shared<holdout::ChapterConfig>();
  link.chapter->level = 2;
  // The push level is still 40, so a mission of level 2 shows that the linked chapter takes
  // precedence over it.
  GameDataManager::SetBattleLink(&link);
  GameDataManager::RandomizeMissions();
  // The link is a local object held by raw pointer, so it must be detached before the test
  // returns.
  GameDataManager::SetBattleLink(nullptr);
  EXPECT_EQ(GameDataManager::gameSave.missionArray.at(0)->Level, 2);
}

TEST_F(DailyTest, FirstRunTellsTheBattleController) {
  struct Link : holdout::IBattleLink {
    int firstRuns = 0;
    std::shared_ptr<holdout::ChapterConfig> CurrentChapterOrPick() override {
      return ConfigManager::Instance().chapterDic.ValueAt(0);
    }
    void OnFirstRun() override { ++firstRuns; }
  } link;
  // Boot alone, not FirstLaunch, because the link has to be in place before the first load. The
  // tables must be loaded too, as the link hands out their first chapter.
  Boot(At(23, 10, 0));
  GameDataManager::SetBattleLink(&link);
  ASSERT_TRUE(GameDataManager::LoadLocalData());
  EXPECT_EQ(link.firstRuns, 1);
  GameDataManager::SetBattleLink(nullptr);

  // This launch loads without the link. The second load, with it attached, finds a save and leaves
  // the count at 1.
  Launch(At(23, 11, 0));
  GameDataManager::SetBattleLink(&link);
  ASSERT_TRUE(GameDataManager::LoadLocalData());
  GameDataManager::SetBattleLink(nullptr);
  EXPECT_EQ(link.firstRuns, 1) << "only a run without a save is a first run";
}

TEST_F(DailyTest, LoginGiftCountdownIsFiveMinutesOnTheDeviceClock) {
  FirstLaunch(At(23, 10, 0));
  // Moves only the clock and runs no frames: 10:00:00 plus 30 seconds plus five minutes gives
  // 10:05:30.
  world().deviceClock().Advance(30);
  GameDataManager::SetTodayReward_NextTime();
  EXPECT_EQ(GameDataManager::gameSave.todayReward_NextTime, At(23, 10, 5, 30));
  auto first = GameDataManager::GetTomorrowGiftConfigByLoginDay(1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, *ConfigManager::Instance().tomorrowGiftDic->Find(1));
  // Login days count from 1, so day 0 has no gift and callers must handle null.
  EXPECT_EQ(GameDataManager::GetTomorrowGiftConfigByLoginDay(0), nullptr);
}

}  // namespace
