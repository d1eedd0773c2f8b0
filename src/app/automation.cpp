/*
 * Turns a text script, one JSON object per line, into typed commands and plays them in order
 * against a running game world. ParseScript reads the whole text first and tracks whether the
 * pointer is down, so malformed lines and impossible pointer sequences are reported before a frame
 * is run. Runner then executes one command at a time: input is queued and the driver is stepped so
 * that the game sees it, while checks and dumps look at the world between frames. Failures and a
 * game that closes itself leave nested calls as exceptions, which Runner::Run turns into a
 * RunResult with exit code, line, message and frame count. RunScriptFile ties loading, parsing and
 * running together.
 */
#include "app/automation.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/autoplay/autoplay_bot.h"
#include "app/automation_ui.h"
#include "data/Util.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/renderer.h"
#include "platform/DesktopHostAnswers.h"

namespace holdout::automation {
namespace {

using nlohmann::json;

// The upper bound for values read by Fields::Number. At a step of 1/60 s it comes to 6e10 frames,
// which still fits the 64-bit frame count.
constexpr double kMaxSeconds = 1e9;

// A line's JSON object with checked accessors; each failure throws the message.
class Fields {
 public:
  // Keeps a reference to the JSON object, so that object must outlive this one; the command name
  // is copied and opens each error message.
  Fields(const json& j, std::string command) : j_(j), command_(std::move(command)) {}

