// The executable's start-up as far as the game is built: tables, then the player
// save, run as a player would start it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "automation_process.h"
#include "test_world.h"

namespace {

namespace fs = std::filesystem;
using holdout::testing::MakeTempDir;
using holdout::testing::ReadWholeFile;
using holdout::testing::RunGame;

// Starts the built game as a child process and judges it from outside, by its exit code, its
// output and the files it leaves. Each test gets a fresh data folder, and runs that share it act
// as a first and a later start. Tests that need faulty tables change a copy of the Config folder
// and point the run at it with --assets.
class Startup : public ::testing::Test {
 protected:
  void SetUp() override { data = MakeTempDir("startup"); }
  void TearDown() override { fs::remove_all(data); }
  fs::path data;
};

TEST_F(Startup, FirstRunLeavesTheSaveAndALaterRunLoadsIt) {
  auto first = RunGame({"--headless", "--data-dir", data.string(), "--frames", "10"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const fs::path save = data / "GameSave.txt";
  ASSERT_TRUE(fs::exists(save)) << first.err;
  // Parsed as ordered_json because plain json sorts its keys, and begin() would then say nothing
  // about the order in the file.
  const auto json = nlohmann::ordered_json::parse(ReadWholeFile(save));
  EXPECT_EQ(json.begin().key(), "nextResetDate") << "the file keeps the field order";
  EXPECT_EQ(json["myGunsID"], nlohmann::json::array({130100}));
  EXPECT_EQ(json["gold"], 0);
  EXPECT_EQ(json["TodayCanCheckIn"], true);

  // A second start reads the save instead of building a new one; the dump's save
  // section is the file as written.
  const fs::path script = data / "dump.jsonl";
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before the game reads it.
  std::ofstream(script) << R"({"do":"frames","n":2})"
                           "\n"
                           R"({"do":"dump","file":"state.json"})"
                           "\n";
  auto second = RunGame(
      {"--headless", "--data-dir", data.string(), "--script", script.string(), "--screenshot-dir", data.string()});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const auto dump = nlohmann::ordered_json::parse(ReadWholeFile(data / "state.json"));
  // Both sides are parsed and written again, so layout differences drop out while values and key
  // order still count.
  EXPECT_EQ(dump["sections"]["save"].dump(), nlohmann::ordered_json::parse(ReadWholeFile(save)).dump());
  const std::string log = ReadWholeFile(data / "holdout.log");
  EXPECT_EQ(log.find("corrupt"), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(data / "GameSave.txt.bak")) << "the second start's write kept the first as backup";
}

TEST_F(Startup, ABrokenTableStopsTheStartWithOneClearMessage) {
  const fs::path root = MakeTempDir("brokenroot");
  fs::copy(fs::path(HOLDOUT_ASSET_ROOT) / "Config", root / "Config", fs::copy_options::recursive);
  // The text ends inside the first object, so it cannot parse as JSON, whatever the table's own
  // rules are.
  std::ofstream(root / "Config" / "chapter.json", std::ios::trunc) << "[{\"ID\": 1,";
  auto run = RunGame({"--headless", "--assets", root.string(), "--data-dir", data.string(), "--frames", "5"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("holdout: the game did not start"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("chapter"), std::string::npos) << run.err;
  EXPECT_NE(ReadWholeFile(data / "holdout.log").find("the game did not start"), std::string::npos);
  EXPECT_FALSE(fs::exists(data / "GameSave.txt")) << "nothing is written when the tables cannot be read";
  // TearDown removes only the data folder; this copy is the test's own to delete.
  fs::remove_all(root);
}

TEST_F(Startup, CheckDataPassesOnTheShippedTablesAndNamesABrokenWave) {
  auto good = RunGame({"--check-data"});
  EXPECT_EQ(good.exitCode, 0) << good.out << good.err;
  const fs::path root = MakeTempDir("wavecheck");
  fs::copy(fs::path(HOLDOUT_ASSET_ROOT) / "Config", root / "Config", fs::copy_options::recursive);
  auto chapters = nlohmann::ordered_json::parse(ReadWholeFile(root / "Config" / "chapter.json"));
  ASSERT_TRUE(chapters.is_array() && !chapters.empty());
  // Fewer zombies than the waves need: a wave invariant the checker must name.
  chapters[0]["MonsterCtrl"] = "1";
  // The file is still valid JSON, so the run must fail on the content of the row, not on parsing
  // as in the test above.
  std::ofstream(root / "Config" / "chapter.json", std::ios::trunc) << chapters.dump();
  auto bad = RunGame({"--check-data", "--assets", root.string()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.out.find("chapter row 0"), std::string::npos) << bad.out << bad.err;
  fs::remove_all(root);
}

}  // namespace
