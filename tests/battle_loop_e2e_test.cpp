// The executable plays tests/e2e/battle_loop.jsonl headless: a gun bought and equipped
// in the armory, a battle fought, its hearts lost, a revive by video that wins it, the
// next chapter lost after the offer lapsed, the same chapter again and home, through
// taps, drags and the back key only. The dumps must show what the screens cannot: the
// pause, the hearts, the gun in hand and what went into the save at each stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "automation_process.h"
#include "test_world.h"

namespace {

namespace fs = std::filesystem;
using holdout::testing::ReadWholeFile;
using holdout::testing::RunGame;

constexpr int kUmp45 = 130500;
constexpr int kFirstGun = 130100;

// The script renders every frame for its screenshots, so it is played once and each
// stage is checked from its dumps.
class BattleLoopEndToEnd : public ::testing::Test {
 protected:
  // dir_ stays empty until Play sets it, so a test that never got that far removes nothing.
  // Otherwise the folder goes whether the checks passed or not, and the dumps with it.
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Runs the game as a separate process and waits for its exit, so the checks afterwards work from
  // files alone. It returns void because ASSERT_EQ needs that, and a failure in it leaves Play but
  // not the calling test.
  void Play() {
    dir_ = holdout::testing::MakeTempDir("battle-loop-e2e");
    const fs::path script = holdout::testing::FixturesDir().parent_path() / "e2e" / "battle_loop.jsonl";
    // Gives battle_loop.data beside the script; the extra fs::path is needed because
    // replace_extension changes the object it is called on. The game gets a copy, so what it saves
    // never lands in the fixture. With its default options fs::copy takes the files directly
    // inside a folder and no subfolders.
    fs::copy(fs::path(script).replace_extension(".data"), dir_ / "data");
    // Mesa's software driver leaks at exit in ways the sanitizer build cannot attribute.
    const auto run = RunGame({"--headless", "--script", script.string(), "--data-dir", (dir_ / "data").string(),
                              "--screenshot-dir", (dir_ / "out").string(), "--frames", "216000"},
                             {{"LSAN_OPTIONS", "detect_leaks=0"}});
    // Fatal, since a run that broke off may not have written the later dumps, and each check on
    // them would then fail for the same cause.
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  // The four checks read the dumps and change nothing, so they do not depend on each other's
  // order, but each needs a finished Play.
  void TheGunBoughtForTheSecondSlotComesToHandFromThatSlot();
  void EachStageLeavesTheBattleAndTheSaveWhereThePlayerExpectsThem();
  void TheFightPaysItsKillsAndTheRevivePaysNothingButCountsOnce();
  void LeavingTheReplayedBattleFromTheSettingsComesHomeWithTheBattleHeld();

  // Parses the file anew on each call. Text that is not valid JSON throws and so fails the test.
  nlohmann::json Dump(const std::string& file) { return nlohmann::json::parse(ReadWholeFile(dir_ / "out" / file)); }
  nlohmann::json Save(const std::string& file) { return Dump(file)["sections"]["save"]; }
  // Views are looked up by exact path, with the suffix that instantiated views carry. A view
  // absent from the dump is a failure of its own, not merely false: otherwise a misspelt name
  // would satisfy the checks that expect a view to be hidden.
  static bool ViewShown(const nlohmann::json& dump, const std::string& name) {
    for (const auto& v : dump["sections"]["views"])
      if (v["path"] == name + "(Clone)") return v["activeInHierarchy"];
    ADD_FAILURE() << "no view " << name;
    return false;
  }
  // Finds an object by its full path from the view's root. When there is none it records a failure
  // and returns a null value, so the caller's comparison fails too instead of crashing.
  static nlohmann::json UiObject(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["ui"]["objects"])
      if (o["path"] == path) return o;
    ADD_FAILURE() << "no UI object " << path;
    return {};
  }

