// The player's options file: round trip, its exact form, broken and unknown files
// falling back with a log line, the backup, the frame rate it asks for, and its
// place beside the save without touching it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include "automation_process.h"
#include "data/SaveFile.h"
#include "engine/core/log.h"
#include "app/options_applier.h"
#include "engine/platform/platform.h"
#include "engine/render/renderer.h"
#include "platform/PlayerOptions.h"
#include "test_world.h"

namespace {

using holdout::FrameCap;
using holdout::PlayerOptions;
namespace fs = std::filesystem;

// Runs the player's options through real files in the test's data folder: text is written or
// saved, loaded into a PlayerOptions object, and the values, log lines and bytes are compared. A
// second object does the reading after a save, so a value that comes back must have come from
// disk. Load has to precede Save, because Load gives the object its folder. The later tests hand
// the options to an OptionsApplier, together with a desktop and a renderer that only record what
// they are told and a clock kept in a plain number.
class OptionsTest : public holdout::testing::TestWorld {
 protected:
  fs::path File() const { return dataDir() / PlayerOptions::kFileName; }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // caller loads it. Binary mode keeps line ends as given, which the byte comparisons rely on.
  void Write(const std::string& text) { std::ofstream(File(), std::ios::binary) << text; }
  // Warnings logged since the mark that name the options file or say "options".
  std::vector<std::string> Warnings(size_t mark) {
    // The mark must be taken before the call under test. The search looks at text and not at
    // severity, and it keeps the log's order, so front() is the first matching line.
    std::vector<std::string> out;
    for (const std::string& line : engine::Log::CapturedSince(mark))
      if (line.find("options") != std::string::npos) out.push_back(line);
    return out;
  }
  // The reason is printed with each failure, since the same four checks serve both the first run
  // and the unreadable path.
  static void ExpectDefaults(const PlayerOptions& o, const std::string& why) {
    EXPECT_FLOAT_EQ(o.aimSensitivity(), 1.f) << why;
    EXPECT_EQ(o.frameCap(), FrameCap::Display) << why;
    EXPECT_FALSE(o.batterySaver()) << why;
    EXPECT_FALSE(o.fullScreen()) << why;
  }
};

TEST_F(OptionsTest, SavedOptionsComeBackAndTheFileHasItsForm) {
  PlayerOptions& o = PlayerOptions::Instance();
  o.Load(dataDir());
  ExpectDefaults(o, "first run");
  EXPECT_FALSE(fs::exists(File())) << "nothing is written until something changes";
  o.SetAimSensitivity(1.1f);
  o.SetFrameCap(FrameCap::Fps30);
  o.SetBatterySaver(true);
  o.SetFullScreen(true);
  ASSERT_TRUE(o.Save());
  // The whole text is compared, so entry order, indentation and the final newline all count. The
  // float nearest 1.1 is 1.10000002 when widened to double; the file must still show 1.1. The
  // frame cap is a string, not a number.
  EXPECT_EQ(holdout::testing::ReadWholeFile(File()),
            "{\n  \"version\": 1,\n  \"aimSensitivity\": 1.1,\n  \"frameCap\": \"30\",\n"
            "  \"batterySaver\": true,\n  \"fullScreen\": true\n}\n");

  // Loading into a separate object keeps the values set above from hiding a failed read.
  PlayerOptions again;
  again.Load(dataDir());
  EXPECT_FLOAT_EQ(again.aimSensitivity(), 1.1f);
  EXPECT_EQ(again.frameCap(), FrameCap::Fps30);
  EXPECT_TRUE(again.batterySaver());
  EXPECT_TRUE(again.fullScreen());
  // Fps30 went round above, so these two complete the caps. The object starts the loop at Fps30,
  // so each pass writes a cap that differs from the one in the file.
  for (FrameCap cap : {FrameCap::Fps60, FrameCap::Display}) {
    again.SetFrameCap(cap);
    ASSERT_TRUE(again.Save());
    PlayerOptions third;
    third.Load(dataDir());
    EXPECT_EQ(third.frameCap(), cap);
  }
}

TEST_F(OptionsTest, BrokenOrUnknownFilesFallBackWithALogLine) {
  struct Case {
    const char* name;
    std::string text;
    // What the option must be after the load: 1 when the file or entry is refused, or the nearer
    // limit when a number is out of range.
    float sensitivity;
    bool fullScreen;  // the entry that is fine in the partly broken cases
    // Text that the first matching log line must contain.
    const char* logged;
  };
  // Two kinds of fault are mixed here. When the text, its top level or its version cannot be used,
  // the whole file is dropped: the two version cases carry a sensitivity of 2 and a true flag, yet
  // 1 and false are expected. When only one entry is bad, the others stand: 9 becomes 4, 0 becomes
  // 0.25, "fast" becomes 1, and fullScreen stays true beside them.
  const Case cases[] = {
      {"not JSON", "{\"version\": 1, \"aimSens", 1.f, false, "not JSON"},
      {"empty", "", 1.f, false, "not JSON"},
      {"not an object", "[1, 2]", 1.f, false, "not a JSON object"},
      {"no version", "{\"aimSensitivity\": 2, \"fullScreen\": true}", 1.f, false, "no format version"},
      {"a later version", "{\"version\": 2, \"aimSensitivity\": 2, \"fullScreen\": true}", 1.f, false,
       "format version 2"},
      {"sensitivity not a number", "{\"version\": 1, \"aimSensitivity\": \"fast\", \"fullScreen\": true}", 1.f, true,
       "aimSensitivity \"fast\""},
      {"sensitivity too high", "{\"version\": 1, \"aimSensitivity\": 9, \"fullScreen\": true}", 4.f, true,
       "outside 0.25 to 4"},
      {"sensitivity too low", "{\"version\": 1, \"aimSensitivity\": 0, \"fullScreen\": true}", 0.25f, true,
       "outside 0.25 to 4"},
      {"unknown frame cap", "{\"version\": 1, \"frameCap\": \"120\", \"fullScreen\": true}", 1.f, true,
       "frameCap \"120\""},
      {"full screen not a flag", "{\"version\": 1, \"aimSensitivity\": 2, \"fullScreen\": \"yes\"}", 2.f, false,
       "fullScreen \"yes\""},
      {"unknown entry", "{\"version\": 1, \"aimSensitivity\": 2, \"fullScreen\": true, \"vsync\": 1}", 2.f, true,
       "\"vsync\" is not known"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the file of the one before. Nothing has been saved in this test, so no
    // backup can step in and the defaults are what remains.
    Write(c.text);
    // Taken inside the loop, so a line logged for an earlier case cannot satisfy this one.
    const size_t mark = engine::Log::CaptureSize();
    PlayerOptions o;
    o.Load(dataDir());
    EXPECT_FLOAT_EQ(o.aimSensitivity(), c.sensitivity);
    EXPECT_EQ(o.fullScreen(), c.fullScreen);
    // Holds for every case, because the only cap given is "120", which is refused.
    EXPECT_EQ(o.frameCap(), FrameCap::Display);
    const std::vector<std::string> lines = Warnings(mark);
    // Stops here on an empty list, as front() below needs at least one line.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(c.logged), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find(File().string()), std::string::npos) << "the log names the file: " << lines.front();
    EXPECT_EQ(holdout::testing::ReadWholeFile(File()), c.text) << "a broken file is left for its owner to see";
  }
  // An options path that is a folder cannot be read: the defaults, a log line, no stop.
  fs::remove(File());
  // The last case's file had to be removed first, since a folder cannot be made where a file of
  // that name stands.
  fs::create_directories(File());
  const size_t mark = engine::Log::CaptureSize();
  PlayerOptions o;
  o.Load(dataDir());
  ExpectDefaults(o, "unreadable");
  EXPECT_FALSE(Warnings(mark).empty());
  // The path is still a folder, so Save has nowhere to put its file and must return false.
  o.SetFullScreen(true);
  EXPECT_FALSE(o.Save()) << "a failed write is reported, not passed off as saved";
}

TEST_F(OptionsTest, ABrokenFileFallsBackToTheLastGoodOne) {
  PlayerOptions o;
  o.Load(dataDir());
  o.SetAimSensitivity(2.5f);
  ASSERT_TRUE(o.Save());
  // Two saves with different values are needed. The first leaves 2.5 in the file, the second moves
  // that to the backup and writes 3.
  o.SetAimSensitivity(3.f);
  ASSERT_TRUE(o.Save());  // the 2.5 file is the backup now
  Write("{\"version\": 1, \"aimSensitivity\":");
  const size_t mark = engine::Log::CaptureSize();
  PlayerOptions again;
  again.Load(dataDir());
  // The value tells the sources apart: 2.5 comes from the backup, 1 would be the default, and 3
  // was in the file that Write has just replaced.
  EXPECT_FLOAT_EQ(again.aimSensitivity(), 2.5f);
  const auto lines = Warnings(mark);
  // One line for the broken file, then one for the backup taken in its place. The exact count also
  // guards the index below.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("last good options"), std::string::npos) << lines[1];
}

TEST_F(OptionsTest, LivesBesideTheSaveAndNeverTouchesIt) {
  const std::string save = "{\"gold\": 12}";
  std::ofstream(dataDir() / "GameSave.txt", std::ios::binary) << save;
  PlayerOptions o;
  o.Load(dataDir());
  o.SetBatterySaver(true);
  ASSERT_TRUE(o.Save());
  // A second save with another value, so that a backup is made and the listing below covers it
  // too.
  o.SetBatterySaver(false);
  ASSERT_TRUE(o.Save());
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dataDir())) names.insert(e.path().filename().string());
  // The set is compared whole, so a temporary file left behind by saving would fail the test as
  // well.
  EXPECT_EQ(names, (std::set<std::string>{"GameSave.txt", "options.json", "options.json.bak"}));
  EXPECT_EQ(holdout::testing::ReadWholeFile(dataDir() / "GameSave.txt"), save);
}

