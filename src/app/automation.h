#pragma once
// The automation runner: reads a JSON Lines script (docs/automation.md is the
// contract), checks every line before the first frame, then drives the World
// through a FrameDriver and the real input queue, one command at a time. A runner
// borrows the World and the driver for one Run; it keeps no state between runs
// except the log mark, and writes files only where a command names them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>

#include "app/main_loop.h"
#include "engine/platform/sdl/action_mapping.h"
#include "app/text_pattern.h"
#include "engine/core/world.h"
#include "engine/time/device_clock.h"

namespace holdout::automation {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;     // an expect failed, or a command could not do its job
inline constexpr int kExitMalformed = 2;  // the script itself is wrong

struct Frames {
  std::int64_t n = 0;
};
struct Wait {
  double seconds = 0;
};
struct Tap {
  std::string target;  // empty: use `at`
  glm::vec2 at{0.f};
};
struct Press {
  glm::vec2 at{0.f};
};
struct Move {
  glm::vec2 to{0.f};
  std::int64_t steps = 1;
};
struct Release {};
struct Drag {
  std::string target;
  glm::vec2 by{0.f};
  std::int64_t steps = 1;
};
struct KeyBack {};
// A key by its SDL scancode: pressed and released (`hold` unset), held down (true) or let go (false).
struct KeyPress {
  int scancode = 0;
  std::optional<bool> hold;
};
// The virtual game controller: plugged in, unplugged, an axis set (-1..1, triggers
// 0..1) or a button pressed, held or let go, by SDL's controller axis or button number.
struct Pad {
  enum class Kind { Plug, Unplug, Axis, Button };
  Kind kind = Kind::Plug;
  int index = 0;
  float value = 0;
  std::optional<bool> hold;
};
struct ClockSet {
  engine::DateTime at;
};
struct ClockAdvance {
  double seconds = 0;
};
struct AdAnswer {
  std::string answer;
};
struct ExpectUi {
  enum class Kind { Text, TextMatches, Active };
  std::string target;
  Kind kind = Kind::Text;
  std::string text;     // Text: the exact text; TextMatches: the pattern as written
  TextPattern pattern;  // TextMatches
  bool active = true;   // Active
};
struct ExpectLog {
  std::string text;
};
struct Dump {
  std::string file;
};
struct Screenshot {
  std::string file;
};
// The autoplay bot plays the battle on screen, as a player would, until its result
// screen shows.
struct AutoplayBattle {};
struct Quit {};

using Action = std::variant<Frames, Wait, Tap, Press, Move, Release, Drag, KeyBack, KeyPress, Pad, ClockSet,
                            ClockAdvance, AdAnswer, ExpectUi, ExpectLog, Dump, Screenshot, AutoplayBattle, Quit>;

struct Command {
  int line = 0;  // 1-based line in the script
  Action action;
};

struct Script {
  std::string name;  // for messages: the file name, or "script"
  std::vector<Command> commands;
};

struct ParseError {
  int line = 0;
  std::string message;
};

// Parses a whole script. Blank lines and lines starting with "#" or "//" are skipped.
std::optional<Script> ParseScript(std::string_view text, std::string name, ParseError* error);

// Frames a wait of `seconds` takes at `step`: the fewest whole frames that cover it.
std::int64_t FramesForSeconds(double seconds, double step);

struct RunnerOptions {
  std::filesystem::path outputDir;         // base of relative dump and screenshot files
  std::optional<std::int64_t> frameLimit;  // the run fails once it has run this many frames
  // Keys go through SDL's event queue, pumped by the platform (a run with SDL); else
  // the runner maps them to actions itself. The virtual controller needs SDL.
  bool sdlEvents = false;
};

struct RunResult {
  int exitCode = kExitOk;
  int line = 0;         // the line that stopped the run (0 when it ran to the end)
  std::string message;  // one line, naming the script and line when it failed
  std::int64_t frames = 0;
};

class Runner {
 public:
  Runner(engine::World& world, FrameDriver& driver, RunnerOptions options = {});
  // Unplugs the virtual controller a script left plugged in.
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;
  RunResult Run(const Script& script);

 private:
  struct Stop;
  void RunFrames(std::int64_t n, const Command& cmd);
  void Execute(const Command& cmd);
  void CheckUi(const ExpectUi& e, const Command& cmd);
  void CheckLog(const ExpectLog& e, const Command& cmd);
  void Pointer(engine::PointerAction action, glm::vec2 at, const Command& cmd);
  void Key(const KeyPress& k, const Command& cmd);
  void RunPad(const Pad& p, const Command& cmd);
  void RunAutoplay(const Command& cmd);
  glm::vec2 TargetCentre(const std::string& target, const Command& cmd);
  [[noreturn]] void Fail(const Command& cmd, std::string message, int code = kExitFailed);

  engine::World& world_;
  FrameDriver& driver_;
  RunnerOptions options_;
  const Script* script_ = nullptr;
  size_t logMark_ = 0;
  glm::vec2 pointer_{0.f};
  std::int64_t frames_ = 0;
  std::unique_ptr<engine::ActionMapper> keys_;  // without SDL's queue
  int padIndex_ = -1;                           // the virtual controller's device index
};

// The state dump: frame, game time, device clock, UI and the registered sections,
// in a fixed key order.
nlohmann::ordered_json DumpState(engine::World& world);

// Reads and parses a script file; on failure fills `failure` (exit 2, with the line).
std::optional<Script> LoadScript(const std::filesystem::path& file, RunResult* failure);
// Reads and runs a script file; a file that cannot be read is malformed (exit 2).
RunResult RunScriptFile(const std::filesystem::path& file, engine::World& world, FrameDriver& driver,
                        const RunnerOptions& options);

}  // namespace holdout::automation
