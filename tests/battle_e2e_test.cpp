// The executable plays tests/e2e/battle_start.jsonl headless: the first battle from the
// start button, two drags on the aiming pad and the back key. Its dumps must show the
// view turned by the drags and never past the limits of the aim.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "automation_process.h"
#include "test_world.h"

namespace {

namespace fs = std::filesystem;
using holdout::testing::ReadWholeFile;
using holdout::testing::RunGame;

TEST(BattleEndToEnd, TheAimingPadTurnsTheViewWithinItsLimits) {
  const fs::path dir = holdout::testing::MakeTempDir("battle-e2e");
  const fs::path script = holdout::testing::FixturesDir().parent_path() / "e2e" / "battle_start.jsonl";
  const auto run = RunGame({"--headless", "--script", script.string(), "--data-dir", (dir / "data").string(),
                            "--screenshot-dir", (dir / "out").string(), "--frames", "3600"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto battle = [&dir](const char* file) {
    return nlohmann::json::parse(ReadWholeFile(dir / "out" / file))["sections"]["battle"];
  };
  struct Expect {
    const char* dump;
    float yaw;    // from the placement's
    float pitch;  // from the placement's
    bool paused;
  };
  // The small drag moves the sight (90, -67.5) after the drag threshold; the large one
  // pushes it into the box's corner: 10 degrees of yaw, 12.5 of pitch at most.
  const Expect expected[] = {{"battle_start.json", 0.f, 0.f, false},
                             {"battle_aim_small.json", 4.5f, 3.375f, false},
                             {"battle_aim_edge.json", 10.f, -12.5f, false},
                             {"battle_back.json", 10.f, -12.5f, true}};
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.dump);
    const auto b = battle(e.dump);
    const auto& cam = b["camera"];
    const float yaw0 = cam["placementYaw"], pitch0 = cam["placementPitch"];
    const float yaw = cam["pivotYaw"], pitch = cam["cameraPitch"];
    EXPECT_EQ(b["scene"], "Map_Street");
    EXPECT_EQ(b["paused"], e.paused);
    EXPECT_NEAR(yaw - yaw0, e.yaw, 1e-3f);
    EXPECT_NEAR(pitch - pitch0, e.pitch, 1e-3f);
    EXPECT_LE(std::abs(yaw - yaw0), 10.f + 1e-4f);
    EXPECT_LE(std::abs(pitch - pitch0), 12.5f + 1e-4f);
    EXPECT_NEAR(static_cast<float>(cam["playerYaw"]), yaw, 1e-4f) << "the rig turns with the view";
    EXPECT_LE(std::abs(static_cast<float>(cam["gunParentPitch"])), 11.01f);
    EXPECT_EQ(b["gun"]["model"], "R1895");
  }
  fs::remove_all(dir);
}

}  // namespace
