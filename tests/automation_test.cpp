// The automation runner: script parsing, the frame cost of each command, clocks,
// log and UI expectations, dumps, screenshots and exit codes, in-process and
// through the real executable.
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <chrono>
#include <fstream>

#include "app/automation.h"
#include "app/automation_ui.h"
#include "app/demo_widgets.h"
#include "app/main_loop.h"
#include "automation_process.h"
#include "picture.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/renderer.h"
#include "engine/resources/instantiate.h"
#include "engine/ui/ui.h"
#include "platform/DesktopHostAnswers.h"
#include "test_world.h"

namespace {

namespace am = holdout::automation;
using holdout::testing::ReadWholeFile;
using holdout::testing::RunGame;
using holdout::testing::TestWorld;

// Parses a script that a test takes to be valid. A function that returns a value cannot use
// ASSERT, so a parse error is recorded as a failure and an empty script comes back, which lets the
// caller carry on without touching an empty optional. The name "t.jsonl" is the one that later
// shows up in messages such as "t.jsonl:3: expect failed".
am::Script MustParse(const std::string& text) {
  am::ParseError error;
  auto script = am::ParseScript(text, "t.jsonl", &error);
  EXPECT_TRUE(script) << error.line << ": " << error.message;
  return script ? *script : am::Script{};
}

// --- parsing --------------------------------------------------------------

TEST(AutomationParse, ReadsEveryCommandAndKeepsLineNumbers) {
  const std::string text =
      "# a comment\n"
      "\n"
      "{\"do\":\"frames\",\"n\":3}\r\n"
      "  // another comment\n"
      "{\"do\":\"wait\",\"seconds\":0.5}\n"
      "{\"do\":\"tap\",\"target\":\"HomeView/Btn_StartGame\"}\n"
      "{\"do\":\"tap\",\"at\":[10,20.5]}\n"
      "{\"do\":\"press\",\"at\":[1,2]}\n"
      "{\"do\":\"move\",\"to\":[3,4],\"steps\":5}\n"
      "{\"do\":\"release\"}\n"
      "{\"do\":\"drag\",\"target\":\"Knob\",\"by\":[0,-40],\"steps\":4}\n"
      "{\"do\":\"key\",\"key\":\"back\"}\n"
      "{\"do\":\"clock\",\"set\":\"2026-12-24T00:00:05+01:00\"}\n"
      "{\"do\":\"clock\",\"advance\":-30}\n"
      "{\"do\":\"ad\",\"answer\":\"AdsSucc\"}\n"
      "{\"do\":\"expect\",\"target\":\"txt_Wave\",\"text\":\"Wave 1/3\"}\n"
      "{\"do\":\"expect\",\"target\":\"txt_Wave\",\"textMatches\":\"Wave \\\\d/3\"}\n"
      "{\"do\":\"expect\",\"target\":\"HintView\",\"active\":false}\n"
      "{\"do\":\"expect\",\"log\":\"start\"}\n"
      "{\"do\":\"dump\",\"file\":\"a.json\"}\n"
      "{\"do\":\"screenshot\",\"file\":\"a.png\"}\n"
      "{\"do\":\"quit\"}";
  const am::Script s = MustParse(text);
  ASSERT_EQ(s.commands.size(), 19u);
  std::vector<int> lines;
  for (const auto& c : s.commands) lines.push_back(c.line);
  EXPECT_EQ(lines, (std::vector<int>{3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}));

  // std::get throws when the variant holds another type, so each of these lines also checks that
  // the command was parsed into the right kind of action.
  EXPECT_EQ(std::get<am::Frames>(s.commands[0].action).n, 3);
  EXPECT_DOUBLE_EQ(std::get<am::Wait>(s.commands[1].action).seconds, 0.5);
  EXPECT_EQ(std::get<am::Tap>(s.commands[2].action).target, "HomeView/Btn_StartGame");
  EXPECT_EQ(std::get<am::Tap>(s.commands[3].action).at, glm::vec2(10, 20.5f));
  EXPECT_EQ(std::get<am::Move>(s.commands[5].action).steps, 5);
  const auto& drag = std::get<am::Drag>(s.commands[7].action);
  EXPECT_EQ(drag.by, glm::vec2(0, -40));
  EXPECT_EQ(drag.steps, 4);
  // Formatting the parsed instant again shows that the +01:00 offset was kept and not folded into
  // UTC.
  EXPECT_EQ(engine::FormatDateTime(std::get<am::ClockSet>(s.commands[9].action).at), "2026-12-24T00:00:05+01:00");
  EXPECT_DOUBLE_EQ(std::get<am::ClockAdvance>(s.commands[10].action).seconds, -30);
  EXPECT_EQ(std::get<am::AdAnswer>(s.commands[11].action).answer, "AdsSucc");
  // The pattern passes through two layers of escaping: the C++ literal leaves two backslashes in
  // the JSON text, and JSON leaves one, so the regular expression sees \d.
  const auto& matches = std::get<am::ExpectUi>(s.commands[13].action);
  EXPECT_EQ(matches.kind, am::ExpectUi::Kind::TextMatches);
  EXPECT_TRUE(matches.pattern.Matches("Wave 2/3"));
  EXPECT_FALSE(matches.pattern.Matches("Wave 2/3 left")) << "the whole text must match";
  const auto& inactive = std::get<am::ExpectUi>(s.commands[14].action);
  EXPECT_EQ(inactive.kind, am::ExpectUi::Kind::Active);
  EXPECT_FALSE(inactive.active);
  EXPECT_EQ(std::get<am::ExpectLog>(s.commands[15].action).text, "start");
}

TEST(AutomationParse, ByteOrderMarkAndWindowsLineEndsAreAccepted) {
  const am::Script s = MustParse("\xEF\xBB\xBF{\"do\":\"frames\",\"n\":1}\r\n\r\n{\"do\":\"quit\"}\r\n");
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[1].line, 3);
}

TEST(AutomationParse, StepsDefaultToOne) {
  // The drag may follow only because the release before it lifted the pointer. Neither the move
  // nor the drag gives "steps", and both must come out as one.
  const am::Script s = MustParse(
      "{\"do\":\"press\",\"at\":[0,0]}\n{\"do\":\"move\",\"to\":[1,1]}\n{\"do\":\"release\"}\n"
      "{\"do\":\"drag\",\"target\":\"X\",\"by\":[1,0]}");
  EXPECT_EQ(std::get<am::Move>(s.commands[1].action).steps, 1);
  EXPECT_EQ(std::get<am::Drag>(s.commands[3].action).steps, 1);
}

