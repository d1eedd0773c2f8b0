#pragma once
// The seam between the app (command line, main loop, automation) and the game's
// start-up: the app calls these slots and never includes the game's headers.
// GameBootHooks() (game_boot.cpp) fills them; an empty slot means the build has
// no such part yet, and the app says so or falls back to its demo scene.
#include <functional>
#include <iosfwd>
#include <string>

#include "app/app_options.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"

namespace holdout {

// What the run built, for the game to take at start-up. All of it outlives the World.
struct AppServices {
  engine::World& world;
  engine::IPlatform& platform;  // vibration, pref path, window
  engine::IAudio& audio;        // the sound backend for the game's sound manager
};

struct AppHooks {
  // `--check-data [--resources]`: checks the tables under the asset root, writes
  // every problem to `out`, returns the exit code (0 when sound).
  std::function<int(const std::string& assetRoot, bool resources, std::ostream& out)> checkData;
  // Builds the game in a fresh World (data layer, first scene). False with `error`
  // filled stops the run with exit code 1.
  std::function<bool(AppServices& services, std::string* error)> startGame;
  // `--showcase`: runs the asset viewer to its end and returns the exit code.
  std::function<int(const AppOptions& options)> showcase;
};

AppHooks GameBootHooks();

}  // namespace holdout