  // Refuses keys outside the list, so a misspelt optional key such as "step" for "steps" is an
  // error instead of silently leaving the default in force. "do" is accepted for every command.
  void Allow(std::initializer_list<const char*> keys) const {
    std::set<std::string> allowed(keys.begin(), keys.end());
    allowed.insert("do");
    for (auto it = j_.begin(); it != j_.end(); ++it)
      if (!allowed.count(it.key())) Throw("unknown key \"" + it.key() + "\"");
  }
  bool Has(const char* key) const { return j_.contains(key); }
  void Require(const char* key) const {
    if (!Has(key)) Throw("missing \"" + std::string(key) + "\"");
  }
  // An absent key yields the fallback, which is not checked against min; a command whose count is
  // mandatory has to call Require first. A number written as 3.0 is a float to the JSON library
  // and is refused.
  std::int64_t Count(const char* key, std::int64_t min, std::int64_t fallback) const {
    if (!Has(key)) return fallback;
    const json& v = j_.at(key);
    if (!v.is_number_integer()) Throw("\"" + std::string(key) + "\" must be a whole number");
    // Values above INT64_MAX are stored as unsigned by the JSON library, and reading one as signed
    // would wrap it to a negative number, so they are caught before the conversion.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
      Throw("\"" + std::string(key) + "\" is too large");
    const std::int64_t n = v.get<std::int64_t>();
    if (n < min) Throw("\"" + std::string(key) + "\" must be at least " + std::to_string(min));
    return n;
  }
  // The key is mandatory and the value must lie between min and kMaxSeconds, both included. A
  // caller that needs a tighter upper bound checks it afterwards, as the pad axis does.
  double Number(const char* key, double min) const {
    Require(key);
    const json& v = j_.at(key);
    if (!v.is_number()) Throw("\"" + std::string(key) + "\" must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < min || d > kMaxSeconds) Throw("\"" + std::string(key) + "\" is out of range");
    return d;
  }
  // Empty text is refused unless the caller allows it, which is done where an empty string is a
  // meaningful value: an ad answer or the text an object is expected to show.
  std::string Text(const char* key, bool allowEmpty = false) const {
    Require(key);
    const json& v = j_.at(key);
    if (!v.is_string()) Throw("\"" + std::string(key) + "\" must be a text");
    std::string s = v.get<std::string>();
    if (s.empty() && !allowEmpty) Throw("\"" + std::string(key) + "\" must not be empty");
    return s;
  }
  bool Flag(const char* key) const {
    Require(key);
    const json& v = j_.at(key);
    if (!v.is_boolean()) Throw("\"" + std::string(key) + "\" must be true or false");
    return v.get<bool>();
  }
  glm::vec2 Point(const char* key) const {
    Require(key);
    const json& v = j_.at(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      Throw("\"" + std::string(key) + "\" must be [x, y]");
    const glm::vec2 p{v[0].get<float>(), v[1].get<float>()};
    // Checked after the narrowing to float: 1e39 is a valid JSON number but too large for a float,
    // and an infinite position must not reach the input queue.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) Throw("\"" + std::string(key) + "\" must be finite");
    return p;
  }
  // Being noreturn, it lets the callers go on with a checked value without a return of their own.
  // The message reads like: wait: missing "seconds".
  [[noreturn]] void Throw(const std::string& message) const { throw std::runtime_error(command_ + ": " + message); }

 private:
  const json& j_;
  std::string command_;
};

// Script names of the keys and of the controller's axes and buttons.
constexpr std::pair<const char*, int> kKeys[] = {
    {"space", SDL_SCANCODE_SPACE}, {"enter", SDL_SCANCODE_RETURN}, {"tab", SDL_SCANCODE_TAB},
    {"g", SDL_SCANCODE_G},         {"1", SDL_SCANCODE_1},          {"2", SDL_SCANCODE_2},
    {"3", SDL_SCANCODE_3},         {"up", SDL_SCANCODE_UP},        {"down", SDL_SCANCODE_DOWN},
    {"left", SDL_SCANCODE_LEFT},   {"right", SDL_SCANCODE_RIGHT},  {"w", SDL_SCANCODE_W},
    {"a", SDL_SCANCODE_A},         {"s", SDL_SCANCODE_S},          {"d", SDL_SCANCODE_D},
    {"f11", SDL_SCANCODE_F11},
};
constexpr std::pair<const char*, int> kPadAxes[] = {
    {"leftx", SDL_CONTROLLER_AXIS_LEFTX},
    {"lefty", SDL_CONTROLLER_AXIS_LEFTY},
    {"lt", SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {"rt", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
};
constexpr std::pair<const char*, int> kPadButtons[] = {
    {"a", SDL_CONTROLLER_BUTTON_A},
    {"b", SDL_CONTROLLER_BUTTON_B},
    {"start", SDL_CONTROLLER_BUTTON_START},
    {"lb", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"rb", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

// Validates one command and builds its action. `held` carries the pointer state from line to line:
// press sets it and release clears it, while tap, drag and autoplay demand that it is clear
// because they press and release by themselves. A new command that leaves the pointer down or up
// must update it too.
Action ParseAction(const json& j, bool* held) {
  if (!j.is_object()) throw std::runtime_error("a command must be a JSON object");
  if (!j.contains("do") || !j["do"].is_string()) throw std::runtime_error("missing \"do\"");
  const std::string what = j["do"].get<std::string>();
  const Fields f(j, what);

  if (what == "frames") {
    f.Allow({"n"});
    // Count would fall back to 0 for a missing key, so the key is required explicitly. An n of 0
    // is accepted and runs no frame.
    f.Require("n");
    return Frames{f.Count("n", 0, 0)};
  }
  if (what == "wait") {
    f.Allow({"seconds"});
    return Wait{f.Number("seconds", 0)};
  }
  if (what == "tap") {
    f.Allow({"target", "at"});
    if (*held) f.Throw("the pointer is still down (release it first)");
    // The two flags are equal when both keys are present or both are missing, so this one
    // comparison refuses either case.
    if (f.Has("target") == f.Has("at")) f.Throw("needs exactly one of \"target\" and \"at\"");
    if (f.Has("target")) return Tap{f.Text("target"), {}};
    return Tap{{}, f.Point("at")};
  }
  if (what == "press") {
    f.Allow({"at"});
    if (*held) f.Throw("the pointer is already down");
    *held = true;
    return Press{f.Point("at")};
  }
  if (what == "move") {
    f.Allow({"to", "steps"});
    // Without "steps" the pointer jumps to the goal in a single move. The pointer need not be
    // down, so a move can also be a hover.
    return Move{f.Point("to"), f.Count("steps", 1, 1)};
  }
  if (what == "release") {
    f.Allow({});
    if (!*held) f.Throw("the pointer is not down (no press before)");
    *held = false;
    return Release{};
  }
  if (what == "drag") {
    f.Allow({"target", "by", "steps"});
    if (*held) f.Throw("the pointer is still down (release it first)");
    return Drag{f.Text("target"), f.Point("by"), f.Count("steps", 1, 1)};
  }
  if (what == "key") {
    f.Allow({"key", "hold"});
    const std::string key = f.Text("key");
    // Three states: unset presses and releases, true only presses, and false only releases a key
    // that an earlier line left down.
    std::optional<bool> hold;
    if (f.Has("hold")) hold = f.Flag("hold");
    // The back key has no entry in kKeys; it becomes its own action, which is queued on the game's
    // input without an SDL scancode.
    if (key == "back") {
      if (hold) f.Throw("the back key is pressed, not held");
      return KeyBack{};
    }
    for (const auto& [name, code] : kKeys)
      if (key == name) return KeyPress{code, hold};
    f.Throw("unknown key \"" + key + "\"");
  }
  if (what == "pad") {
    f.Allow({"plug", "axis", "value", "button", "hold"});
    // The flags add up to the number of kinds given, 0 to 3, and only 1 is accepted.
    const int kinds = f.Has("plug") + f.Has("axis") + f.Has("button");
    if (kinds != 1) f.Throw("needs exactly one of \"plug\", \"axis\" and \"button\"");
    Pad pad;
    if (f.Has("plug")) {
      if (f.Has("value") || f.Has("hold")) f.Throw("\"plug\" stands alone");
      pad.kind = f.Flag("plug") ? Pad::Kind::Plug : Pad::Kind::Unplug;
      return pad;
    }
    if (f.Has("axis")) {
      if (f.Has("hold")) f.Throw("an axis takes a \"value\", not \"hold\"");
      const std::string axis = f.Text("axis");
      const auto it =
          std::find_if(std::begin(kPadAxes), std::end(kPadAxes), [&](const auto& a) { return axis == a.first; });
      if (it == std::end(kPadAxes)) f.Throw("unknown axis \"" + axis + "\"");
      pad.kind = Pad::Kind::Axis;
      pad.index = it->second;
      // Number enforces the lower bound of -1 and that "value" is present, but its own upper bound
      // is kMaxSeconds, hence the separate check against 1.
      const double v = f.Number("value", -1);
      if (v > 1) f.Throw("\"value\" must be within -1 and 1");
      pad.value = static_cast<float>(v);
      return pad;
    }
    if (f.Has("value")) f.Throw("a button takes \"hold\", not \"value\"");
    const std::string button = f.Text("button");
    const auto it =
        std::find_if(std::begin(kPadButtons), std::end(kPadButtons), [&](const auto& b) { return button == b.first; });
    if (it == std::end(kPadButtons)) f.Throw("unknown button \"" + button + "\"");
    pad.kind = Pad::Kind::Button;
    pad.index = it->second;
    if (f.Has("hold")) pad.hold = f.Flag("hold");
    return pad;
  }
  if (what == "clock") {
    f.Allow({"set", "advance"});
    if (f.Has("set") == f.Has("advance")) f.Throw("needs exactly one of \"set\" and \"advance\"");
    // The negative minimum lets a script turn the clock back as well as forward.
    if (f.Has("advance")) return ClockAdvance{f.Number("advance", -kMaxSeconds)};
    const std::string text = f.Text("set");
    const auto at = engine::ParseDateTime(text);
    if (!at) f.Throw("\"set\" is not a date-time like 2026-12-24T00:00:05+01:00: \"" + text + "\"");
    return ClockSet{*at};
  }
  if (what == "ad") {
    f.Allow({"answer"});
    return AdAnswer{f.Text("answer", true)};
  }
  if (what == "expect") {
    f.Allow({"target", "text", "textMatches", "active", "log"});
    if (f.Has("log")) {
      if (f.Has("target") || f.Has("text") || f.Has("textMatches") || f.Has("active")) f.Throw("\"log\" stands alone");
      return ExpectLog{f.Text("log")};
    }
    ExpectUi e;
    e.target = f.Text("target");
    const int kinds = f.Has("text") + f.Has("textMatches") + f.Has("active");
    if (kinds != 1) f.Throw("needs exactly one of \"text\", \"textMatches\" and \"active\"");
    if (f.Has("text")) {
      e.kind = ExpectUi::Kind::Text;
      e.text = f.Text("text", true);
    } else if (f.Has("textMatches")) {
      e.kind = ExpectUi::Kind::TextMatches;
      e.text = f.Text("textMatches", true);
      std::string why;
      // Compiled while parsing, so a bad pattern is reported with its line before the run starts.
      // The source text stays in e.text for the failure message of a mismatch.
      auto pattern = TextPattern::Compile(e.text, &why);
      if (!pattern) f.Throw("\"textMatches\" is not a valid regular expression: " + why);
      e.pattern = *pattern;
    } else {
      e.kind = ExpectUi::Kind::Active;
      e.active = f.Flag("active");
    }
    return e;
  }
  if (what == "dump") {
    f.Allow({"file"});
    return Dump{f.Text("file")};
  }
  if (what == "screenshot") {
    f.Allow({"file"});
    return Screenshot{f.Text("file")};
  }
  if (what == "autoplay") {
    f.Allow({"until"});
    if (*held) f.Throw("the pointer is still down (release it first)");
    const std::string until = f.Text("until");
    if (until != "battle_end") f.Throw("unknown \"until\" " + json(until).dump() + " (known: \"battle_end\")");
    return AutoplayBattle{};
  }
  if (what == "quit") {
    f.Allow({});
    return Quit{};
  }
  throw std::runtime_error("unknown command \"" + what + "\"");
}

// Writes the text as a JSON string, so quotes and line breaks inside it are escaped and a message
// stays on one line.
std::string Quote(std::string_view s) { return json(std::string(s)).dump(); }

std::string Located(const std::string& script, int line, const std::string& message) {
  return script + ":" + std::to_string(line) + ": " + message;
}

}  // namespace

// Stops at the first bad line and returns nothing, never a partial script. A text with only blank
// lines and comments is valid and gives a script without commands.
std::optional<Script> ParseScript(std::string_view text, std::string name, ParseError* error) {
  Script script;
  script.name = std::move(name);
  bool held = false;
  int line = 0;
  size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a UTF-8 byte-order mark from some editors
  // For a last line without a newline, end is the text size and pos then goes one past it, which
  // ends the loop. The min matters here: npos + 1 would wrap to 0 and start over. A text that ends
  // in a newline gets one more, empty line, which is skipped.
  while (pos <= text.size()) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    const std::string_view raw = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    // Counted before blank lines and comments are skipped, so reported numbers match those in an
    // editor.
    ++line;
    if (raw.empty() || raw.starts_with("#") || raw.starts_with("//")) continue;
    try {
      json j;
      try {
        j = json::parse(raw);
      } catch (const json::parse_error& e) {
        // nlohmann's text opens with its own error tag; the rest says what and where.
        std::string what = e.what();
        const size_t close = what.find("] ");
        throw std::runtime_error("not a JSON object: " + (close == std::string::npos ? what : what.substr(close + 2)));
      }
      // The same `held` is passed for each line, which is how a release is matched with a press
      // many lines earlier.
      script.commands.push_back({line, ParseAction(j, &held)});
    } catch (const std::exception& e) {
      if (error) *error = {line, e.what()};
      return std::nullopt;
    }
  }
  return script;
}

// Rounds up, so at least the requested time passes: 0.51 s at 1/60 s is 30.6 steps and gives 31
// frames. The step must be greater than zero.
std::int64_t FramesForSeconds(double seconds, double step) {
  if (seconds <= 0) return 0;
  // The tolerance keeps 0.5 s at 1/60 s at 30 frames despite rounding in the division.
  return static_cast<std::int64_t>(std::ceil(seconds / step - 1e-9));
}

// Thrown by Fail to leave a command from any depth; Run catches it and returns the result it
// carries.
struct Runner::Stop {
  RunResult result;
};

namespace {
// Thrown by RunFrames when the driver says the game has ended. It is separate from Stop because
// only Run can tell from the remaining commands whether that is a success.
struct QuitSignal {};
}  // namespace

Runner::Runner(engine::World& world, FrameDriver& driver, RunnerOptions options)
    : world_(world), driver_(driver), options_(std::move(options)) {}

// A script may end or fail with its controller still plugged in; without this the virtual device
// would stay attached in SDL after the runner is gone.
Runner::~Runner() {
  if (padIndex_ >= 0) SDL_JoystickDetachVirtual(padIndex_);
}

// Does not return: the callers rely on the throw to skip the rest of the command. It needs
// script_, which Run sets before the first command.
void Runner::Fail(const Command& cmd, std::string message, int code) {
  throw Stop{{code, cmd.line, Located(script_->name, cmd.line, message), frames_}};
}

// Every frame of a run goes through here, so the limit and the count hold for all commands. The
// limit is tested before the step: with a limit of 100, a script that needs exactly 100 frames
// passes and one that asks for a 101st fails.
void Runner::RunFrames(std::int64_t n, const Command& cmd) {
  for (std::int64_t i = 0; i < n; ++i) {
    if (options_.frameLimit && frames_ >= *options_.frameLimit)
      Fail(cmd, "the frame limit of " + std::to_string(*options_.frameLimit) + " frames was reached");
    const bool goOn = driver_.Step();
    // Counted before the quit is raised, so the frame in which the game ended is part of the
    // total.
    ++frames_;
    if (!goOn) throw QuitSignal{};
  }
}

// Queues one event and runs one frame, so successive pointer events land in separate frames.
// pointer_ remembers the place for a later move, which starts there, and a release, which happens
// there.
void Runner::Pointer(engine::PointerAction action, glm::vec2 at, const Command& cmd) {
  world_.input().QueuePointer(action, at);
  pointer_ = at;
  RunFrames(1, cmd);
}

// Press and release of an unheld key are both sent before the single frame at the end, unlike a
// pad button, which stays down for a frame of its own.
void Runner::Key(const KeyPress& k, const Command& cmd) {
  auto send = [&](bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(k.scancode);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    // With SDL events on, the key takes the way of a real keyboard through SDL's queue. Otherwise
    // the event is translated straight into the world's input by a mapper that is made on first
    // use and kept for later keys.
    if (options_.sdlEvents) {
      if (SDL_PushEvent(&e) < 0) Fail(cmd, std::string("key: SDL refused the event: ") + SDL_GetError());
      return;
    }
    if (!keys_) keys_ = std::make_unique<engine::ActionMapper>();
    keys_->Translate(e, world_.input());
  };
  if (!k.hold || *k.hold) send(true);
  if (!k.hold || !*k.hold) send(false);
  RunFrames(1, cmd);
}

void Runner::RunPad(const Pad& p, const Command& cmd) {
  if (!options_.sdlEvents || !SDL_WasInit(SDL_INIT_GAMECONTROLLER))
    Fail(cmd, "pad: the virtual controller needs SDL (a run with a window or with screenshots)");
  // Looks up the opened joystick behind the device index. SDL returns null until something has
  // opened the device, so axis and button commands check `pad`, not just padIndex_.
  SDL_Joystick* pad = padIndex_ >= 0 ? SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(padIndex_)) : nullptr;
  switch (p.kind) {
    case Pad::Kind::Plug: {
      if (padIndex_ >= 0) Fail(cmd, "pad: already plugged in");
      // SDL holds back controller events from a process whose windows lack the
      // keyboard focus, which an offscreen window never has; a script's controller
      // is meant to reach the game either way.
      SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
      padIndex_ = engine::AttachVirtualGamepad("Holdout script controller");
      if (padIndex_ < 0) Fail(cmd, std::string("pad: SDL could not attach it: ") + SDL_GetError());
      break;
    }
    case Pad::Kind::Unplug:
      if (padIndex_ < 0) Fail(cmd, "pad: not plugged in");
      SDL_JoystickDetachVirtual(padIndex_);
      padIndex_ = -1;
      break;
    case Pad::Kind::Axis: {
      if (!pad) Fail(cmd, "pad: not plugged in (or not opened yet)");
      const bool trigger = p.index == SDL_CONTROLLER_AXIS_TRIGGERLEFT || p.index == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      // A trigger has no negative side, so -0.5 becomes 0, while a stick axis keeps its sign.
      const float v = trigger ? std::clamp(p.value, 0.f, 1.f) : p.value;
      // SDL's sticks read y down; scripts, like the game, give y up.
      const float sdlValue = p.index == SDL_CONTROLLER_AXIS_LEFTY ? -v : v;
      // Scales to SDL's 16-bit range. For example "lefty" 0.5 is flipped to -0.5, gives -16383.5
      // and is rounded away from zero to -16384.
      SDL_JoystickSetVirtualAxis(pad, p.index,
                                 static_cast<Sint16>(std::lround(std::clamp(sdlValue, -1.f, 1.f) * 32767.f)));
      break;
    }
    case Pad::Kind::Button:
      if (!pad) Fail(cmd, "pad: not plugged in (or not opened yet)");
      if (!p.hold || *p.hold) SDL_JoystickSetVirtualButton(pad, p.index, SDL_PRESSED);
      if (!p.hold) {
        // The virtual device holds a state rather than a queue of events, so press and release
        // need a frame between them or the press would be overwritten unseen. This kind of button
        // command takes two frames, the others one.
        RunFrames(1, cmd);
        SDL_JoystickSetVirtualButton(pad, p.index, SDL_RELEASED);
      } else if (!*p.hold) {
        SDL_JoystickSetVirtualButton(pad, p.index, SDL_RELEASED);
      }
      break;
  }
  // Also run after plugging in or out, which gives the game a frame to handle the device change
  // before the next command.
  RunFrames(1, cmd);
}

// Lets the bot play the battle on screen until its outcome is no longer Playing. Outcomes other
// than NoBattle let the script go on; a script that cares how the battle went has to check it with
// an expect.
void Runner::RunAutoplay(const Command& cmd) {
  using Outcome = autoplay::AutoplayBot::Outcome;
  // As long as the autoplay run lets the bot stand idle before it calls it stuck.
  constexpr double kStuckSeconds = 180;
  autoplay::BotOptions options;
  options.shop = false;
  options.oneBattle = true;
  autoplay::AutoplayBot bot(world_, options);
  const std::int64_t started = frames_;
  for (;;) {
    // The bot acts before the frame that processes its input, and its outcome is read before that
    // frame is run, so no frame follows once it has finished.
    bot.BeforeFrame();
    if (bot.outcome() != Outcome::Playing) break;
    if (bot.idleSeconds() > kStuckSeconds)
      Fail(cmd, "autoplay: the bot found nothing to do for " + std::to_string(int(kStuckSeconds)) +
                    " s of game time at frame " + std::to_string(world_.frameCount()));
    RunFrames(1, cmd);
  }
  // The bot moves the pointer without going through Pointer, so the position is read back. If it
  // stopped with the pointer down, a release is sent, because the parser let later lines assume
  // the pointer is up.
  pointer_ = world_.input().pointerPosition();
  if (bot.pointerDown()) Pointer(engine::PointerAction::Up, pointer_, cmd);
  if (bot.outcome() == Outcome::NoBattle)
    Fail(cmd, frames_ == started ? "autoplay: no battle on screen to play"
                                 : "autoplay: the battle left the screen without showing its result");
}

// Looks the object up when the command runs, not when the script is parsed, so the target may be
// created by earlier commands. Each way of not being tappable has its own message, and a returned
// point is usable as it is.
glm::vec2 Runner::TargetCentre(const std::string& target, const Command& cmd) {
  engine::GameObject* obj = FindUiObject(world_, target);
  if (!obj) Fail(cmd, "no UI object " + Quote(target));
  if (!obj->activeInHierarchy()) Fail(cmd, "UI object " + Quote(target) + " is not active");
  const auto centre = ScreenCentre(*obj);
  if (!centre) Fail(cmd, "UI object " + Quote(target) + " has no place on screen");
  return *centre;
}

namespace {

// Relative names go below the base folder: "a.json" with base "out" is "out/a.json". Absolute
// names, and all names when the base is empty, are used unchanged.
std::filesystem::path OutputFile(const std::filesystem::path& base, const std::string& file) {
  const std::filesystem::path p(file);
  return p.is_absolute() || base.empty() ? p : base / p;
}

// Judges by the error code because create_directories also returns false when the folder already
// exists.
bool PrepareFolder(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  return !ec;
}

}  // namespace

// Runs one command to its end. Clock, ad, expect, dump and screenshot commands run no frame, so
// several of them in a row see the same moment of the game.
void Runner::Execute(const Command& cmd) {
  using engine::PointerAction;
  std::visit(
      [&](const auto& a) {
        using T = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<T, Frames>) {
          RunFrames(a.n, cmd);
        } else if constexpr (std::is_same_v<T, Wait>) {
          RunFrames(FramesForSeconds(a.seconds, driver_.step()), cmd);
        } else if constexpr (std::is_same_v<T, Tap>) {
          // The parser refuses an empty target, so an empty one here means that the tap was given
          // as a position.
          const glm::vec2 p = a.target.empty() ? a.at : TargetCentre(a.target, cmd);
          Pointer(PointerAction::Down, p, cmd);
          Pointer(PointerAction::Up, p, cmd);
        } else if constexpr (std::is_same_v<T, Press>) {
          Pointer(PointerAction::Down, a.at, cmd);
        } else if constexpr (std::is_same_v<T, Move>) {
          // Copied because each Pointer call overwrites pointer_. From (0, 0) to (100, 0) in 4
          // steps, the moves go to x = 25, 50, 75 and 100, one per frame; the last uses the goal
          // itself so that rounding cannot miss it.
          const glm::vec2 from = pointer_;
          for (std::int64_t i = 1; i <= a.steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(a.steps);
            Pointer(PointerAction::Move, i == a.steps ? a.to : from + (a.to - from) * t, cmd);
          }
        } else if constexpr (std::is_same_v<T, Release>) {
          Pointer(PointerAction::Up, pointer_, cmd);
        } else if constexpr (std::is_same_v<T, Drag>) {
          // Taken once, before the press, so the path stays put even if the object follows the
          // pointer. The drag takes steps + 2 frames.
          const glm::vec2 from = TargetCentre(a.target, cmd);
          const glm::vec2 to = from + a.by;
          Pointer(PointerAction::Down, from, cmd);
          for (std::int64_t i = 1; i <= a.steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(a.steps);
            Pointer(PointerAction::Move, i == a.steps ? to : from + a.by * t, cmd);
          }
          Pointer(PointerAction::Up, to, cmd);
        } else if constexpr (std::is_same_v<T, KeyBack>) {
          world_.input().QueueKey(engine::Key::Back);
          RunFrames(1, cmd);
        } else if constexpr (std::is_same_v<T, KeyPress>) {
          Key(a, cmd);
        } else if constexpr (std::is_same_v<T, Pad>) {
          RunPad(a, cmd);
        } else if constexpr (std::is_same_v<T, ClockSet>) {
          driver_.SetClock(a.at);
        } else if constexpr (std::is_same_v<T, ClockAdvance>) {
          driver_.AdvanceClock(a.seconds);
        } else if constexpr (std::is_same_v<T, AdAnswer>) {
          DesktopHostAnswers::Instance().Queue(a.answer);
        } else if constexpr (std::is_same_v<T, ExpectUi>) {
          CheckUi(a, cmd);
        } else if constexpr (std::is_same_v<T, ExpectLog>) {
          CheckLog(a, cmd);
        } else if constexpr (std::is_same_v<T, Dump>) {
          const auto file = OutputFile(options_.outputDir, a.file);
          std::string text;
          try {
            // Serialized before the file is opened, so a state that cannot be written leaves an
            // existing file untouched.
            text = DumpState(world_).dump(2);
          } catch (const std::exception& e) {
            Fail(cmd, std::string("dump: the state could not be written as JSON: ") + e.what());
          }
          std::ofstream out;
          // If the folder cannot be made, the stream stays closed and the write below puts it into
          // an error state, so the last check covers that case too. The flush there brings out
          // errors that buffering would hide, such as a full disk.
          if (PrepareFolder(file)) out.open(file, std::ios::binary | std::ios::trunc);
          if (out) out << text << "\n";
          if (!out || !out.flush()) Fail(cmd, "dump: cannot write " + Quote(file.string()));
        } else if constexpr (std::is_same_v<T, Screenshot>) {
          const auto file = OutputFile(options_.outputDir, a.file);
          auto* renderer = world_.GetSystem<engine::Renderer>();
          if (!renderer || !renderer->drawsPixels())
            Fail(cmd, "screenshot " + Quote(file.string()) +
                          " not taken: this run draws no pixels (no GL for an offscreen renderer)");
          if (world_.frameCount() == 0) Fail(cmd, "screenshot " + Quote(file.string()) + ": no frame drawn yet");
          if (!PrepareFolder(file) || !renderer->SaveScreenshot(file))
            Fail(cmd, "screenshot: cannot write " + Quote(file.string()));
        } else if constexpr (std::is_same_v<T, AutoplayBattle>) {
          RunAutoplay(cmd);
        } else if constexpr (std::is_same_v<T, Quit>) {
          // Run() ends the script here.
        }
      },
      cmd.action);
}

// A missing object fails the check even when "inactive" is expected. The text checks do not ask
// whether the object is active, so the text of a hidden object can be tested.
void Runner::CheckUi(const ExpectUi& e, const Command& cmd) {
  engine::GameObject* obj = FindUiObject(world_, e.target);
  if (!obj) Fail(cmd, "expect failed: no UI object " + Quote(e.target));
  if (e.kind == ExpectUi::Kind::Active) {
    const bool active = obj->activeInHierarchy();
    if (active != e.active)
      Fail(cmd, "expect failed: " + Quote(e.target) + " expected " + (e.active ? "active" : "inactive") + ", found " +
                    (active ? "active" : "inactive"));
    return;
  }
  const auto text = TextOf(*obj);
  if (!text) Fail(cmd, "expect failed: " + Quote(e.target) + " has no Text widget");
  if (e.kind == ExpectUi::Kind::Text && *text != e.text)
    Fail(cmd, "expect failed: " + Quote(e.target) + " text expected " + Quote(e.text) + ", found " + Quote(*text));
  if (e.kind == ExpectUi::Kind::TextMatches && !e.pattern.Matches(*text))
    Fail(cmd,
         "expect failed: " + Quote(e.target) + " text expected to match " + Quote(e.text) + ", found " + Quote(*text));
}

void Runner::CheckLog(const ExpectLog& e, const Command& cmd) {
  const auto lines = engine::Log::CapturedSince(logMark_);
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(e.text) != std::string::npos) {
      // Moves the mark just past the match: a hit at index 1 advances it by 2. Log checks
      // therefore match in order, one line cannot satisfy two of them, and lines before the match
      // are no longer considered.
      logMark_ += i + 1;
      return;
    }
  std::string message = "expect failed: no log line containing " + Quote(e.text) + " since the last log check";
  message += lines.empty() ? " (no new lines)" : " (last new line: " + Quote(lines.back()) + ")";
  Fail(cmd, message);
}

// Runs the commands in order and stops at the first failure. The frame count starts at zero for
// each call, so the frame limit applies to one script.
RunResult Runner::Run(const Script& script) {
  script_ = &script;
  frames_ = 0;
  pointer_ = world_.input().pointerPosition();
  const auto& cmds = script.commands;
  for (size_t i = 0; i < cmds.size(); ++i) {
    const Command& cmd = cmds[i];
    // Quit is handled before Execute, which has nothing to do for it; commands after it are not
    // run.
    if (std::holds_alternative<Quit>(cmd.action))
      return {kExitOk, cmd.line, Located(script.name, cmd.line, "quit after " + std::to_string(frames_) + " frames"),
              frames_};
    try {
      Execute(cmd);
    } catch (const Stop& stop) {
      return stop.result;
    } catch (const QuitSignal&) {
      // A game that closes itself is a success only if nothing but quit commands remain. With
      // "tap" then "quit", closing during the tap is fine; with "tap" then "expect", the run fails
      // and names the line of the expect.
      size_t next = i + 1;
      while (next < cmds.size() && std::holds_alternative<Quit>(cmds[next].action)) ++next;
      if (next == cmds.size()) return {kExitOk, cmd.line, Located(script.name, cmd.line, "the game quit"), frames_};
      return {
          kExitFailed, cmd.line,
          Located(script.name, cmd.line,
                  "the game quit before the script ended (next line not run: " + std::to_string(cmds[next].line) + ")"),
          frames_};
    }
  }
  return {
      kExitOk, 0,
      script.name + ": done, " + std::to_string(cmds.size()) + " commands in " + std::to_string(frames_) + " frames",
      frames_};
}

// The ordered JSON type keeps keys in the order they are inserted, so dumps have a steady layout
// and can be compared as text. A section registered without a function appears as null.
nlohmann::ordered_json DumpState(engine::World& world) {
  nlohmann::ordered_json d;
  d["frame"] = world.frameCount();
  d["time"] = world.time();
  d["deviceClock"] = engine::FormatDateTime(world.deviceClock().Now());
  d["ui"] = DumpUi(world);
  nlohmann::ordered_json sections = nlohmann::ordered_json::object();
  // The canvas registers its dump as the section "ui"; it is the top-level "ui" here.
  for (const auto& [name, fn] : world.dumpSections())
    if (name != "ui") sections[name] = fn ? fn() : nullptr;
  d["sections"] = std::move(sections);
  return d;
}

// `failure` must not be null and is written only when nothing is returned.
std::optional<Script> LoadScript(const std::filesystem::path& file, RunResult* failure) {
  std::error_code ec;
  std::ifstream in;
  // Anything but a regular file is left unopened, since some platforms open a folder as a stream
  // without complaint.
  if (std::filesystem::is_regular_file(file, ec)) in.open(file, std::ios::binary);
  std::stringstream text;
  if (in.is_open()) text << in.rdbuf();
  // Only the input stream is examined: copying an empty file sets the fail state on `text`, not on
  // `in`, so an empty file counts as an empty script.
  if (!in.is_open() || in.bad()) {
    *failure = {kExitMalformed, 0, file.string() + ": cannot read the script", 0};
    return std::nullopt;
  }
  ParseError error;
  auto script = ParseScript(text.str(), file.string(), &error);
  if (!script) *failure = {kExitMalformed, error.line, Located(file.string(), error.line, error.message), 0};
  return script;
}

// The whole script is parsed before a Runner exists, so a malformed one returns with 0 frames and
// leaves the world as it was.
RunResult RunScriptFile(const std::filesystem::path& file, engine::World& world, FrameDriver& driver,
                        const RunnerOptions& options) {
  RunResult failure;
  const auto script = LoadScript(file, &failure);
  if (!script) return failure;
  Runner runner(world, driver, options);
  return runner.Run(*script);
}

}  // namespace holdout::automation