TEST(AutomationParse, MalformedLinesNameTheirLine) {
  // One bad script line, with a piece of the message it must produce. Only a fragment is compared,
  // so the rest of the wording can change freely.
  struct Case {
    const char* name;
    const char* line;
    const char* mentions;
  };
  const Case cases[] = {
      {"unknown command", R"({"do":"tapp","at":[1,1]})", "unknown command \"tapp\""},
      {"not json", R"({"do":"frames",)", "not a JSON object"},
      {"array", R"(["frames",1])", "JSON object"},
      {"no do", R"({"n":3})", "missing \"do\""},
      {"do not text", R"({"do":3})", "missing \"do\""},
      {"unknown key", R"({"do":"frames","n":3,"count":2})", "unknown key \"count\""},
      {"frames missing n", R"({"do":"frames"})", "missing \"n\""},
      {"frames fraction", R"({"do":"frames","n":1.5})", "whole number"},
      {"frames negative", R"({"do":"frames","n":-1})", "at least 0"},
      {"wait negative", R"({"do":"wait","seconds":-1})", "out of range"},
      {"wait text", R"({"do":"wait","seconds":"1"})", "must be a number"},
      {"tap both", R"({"do":"tap","target":"A","at":[1,1]})", "exactly one of"},
      {"tap neither", R"({"do":"tap"})", "exactly one of"},
      {"tap empty target", R"({"do":"tap","target":""})", "must not be empty"},
      {"point of three", R"({"do":"tap","at":[1,2,3]})", "[x, y]"},
      {"point of text", R"({"do":"press","at":["1","2"]})", "[x, y]"},
      {"zero steps", R"({"do":"move","to":[1,1],"steps":0})", "at least 1"},
      {"other key", R"({"do":"key","key":"q"})", "unknown key \"q\""},
      {"back held", R"({"do":"key","key":"back","hold":true})", "pressed, not held"},
      {"hold not a flag", R"({"do":"key","key":"space","hold":1})", "true or false"},
      {"pad two things", R"({"do":"pad","plug":true,"button":"a"})", "exactly one of"},
      {"pad nothing", R"({"do":"pad"})", "exactly one of"},
      {"pad unknown axis", R"({"do":"pad","axis":"rightx","value":1})", "unknown axis"},
      {"pad axis past full", R"({"do":"pad","axis":"leftx","value":1.5})", "within -1 and 1"},
      {"pad axis held", R"({"do":"pad","axis":"lt","value":1,"hold":true})", "not \"hold\""},
      {"pad unknown button", R"({"do":"pad","button":"x"})", "unknown button"},
      {"pad plug with value", R"({"do":"pad","plug":true,"value":1})", "stands alone"},
      {"clock both", R"({"do":"clock","set":"2026-01-01T00:00:00Z","advance":1})", "exactly one of"},
      {"clock bad date", R"({"do":"clock","set":"tomorrow"})", "not a date-time"},
      {"expect two checks", R"({"do":"expect","target":"A","text":"x","active":true})", "exactly one of"},
      {"expect no check", R"({"do":"expect","target":"A"})", "exactly one of"},
      {"expect active text", R"({"do":"expect","target":"A","active":"yes"})", "true or false"},
      {"expect bad regex", R"({"do":"expect","target":"A","textMatches":"(("})", "regular expression"},
      {"expect log and target", R"({"do":"expect","log":"x","target":"A"})", "stands alone"},
      {"dump no file", R"({"do":"dump"})", "missing \"file\""},
      {"screenshot empty file", R"({"do":"screenshot","file":""})", "must not be empty"},
      {"release without press", R"({"do":"release"})", "not down"},
      {"autoplay without an end", R"({"do":"autoplay"})", "missing \"until\""},
      {"autoplay to an unknown end", R"({"do":"autoplay","until":"wave_end"})", "unknown \"until\" \"wave_end\""},
      {"autoplay with a limit", R"({"do":"autoplay","until":"battle_end","seconds":60})", "unknown key"},
      {"quit with a key", R"({"do":"quit","now":true})", "unknown key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    am::ParseError error;
    const std::string text = std::string("# header\n{\"do\":\"frames\",\"n\":1}\n") + c.line + "\n{\"do\":\"quit\"}\n";
    EXPECT_FALSE(am::ParseScript(text, "t.jsonl", &error));
    EXPECT_EQ(error.line, 3);
    EXPECT_NE(error.message.find(c.mentions), std::string::npos) << error.message;
  }
}

TEST(AutomationParse, PointerMustBeReleasedBeforeANewPress) {
  for (const char* second : {R"({"do":"press","at":[1,1]})", R"({"do":"tap","at":[1,1]})",
                             R"({"do":"drag","target":"A","by":[1,1]})", R"({"do":"autoplay","until":"battle_end"})"}) {
    SCOPED_TRACE(second);
    am::ParseError error;
    EXPECT_FALSE(am::ParseScript(std::string("{\"do\":\"press\",\"at\":[0,0]}\n") + second, "t", &error));
    EXPECT_EQ(error.line, 2);
  }
}

TEST(AutomationParse, WaitCoversTheSecondsInWholeFrames) {
  struct Case {
    double seconds, step;
    std::int64_t frames;
  };
  // A part of a frame costs a whole one: 0.001 s at 60 steps a second is 0.06 of a frame and takes
  // 1, and 0.051 s at 0.05 is 1.02 frames and takes 2. Exact multiples must not gain a frame, so 3
  // s at 0.1 stays 30, and zero seconds cost nothing.
  const Case cases[] = {{0, 1.0 / 60, 0},     {0.5, 1.0 / 60, 30}, {1, 1.0 / 60, 60}, {1.0 / 60, 1.0 / 60, 1},
                        {0.001, 1.0 / 60, 1}, {0.05, 0.05, 1},     {0.051, 0.05, 2},  {3, 0.1, 30}};
  for (const Case& c : cases)
    EXPECT_EQ(am::FramesForSeconds(c.seconds, c.step), c.frames) << c.seconds << " at " << c.step;
}

// --- the main loop ---------------------------------------------------------

class MainLoopTest : public TestWorld {};

TEST_F(MainLoopTest, VariableStepFollowsTheFrameClockClampedAndKeepsTheRealDeviceClock) {
  engine::NullPlatform platform;
  holdout::LoopSettings settings;
  settings.fixedStep = false;
  settings.simulatedClock = false;
  std::chrono::steady_clock::time_point now{};
  // The loop reads time through this lambda, which refers to the local variable. Moving that
  // variable forward between steps decides exactly how long each frame seems to have taken, with
  // no sleeping.
  settings.clock = [&now] { return now; };
  holdout::MainLoop loop(world(), platform, settings);
  // There is no earlier clock reading to subtract on the first frame, so it cannot be measured.
  loop.Step();
  EXPECT_FLOAT_EQ(world().deltaTime(), static_cast<float>(settings.step)) << "the first frame takes the nominal step";
  struct Case {
    int elapsedMs;
    float step;
  };
  // A step is capped at 0.1 s, and what was cut off is dropped and not carried over: after the 150
  // ms frame, the 99 ms frame still measures 0.099, where a carried remainder would have pushed it
  // to the cap again. Zero elapsed time is allowed and gives a zero step.
  const Case cases[] = {{20, 0.02f}, {150, 0.1f}, {100, 0.1f}, {99, 0.099f}, {0, 0.f}, {7, 0.007f}};
  for (const Case& c : cases) {
    now += std::chrono::milliseconds(c.elapsedMs);
    loop.Step();
    EXPECT_FLOAT_EQ(world().deltaTime(), c.step) << c.elapsedMs << " ms since the last frame";
  }
  EXPECT_FALSE(world().deviceClock().isFixed());
}

TEST_F(MainLoopTest, QuitFromThePlatformOrTheGameEndsTheLoopAfterTheFrame) {
  engine::NullPlatform platform;
  holdout::MainLoop loop(world(), platform, holdout::LoopSettings{});
  EXPECT_TRUE(loop.Step());
  // The request is made between frames, yet the next Step still runs its frame before it returns
  // false. That is why the frame count ends at 2 and not 1.
  platform.RequestQuit();
  EXPECT_FALSE(loop.Step());
  EXPECT_EQ(world().frameCount(), 2) << "the quitting frame still runs";

  Restart();
  engine::NullPlatform other;
  holdout::LoopSettings limited;
  // The limit lies far beyond the 30 frames at which the timer fires (0.5 s at 60 frames a
  // second), so stopping at 30 can only come from the game's own request.
  limited.frameLimit = 1000;
  holdout::MainLoop bounded(world(), other, limited);
  world().timers().Once(0.5, [&] { world().RequestQuit(); });
  bounded.Run();
  EXPECT_EQ(bounded.framesRun(), 30);
  EXPECT_TRUE(bounded.quitRequested());

  Restart();
  // A loop belongs to the world it was built with, so a new one is made after Restart. Nobody asks
  // to quit this time, and the frame limit is what ends the run.
  holdout::MainLoop capped(world(), other, limited);
  capped.Run();
  EXPECT_EQ(world().frameCount(), 1000);
  EXPECT_TRUE(capped.reachedFrameLimit());
}

TEST_F(MainLoopTest, ScreenSizeFollowsThePlatformEachFrame) {
  engine::NullPlatform platform({320, 568});
  holdout::MainLoop loop(world(), platform, holdout::LoopSettings{});
  loop.Step();
  EXPECT_EQ(world().input().screenSize(), glm::ivec2(320, 568));
  // The size changes between two steps with no event sent. The loop has to ask the platform again
  // on each frame for the input to see it.
  platform.SetSize({1080, 1920});
  loop.Step();
  EXPECT_EQ(world().input().screenSize(), glm::ivec2(1080, 1920));
}

// --- running in-process ---------------------------------------------------

// Records what each frame's input held.
struct FrameNote {
  // Frames count from 1, so the note at index i belongs to frame i + 1.
  std::int64_t frame;
  std::vector<engine::PointerEvent> pointer;
  // True only in the frame where the key goes down, not while it is held.
  bool back;
  // Kept as formatted text, so one comparison covers the date, the fraction of a second and the
  // offset.
  std::string clock;
};

// Sits in the world as an ordinary component and notes the input and the clock as the game sees
// them during a frame. That makes it possible to check the runner frame by frame from the
// receiving side.
class InputProbe : public engine::Component {
 public:
  // Not owned, and read without a check in Update. It must be set before the first frame, and the
  // vector must outlive the component.
  std::vector<FrameNote>* notes = nullptr;
  void Update() override {
    const auto& in = gameObject()->world().input();
    notes->push_back({engine::Time::frameCount(), in.pointerEvents(), in.GetKeyDown(engine::Key::Back),
                      engine::FormatDateTime(gameObject()->world().deviceClock().Now())});
  }
};

// Runs scripts against a bare world with a null platform and the default loop settings, which
// means a fixed step of 1/60 s and the simulated clock. A test that calls Restart has to build the
// loop again, and its own components too, because the old ones belonged to the world that went
// away.
class RunnerTest : public TestWorld {
 protected:
  void SetUp() override {
    TestWorld::SetUp();
    loop = std::make_unique<holdout::MainLoop>(world(), platform, holdout::LoopSettings{});
    world().CreateObject("Probe")->AddComponent<InputProbe>()->notes = &notes;
  }
  void TearDown() override {
    // The loop works on the world, so it goes first, before the base class takes the world down.
    loop.reset();
    TestWorld::TearDown();
  }
  // Builds a new Runner for each call but keeps the world and the loop, so a second call goes on
  // from the frame and the scene state that the first one left.
  am::RunResult Run(const std::string& text, am::RunnerOptions options = {}) {
    am::Runner runner(world(), *loop, options);
    return runner.Run(MustParse(text));
  }

  engine::NullPlatform platform;
  std::unique_ptr<holdout::MainLoop> loop;
  std::vector<FrameNote> notes;
};

TEST_F(RunnerTest, EachCommandCostsItsDocumentedFrames) {
  const auto r =
      Run("{\"do\":\"frames\",\"n\":2}\n"                   // frames 1-2
          "{\"do\":\"tap\",\"at\":[10,20]}\n"               // 3 down, 4 up
          "{\"do\":\"clock\",\"advance\":5}\n"              // no frame
          "{\"do\":\"ad\",\"answer\":\"x\"}\n"              // no frame
          "{\"do\":\"press\",\"at\":[0,0]}\n"               // 5 down
          "{\"do\":\"move\",\"to\":[30,60],\"steps\":3}\n"  // 6, 7, 8
          "{\"do\":\"release\"}\n"                          // 9 up at the last point
          "{\"do\":\"key\",\"key\":\"back\"}\n"             // 10
          "{\"do\":\"wait\",\"seconds\":0.05}\n"            // 11, 12, 13
          "{\"do\":\"dump\",\"file\":\"" +
          (dataDir() / "d.json").string() + "\"}\n");
  ASSERT_EQ(r.exitCode, 0) << r.message;
  EXPECT_EQ(r.frames, 13);
  // Must stop the test on a mismatch, because the loop below uses the same index for the notes and
  // for the 13 expected rows.
  ASSERT_EQ(notes.size(), 13u);
  using A = engine::PointerAction;
  struct Want {
    std::int64_t frame;
    std::vector<std::pair<A, glm::vec2>> pointer;
    bool back;
  };
  const Want want[] = {{1, {}, false},
                       {2, {}, false},
                       {3, {{A::Down, {10, 20}}}, false},
                       {4, {{A::Up, {10, 20}}}, false},
                       {5, {{A::Down, {0, 0}}}, false},
                       {6, {{A::Move, {10, 20}}}, false},
                       {7, {{A::Move, {20, 40}}}, false},
                       {8, {{A::Move, {30, 60}}}, false},
                       {9, {{A::Up, {30, 60}}}, false},
                       {10, {}, true},
                       {11, {}, false},
                       {12, {}, false},
                       {13, {}, false}};
  for (size_t i = 0; i < notes.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    EXPECT_EQ(notes[i].frame, want[i].frame);
    EXPECT_EQ(notes[i].back, want[i].back);
    ASSERT_EQ(notes[i].pointer.size(), want[i].pointer.size());
    for (size_t k = 0; k < notes[i].pointer.size(); ++k) {
      EXPECT_EQ(notes[i].pointer[k].action, want[i].pointer[k].first);
      // Points along a move are computed in floating point, so they are compared with a small
      // tolerance.
      EXPECT_NEAR(notes[i].pointer[k].position.x, want[i].pointer[k].second.x, 1e-4);
      EXPECT_NEAR(notes[i].pointer[k].position.y, want[i].pointer[k].second.y, 1e-4);
    }
  }
}

TEST_F(RunnerTest, DeviceClockFollowsGameTimeFromWhatTheScriptSets) {
  const auto r =
      Run("{\"do\":\"frames\",\"n\":1}\n"
          "{\"do\":\"clock\",\"set\":\"2026-12-24T00:00:05+01:00\"}\n"
          "{\"do\":\"frames\",\"n\":60}\n"
          "{\"do\":\"clock\",\"advance\":3600}\n"
          "{\"do\":\"frames\",\"n\":1}\n"
          "{\"do\":\"clock\",\"advance\":-7200}\n"
          "{\"do\":\"frames\",\"n\":3599}\n");
  ASSERT_EQ(r.exitCode, 0) << r.message;
  // The clock has already moved by one step when components update, so even the first frame sees
  // the start time plus 1/60 s.
  EXPECT_EQ(notes[0].clock, engine::FormatDateTime(holdout::DefaultSimulatedClockStart().AddSeconds(1.0 / 60)));
  // Index 1 is the first frame after the set: 00:00:05 plus one step. By index 60 the 60 frames
  // have added one whole second, and index 61 shows the added hour plus one more step.
  EXPECT_EQ(notes[1].clock, "2026-12-24T00:00:05.0166667+01:00");
  EXPECT_EQ(notes[60].clock, "2026-12-24T00:00:06+01:00");
  EXPECT_EQ(notes[61].clock, "2026-12-24T01:00:06.0166667+01:00");
  // A minute of frames lands on the whole second: nothing drifts frame by frame.
  EXPECT_EQ(notes.back().clock, "2026-12-23T23:01:06+01:00");
}

// Writes both lines in the same frame, alpha before beta, so the tests below depend on the order
// of lines and not on timing.
class LogSource : public engine::Component {
 public:
  void Update() override {
    if (engine::Time::frameCount() == 2) {
      engine::Log::Warn("wave alpha begins");
      engine::Log::Warn("wave beta begins");
    }
  }
};

TEST_F(RunnerTest, LogExpectationsLookOnlyPastTheLastMatch) {
  world().CreateObject("Logger")->AddComponent<LogSource>();
  const std::string frames = "{\"do\":\"frames\",\"n\":3}\n";
  // Asked for in the order they were logged, both lines are found: the match on alpha moves the
  // search on to the lines after it, where beta still waits.
  EXPECT_EQ(Run(frames + R"({"do":"expect","log":"alpha"})"
                         "\n"
                         R"({"do":"expect","log":"beta"})")
                .exitCode,
            0);

  Restart();
  loop = std::make_unique<holdout::MainLoop>(world(), platform, holdout::LoopSettings{});
  world().CreateObject("Logger")->AddComponent<LogSource>();
  // The first half logged the same two lines. Left in the capture, they would offer the second run
  // an alpha and a beta of their own.
  engine::Log::ClearCapture();
  // Asking for beta first moves the search past alpha, which was logged earlier, so the second
  // expect finds nothing although the line was written.
  const auto r = Run(frames + R"({"do":"expect","log":"beta"})"
                              "\n"
                              R"({"do":"expect","log":"alpha"})"
                              "\n"
                              R"({"do":"frames","n":1})");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.line, 3);
  EXPECT_NE(r.message.find("t.jsonl:3: expect failed"), std::string::npos) << r.message;
  EXPECT_NE(r.message.find("\"alpha\""), std::string::npos) << r.message;
  EXPECT_EQ(r.frames, 3) << "nothing runs after a failed expect";
}

// Whether an object exists is known only while running, so both cases end with exit code 1 and not
// with the 2 of a malformed script. The tap looks its target up before it spends a frame, which is
// why it reports 0 frames.
TEST_F(RunnerTest, AbsentUiObjectFailsAnExpectAndATap) {
  const auto expect = Run(R"({"do":"expect","target":"HomeView/txt_Gold","text":"100"})");
  EXPECT_EQ(expect.exitCode, 1);
  EXPECT_NE(expect.message.find("no UI object \"HomeView/txt_Gold\""), std::string::npos) << expect.message;
  const auto tap = Run(R"({"do":"tap","target":"Btn_Missing"})");
  EXPECT_EQ(tap.exitCode, 1);
  EXPECT_EQ(tap.frames, 0);
}

TEST_F(RunnerTest, HeadlessScreenshotFailsClearly) {
  // With this renderer there is no picture to save. The screenshot has to fail with a reason, and
  // it must not leave an empty file that could pass for a result.
  world().AddSystem<engine::NullRenderer>();
  const auto r =
      Run("{\"do\":\"frames\",\"n\":1}\n{\"do\":\"screenshot\",\"file\":\"" + (dataDir() / "s.png").string() + "\"}");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.message.find("draws no pixels"), std::string::npos) << r.message;
  EXPECT_FALSE(std::filesystem::exists(dataDir() / "s.png"));
}

TEST_F(RunnerTest, QuitStopsTheScript) {
  // Quit is a normal end, so the exit code is 0 and the five frames after it never run: the probe
  // has seen two.
  const auto r = Run("{\"do\":\"frames\",\"n\":2}\n{\"do\":\"quit\"}\n{\"do\":\"frames\",\"n\":5}");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(notes.size(), 2u);
}

// Ends the game from inside, in the middle of whatever command the script is running at frame 5.
class Quitter : public engine::Component {
 public:
  void Update() override {
    if (engine::Time::frameCount() == 5) gameObject()->world().RequestQuit();
  }
};

TEST_F(RunnerTest, TheGameQuittingEndsTheRunAndFailsWhenCommandsRemain) {
  world().CreateObject("Quitter")->AddComponent<Quitter>();
  // The game stops at frame 5 of the 10 asked for. What was left of the script is just a quit, and
  // since the game has done that already, the run counts as a success.
  const auto last = Run("{\"do\":\"frames\",\"n\":10}\n{\"do\":\"quit\"}");
  EXPECT_EQ(last.exitCode, 0) << last.message;
  EXPECT_EQ(last.frames, 5);

  Restart();
  loop = std::make_unique<holdout::MainLoop>(world(), platform, holdout::LoopSettings{});
  world().CreateObject("Quitter")->AddComponent<Quitter>();
  // Here an expect was still to come. Passing would hide a check that was never made, so the run
  // fails.
  const auto early = Run("{\"do\":\"frames\",\"n\":10}\n{\"do\":\"expect\",\"log\":\"x\"}");
  EXPECT_EQ(early.exitCode, 1);
  EXPECT_NE(early.message.find("quit before the script ended"), std::string::npos) << early.message;
}

TEST_F(RunnerTest, FrameLimitStopsARunawayScript) {
  am::RunnerOptions options;
  options.frameLimit = 30;
  // Ten seconds would take 600 frames; the limit cuts the wait off in the middle, at 30. Running
  // into the limit is a failure, not a quiet stop.
  const auto r = Run("{\"do\":\"wait\",\"seconds\":10}", options);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.frames, 30);
  EXPECT_NE(r.message.find("frame limit"), std::string::npos);
}

