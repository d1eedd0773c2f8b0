// The floor plan of docs/architecture.md, checked on the sources: a file includes only
// its own floor and the floors below (engine < data < platform < battle < ui < meta <
// app), and inside the engine the core includes no module and a module only the
// core, itself and the modules below it. A failure names the file, the line and the
// include. The file-naming rule of the same page is checked here too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Place {
  int floor = 0;         // engine 0 .. app 6
  std::string folder;    // "engine", "data", ...
  int engineLevel = -1;  // inside the engine: 0 core, 1..3 modules, 4 the engine's start-up
  std::string part;      // inside the engine: "core" or the module's folder
};

constexpr std::string_view kFloors[] = {"engine", "data", "platform", "battle", "ui", "meta", "app"};

// The World's own parts form the core; modules sit on it, later levels on earlier ones.
struct EnginePart {
  std::string_view folder;
  int level;
};
constexpr EnginePart kEngineParts[] = {
    {"core", 0},    {"time", 0},    {"resources", 0}, {"platform", 0}, {"audio", 1},
    {"physics", 1}, {"scene3d", 1}, {"tween", 2},     {"ui", 2},       {"render", 3},
};

// Where a path relative to src/ ("engine/ui/font.h") sits, or none when it names no floor.
std::optional<Place> PlaceOf(std::string_view path) {
  const size_t slash = path.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view top = path.substr(0, slash);
  Place place;
  bool found = false;
  for (size_t i = 0; i < std::size(kFloors); ++i)
    if (kFloors[i] == top) {
      place.floor = static_cast<int>(i);
      place.folder = std::string(top);
      found = true;
    }
  if (!found) return std::nullopt;
  if (place.folder != "engine") return place;
  const std::string_view rest = path.substr(slash + 1);
  const size_t next = rest.find('/');
  if (next == std::string_view::npos) {
    // engine/register_engine.*: the one place that calls every module's registration.
    place.engineLevel = 4;
    place.part = "start-up";
    return place;
  }
  const std::string_view part = rest.substr(0, next);
  for (const EnginePart& p : kEngineParts)
    if (p.folder == part) {
      place.engineLevel = p.level;
      place.part = p.level == 0 ? "core" : std::string(part);
      return place;
    }
  return std::nullopt;  // an engine folder the plan does not know yet
}

// The reason `file` (relative to src/) may not include `target`, or "" when it may.
std::string Refusal(std::string_view file, std::string_view target) {
  const std::optional<Place> from = PlaceOf(file);
  if (!from) return "the file lies in no folder of the plan (add it to docs/architecture.md and this test)";
  const std::optional<Place> to = PlaceOf(target);
  if (!to) return "a project include names its file by the path from src/, in a folder of the plan";
  if (to->floor > from->floor) return "src/" + from->folder + " may not include the higher floor src/" + to->folder;
  if (from->folder != "engine" || to->folder != "engine") return "";
  if (to->part == from->part) return "";
  if (from->part == "core") return "the engine core includes no module (engine/" + to->part + ")";
  if (to->engineLevel >= from->engineLevel)
    return "engine module " + from->part + " may not include engine/" + to->part + " (not below it)";
  return "";
}