TEST_F(OptionsTest, ValuesAreClampedAndOnlyChangesCount) {
  PlayerOptions o;
  o.Load(dataDir());
  // Later checks count from here, so the test does not depend on the number Load leaves.
  const auto start = o.revision();
  o.SetAimSensitivity(100.f);
  EXPECT_FLOAT_EQ(o.aimSensitivity(), PlayerOptions::kMaxAimSensitivity);
  o.SetAimSensitivity(-1.f);
  EXPECT_FLOAT_EQ(o.aimSensitivity(), PlayerOptions::kMinAimSensitivity);
  // NaN compares false with both limits, so a clamp made of comparisons alone would let it
  // through. It must leave the value and the revision as they are.
  o.SetAimSensitivity(NAN);
  EXPECT_FLOAT_EQ(o.aimSensitivity(), PlayerOptions::kMinAimSensitivity);
  // Two changes were counted: 100 stored as the maximum, then -1 stored as the minimum. The NaN
  // call adds none.
  EXPECT_EQ(o.revision(), start + 2);
  o.SetFullScreen(false);
  o.SetFrameCap(FrameCap::Display);
  EXPECT_EQ(o.revision(), start + 2) << "setting what is already set is no change";

  ASSERT_TRUE(o.SaveIfChanged());
  ASSERT_TRUE(fs::exists(File()));
  // Removing the file makes a second write visible. SaveIfChanged must return true without
  // bringing the file back, so true means nothing is left unsaved, not that a write took place.
  fs::remove(File());
  EXPECT_TRUE(o.SaveIfChanged());
  EXPECT_FALSE(fs::exists(File())) << "nothing changed since the last save";

  PlayerOptions never;
  never.SetFullScreen(true);
  EXPECT_FALSE(never.Save()) << "no folder was ever loaded";
}