// The ad command only queues an answer; requests take the answers from the front, and the default
// serves once the queue is empty. The second part leaves an answer unused and a changed default
// behind, and checks that neither survives a Restart.
TEST_F(RunnerTest, AdAnswersQueueForTheDesktopHostInOrder) {
  auto& answers = holdout::DesktopHostAnswers::Instance();
  answers.SetDefaultAnswer(std::string(holdout::DesktopHostAnswers::kFailure));
  ASSERT_EQ(Run("{\"do\":\"ad\",\"answer\":\"AdsSucc\"}\n{\"do\":\"ad\",\"answer\":\"never\"}").exitCode, 0);
  EXPECT_EQ(answers.TakeForRequest(), "AdsSucc");
  const std::string second = answers.TakeForRequest();
  EXPECT_TRUE(holdout::DesktopHostAnswers::IsNever(second));
  EXPECT_EQ(answers.TakeForRequest(), "AdsFail") << "then the command line's default";
  answers.Queue("late");
  Restart();
  EXPECT_FALSE(holdout::DesktopHostAnswers::Instance().hasQueued()) << "a new World starts clean";
  EXPECT_EQ(holdout::DesktopHostAnswers::Instance().defaultAnswer(), "AdsSucc");
}

// Holds state that depends on both the random generator and the frame count, which makes it a
// useful thing to find in a dump.
class Dice : public engine::Component {
 public:
  std::vector<int> rolls;
  void Awake() override {
    // The callback captures this and is called when a dump is written, so the component has to be
    // alive at that moment.
    gameObject()->world().RegisterDumpSection("dice", [this] {
      nlohmann::ordered_json j;
      j["rolls"] = rolls;
      j["count"] = rolls.size();
      return j;
    });
  }
  void Update() override {
    // Rolls on frames 10, 20 and 30 of a 30-frame run, which gives the three entries the dump test
    // expects.
    if (engine::Time::frameCount() % 10 == 0) rolls.push_back(engine::Random::Int(0, 1000));
  }
};

