#include "fuzz/support.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/demo_widgets.h"
#include "app/register_game.h"

namespace holdout::fuzz {

namespace fs = std::filesystem;

void Broken(const char* harness, const std::string& what) {
  std::fprintf(stderr, "fuzz target %s: broken promise: %s\n", harness, what.c_str());
  std::fflush(stderr);
  std::abort();
}

Target FindTarget(std::string_view name) {
  struct Entry {
    const char* name;
    Target target;
  };
  static const Entry entries[] = {{"save", &Save},     {"config", &ConfigTable}, {"template", &TemplateTree},
                                  {"glyphs", &Glyphs}, {"script", &Script},      {"path", &ResourcePath}};
  for (const Entry& e : entries)
    if (name == e.name) return e.target;
  return nullptr;
}

fs::path SourceDir() { return HOLDOUT_SOURCE_DIR; }
fs::path StagedAssets() { return HOLDOUT_STAGED_ASSETS; }

fs::path ScratchDir(const std::string& tag) {
  // Memory-backed when there is one: the save target syncs files for every input.
  std::error_code ec;
  const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  // Folders of runs that ended without cleaning up (a crash, or libFuzzer's exit at
  // its time limit) go first.
  for (const auto& e : fs::directory_iterator(base, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("holdout-fuzz-", 0) != 0) continue;
    const std::string pid = name.substr(name.find_last_of('-') + 1);
    if (!pid.empty() && !fs::exists(fs::path("/proc") / pid)) fs::remove_all(e.path(), ec);
  }
  const fs::path dir = base / ("holdout-fuzz-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  // Removed when the process ends normally.
  static std::vector<fs::path> made;
  static const struct Cleaner {
    ~Cleaner() {
      std::error_code e;
      for (const auto& d : made) fs::remove_all(d, e);
    }
  } cleaner;
  (void)cleaner;
  made.push_back(dir);
  return dir;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& file, std::string_view bytes) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PrepareProcess() {
  static const bool once = [] {
    engine::Log::Init({engine::LogLevel::Off, {}, false});
    // The component types and the singletons' teardown resets, as the game's start-up
    // registers them: without the resets one input's tables or save leak into the next.
    RegisterGameComponents();
    RegisterDemoComponents();
    return true;
  }();
  (void)once;
}

}  // namespace holdout::fuzz
