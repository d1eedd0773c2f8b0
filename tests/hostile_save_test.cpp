// The game started on saves a hand edit or damage could leave (tests/fixtures/saves/):
// each must show the home screen with what it repaired logged, play a battle from the
// start button to its result screen and back home, and have written the repair, so the
// next start finds nothing to repair.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "battle_fixture.h"
#include "engine/time/device_clock.h"
#include "engine/ui/ui.h"
#include "ui/HomeView.h"
#include "ui/PushLevelView.h"
#include "ui/ResurrectionView.h"
#include "ui/TryGunView.h"
#include "ui/UIManager.h"
#include "ui/WinView.h"

namespace {

namespace fs = std::filesystem;
using holdout::GameDataManager;

struct HostileSave {
  const char* file;  // in tests/fixtures/saves/
  // A line each that the load must log after "Save repaired: "; none when the value
  // is the player's to keep.
  std::vector<const char*> repairs;
  const char* pushLevel;  // the home screen's chapter number
  const char* gold;
  const char* diamond;
  std::vector<int> ownedGuns;  // myGunsID after the load
  const char* gift = "05:00";  // the login gift's countdown, five minutes from the start
  const char* grenades = "1";  // the battle HUD's count of the item in hand
  int chapterRow = 1;          // the chapter table's row the battle plays
};

void PrintTo(const HostileSave& c, std::ostream* os) { *os << c.file; }

const HostileSave kCases[] = {
    {"push_level_zero.txt", {"currPushLevel held 0; set to 1"}, "1", "0", "100", {130100}},
    {"push_level_negative.txt", {"currPushLevel held -7; set to 1"}, "1", "0", "100", {130100}},
    // Past the table is where a player who won its last row stands: kept, and the last
    // row is played again.
    {"push_level_past_the_table.txt", {}, "1000", "0", "100", {130100}, "05:00", "1", 240},
    // Too far for any play to reach, and the screens count one past it.
    {"push_level_largest.txt",
     {"currPushLevel held 2147483647; set to 1000000"},
     "1000000",
     "0",
     "100",
     {130100},
     "05:00",
     "1",
     240},
    {"counters_largest.txt",
     {"resurrectionCount held 2147483647; set to 1000000", "todayRewardCount held 2147483647; set to 1000000",
      "CheckInNum held 2147483647; set to 1000000"},
     "1",
     "0",
     "100",
     {130100}},
    {"selected_gun_unknown.txt", {"selectedGunId held the unknown gun id 999999; set to 0"}, "1", "0", "100", {130100}},
    {"owned_guns_unknown.txt",
     {"myGunsID held the unknown gun id 999999; dropped", "myGunsID held the unknown gun id -1; dropped",
      "myGunsID held the unknown gun id 0; dropped", "myGunsID held no gun; the first gun 130100 was given back"},
     "1",
     "0",
     "100",
     {130100}},
    {"wallet_negative.txt",
     {"gold held -500; set to 0", "diamond held -2147483648; set to 0"},
     "1",
     "0",
     "0",
     {130100}},
    {"items_negative.txt",
     {"combatItemConfigArray[2].count held -5; set to 0", "combatItemConfigArray[3].count held -2147483648; set to 0"},
     "1",
     "0",
     "100",
     {130100},
     "05:00",
     "0"},
    {"items_huge.txt", {}, "1", "0", "100", {130100}, "05:00", "2147483647"},
    {"missions_unknown.txt",
     {"missionArray[0] held mission 987654, which the table does not have; replaced",
      "missionArray[3] held mission -1, which the table does not have; replaced",
      "missionArray[4] held mission 1001, which the table does not have; replaced",
      "missionArray[0] was missing; mission 1001 put in its place",
      "missionArray[3] was missing; mission 4001 put in its place",
      "missionArray[4] was missing; mission 5001 put in its place"},
     "1",
     "0",
     "100",
     {130100}},
    // A reset date long gone runs the day's and the week's resets; one far ahead is left
    // alone (moving it nearer would turn a clock set back into an early reset), but the
    // login gift waits no longer than its own wait.
    {"dates_far_past.txt", {}, "1", "0", "100", {130100}, "Free"},
    {"dates_far_future.txt",
     {"todayReward_NextTime held 9999-12-31T23:59:59+00:00, beyond the gift's wait; set to 2026-01-01T12:05:00+00:00"},
     "1",
     "0",
     "100",
     {130100}},
    {"loadout_guns_unowned.txt",
     {"NowHaveGuns[0] held the unowned gun 130200; set to 0", "NowHaveGuns[1] held the unowned gun 150100; set to 0"},
     "1",
     "0",
     "100",
     {130100}},
};

class HostileSaveGame : public holdout::testing::BattleWorld, public ::testing::WithParamInterface<HostileSave> {
 protected:
  void SetUp() override {
    holdout::RegisterGameComponents();
    TestWorld::SetUp();
    fs::copy_file(holdout::testing::FixturesDir() / "saves" / GetParam().file, dataDir() / "GameSave.txt");
    SetClock();
    Launch();
  }
  // The fixtures' day, as a scripted run starts: their dates are near it.
  void SetClock() { world().deviceClock().Set(*engine::ParseDateTime("2026-01-01T12:00:00+00:00")); }
  void StartAgain() {
    Restart();
    SetClock();
    holdout::RegisterGameComponents();
    Launch();
  }