TEST_F(RunnerTest, DumpHoldsFrameTimeClockAndSectionsInAFixedOrder) {
  world().CreateObject("Dice")->AddComponent<Dice>();
  // The "nested" folder does not exist yet, so writing the dump has to create it.
  const auto file = dataDir() / "nested" / "d.json";
  ASSERT_EQ(Run("{\"do\":\"frames\",\"n\":30}\n{\"do\":\"dump\",\"file\":\"" + file.string() + "\"}").exitCode, 0);
  // Parsed as ordered_json because plain nlohmann::json sorts its keys by name, which would hide
  // the order being checked.
  const auto dump = nlohmann::ordered_json::parse(ReadWholeFile(file));
  std::vector<std::string> keys;
  for (auto it = dump.begin(); it != dump.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"frame", "time", "deviceClock", "ui", "sections"}));
  EXPECT_EQ(dump["frame"], 30);
  EXPECT_NEAR(dump["time"].get<double>(), 0.5, 1e-9);
  // The simulated clock starts at 12:00:00, and 30 frames of 1/60 s add half a second.
  EXPECT_EQ(dump["deviceClock"], "2026-01-01T12:00:00.5+00:00");
  EXPECT_EQ(dump["sections"]["dice"]["rolls"].size(), 3u);
}

TEST_F(RunnerTest, ASectionThatCannotBeWrittenFailsTheDump) {
  world().RegisterDumpSection("broken", [] {
    nlohmann::ordered_json j;
    // The bytes FF and FE never occur in UTF-8, and the JSON library refuses to serialise such a
    // string. The error has to become a failed command with a message instead of escaping from the
    // runner.
    j["name"] = std::string("\xFF\xFE");  // not UTF-8
    return j;
  });
  const auto r = Run("{\"do\":\"dump\",\"file\":\"" + (dataDir() / "d.json").string() + "\"}");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.message.find("could not be written as JSON"), std::string::npos) << r.message;
  EXPECT_FALSE(std::filesystem::exists(dataDir() / "d.json")) << "no half-written dump is left";
}

