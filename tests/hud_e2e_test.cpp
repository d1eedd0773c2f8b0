// The executable plays the battle-loop screens' end-to-end scripts headless, through
// taps, drags and the back key only, and their dumps must show what a player cannot
// see in a screenshot: whether the battle was paused, what went into the save and
// which gun was in hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "automation_process.h"
#include "test_world.h"

namespace {

namespace fs = std::filesystem;
using holdout::testing::ReadWholeFile;
using holdout::testing::RunGame;

class HudEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Runs `script` (a path from tests/) on a fresh data folder, or on the NAME.data/
  // folder beside it when there is one.
  void Play(const std::string& script, std::vector<std::string> extra = {}) {
    dir_ = holdout::testing::MakeTempDir("hud-e2e");
    const fs::path path = holdout::testing::FixturesDir().parent_path() / script;
    const fs::path seed = fs::path(path).replace_extension(".data");
    if (fs::is_directory(seed)) fs::copy(seed, dir_ / "data");
    std::vector<std::string> args{"--headless",
                                  "--script",
                                  path.string(),
                                  "--data-dir",
                                  (dir_ / "data").string(),
                                  "--screenshot-dir",
                                  (dir_ / "out").string(),
                                  "--frames",
                                  "216000"};
    args.insert(args.end(), extra.begin(), extra.end());
    // The battle's drawing compiles shaders in Mesa's software driver, whose leaks at exit
    // the sanitizer build cannot attribute; the in-process HUD tests keep the leak check.
    const auto run = RunGame(args, {{"LSAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  nlohmann::json Dump(const std::string& file) { return nlohmann::json::parse(ReadWholeFile(dir_ / "out" / file)); }
  nlohmann::json Battle(const std::string& file) { return Dump(file)["sections"]["battle"]; }
  nlohmann::json Save(const std::string& file) { return Dump(file)["sections"]["save"]; }

 private:
  fs::path dir_;
};

TEST_F(HudEndToEnd, TheShopAndTheSettingsHoldTheBattleWhileOpenAndTheSwitchesAreSaved) {
  ASSERT_NO_FATAL_FAILURE(Play("e2e/hud_panels.jsonl"));
  struct Expect {
    const char* dump;
    bool paused;
    bool sound;
  };
  for (const Expect e : {Expect{"shop_open.json", true, true}, Expect{"shop_closed.json", false, true},
                         Expect{"settings_open.json", true, false}, Expect{"settings_closed.json", false, false},
                         Expect{"home.json", true, false}}) {
    SCOPED_TRACE(e.dump);
    EXPECT_EQ(Battle(e.dump)["paused"], e.paused);
    EXPECT_EQ(Save(e.dump)["openSound"], e.sound);
    EXPECT_EQ(Save(e.dump)["openVibrate"], e.sound);
  }
}

TEST_F(HudEndToEnd, TheTrialGunComesWithASuccessfulVideoAndAFailedOneKeepsTheBattleWaiting) {
  ASSERT_NO_FATAL_FAILURE(Play("e2e/trial_offer.jsonl"));
  struct Expect {
    const char* dump;
    bool paused;
    int inHand;
  };
  for (const Expect e : {Expect{"trial_offer.json", true, 130100}, Expect{"trial_taken.json", false, 140200},
                         Expect{"trial_failed.json", true, 130100}, Expect{"trial_declined.json", false, 130100}}) {
    SCOPED_TRACE(e.dump);
    const auto b = Battle(e.dump);
    EXPECT_EQ(b["chapter"], 3);
    EXPECT_EQ(b["paused"], e.paused);
    EXPECT_EQ(b["gun"]["inHand"], e.inHand);
  }
  EXPECT_EQ(Save("trial_taken.json")["selectedGunId"], 130100) << "the trial gun is lent, not chosen";
}

TEST_F(HudEndToEnd, WithAHostThatNeverAnswersTheGameReleasesItselfAfterThirtySecondsAndPlaysOn) {
  ASSERT_NO_FATAL_FAILURE(Play("fixtures/hud/video_never.jsonl", {"--ad-result", "never"}));
  EXPECT_EQ(Battle("pending.json")["paused"], true);
  EXPECT_EQ(Battle("released.json")["paused"], false);
  const auto usable = Battle("usable.json");
  EXPECT_EQ(usable["paused"], false);
  EXPECT_EQ(usable["gun"]["isAuto"], true) << "the fire-mode button took the tap";
  EXPECT_EQ(usable["gun"]["inHand"], 130100) << "no minigun without a video";
}

}  // namespace
