// The command line: parsing, its errors, and the executable's behaviour without a script.
#include <gtest/gtest.h>

#include <sstream>

#include "app/app.h"
#include "app/app_options.h"
#include "automation_process.h"
#include "picture.h"
#include "test_world.h"

namespace {

using holdout::AppOptions;
using holdout::ParseCommandLine;
using holdout::testing::RunGame;

// Tests the command line at three depths: ParseCommandLine called directly, RunApp with hooks
// supplied by the test, and the built executable run as a child process. Parse serves the first,
// collecting the exit code, the options and both output streams in a Parsed. The CliApp fixture
// serves the other two with a temporary folder per test. Across all three, exit code 2 stands for
// bad arguments and 1 for a run that fails.
struct Parsed {
  // Empty means the run may go ahead with the options. A value of 0 is still a request to exit, as
  // --help shows, so the tests ask whether it is set before they read it.
  std::optional<int> exit;
  AppOptions options;
  std::string out, err;
};

// Puts a program name in front, as main receives it. The argv pointers refer to the strings in
// args, so they are collected only after the insert, which may move those strings.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "holdout");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  Parsed p;
  std::ostringstream out, err;
  p.exit = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &p.options, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(CliParse, ReadsEveryOption) {
  const auto dir = holdout::testing::MakeTempDir("cli");
  // The parser refuses an asset folder or script that does not exist, so both are made first. The
  // unnamed stream closes at the end of the statement, leaving the file complete before parsing.
  // The data and screenshot folders need not exist.
  std::ofstream(dir / "s.jsonl") << "{\"do\":\"quit\"}\n";
  const Parsed p = Parse({"--headless",
                          "--data-dir",
                          "d",
                          "--assets",
                          dir.string(),
                          "--seed",
                          "42",
                          "--fixed-dt",
                          "0.02",
                          "--frames",
                          "10",
                          "--script",
                          (dir / "s.jsonl").string(),
                          "--screenshot-dir",
                          "shots",
                          "--screen",
                          "320x568",
                          "--window-scale",
                          "0.5",
                          "--ad-result",
                          "never",
                          "--log-level",
                          "warn"});
  ASSERT_FALSE(p.exit) << p.err;
  const AppOptions& o = p.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.assetRoot, dir);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_DOUBLE_EQ(*o.fixedDt, 0.02);
  EXPECT_EQ(o.frames, 10);
  EXPECT_EQ(o.script, dir / "s.jsonl");
  EXPECT_EQ(o.screenshotDir, "shots");
  EXPECT_EQ(o.screen, glm::ivec2(320, 568));
  EXPECT_FLOAT_EQ(*o.windowScale, 0.5f);
  EXPECT_EQ(o.adResult, holdout::AdResult::Never);
  EXPECT_EQ(o.logLevel, engine::LogLevel::Warn);
  std::filesystem::remove_all(dir);
}

TEST(CliParse, DefaultsPickTheRunMode) {
  const Parsed windowed = Parse({});
  ASSERT_FALSE(windowed.exit);
  EXPECT_FALSE(windowed.options.fixedStep());
  EXPECT_FALSE(windowed.options.seed);
  EXPECT_EQ(windowed.options.screen, glm::ivec2(640, 1136));
  EXPECT_EQ(windowed.options.adResult, holdout::AdResult::Succ);

  // Headless alone switches to fixed steps of 1/60 second; a window gets them only when --fixed-dt
  // is given, as the last case shows.
  const Parsed headless = Parse({"--headless"});
  ASSERT_FALSE(headless.exit);
  EXPECT_TRUE(headless.options.fixedStep());
  EXPECT_DOUBLE_EQ(headless.options.step(), 1.0 / 60.0);

  const Parsed steppedWindow = Parse({"--fixed-dt", "0.05"});
  EXPECT_TRUE(steppedWindow.options.fixedStep());
}