TEST_F(RunnerTest, RelativeOutputFilesGoUnderTheOutputFolder) {
  am::RunnerOptions options;
  options.outputDir = dataDir() / "out";
  ASSERT_EQ(Run("{\"do\":\"dump\",\"file\":\"a/b.json\"}", options).exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(dataDir() / "out" / "a" / "b.json"));
  // The first dump created "a" as a folder, so writing a file of that name must fail. This path is
  // absolute and is used as it stands, not placed under the output folder again.
  const auto blocked = Run("{\"do\":\"dump\",\"file\":\"" + (dataDir() / "out" / "a").string() + "\"}", options);
  EXPECT_EQ(blocked.exitCode, 1) << "a folder is in the way";
  EXPECT_NE(blocked.message.find("cannot write"), std::string::npos);
}

// Exit code 2 covers both a script that cannot be read and one that does not parse. The bad file
// starts with a valid frames command, and the probe still sees no frame, because the whole script
// is parsed before its first command runs.
TEST_F(RunnerTest, ScriptFileErrorsAreMalformed) {
  const auto missing = am::RunScriptFile(dataDir() / "none.jsonl", world(), *loop, {});
  EXPECT_EQ(missing.exitCode, 2);
  std::ofstream(dataDir() / "bad.jsonl") << "{\"do\":\"frames\",\"n\":1}\n{\"do\":\"jump\"}\n";
  const auto bad = am::RunScriptFile(dataDir() / "bad.jsonl", world(), *loop, {});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.message.find("bad.jsonl:2: unknown command \"jump\""), std::string::npos) << bad.message;
  EXPECT_TRUE(notes.empty()) << "a malformed script runs no frame";
}

// --- the fixture UI scene, in-process ------------------------------------

// Without SDL the runner maps keys itself, through the platform's own mapping.
TEST_F(RunnerTest, KeysReachTheGameAsActionsWithoutSdl) {
  // Fire and aim right are read as held states, while confirm is read as the press itself and so
  // is true for one frame only.
  struct Seen {
    bool fire = false, aimRight = false, confirm = false;
  };
  std::vector<Seen> frames;
  struct Reader : engine::Component {
    std::vector<Seen>* out = nullptr;
    void Update() override {
      const engine::Input& in = gameObject()->world().input();
      out->push_back({in.GetAction(engine::Action::Fire), in.GetAction(engine::Action::AimRight),
                      in.GetActionDown(engine::Action::Confirm)});
    }
  };
  world().CreateObject("Reader")->AddComponent<Reader>()->out = &frames;
  // Each key command takes one frame. A key sent with hold true stays down until a later line
  // sends hold false, so D overlaps the end of Space and the tap of Enter; without hold, a key is
  // pressed just for its own frame.
  const auto r =
      Run("{\"do\":\"key\",\"key\":\"space\",\"hold\":true}\n"   // 1: fire held
          "{\"do\":\"key\",\"key\":\"d\",\"hold\":true}\n"       // 2: and aiming right
          "{\"do\":\"key\",\"key\":\"space\",\"hold\":false}\n"  // 3: fire let go
          "{\"do\":\"key\",\"key\":\"enter\"}\n"                 // 4: a tap of Enter
          "{\"do\":\"key\",\"key\":\"d\",\"hold\":false}\n");    // 5
  ASSERT_EQ(r.exitCode, 0) << r.message;
  ASSERT_EQ(frames.size(), 5u);
  const Seen want[] = {
      {true, false, false}, {true, true, false}, {false, true, false}, {false, true, true}, {false, false, false}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(frames[i].fire, want[i].fire) << "frame " << i + 1;
    EXPECT_EQ(frames[i].aimRight, want[i].aimRight) << "frame " << i + 1;
    EXPECT_EQ(frames[i].confirm, want[i].confirm) << "frame " << i + 1;
  }
  EXPECT_EQ(world().input().lastDevice(), engine::InputDevice::Keyboard);
}

TEST_F(RunnerTest, APadWithoutSdlFailsItsLine) {
  const auto r = Run("{\"do\":\"frames\",\"n\":1}\n{\"do\":\"pad\",\"plug\":true}\n");
  EXPECT_EQ(r.exitCode, am::kExitFailed);
  EXPECT_EQ(r.line, 2);
  EXPECT_NE(r.message.find("needs SDL"), std::string::npos) << r.message;
}

// Runs scripts against the fixture scene with its canvas, button and knob. The coordinates in the
// tests below belong to the 640 by 1136 screen and count from the bottom left corner.
class UiRunnerTest : public TestWorld {
 protected:
  engine::WorldOptions Options() override {
    // The asset root must be in the options, since the world is created from them before Build
    // loads the scene.
    auto o = TestWorld::Options();
    o.assetRoot = holdout::testing::FixturesDir() / "automation";
    return o;
  }
  void SetUp() override {
    TestWorld::SetUp();
    Build();
  }
  void TearDown() override {
    loop.reset();
    TestWorld::TearDown();
  }
  // Shared by SetUp and Rebuild, so both start from the same state. If the scene fails to load,
  // ASSERT leaves only this function, and the loop stays null.
  void Build() {
    holdout::RegisterDemoComponents();
    engine::ui::EventSystem::Get(world());
    ASSERT_TRUE(engine::Instantiate("Scenes/Main"));
    loop = std::make_unique<holdout::MainLoop>(world(), platform, holdout::LoopSettings{});
  }
  // The order matters: the old loop goes before the world it works on, and the scene can be loaded
  // only into the new world.
  void Rebuild() {
    loop.reset();
    Restart();
    Build();
  }
  am::RunResult Run(const std::string& text) {
    am::Runner runner(world(), *loop, {});
    return runner.Run(MustParse(text));
  }
  std::string Text(const char* path) {
    engine::GameObject* o = am::FindUiObject(world(), path);
    auto* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }

  engine::NullPlatform platform;
  std::unique_ptr<holdout::MainLoop> loop;
};

TEST_F(UiRunnerTest, TapPressesOnItsFirstFrameAndClicksOnItsSecond) {
  // One frame runs first so that the scene is up before its positions are read.
  ASSERT_EQ(Run(R"({"do":"frames","n":1})").exitCode, 0);
  const glm::vec2 centre = *am::ScreenCentre(*am::FindUiObject(world(), "Btn_Count"));
  EXPECT_EQ(centre, glm::vec2(320, 868));
  // The press frame leaves the text alone; the release frame clicks.
  const auto split = Run(R"({"do":"press","at":[320,868]})"
                         "\n"
                         R"({"do":"expect","target":"txt_Count","text":"Clicked 0"})"
                         "\n"
                         R"({"do":"release"})"
                         "\n"
                         R"({"do":"expect","target":"txt_Count","text":"Clicked 1"})");
  ASSERT_EQ(split.exitCode, 0) << split.message;
  // One tap through the target adds the second click. The other lands at (20,20), outside the
  // button, and must not add a third.
  ASSERT_EQ(Run(R"({"do":"tap","target":"Panel/Btn_Count"})"
                "\n"
                R"({"do":"tap","at":[20,20]})")
                .exitCode,
            0);
  EXPECT_EQ(Text("txt_Count"), "Clicked 2") << "a tap beside the button does not count";
}

TEST_F(UiRunnerTest, DragMovesTheKnobAndASmallDragStaysATap) {
  auto r = Run(R"({"do":"frames","n":1})"
               "\n"
               R"({"do":"drag","target":"Knob","by":[100,50],"steps":5})");
  ASSERT_EQ(r.exitCode, 0) << r.message;
  // One frame comes from the first command. The drag takes seven: one to press, five to move and
  // one to release.
  EXPECT_EQ(r.frames, 1 + 7);
  // The knob starts at (0, -200) in its panel, so a drag by (100, 50) leaves it at (100, -150). On
  // screen its centre goes from (320, 368) to (420, 418) by the same amount.
  EXPECT_EQ(Text("txt_Knob"), "Knob at (100, -150)");
  EXPECT_EQ(*am::ScreenCentre(*am::FindUiObject(world(), "Knob")), glm::vec2(420, 418));
  // Under the event system's threshold no drag begins: the knob stays.
  r = Run(R"({"do":"drag","target":"Knob","by":[4,0],"steps":2})");
  ASSERT_EQ(r.exitCode, 0) << r.message;
  EXPECT_EQ(*am::ScreenCentre(*am::FindUiObject(world(), "Knob")), glm::vec2(420, 418));
}