TEST_F(OptionsTest, TargetFrameRate) {
  struct Case {
    FrameCap cap;
    bool battery;
    int display;
    int expected;
  };
  // The result is the lowest of the cap, the display's rate and, with the battery saver on, 30.
  // Fps60 on a 50 Hz display gives 50, Display on 144 Hz with the saver gives 30, and Fps30 on 24
  // Hz gives 24. A display rate of 0 counts as 60.
  const Case cases[] = {
      {FrameCap::Fps30, false, 60, 30},     {FrameCap::Fps60, false, 60, 60},  {FrameCap::Display, false, 60, 60},
      {FrameCap::Display, false, 144, 144}, {FrameCap::Fps60, false, 144, 60}, {FrameCap::Display, false, 0, 60},
      {FrameCap::Fps60, false, 50, 50},     {FrameCap::Fps60, true, 60, 30},   {FrameCap::Display, true, 144, 30},
      {FrameCap::Fps30, true, 24, 24},
  };
  for (const Case& c : cases) {
    // No Load is needed: the setters and the rate work without a folder.
    PlayerOptions o;
    o.SetFrameCap(c.cap);
    o.SetBatterySaver(c.battery);
    EXPECT_EQ(o.TargetFrameRate(c.display), c.expected)
        << int(c.cap) << " battery " << c.battery << " display " << c.display;
    EXPECT_FLOAT_EQ(o.renderScale(), c.battery ? PlayerOptions::kBatterySaverRenderScale : 1.f);
  }
}