 private:
  fs::path dir_;
};

TEST_F(BattleLoopEndToEnd, BuyFightLoseTheHeartsReviveByVideoWinLoseTheNextAgainAndHome) {
  // The wrapper is what stops this test when Play fails; the ASSERT inside Play only returns from
  // Play.
  ASSERT_NO_FATAL_FAILURE(Play());
  {
    // Each trace lives in its own block, so a failure names the one part it came from.
    SCOPED_TRACE("the bought gun");
    TheGunBoughtForTheSecondSlotComesToHandFromThatSlot();
  }
  {
    SCOPED_TRACE("the stages");
    EachStageLeavesTheBattleAndTheSaveWhereThePlayerExpectsThem();
  }
  {
    SCOPED_TRACE("the pay");
    TheFightPaysItsKillsAndTheRevivePaysNothingButCountsOnce();
  }
  {
    SCOPED_TRACE("home");
    LeavingTheReplayedBattleFromTheSettingsComesHomeWithTheBattleHeld();
  }
}

// Taken before the first kill: the 2000 gold found here is the base for the sums checked in
// fight.json and victory.json.
void BattleLoopEndToEnd::TheGunBoughtForTheSecondSlotComesToHandFromThatSlot() {
  const auto dump = Dump("slot.json");
  const auto save = dump["sections"]["save"];
  EXPECT_EQ(save["gold"], 2000) << "10000 less the UMP45's 8000";
  EXPECT_EQ(save["NowHaveGuns"], nlohmann::json::array({kFirstGun, kUmp45, 0}));
  EXPECT_EQ(save["selectedGunId"], kFirstGun) << "equipping a rifle leaves the pistol slot's choice alone";
  const auto gun = dump["sections"]["battle"]["gun"];
  EXPECT_EQ(gun["inHand"], kUmp45);
  EXPECT_EQ(gun["model"], "UMP45");
  EXPECT_EQ(gun["currAmmo"], 25);
  // Buttons count from zero, as NowHaveGuns does: Btn_SwitchGun1 is the second slot and belongs to
  // index 1, where the UMP45 stands.
  const std::string slot = "BattleView(Clone)/box_SwitchGun/Btn_SwitchGun1/";
  EXPECT_EQ(UiObject(dump, slot + "img_SlotGun1")["sprite"], "UI_Image/ArmoryIcons/UMP45");
  EXPECT_EQ(UiObject(dump, slot + "img_SlotOn1")["activeInHierarchy"], true);
}

void BattleLoopEndToEnd::EachStageLeavesTheBattleAndTheSaveWhereThePlayerExpectsThem() {
  struct Stage {
    const char* dump;
    // The chapter being fought, which lags the save after a win: victory.json has 3 here and 4 in
    // pushLevel.
    int chapter;
    bool paused;
    // A total for the battle, not a change since the row before. The revive sets it back, so it
    // goes from 5 in offer.json to 0 in victory.json.
    int heartsLost;
    bool resurrected;
    int pushLevel;      // the save's current chapter
    const char* shown;  // a view over the battle, or ""
  };
  // Rows stand in order of play, all from one run. The revive flag is true in victory.json and
  // false again in next.json, so it must not carry over into the next battle. The defeat in
  // chapter 4 leaves the save's chapter at 4.
  const Stage stages[] = {
      {"fight.json", 3, false, 0, false, 3, ""},
      {"heart_lost.json", 3, false, 1, false, 3, ""},
      {"offer.json", 3, true, 5, false, 3, "ResurrectionView"},
      {"victory.json", 3, true, 0, true, 4, "WinView"},
      {"next.json", 4, false, 0, false, 4, ""},
      {"defeat.json", 4, true, 5, false, 4, "WinView"},
      {"again.json", 4, false, 0, false, 4, ""},
  };
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.dump);
    const auto dump = Dump(s.dump);
    const auto& b = dump["sections"]["battle"];
    EXPECT_EQ(b["chapter"], s.chapter);
    EXPECT_EQ(b["paused"], s.paused);
    EXPECT_EQ(b["minusedHeart"], s.heartsLost);
    EXPECT_EQ(b["resurrected"], s.resurrected);
    EXPECT_EQ(b["gun"]["inHand"], kUmp45) << "the slot's gun stays in hand from battle to battle";
    EXPECT_EQ(dump["sections"]["save"]["currPushLevel"], s.pushLevel);
    EXPECT_TRUE(ViewShown(dump, "BattleView"));
    // Both views are checked in each row, so the wrong one opening is caught as well as the right
    // one missing. An empty name equals neither, which demands that both be hidden. The
    // std::string makes this a comparison of text, not of pointers.
    for (const char* over : {"ResurrectionView", "WinView"}) {
      SCOPED_TRACE(over);
      EXPECT_EQ(ViewShown(dump, over), std::string(over) == s.shown);
    }
  }
}

