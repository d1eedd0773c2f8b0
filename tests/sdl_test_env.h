#pragma once
// Hermetic SDL for tests: no display, no sound card, and Mesa/PulseAudio caches in a
// throwaway folder instead of the user's home. Call before any SDL_Init.
// A suite that calls it brings drivers into the test process: list it in
// HOLDOUT_DRIVER_SUITES (CMakeLists.txt) so the leak checker leaves it alone.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "test_world.h"

namespace holdout::testing {

// Mesa's drivers keep a few small allocations for the life of the process; when SDL
// unloads them at shutdown the leak checker sees those as lost. Pinned, the drivers
// stay mapped and their allocations stay reachable, as in any process that exits.
inline void PinGlDrivers() {
  for (const char* lib : {"libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libGLX_mesa.so.0"})
    dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
}

// Whether this run must have GL: scripts/test sets HOLDOUT_REQUIRE_GL=1, so that a
// machine without a driver fails the GL tests there instead of skipping them.
inline bool GlRequired() {
  const char* v = std::getenv("HOLDOUT_REQUIRE_GL");
  return v && *v && std::string_view(v) != "0";
}

inline void UseHermeticSdl() {
  PinGlDrivers();
  // One folder per test process, removed when it exits (Mesa's caches run to megabytes).
  static const struct Home {
    std::filesystem::path dir = MakeTempDir("sdl-home");
    ~Home() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } temp;
  const std::filesystem::path& home = temp.dir;
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  ::setenv("MESA_SHADER_CACHE_DIR", (home / "mesa").c_str(), 1);
  // Explicit: SDL would otherwise fall back to offscreen silently when DISPLAY is unset.
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace holdout::testing

// In a fixture's SetUp when no GL driver is to be had: a skip, or a failure where GL
// is required.
#define HOLDOUT_SKIP_WITHOUT_GL(message)                                                   \
  do {                                                                                     \
    if (holdout::testing::GlRequired()) FAIL() << "GL is required here but " << (message); \
    GTEST_SKIP() << "no GL driver here: " << (message);                                    \
  } while (0)