TEST_F(UiRunnerTest, ExpectationsSayWhatWasExpectedAndFound) {
  struct Case {
    const char* name;
    const char* line;
    int exit;
    const char* mentions;
  };
  // All rows run one after another on the same scene. That works because no row changes it: the
  // expects only read, and the tap on the hidden view fails before it touches anything.
  const Case cases[] = {
      {"text", R"({"do":"expect","target":"txt_Count","text":"Clicked 0"})", 0, ""},
      {"wrong text", R"({"do":"expect","target":"txt_Count","text":"Clicked 9"})", 1,
       "\"txt_Count\" text expected \"Clicked 9\", found \"Clicked 0\""},
      {"pattern", R"j({"do":"expect","target":"txt_Knob","textMatches":"Knob at \\(0, -\\d+\\)"})j", 0, ""},
      {"pattern must match all", R"({"do":"expect","target":"txt_Knob","textMatches":"Knob"})", 1,
       "expected to match \"Knob\", found \"Knob at (0, -200)\""},
      {"active", R"({"do":"expect","target":"Panel/Knob","active":true})", 0, ""},
      {"inactive", R"({"do":"expect","target":"HintView","active":false})", 0, ""},
      {"inactive by parent", R"({"do":"expect","target":"Panel/HintView/txt_Des","active":false})", 0, ""},
      {"not active", R"({"do":"expect","target":"HintView","active":true})", 1,
       "\"HintView\" expected active, found inactive"},
      {"missing object", R"({"do":"expect","target":"Panel/Nope","active":false})", 1, "no UI object \"Panel/Nope\""},
      {"no text widget", R"({"do":"expect","target":"Btn_Count","text":""})", 1, "has no Text widget"},
      {"tap inactive", R"({"do":"tap","target":"HintView"})", 1, "\"HintView\" is not active"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = Run(std::string(R"({"do":"frames","n":1})") + "\n" + c.line);
    EXPECT_EQ(r.exitCode, c.exit) << r.message;
    // Rows that should pass have an empty text here, which is found in every string, so the check
    // applies only to the failing ones.
    EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
    if (c.exit) {
      EXPECT_EQ(r.line, 2);
    }
  }
}

TEST_F(UiRunnerTest, SameScriptTwiceGivesByteIdenticalDumps) {
  const std::string script = std::string(R"({"do":"tap","target":"Btn_Count"})") + "\n" +
                             R"({"do":"drag","target":"Knob","by":[-60,80],"steps":3})" + "\n" +
                             R"({"do":"wait","seconds":0.25})" + "\n" + R"({"do":"dump","file":")" +
                             (dataDir() / "d.json").string() + "\"}";
  ASSERT_EQ(Run(script).exitCode, 0);
  // Kept in memory because the second run writes to the same path. The file name has to be the
  // same, since both runs use the identical script text.
  const std::string first = ReadWholeFile(dataDir() / "d.json");
  // A new world starts the frame count, the clock and the scene over. Continuing on the old one
  // would make the second dump differ for good reasons.
  Rebuild();
  ASSERT_EQ(Run(script).exitCode, 0);
  EXPECT_EQ(ReadWholeFile(dataDir() / "d.json"), first);

  const auto dump = nlohmann::json::parse(first);
  std::map<std::string, nlohmann::json> byPath;
  // Indexed by path, so the checks below do not depend on the order in which the objects were
  // dumped.
  for (const auto& o : dump["ui"]["objects"]) byPath[o["path"].get<std::string>()] = o;
  EXPECT_EQ(byPath["Panel/txt_Count"]["text"], "Clicked 1");
  // From (0, -200), a drag by (-60, 80) ends at (-60, -120).
  EXPECT_EQ(byPath["Panel/txt_Knob"]["text"], "Knob at (-60, -120)");
  EXPECT_EQ(byPath["Panel/HintView"]["activeInHierarchy"], false);
  EXPECT_FALSE(dump["sections"].contains("ui")) << "the canvas is dumped once, as \"ui\"";
}

// --- the real executable --------------------------------------------------