void BattleLoopEndToEnd::TheFightPaysItsKillsAndTheRevivePaysNothingButCountsOnce() {
  const auto fight = Save("fight.json");
  EXPECT_EQ(fight["totalKillZombie"], 3);
  // 2000 left after the purchase plus 3 kills at 10 each.
  EXPECT_EQ(fight["gold"], 2030) << "ten gold a kill in chapter 3";
  const auto offer = Dump("offer.json");
  EXPECT_TRUE(ViewShown(offer, "HintView")) << "20 diamonds asked, none owned";
  EXPECT_EQ(offer["sections"]["save"]["diamond"], 0);
  EXPECT_EQ(offer["sections"]["battle"]["zombies"], 0) << "the last heart went with the last zombie";
  // The count is the number of the next revive, so 1 means none used yet. Showing the offer does
  // not raise it; the revive does, to 2 in victory.json.
  EXPECT_EQ(offer["sections"]["save"]["resurrectionCount"], 1);

  const auto won = Save("victory.json");
  // 2030 plus 200: the revive itself neither cost nor paid gold.
  EXPECT_EQ(won["gold"], 2230) << "the chapter's 200 on top";
  EXPECT_EQ(won["diamond"], 2);
  EXPECT_EQ(won["resurrectionCount"], 2) << "the next offer today asks the second price";
  // Gives -1 for a mission that is not in the save, to tell it from one with no progress.
  auto progress = [&won](int id) {
    const auto& missions = won["missionArray"];
    const auto it = std::find_if(missions.begin(), missions.end(), [id](const auto& m) { return m["id"] == id; });
    return it == missions.end() ? -1 : static_cast<int>((*it)["currProgress"]);
  };
  EXPECT_EQ(progress(4001), 1) << "the revive mission";
  EXPECT_EQ(progress(5001), 1) << "the video mission, for the one successful video";

  // The lost battle pays and counts nothing more, and leaves the chapter where it was.
  for (const char* file : {"defeat.json", "home.json"}) {
    SCOPED_TRACE(file);
    const auto save = Save(file);
    EXPECT_EQ(save["gold"], 2230);
    EXPECT_EQ(save["totalKillZombie"], 3);
    // Still 2, because an offer that lapses is not a revive.
    EXPECT_EQ(save["resurrectionCount"], 2);
  }
}

void BattleLoopEndToEnd::LeavingTheReplayedBattleFromTheSettingsComesHomeWithTheBattleHeld() {
  const auto home = Dump("home.json");
  EXPECT_TRUE(ViewShown(home, "HomeView"));
  for (const char* v : {"BattleView", "SettingView", "WinView", "ResurrectionView"})
    EXPECT_FALSE(ViewShown(home, v)) << v;
  // Going home hides the battle's view but leaves the battle itself paused behind it.
  EXPECT_EQ(home["sections"]["battle"]["paused"], true);
  EXPECT_EQ(home["sections"]["battle"]["zombies"], 0) << "the field was cleared";
  // The win in chapter 3 put it at 4; neither the defeat nor the abandoned replay moves it.
  EXPECT_EQ(home["sections"]["save"]["currPushLevel"], 4);
}

}  // namespace
