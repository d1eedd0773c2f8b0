#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_hooks.h"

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
  const std::optional<std::int64_t> frames = o.frames ? o.frames : o.headless ? std::optional<std::int64_t>(180) : std::nullopt;
  if (frames) args.insert(args.end(), {"--frames", std::to_string(*frames)});
  args.insert(args.end(), {"--size", std::to_string(o.screen.x) + "x" + std::to_string(o.screen.y)});
  if (o.headless) args.push_back("--offscreen");
  if (!o.screenshotDir.empty()) args.insert(args.end(), {"--screenshot", (o.screenshotDir / "showcase.png").string()});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return engine::RunShowcaseViewer(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

// Wired to the game's parts as they land: the data check (checkData) and the data
// layer and first scene (startGame) are still to come.
AppHooks GameBootHooks() {
  AppHooks hooks;
  hooks.showcase = RunShowcase;
  return hooks;
}

}  // namespace holdout