class AutomationExecutable : public ::testing::Test {
 protected:
  void SetUp() override { dir = holdout::testing::MakeTempDir("auto"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // another process opens the file.
    std::ofstream(dir / name) << text;
    return dir / name;
  }
  // Starts the game headless with its saves and its output inside the test's own folder. Giving
  // different data names lets several runs in one test each begin without saved state, while they
  // still share the output folder. The extra arguments are added after the fixed ones.
  holdout::testing::ProcessResult Run(const std::filesystem::path& script, std::vector<std::string> extra = {},
                                      const std::string& dataName = "data") {
    std::vector<std::string> args = {
        "--headless",          "--script", script.string(), "--data-dir", (dir / dataName).string(), "--screenshot-dir",
        (dir / "out").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args);
  }
  std::filesystem::path dir;
};

TEST_F(AutomationExecutable, ExitCodesFollowTheScript) {
  struct Case {
    const char* name;
    const char* script;
    int exit;
    const char* mentions;
  };
  const Case cases[] = {
      {"passes", "{\"do\":\"frames\",\"n\":3}\n{\"do\":\"expect\",\"log\":\"seed 1\"}\n", 0,
       "done, 2 commands in 3 frames"},
      {"malformed", "{\"do\":\"frames\",\"n\":3}\n\n{\"do\":\"hop\"}\n", 2, "s.jsonl:3: unknown command \"hop\""},
      {"failed expect", "{\"do\":\"frames\",\"n\":1}\n{\"do\":\"expect\",\"log\":\"no such line\"}\n", 1,
       "s.jsonl:2: expect failed: no log line containing \"no such line\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = Run(Write("s.jsonl", c.script));
    EXPECT_EQ(r.exitCode, c.exit) << r.err;
    // Both streams are searched, so a row need not say whether its message goes to standard output
    // or to standard error.
    EXPECT_NE((r.out + r.err).find(c.mentions), std::string::npos) << r.out << r.err;
  }
}

// The bot takes over the battle on screen and hands the script back at its result
// screen, the pointer up; with no battle to play the command fails rather than wait.
TEST_F(AutomationExecutable, AutoplayPlaysTheBattleOnScreenToItsResultScreen) {
  struct Case {
    const char* name;
    std::string script;
    int exit;
    const char* mentions;
  };
  // Leads from a fresh start into the first battle: wait for the home screen, close the panel that
  // covers it, then press the start button and wait again.
  const std::string firstBattle =
      "{\"do\":\"wait\",\"seconds\":0.5}\n"
      "{\"do\":\"tap\",\"target\":\"CheckingView1/box_Panel/img_Close\"}\n"
      "{\"do\":\"tap\",\"target\":\"HomeView/Btn_StartGame\"}\n"
      "{\"do\":\"wait\",\"seconds\":0.5}\n";
  const Case cases[] = {
      {"at home", "{\"do\":\"wait\",\"seconds\":0.5}\n{\"do\":\"autoplay\",\"until\":\"battle_end\"}\n", 1,
       "s.jsonl:2: autoplay: no battle on screen to play"},
      // The tutorial's own steps are the bot's to take too, as a player's would be.
      {"the tutorial battle",
       firstBattle +
           "{\"do\":\"autoplay\",\"until\":\"battle_end\"}\n"
           "{\"do\":\"expect\",\"target\":\"WinView\",\"active\":true}\n"
           "{\"do\":\"expect\",\"target\":\"BattleView\",\"active\":true}\n"
           "{\"do\":\"expect\",\"target\":\"GameGuideView\",\"active\":false}\n"
           "{\"do\":\"expect\",\"log\":\"执行新手引导 4\"}\n"
           "{\"do\":\"expect\",\"log\":\"使用物品\"}\n"
           "{\"do\":\"wait\",\"seconds\":1.5}\n"
           "{\"do\":\"expect\",\"target\":\"WinView/box_Panel/txt_WinLose\",\"textMatches\":\"Victory|Lose\"}\n"
           "{\"do\":\"tap\",\"target\":\"WinView/box_Panel/Btn_GoHome\"}\n"
           "{\"do\":\"expect\",\"target\":\"HomeView\",\"active\":true}\n",
       0, "done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limit of 36000 frames is ten minutes of game time and keeps a battle that never ends
    // from hanging the test. Each row has its own data folder, so progress saved by one cannot
    // change what the next one finds.
    const auto r = Run(Write("s.jsonl", c.script), {"--frames", "36000"}, std::string("data-") + c.name);
    EXPECT_EQ(r.exitCode, c.exit) << r.err;
    EXPECT_NE((r.out + r.err).find(c.mentions), std::string::npos) << r.out << r.err;
  }
}

// Mesa's GL driver leaks a little at exit from a library that is unloaded by then,
// which the sanitizer build cannot attribute or suppress; runs that load GL skip
// the leak check (the headless runs keep it).
const std::map<std::string, std::string> kGlEnv = {{"LSAN_OPTIONS", "detect_leaks=0"}};

// The engine demo a run on a resource root without a first scene shows: five boxes in
// a row on the ground under a dusk sky, orange, red, green, blue and pale from left to
// right. The screenshot tests take it because it holds still while the game's screens
// change.
void ExpectDemoPicture(const std::filesystem::path& file) {
  const auto pic = holdout::testing::LoadPicture(file);
  ASSERT_TRUE(pic) << file << " is not a PNG image";
  ASSERT_EQ(pic->width, 640);
  ASSERT_EQ(pic->height, 1136);
  // Describes a box by how its colour channels compare and not by exact values, so lighting may
  // shift the shade as long as the colour is still recognisable.
  struct Box {
    const char* colour;
    int x;
    bool (*is)(glm::ivec3);
  };
  const Box boxes[] = {
      {"orange", 70, [](glm::ivec3 c) { return c.x > 180 && c.x > c.y + 40 && c.y > c.z + 40; }},
      {"red", 195, [](glm::ivec3 c) { return c.x > 2 * c.y && c.x > 2 * c.z; }},
      {"green", 318, [](glm::ivec3 c) { return c.y > c.x + 20 && c.y > c.z + 15; }},
      {"blue", 440, [](glm::ivec3 c) { return c.z > c.x + 25 && c.z > c.y + 25; }},
      {"pale", 560, [](glm::ivec3 c) { return c.x > 150 && c.y > 150 && c.z > 150; }},
  };
  for (const Box& b : boxes) {
    // The image is addressed from its top row down, and row 545 crosses all five boxes.
    const glm::ivec3 c = pic->At(b.x, 545);
    EXPECT_TRUE(b.is(c)) << "the " << b.colour << " box at x " << b.x << " shows " << c.x << "," << c.y << "," << c.z;
  }
  // Three points down the middle column, with nothing of the boxes in them: near the top of the
  // sky, just above the ground, and well down on the ground.
  const glm::ivec3 zenith = pic->At(320, 20), horizon = pic->At(320, 350), ground = pic->At(320, 900);
  EXPECT_GT(zenith.x, zenith.z) << "a dusk sky is warm";
  EXPECT_GT(horizon.x + horizon.y + horizon.z, zenith.x + zenith.y + zenith.z + 60) << "glowing at the horizon";
  EXPECT_LT(ground.x + ground.y + ground.z, horizon.x + horizon.y + horizon.z - 150) << "the ground is darker";
  EXPECT_TRUE(holdout::testing::Near(ground, {85, 75, 74})) << ground.x << "," << ground.y << "," << ground.z;
}

TEST_F(AutomationExecutable, HeadlessScreenshotsDrawOffscreenOrFailWithoutWritingAFile) {
  const auto script =
      Write("s.jsonl", "{\"do\":\"frames\",\"n\":2}\n{\"do\":\"screenshot\",\"file\":\"shots/a.png\"}\n");
  // An empty resource root has no first scene, so the game falls back to its demo, the picture
  // that ExpectDemoPicture knows.
  const auto demoRoot = dir / "demo_root";
  std::filesystem::create_directories(demoRoot);
  const auto drawn = RunGame({"--headless", "--script", script.string(), "--data-dir", (dir / "data").string(),
                              "--screenshot-dir", (dir / "out").string(), "--assets", demoRoot.string()},
                             kGlEnv);
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  ExpectDemoPicture(dir / "out" / "shots" / "a.png");
  // Both runs write to the same path. Without this, the first run's image would still be there and
  // the final check for a missing file would fail.
  std::filesystem::remove_all(dir / "out");

  // With no GL to be had, the null renderer stays and the screenshot is refused.
  const auto refused = RunGame({"--headless", "--script", script.string(), "--data-dir", (dir / "data").string(),
                                "--screenshot-dir", (dir / "out").string()},
                               {{"SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so"}});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("s.jsonl:2: screenshot"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("draws no pixels"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "shots" / "a.png"));
}

TEST_F(AutomationExecutable, WindowedRunOnTheOffscreenDriverTakesScreenshots) {
  const auto script =
      Write("s.jsonl", "{\"do\":\"wait\",\"seconds\":0.1}\n{\"do\":\"screenshot\",\"file\":\"w.png\"}\n");
  const auto demoRoot = dir / "demo_root";
  std::filesystem::create_directories(demoRoot);
  // Leaves out the headless flag, so the game takes its normal window path, and SDL's offscreen
  // driver stands in for a display. The picture has to pass the same checks as the headless one.
  const auto r = RunGame({"--script", script.string(), "--data-dir", (dir / "data").string(), "--screenshot-dir",
                          (dir / "out").string(), "--assets", demoRoot.string()},
                         {{"SDL_VIDEODRIVER", "offscreen"}, {"LSAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectDemoPicture(dir / "out" / "w.png");
}

TEST_F(AutomationExecutable, FrameLimitBoundsAScript) {
  // A wait of 60 s would need 3600 frames. The limit given on the command line has to stop it at
  // 20 and turn the run into a failure.
  const auto r = Run(Write("s.jsonl", "{\"do\":\"wait\",\"seconds\":60}\n"), {"--frames", "20"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("frame limit of 20"), std::string::npos) << r.err;
}

TEST_F(AutomationExecutable, SameSeedGivesByteIdenticalDumpsAndAnotherSeedDoesNot) {
  const auto script = Write("s.jsonl",
                            "{\"do\":\"clock\",\"set\":\"2026-12-24T00:00:05+01:00\"}\n"
                            "{\"do\":\"wait\",\"seconds\":2.5}\n"
                            "{\"do\":\"dump\",\"file\":\"d.json\"}\n");
  std::string dumps[3];
  const char* seeds[3] = {"5", "5", "6"};
  // A resource root without a first scene runs the engine's demo, whose state the seed shapes.
  const auto demoRoot = dir / "demo_root";
  std::filesystem::create_directories(demoRoot);
  for (int i = 0; i < 3; ++i) {
    // The data folder differs for each run, so nothing saved by one can reach the next and the
    // seed is the only intended difference.
    const auto r = Run(script, {"--seed", seeds[i], "--assets", demoRoot.string()}, "data" + std::to_string(i));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    dumps[i] = ReadWholeFile(dir / "out" / "d.json");
    // Removed after reading, so a run that writes no dump cannot pass with the file of the run
    // before.
    std::filesystem::remove(dir / "out" / "d.json");
  }
  // Two empty strings would be equal as well, so the comparison means something only once this
  // holds.
  ASSERT_FALSE(dumps[0].empty());
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_NE(dumps[0], dumps[2]) << "the dump must reflect the seeded state";
  const auto dump = nlohmann::json::parse(dumps[0]);
  // 2.5 s at 60 frames a second make 150 frames, and the clock goes from 5 s to 7.5 s past
  // midnight in the same time.
  EXPECT_EQ(dump["frame"], 150);
  EXPECT_EQ(dump["deviceClock"], "2026-12-24T00:00:07.5+01:00");
}

TEST_F(AutomationExecutable, FixtureFlowTapsDragsChecksDumpsAndShootsOffscreen) {
  const auto fixtures = holdout::testing::FixturesDir() / "automation";
  const auto r = RunGame({"--assets", fixtures.string(), "--script", (fixtures / "scripts" / "ui_flow.jsonl").string(),
                          "--data-dir", (dir / "data").string(), "--screenshot-dir", (dir / "out").string()},
                         {{"SDL_VIDEODRIVER", "offscreen"}, {"LSAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string png = ReadWholeFile(dir / "out" / "ui_flow.png");
  int w = 0, h = 0, comp = 0;
  // Asks for three channels whatever the file holds, so the lookup below can count on three bytes
  // a pixel.
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                                static_cast<int>(png.size()), &w, &h, &comp, 3);
  ASSERT_NE(pixels, nullptr);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 1136);
  // Screen points are bottom-left based, image rows top first.
  auto at = [&](int x, int y) {
    // Turns the screen's y upside down to find the row: y 868 in an image of 1136 rows is row 267.
    // The size was checked above, and the points used below lie inside it.
    const unsigned char* p = pixels + (static_cast<size_t>(h - 1 - y) * w + x) * 3;
    return glm::ivec3(p[0], p[1], p[2]);
  };
  // Adds up the differences of the three channels and accepts less than 12 in all, enough for
  // rounding in the drawing but not for another colour.
  auto near = [](glm::ivec3 a, glm::ivec3 b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) < 12;
  };
  EXPECT_TRUE(near(at(320, 868), {241, 171, 60})) << "the button";
  EXPECT_TRUE(near(at(420, 418), {51, 153, 230})) << "the knob where the drag left it";
  EXPECT_TRUE(near(at(320, 368), {31, 33, 38})) << "the knob's old place is backdrop";
  stbi_image_free(pixels);
  const auto dump = nlohmann::json::parse(ReadWholeFile(dir / "out" / "ui_flow.json"));
  // The frames of the flow's commands, with the drag taking the last seven: one down, five moves
  // and one up.
  EXPECT_EQ(dump["frame"], 2 + 2 + 2 + 7);
  EXPECT_EQ(dump["ui"]["screen"], nlohmann::json::array({640, 1136}));
}

TEST_F(AutomationExecutable, TargetsFollowTheScreenSizeWhilePointsStayInPixels) {
  const auto fixtures = holdout::testing::FixturesDir() / "automation";
  // At 320 by 568 the layout shrinks to half, and the button's centre moves from (320,868) to
  // (160,434). The first tap still uses the old point, which is now off the screen, so the count
  // stays 0; the tap at the new point and the tap by target bring it to 2. The last line is meant
  // to fail, so that the message shows the final count.
  const auto script = Write("s.jsonl",
                            "{\"do\":\"frames\",\"n\":1}\n"
                            "{\"do\":\"tap\",\"at\":[320,868]}\n"
                            "{\"do\":\"expect\",\"target\":\"txt_Count\",\"text\":\"Clicked 0\"}\n"
                            "{\"do\":\"tap\",\"at\":[160,434]}\n"
                            "{\"do\":\"tap\",\"target\":\"Btn_Count\"}\n"
                            "{\"do\":\"expect\",\"target\":\"txt_Count\",\"text\":\"Clicked 2\"}\n"
                            "{\"do\":\"expect\",\"target\":\"txt_Count\",\"text\":\"Clicked 3\"}\n");
  const auto r = Run(script, {"--assets", fixtures.string(), "--screen", "320x568"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("s.jsonl:7: expect failed: \"txt_Count\" text expected \"Clicked 3\", found \"Clicked 2\""),
            std::string::npos)
      << r.err;
}

TEST_F(AutomationExecutable, WindowScaleSizesTheWindow) {
  const auto fixtures = holdout::testing::FixturesDir() / "automation";
  const auto script = Write("s.jsonl",
                            "{\"do\":\"frames\",\"n\":1}\n"
                            "{\"do\":\"tap\",\"target\":\"Btn_Count\"}\n"
                            "{\"do\":\"expect\",\"target\":\"txt_Count\",\"text\":\"Clicked 1\"}\n"
                            "{\"do\":\"dump\",\"file\":\"d.json\"}\n");
  const auto r = RunGame({"--assets", fixtures.string(), "--script", script.string(), "--data-dir",
                          (dir / "data").string(), "--screenshot-dir", (dir / "out").string(), "--window-scale", "0.5"},
                         {{"SDL_VIDEODRIVER", "offscreen"}, {"LSAN_OPTIONS", "detect_leaks=0"}});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto dump = nlohmann::json::parse(ReadWholeFile(dir / "out" / "d.json"));
  // Half of 640 by 1136. The tap by target has to hit the button at this size as well.
  EXPECT_EQ(dump["ui"]["screen"], nlohmann::json::array({320, 568}));
  EXPECT_EQ(dump["ui"]["scaleRatio"], 0.5);
}

// Whether a dump value is what an expectations file says; numbers written with a
// fraction compare within a millionth, as floats travel through the dump.
bool Holds(const nlohmann::json& got, const nlohmann::json& want) {
  // The tolerance grows with the expected value but never falls below a millionth: 0.5 allows
  // 0.000001 and 1000.0 allows 0.001. Whether it applies depends on how the expectation is
  // written, so a whole number there has to match exactly.
  if (want.is_number_float() && got.is_number())
    return std::abs(got.get<double>() - want.get<double>()) <= 1e-6 * std::max(1.0, std::abs(want.get<double>()));
  return got == want;
}

// Every script in tests/e2e runs to a clean end; one with a "<name>.expect.json"
// beside it also leaves a dump holding each listed value.
TEST(AutomationEndToEnd, EveryScriptInE2ePassesAndItsDumpHoldsWhatItExpects) {
  const auto e2e = holdout::testing::FixturesDir().parent_path() / "e2e";
  int scripts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(e2e)) {
    if (entry.path().extension() != ".jsonl") continue;
    ++scripts;
    SCOPED_TRACE(entry.path().filename().string());
    const auto dir = holdout::testing::MakeTempDir("e2e");
    // A script may start from a data folder of its own: NAME.data/ beside NAME.jsonl.
    const auto seed = std::filesystem::path(entry.path()).replace_extension(".data");
    // Works on a copy because the game writes to its data folder, and the one beside the script
    // has to stay as it is for the next run. No recursive option is given, so only files directly
    // inside the folder are copied.
    if (std::filesystem::is_directory(seed)) std::filesystem::copy(seed, dir / "data");
    // The limit is an hour of game time at 60 frames a second, there only to stop a script that
    // would never end.
    const auto r = RunGame({"--headless", "--script", entry.path().string(), "--data-dir", (dir / "data").string(),
                            "--screenshot-dir", (dir / "out").string(), "--frames", "216000"},
                           kGlEnv);
    // Does not stop the test, so the remaining scripts still run after one has failed. The ASSERT
    // checks below do leave the whole test, and the scripts after that point are not tried.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto expectFile = entry.path().parent_path() / (entry.path().stem().string() + ".expect.json");
    if (std::filesystem::exists(expectFile)) {
      const auto expect = nlohmann::json::parse(ReadWholeFile(expectFile));
      // With exceptions turned off, the parser returns a discarded value for bad text. A dump that
      // was never written reads as an empty string and ends up there too, so both cases give the
      // message below.
      const auto dump =
          nlohmann::json::parse(ReadWholeFile(dir / "out" / expect.at("dump").get<std::string>()), nullptr, false);
      ASSERT_FALSE(dump.is_discarded()) << "no dump " << expect.at("dump");
      // An empty list would check nothing and still pass.
      ASSERT_FALSE(expect.at("holds").empty());
      for (const auto& [pointer, want] : expect.at("holds").items()) {
        // The keys are JSON pointers, so "/ui/screen" names the screen value inside "ui".
        const nlohmann::json::json_pointer at(pointer);
        // Looked up before it is read, because at() throws for a missing path and the message
        // would then not say which one it was.
        ASSERT_TRUE(dump.contains(at)) << "the dump has no " << pointer;
        EXPECT_TRUE(Holds(dump.at(at), want))
            << pointer << " is " << dump.at(at).dump() << ", expected " << want.dump();
      }
    }
    std::filesystem::remove_all(dir);
  }
  // Without this, a moved or empty folder would make the test pass without running a single
  // script.
  EXPECT_GT(scripts, 0) << "no scripts found in " << e2e;
}

}  // namespace