TEST_F(OptionsTest, TheProcessWideSetIsDroppedWithTheWorld) {
  // The 3 is never saved, so after Restart only an object that outlived the world could still hold
  // it.
  PlayerOptions::Instance().SetAimSensitivity(3.f);
  Restart();
  EXPECT_FLOAT_EQ(PlayerOptions::Instance().aimSensitivity(), 1.f);
}

// The executable at start-up: a broken options file costs neither the run nor the save.
TEST_F(OptionsTest, TheGameStartsOnABrokenOptionsFileAndKeepsTheSave) {
  Write("{\"version\": 1, \"frameCap\": ");
  const auto first = holdout::testing::RunGame({"--headless", "--frames", "5", "--data-dir", dataDir().string()});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.err.find("options.json\": it is not JSON"), std::string::npos) << first.err;
  const std::string save = holdout::testing::ReadWholeFile(dataDir() / "GameSave.txt");
  ASSERT_FALSE(save.empty()) << "the first run saved";
  // The options file is still the broken one, so this run has to cope with it and read the save at
  // the same time.
  const auto second = holdout::testing::RunGame({"--headless", "--frames", "5", "--data-dir", dataDir().string()});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(fs::exists(dataDir() / "GameSave.txt"));
  EXPECT_EQ(second.err.find("could not be used"), std::string::npos) << "the save was read as it is\n" << second.err;
}

// A desktop that records what the options asked of it.
class FakeDesktop final : public engine::IPlatform {
 public:
  bool PumpEvents(engine::Input&) override { return true; }
  glm::ivec2 DrawableSize() const override { return {640, 1136}; }
  void Vibrate(int, double) override {}
  std::filesystem::path PrefPath() override { return {}; }
  void SetFullscreen(bool on) override { fullscreen_ = on; }
  bool fullscreen() const override { return fullscreen_; }
  int DisplayRefreshRate() const override { return rate; }
  // Each request is recorded, refused ones included. Interval 0 is granted in every case; others
  // fail when vsyncWorks is false.
  bool SetSwapInterval(int frames) override {
    intervals.push_back(frames);
    return frames == 0 || vsyncWorks;
  }
  // Read at each call, so a test can change the display's rate while an applier is running.
  int rate = 60;
  bool vsyncWorks = true;
  std::vector<int> intervals;
  bool fullscreen_ = false;
};

class ScaleRecorder final : public engine::Renderer {
 public:
  bool SaveScreenshot(const std::filesystem::path&) override { return false; }
  bool drawsPixels() const override { return true; }
  void SetSceneScale(float s) override { scale = s; }
  // Starts at -1, which no test expects, so a scale of 1 proves that the applier set it.
  float scale = -1;
};

// Tests change options and desktop after Make, and the applier must see those changes. All three
// members outlive the applier, which is a local in each test.
class OptionsApplierTest : public OptionsTest {
 protected:
  // Loads first, so that the applier can save into the data folder. Each clock reading moves time
  // on by a millisecond and a sleep adds its full length, so pacing code sees time pass at once.
  holdout::OptionsApplier Make(holdout::OptionsApplier::Scope scope) {
    options.Load(dataDir());
    // A clock that never waits, so the tests do not sleep.
    return holdout::OptionsApplier(
        options, desktop, world(), scope,
        holdout::FramePacer([this] { return now += 0.001; }, [this](double s) { now += s; }));
  }
  PlayerOptions options;
  FakeDesktop desktop;
  double now = 0;
};