// Game folders name files after their class (GameManager.h, and CI_Grenade.h for a
// class whose name keeps its kind's prefix); the engine and the app use snake_case
// (event_system.h).
bool NameFitsFolder(std::string_view path) {
  const std::string_view name = path.substr(path.rfind('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || (name.substr(dot) != ".h" && name.substr(dot) != ".cpp")) return false;
  const std::string_view stem = name.substr(0, dot);
  if (stem.empty()) return false;
  const std::optional<Place> place = PlaceOf(path);
  const bool snake = !place || place->folder == "engine" || place->folder == "app";
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (snake ? !lower(stem[0]) : !upper(stem[0])) return false;
  for (char c : stem)
    if (!(lower(c) || digit(c) || c == '_' || (!snake && upper(c)))) return false;
  return true;
}

struct Violation {
  std::string file;
  int line;
  std::string include;
  std::string why;
};

// Every include of a source text that breaks the plan. Angle includes count when they
// name a folder of src/; other angle includes are libraries.
std::vector<Violation> Check(const std::string& file, const std::string& text) {
  std::vector<Violation> out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // `#  include "x"` and `#include <x>`, with any blanks between the parts.
    std::string_view rest(line);
    const auto skipBlanks = [&rest] {
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    };
    skipBlanks();
    if (rest.empty() || rest.front() != '#') continue;
    rest.remove_prefix(1);
    skipBlanks();
    if (rest.substr(0, 7) != "include") continue;
    rest.remove_prefix(7);
    skipBlanks();
    if (rest.empty() || (rest.front() != '"' && rest.front() != '<')) continue;
    const bool angle = rest.front() == '<';
    const size_t close = rest.find(angle ? '>' : '"', 1);
    if (close == std::string_view::npos) continue;
    const std::string target(rest.substr(1, close - 1));
    if (angle && !PlaceOf(target)) continue;
    std::string why = Refusal(file, target);
    if (!why.empty()) out.push_back({file, number, target, std::move(why)});
  }
  return out;
}

TEST(FloorPlanTest, RulesOnSampleIncludesAndNames) {
  const struct {
    const char* file;
    const char* include;
    bool allowed;
  } cases[] = {
      {"data/GameSave.cpp", "engine/time/device_clock.h", true},
      {"ui/HomeView.cpp", "battle/GameManager.h", true},
      {"app/app.cpp", "meta/MetaModule.h", true},
      {"platform/SoundManager.cpp", "platform/SoundManager.h", true},
      {"data/GameDataManager.cpp", "platform/SoundManager.h", false},
      {"battle/GameManager.cpp", "ui/UIManager.h", false},
      {"meta/LotteryView.cpp", "app/app.h", false},
      {"engine/ui/canvas.cpp", "data/Util.h", false},
      {"engine/core/world.cpp", "engine/time/timers.h", true},
      {"engine/resources/resources.cpp", "engine/core/world.h", true},
      {"engine/core/register.cpp", "engine/physics/physics.h", false},
      {"engine/resources/resources.cpp", "engine/ui/font.h", false},
      {"engine/ui/graphic.cpp", "engine/scene3d/color_target.h", true},
      {"engine/scene3d/camera.cpp", "engine/ui/canvas.h", false},
      {"engine/ui/canvas.cpp", "engine/tween/tween.h", false},
      {"engine/render/scene_collector.cpp", "engine/ui/draw_list.h", true},
      {"engine/register_engine.cpp", "engine/render/renderer.h", true},
      {"engine/ui/canvas.cpp", "canvas.h", false},
      {"engine/ui/canvas.cpp", "../core/world.h", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Refusal(c.file, c.include).empty(), c.allowed)
        << c.file << " including " << c.include << ": " << Refusal(c.file, c.include);

  const struct {
    const char* path;
    bool fits;
  } names[] = {
      {"engine/ui/event_system.h", true},      {"app/register_game.cpp", true}, {"battle/GameManager.cpp", true},
      {"platform/DesktopHostAnswers.h", true}, {"battle/CI_Grenade.h", true},   {"battle/Buff_FastReload.cpp", true},
      {"engine/ui/EventSystem.h", false},      {"app/RegisterGame.cpp", false}, {"ui/ui_manager.h", false},
      {"meta/lotteryView.cpp", false},
  };
  for (const auto& n : names) EXPECT_EQ(NameFitsFolder(n.path), n.fits) << n.path;

  const auto found = Check("engine/core/world.cpp",
                           "#include <vector>\n#include \"engine/core/log.h\"\n"
                           "  #  include <engine/ui/ui.h>\n");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 3);
  EXPECT_EQ(found[0].include, "engine/ui/ui.h");
}

TEST(FloorPlanTest, EverySourceKeepsToItsFloorAndNamingRule) {
  const fs::path src = fs::path(HOLDOUT_SOURCE_DIR) / "src";
  std::vector<Violation> all;
  bool sawWorld = false;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string rel = entry.path().lexically_relative(src).generic_string();
    if (!NameFitsFolder(rel)) ADD_FAILURE() << "src/" << rel << ": file name does not follow its folder's rule";
    sawWorld = sawWorld || rel == "engine/core/world.h";
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (Violation& v : Check(rel, text.str())) all.push_back(std::move(v));
  }
  ASSERT_TRUE(sawWorld) << "the scan did not reach the sources under " << src;
  for (const Violation& v : all)
    ADD_FAILURE() << "src/" << v.file << ":" << v.line << ": #include \"" << v.include << "\": " << v.why;
}

}  // namespace