  engine::GameObject* Ui(const std::string& path) {
    return engine::ui::FindByPath(holdout::UIManager::Instance()->gameObject(), path);
  }
  std::string Text(const std::string& path) {
    engine::GameObject* o = Ui(path);
    auto* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<no text at " + path + ">";
  }
  // A finger's tap at the object's centre, through the event system.
  void Tap(const std::string& path) {
    engine::GameObject* o = Ui(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not shown";
    const engine::vec2 at = engine::ui::ScreenCenter(o);
    world().input().QueuePointer(engine::PointerAction::Down, at);
    world().input().QueuePointer(engine::PointerAction::Up, at);
    Step();
  }
  int Repairs() { return Logged("Save repaired: "); }
};

TEST_P(HostileSaveGame, ShowsHomePlaysABattleToItsEndAndKeepsTheRepair) {
  const HostileSave& c = GetParam();
  for (const char* line : c.repairs) EXPECT_EQ(Logged(std::string("Save repaired: ") + line), 1) << line;
  EXPECT_EQ(Repairs(), static_cast<int>(c.repairs.size())) << "nothing else repaired";
  EXPECT_EQ(Logged("could not be used"), 0);
  EXPECT_EQ(GameDataManager::gameSave.myGunsID, c.ownedGuns);

  StepSeconds(1.5);  // the gift's countdown shows from its first second
  ASSERT_TRUE(Shown(holdout::HomeView::Instance()));
  EXPECT_EQ(Text("PushLevelView/box_Strip/img_Mid/txt_MidLvl"), c.pushLevel);
  EXPECT_EQ(Text("CurrencyView/box_Gold/txt_Gold"), c.gold);
  EXPECT_EQ(Text("CurrencyView/box_Diamond/txt_Diamond"), c.diamond);
  EXPECT_EQ(Text("TomorrowGiftView/box_Gift/txt_TomorrowGet"), c.gift);

  Tap("HomeView/Btn_StartGame");
  StepSeconds(0.3);
  ASSERT_TRUE(HudShown());
  if (Shown(holdout::TryGunView::Instance())) Tap("TryGunView/box_Panel/img_Close");
  EXPECT_FALSE(gm->isGamePaused());
  EXPECT_EQ(Text("txt_GrenadeNum"), c.grenades);
  ASSERT_TRUE(gm->currChapterConfig);
  EXPECT_EQ(gm->currChapterConfig->id, c.chapterRow);
  // Nobody aims: the zombies reach the line, the revive offer runs out, the result shows.
  const double start = world().time();
  bool offered = false;
  while (!Shown(holdout::WinView::Instance()) && world().time() - start < 600) {
    Step();
    offered = offered || Shown(holdout::ResurrectionView::Instance());
  }
  ASSERT_TRUE(Shown(holdout::WinView::Instance())) << "no result after " << world().time() - start << " s";
  EXPECT_TRUE(offered) << "a lost battle offers the revive first";
  StepSeconds(3);
  Tap("WinView/box_Panel/Btn_GoHome");
  StepSeconds(0.5);
  EXPECT_TRUE(Shown(holdout::HomeView::Instance()));

  // The repaired state was written: the next start has nothing to repair.
  const int before = Repairs();
  StartAgain();
  EXPECT_EQ(Repairs(), before);
  EXPECT_EQ(GameDataManager::gameSave.myGunsID, c.ownedGuns);
}

INSTANTIATE_TEST_SUITE_P(Saves, HostileSaveGame, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return fs::path(info.param.file).stem().string(); });

}  // namespace