TEST(CliParse, BadArgumentsExitTwoNamingTheProblem) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* mentions;
  };
  // Numbers must fit and be consumed whole: "640x1136px" fails on its tail and the twenty-digit
  // seed exceeds 64 bits. A step of 0.5 is too long, though 0.05 is accepted elsewhere in these
  // tests. The case of --resources alone must name --check-data, the option it depends on.
  const Case cases[] = {
      {"unknown option", {"--bogus"}, "--bogus"},
      {"stray argument", {"extra"}, "extra"},
      {"screen without x", {"--screen", "640"}, "--screen"},
      {"screen zero side", {"--screen", "0x100"}, "--screen"},
      {"screen trailing text", {"--screen", "640x1136px"}, "--screen"},
      {"negative seed", {"--seed", "-3"}, "--seed"},
      {"seed out of range", {"--seed", "99999999999999999999"}, "--seed"},
      {"zero step", {"--fixed-dt", "0"}, "--fixed-dt"},
      {"step too long", {"--fixed-dt", "0.5"}, "--fixed-dt"},
      {"step not a number", {"--fixed-dt", "fast"}, "--fixed-dt"},
      {"negative frames", {"--frames", "-1"}, "--frames"},
      {"ad result", {"--ad-result", "maybe"}, "--ad-result"},
      {"log level", {"--log-level", "loud"}, "--log-level"},
      {"missing assets", {"--assets", "/nonexistent/holdout-assets"}, "--assets"},
      {"missing script", {"--script", "/nonexistent/holdout.jsonl"}, "--script"},
      {"resources alone", {"--resources"}, "--check-data"},
      {"missing value", {"--seed"}, "--seed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed p = Parse(c.args);
    // Stops the case when parsing succeeded, since the next line dereferences the optional.
    ASSERT_TRUE(p.exit);
    EXPECT_EQ(*p.exit, holdout::kExitBadArguments);
    EXPECT_NE(p.err.find(c.mentions), std::string::npos) << p.err;
  }
}

