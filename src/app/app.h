#pragma once
// One run of the executable after its command line is parsed: the data folder and
// log, the platform, renderer and World, the game (or the demo scene), then the
// free-running loop or an automation script. Owns everything it builds and tears
// it down before returning; callers must not hold a World across RunApp.
#include <filesystem>
#include <iosfwd>

#include "app/app_hooks.h"
#include "app/app_options.h"

namespace holdout {

// Runs to the end and returns the process exit code. Messages for the user go to
// `out` (summaries) and `err` (failures).
int RunApp(const AppOptions& options, const AppHooks& hooks, std::ostream& out, std::ostream& err);

// The folder of the running executable's real file (symbolic links resolved).
std::filesystem::path ExecutableDir();
// The installed resource root (<exe dir>/../share/holdout, as laid out by
// `cmake --install`) when there is one, else the build's staged <exe dir>/assets.
std::filesystem::path DefaultAssetRoot();
// The private data folder of headless runs: $XDG_DATA_HOME/Holdout/headless, else
// ~/.local/share/Holdout/headless.
std::filesystem::path DefaultHeadlessDataDir();
// The private data folder of windowed runs: the platform's pref path.
std::filesystem::path DefaultWindowedDataDir();

}  // namespace holdout
