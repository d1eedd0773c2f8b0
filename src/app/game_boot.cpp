#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_hooks.h"
#include "battle/GameManager.h"
#include "data/DataStartup.h"
#include "data/DataCheck.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/instantiate.h"
#include "platform/DesktopHost.h"
#include "platform/IHostApplication.h"
#include "platform/SoundManager.h"
#include "platform/Vibration.h"

namespace engine {
// The showcase viewer (bench/showcase_viewer.cpp, library holdout_showcase, which the
// executable links); declared here because holdout_game does not see bench/ headers.
int RunShowcaseViewer(int argc, char** argv);
}  // namespace engine

namespace holdout {
namespace {

// The engine showcase in its own window (or offscreen when headless), with the
// frame count, size and a screenshot taken from the command line.
int RunShowcase(const AppOptions& o) {
  std::vector<std::string> args = {"holdout"};
  // Offscreen nobody can close the viewer, so it ends by itself there.
  const std::optional<std::int64_t> frames = o.frames     ? o.frames
                                             : o.headless ? std::optional<std::int64_t>(180)
                                                          : std::nullopt;
  if (frames) args.insert(args.end(), {"--frames", std::to_string(*frames)});
  args.insert(args.end(), {"--size", std::to_string(o.screen.x) + "x" + std::to_string(o.screen.y)});
  if (o.headless) args.push_back("--offscreen");
  if (!o.screenshotDir.empty()) args.insert(args.end(), {"--screenshot", (o.screenshotDir / "showcase.png").string()});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return engine::RunShowcaseViewer(static_cast<int>(argv.size()), argv.data());
}

// The game's start-up: the desktop host, the sound manager on the run's audio backend
// and the vibration on its platform, then the first scene, whose battle controller runs
// the launch sequence (tables, save, views, gun, chapter and its map, check-in).
bool StartGame(AppServices& services, std::string* error) {
  // Video requests go to the desktop host, which answers as --ad-result and the script say.
  static DesktopHost host;
  IHostApplication::Install(&host);
  engine::IAudio* audio = &services.audio;
  SoundManager::Hooks sound;
  sound.audio = [audio] { return audio; };
  SoundManager::Instance().SetHooks(std::move(sound));
  Vibration::SetPlatform(&services.platform);
  auto& res = services.world.resources();
  // A resource root without config tables (an engine demo or test scene) is not a
  // game root; a game root missing one table is an error, reported by the loader.
  std::error_code ec;
  if (!std::filesystem::is_directory(res.root() / "Config", ec)) {
    engine::Log::Info("no game data under " + res.root().string() + "; the tables and the save are not loaded");
    return true;
  }
  // A data root without a first scene (a tools or test root) gets the tables and the save alone.
  if (!res.Locate("Scenes/Main", {".json"})) return StartDataLayer(error);
  engine::GameObject* scene = engine::Instantiate("Scenes/Main");
  if (!scene) {
    *error = "the first scene Scenes/Main could not be built (see the log)";
    return false;
  }
  // Run now rather than on the first frame, so that a failure ends the run with its reason.
  auto controllers = scene->GetComponentsInChildren<GameManager>(true);
  if (controllers.empty()) {
    *error = "the first scene Scenes/Main has no GameManager";
    return false;
  }
  return controllers.front()->RunLaunch(error);
}

}  // namespace

AppHooks GameBootHooks() {
  AppHooks hooks;
  hooks.showcase = RunShowcase;
  hooks.checkData = RunCheckData;
  hooks.startGame = StartGame;
  return hooks;
}

}  // namespace holdout