TEST_F(OptionsApplierTest, TheCapPicksVsyncWhereTheDisplayRateAllowsIt) {
  struct Case {
    int display;
    FrameCap cap;
    bool battery, vsyncWorks;
    int target, interval;
  };
  // Vsync is used when the display rate is a whole multiple of the target, and the interval is the
  // quotient: 60 / 30 gives 2 and 120 / 60 gives 2. 144 / 60 is 2.4, so the interval is 0 and the
  // pacer takes over. An unknown rate of 0 and a refused interval also end at 0.
  const Case cases[] = {
      {60, FrameCap::Display, false, true, 60, 1}, {60, FrameCap::Fps30, false, true, 30, 2},
      {120, FrameCap::Fps60, false, true, 60, 2},  {144, FrameCap::Fps60, false, true, 60, 0},
      {144, FrameCap::Display, true, true, 30, 0}, {60, FrameCap::Fps60, true, true, 30, 2},
      {0, FrameCap::Display, false, true, 60, 0},  {60, FrameCap::Fps60, false, false, 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.display) + " Hz, cap " + std::to_string(int(c.cap)));
    // Clears the recorded intervals as well as the flags, so that back() below belongs to this
    // case.
    desktop = FakeDesktop();
    desktop.rate = c.display;
    desktop.vsyncWorks = c.vsyncWorks;
    holdout::OptionsApplier applier = Make({true, true});
    options.SetFrameCap(c.cap);
    options.SetBatterySaver(c.battery);
    applier.BeforeFrame();
    EXPECT_EQ(applier.pacer().target(), c.target);
    EXPECT_EQ(applier.swapInterval(), c.interval);
    ASSERT_FALSE(desktop.intervals.empty());
    // The last request counts, not the first: where vsync is refused, the display must end up at
    // interval 0.
    EXPECT_EQ(desktop.intervals.back(), c.interval);
    EXPECT_EQ(applier.pacer().limiting(), c.interval == 0) << "the pacer holds the rate where vsync cannot";
  }
}

TEST_F(OptionsApplierTest, ChangesReachTheWindowAndRendererAndF11IsRemembered) {
  auto& renderer = world().AddSystem<ScaleRecorder>();
  holdout::OptionsApplier applier = Make({true, true});
  applier.BeforeFrame();
  EXPECT_FLOAT_EQ(renderer.scale, 1.f);
  EXPECT_FALSE(desktop.fullscreen());

  options.SetBatterySaver(true);
  options.SetFullScreen(true);
  applier.BeforeFrame();
  EXPECT_FLOAT_EQ(renderer.scale, PlayerOptions::kBatterySaverRenderScale);
  EXPECT_TRUE(desktop.fullscreen());
  EXPECT_EQ(applier.pacer().target(), 30);

  // Changes the window without going through the options, so the two now disagree. BeforeFrame
  // must take the window's state into the options rather than force full screen back on.
  desktop.SetFullscreen(false);  // F11
  applier.BeforeFrame();
  EXPECT_FALSE(options.fullScreen());
  // Read back from disk. The test never calls Save itself, so both values can only have been
  // written by the applier.
  PlayerOptions saved;
  saved.Load(dataDir());
  EXPECT_FALSE(saved.fullScreen()) << "the toggle is saved";
  EXPECT_TRUE(saved.batterySaver()) << "with the options changed before it";

  // The window moved to a 50 Hz display: the cap is looked at again.
  options.SetBatterySaver(false);
  applier.BeforeFrame();
  EXPECT_EQ(applier.pacer().target(), 60);
  desktop.rate = 50;
  // The new rate need not be noticed on the very next frame, only within these 60.
  for (int i = 0; i < 60; ++i) applier.BeforeFrame();
  EXPECT_EQ(applier.pacer().target(), 50);
}

TEST_F(OptionsApplierTest, ScriptedRunsKeepTheirWindowAndPace) {
  auto& renderer = world().AddSystem<ScaleRecorder>();
  holdout::OptionsApplier applier = Make({false, false});
  options.SetFullScreen(true);
  options.SetBatterySaver(true);
  applier.BeforeFrame();
  applier.AfterFrame();
  EXPECT_FALSE(desktop.fullscreen());
  EXPECT_TRUE(desktop.intervals.empty());
  // The target stays 0 and no swap interval was requested, so the run's speed is left alone.
  EXPECT_EQ(applier.pacer().target(), 0);
  EXPECT_FLOAT_EQ(renderer.scale, PlayerOptions::kBatterySaverRenderScale) << "the picture still follows the option";
}

}  // namespace
