#pragma once
// The command line of the holdout executable: what a run is asked to do. Parsed
// once at start-up into AppOptions, which the app reads and never changes; the
// parser writes help, version and argument errors itself and says how to exit.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include <glm/ext/vector_int2.hpp>

#include "engine/core/log.h"

namespace holdout {

// The project version from the build (CMake project()).
inline constexpr const char* kVersion = HOLDOUT_VERSION;
// The exit code for arguments the executable cannot use.
inline constexpr int kExitBadArguments = 2;

enum class AdResult { Succ, Fail, Never };

struct AppOptions {
  bool headless = false;
  std::filesystem::path dataDir;       // empty: the platform's private data folder
  std::filesystem::path assetRoot;     // empty: <exe dir>/assets
  std::optional<std::uint64_t> seed;   // none: 1 for headless and scripted runs, else random
  std::optional<double> fixedDt;       // none: 1/60 s for headless and scripted runs, else variable
  std::optional<std::int64_t> frames;  // frame limit
  std::filesystem::path script;
  std::filesystem::path screenshotDir;  // where relative dump and screenshot files go; empty: cwd
  glm::ivec2 screen{640, 1136};
  std::optional<float> windowScale;  // none: fit the desktop
  AdResult adResult = AdResult::Succ;
  engine::LogLevel logLevel = engine::LogLevel::Info;
  bool checkData = false;
  bool resources = false;
  bool showcase = false;
  // The autoplay bot plays this many battles (none: nobody plays but the player).
  std::optional<int> autoplay;
  // Autoplay ends once this chapter is won, or when one chapter is lost this many
  // times in a row; each battle's record goes to the file as a CSV row.
  std::optional<int> autoplayUntil;
  std::optional<int> autoplayTries;
  std::filesystem::path autoplayRecords;
  // The balance report's folder, with its number of seeds and chapters.
  std::filesystem::path balanceReport;
  int reportSeeds = 6;
  int reportChapters = 200;

  // Headless and scripted runs step at a fixed rate and are deterministic for a seed.
  bool fixedStep() const { return headless || !script.empty() || fixedDt.has_value(); }
  bool autoplaying() const { return autoplay.has_value() || autoplayUntil.has_value(); }
  double step() const { return fixedDt.value_or(1.0 / 60.0); }
};

// Parses argv into `options`. Returns nothing when the run should go on; otherwise
// the exit code: 0 after --help or --version (written to `out`), kExitBadArguments
// after a message on `err` for arguments that cannot be used.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, AppOptions* options, std::ostream& out,
                                    std::ostream& err);

// "640x1136" -> {640, 1136}; nothing for anything else (each side 1..16384).
std::optional<glm::ivec2> ParseScreenSize(const std::string& text);

}  // namespace holdout