TEST(CliParse, HelpAndVersionExitZero) {
  const Parsed help = Parse({"--help"});
  ASSERT_TRUE(help.exit);
  EXPECT_EQ(*help.exit, 0);
  for (const char* option : {"--headless", "--script", "--screenshot-dir", "--ad-result", "--check-data"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  const Parsed version = Parse({"--version"});
  ASSERT_TRUE(version.exit);
  EXPECT_EQ(*version.exit, 0);
  // The version text is compared whole and on the standard output, so nothing else may be printed
  // there.
  EXPECT_EQ(version.out, std::string("holdout ") + holdout::kVersion + "\n");
}

TEST(CliParse, ScreenSizes) {
  EXPECT_EQ(holdout::ParseScreenSize("640x1136"), glm::ivec2(640, 1136));
  EXPECT_EQ(holdout::ParseScreenSize("1X2"), glm::ivec2(1, 2));
  // Signs and inner spaces are refused although common number parsers accept a leading sign. A
  // side of 16385 is too large, and a third number after a second x is not ignored.
  for (const char* bad : {"", "x", "640x", "x1136", "-1x5", "+1x5", "16385x10", "6 40x1136", "640x1136x2"})
    EXPECT_FALSE(holdout::ParseScreenSize(bad)) << bad;
}

// The app's seams: the hooks are what the game fills in.
class CliApp : public ::testing::Test {
 protected:
  void SetUp() override { dir = holdout::testing::MakeTempDir("cliapp"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(CliApp, CheckDataCallsTheHookWithTheAssetRootAndReturnsItsCode) {
  AppOptions o;
  o.assetRoot = dir;
  o.checkData = true;
  o.resources = true;
  std::string seenRoot;
  bool seenResources = false;
  holdout::AppHooks hooks;
  // The folder is empty, so the result can come only from this hook. Its return value has to
  // become that of RunApp, and its text has to reach the stream the caller passed in.
  hooks.checkData = [&](const std::string& root, bool resources, std::ostream& out) {
    seenRoot = root;
    seenResources = resources;
    out << "Config/chapter row 3: bad\n";
    return 1;
  };
  std::ostringstream out, err;
  EXPECT_EQ(holdout::RunApp(o, hooks, out, err), 1);
  EXPECT_EQ(seenRoot, dir.string());
  EXPECT_TRUE(seenResources);
  EXPECT_EQ(out.str(), "Config/chapter row 3: bad\n");
}

TEST_F(CliApp, AGameThatFailsToStartExitsOneWithItsReason) {
  AppOptions o;
  o.headless = true;
  // The real assets are used so that the run gets as far as startGame, and the failure is the one
  // the hook reports.
  o.assetRoot = holdout::testing::AssetRoot();
  o.dataDir = dir / "data";
  holdout::AppHooks hooks;
  hooks.startGame = [](holdout::AppServices&, std::string* error) {
    *error = "Config/chapter: missing";
    return false;
  };
  std::ostringstream out, err;
  EXPECT_EQ(holdout::RunApp(o, hooks, out, err), 1);
  EXPECT_NE(err.str().find("Config/chapter: missing"), std::string::npos);
}

TEST_F(CliApp, AMissingResourceFolderIsReported) {
  AppOptions o;
  o.headless = true;
  o.dataDir = dir / "data";
  // Options filled in by hand skip the parser's own check of --assets, so RunApp has to notice the
  // missing folder itself. It then returns 1, not the 2 of a bad argument.
  o.assetRoot = dir / "no-such-assets";
  std::ostringstream out, err;
  EXPECT_EQ(holdout::RunApp(o, {}, out, err), 1);
  EXPECT_NE(err.str().find("no-such-assets"), std::string::npos);
}

// The real executable, as scripts/run starts it with no display.
TEST_F(CliApp, HeadlessRunEndsByItselfWithASummaryAndALogFile) {
  const auto r = RunGame({"--headless", "--data-dir", (dir / "data").string(), "--log-level", "info"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("frames"), std::string::npos) << r.out;
  const std::string log = holdout::testing::ReadWholeFile(dir / "data" / "holdout.log");
  // No seed was passed and the parsed option stays empty by default, so the run itself falls back
  // to 1 and logs it.
  EXPECT_NE(log.find("seed 1"), std::string::npos) << log;
}

TEST_F(CliApp, FramesAndSeedReachTheRun) {
  const auto r = RunGame(
      {"--headless", "--data-dir", (dir / "data").string(), "--frames", "30", "--seed", "7", "--fixed-dt", "0.05"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // 30 frames of 0.05 seconds make 1.50 seconds, which shows that both options took effect.
  EXPECT_NE(r.out.find("30 frames, 1.50 s"), std::string::npos) << r.out;
  EXPECT_NE(holdout::testing::ReadWholeFile(dir / "data" / "holdout.log").find("seed 7"), std::string::npos);
}

TEST_F(CliApp, WindowNobodyCanSeeEndsByItself) {
  // Without a display SDL lands on its offscreen driver; such a run must not run forever.
  const auto r = RunGame({"--data-dir", (dir / "data").string()},
                         {{"SDL_VIDEODRIVER", "offscreen"}, {"LSAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The space in front keeps a longer number such as 1180 from matching.
  EXPECT_NE(r.out.find(" 180 frames"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("cannot be seen"), std::string::npos) << r.err;
}

TEST_F(CliApp, ShowcaseRendersOffscreenWhenHeadless) {
  // Turning off leak detection keeps LeakSanitizer, where it is built in, from changing the exit
  // code over memory still held at exit.
  const auto r = RunGame({"--showcase", "--headless", "--frames", "3", "--screenshot-dir", dir.string()},
                         {{"LSAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto pic = holdout::testing::LoadPicture(dir / "showcase.png");
  ASSERT_TRUE(pic) << "showcase.png is not a PNG image";
  ASSERT_EQ(pic->width, 640);
  ASSERT_EQ(pic->height, 1136);
  // The battle screen of the showcase: dark bars, the orange pause button, and the
  // selected gun's icon lit in the accent colour while the others stay grey.
  struct Probe {
    const char* what;
    int x, y;
    glm::ivec3 colour;
  };
  // Coordinates are pixels with y counted down from the top: the top bar is probed at 20 and the
  // bottom bar at 1120 of 1136. The two gun icons lie on the same row and must differ in colour,
  // which proves that the selection is drawn.
  const Probe probes[] = {
      {"pause button", 600, 45, {241, 171, 60}},    {"top bar", 320, 20, {48, 49, 57}},
      {"bottom bar", 60, 1120, {27, 30, 33}},       {"selected rifle icon", 178, 1050, {241, 171, 60}},
      {"shotgun icon", 290, 1050, {153, 158, 168}},
  };
  for (const Probe& p : probes) {
    const glm::ivec3 c = pic->At(p.x, p.y);
    EXPECT_TRUE(holdout::testing::Near(c, p.colour)) << p.what << " shows " << c.x << "," << c.y << "," << c.z;
  }
}

TEST_F(CliApp, ExecutableRejectsBadArgumentsWithExitTwo) {
  const auto r = RunGame({"--headless", "--screen", "big"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--screen"), std::string::npos) << r.err;
  // The complaint belongs on the error stream alone, so a caller that reads standard output gets
  // nothing to misread.
  EXPECT_TRUE(r.out.empty());
}

TEST_F(CliApp, HeadlessDataFolderFollowsXdgDataHome) {
  // No --data-dir is given, so the folder is derived from the environment. A headless run keeps
  // its files in a headless folder of its own under Holdout.
  const auto r = RunGame({"--headless", "--frames", "1"}, {{"XDG_DATA_HOME", (dir / "xdg").string()}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "xdg" / "Holdout" / "headless" / "holdout.log"));
}

}  // namespace
