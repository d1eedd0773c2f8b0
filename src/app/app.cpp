#include "app/app.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <limits>
#include <random>
#include <string_view>

#include "app/automation.h"
#include "app/autoplay/autoplay_run.h"
#include "app/autoplay/balance_report.h"
#include "app/demo_scene.h"
#include "app/demo_widgets.h"
#include "app/frontend.h"
#include "app/main_loop.h"
#include "app/options_applier.h"
#include "app/register_game.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/resources/instantiate.h"
#include "engine/resources/resources.h"
#include "engine/ui/event_system.h"
#include "platform/DesktopHostAnswers.h"
#include "platform/PlayerOptions.h"

namespace holdout {
namespace {

std::string AdAnswerFor(AdResult r) {
  switch (r) {
    case AdResult::Succ: return std::string(DesktopHostAnswers::kSuccess);
    case AdResult::Fail: return std::string(DesktopHostAnswers::kFailure);
    case AdResult::Never: return std::string(DesktopHostAnswers::kNever);
  }
  return std::string(DesktopHostAnswers::kSuccess);
}

std::uint64_t PickSeed(const AppOptions& o) {
  if (o.seed) return *o.seed;
  if (o.headless || !o.script.empty()) return 1;
  return std::random_device{}() ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

std::filesystem::path ExecutableDir() {
  // The real file, symbolic links resolved: a link in ~/bin still finds the install.
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
  std::filesystem::path dir;
  if (char* base = SDL_GetBasePath()) {
    dir = base;
    SDL_free(base);
  }
  return dir;
}

std::filesystem::path DefaultAssetRoot() {
  const std::filesystem::path dir = ExecutableDir();
  const std::filesystem::path installed = (dir / HOLDOUT_INSTALLED_ASSETS).lexically_normal();
  std::error_code ec;
  if (std::filesystem::is_directory(installed, ec)) return installed;
  const std::filesystem::path staged = dir / "assets";
  if (std::filesystem::is_directory(staged, ec)) return staged;
  return installed;
}

std::filesystem::path DefaultHeadlessDataDir() {
  // Apart from the player's own folder, so a headless demo never touches their save.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "Holdout" / "headless";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "Holdout" / "headless";
  return std::filesystem::temp_directory_path() / "Holdout" / "headless";
}

std::filesystem::path DefaultWindowedDataDir() {
  // The same folder the SDL platform reports as its pref path.
  if (char* pref = SDL_GetPrefPath("Holdout", "Holdout")) {
    std::filesystem::path dir = pref;
    SDL_free(pref);
    return dir;
  }
  return DefaultHeadlessDataDir().parent_path();
}

// A desktop a person can see; SDL's offscreen and dummy drivers are not one.
static bool DisplayAvailable() {
  if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver)
    return std::string_view(driver) != "offscreen" && std::string_view(driver) != "dummy";
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

int RunApp(const AppOptions& options, const AppHooks& hooks, std::ostream& out, std::ostream& err) {
  const std::filesystem::path assetRoot = options.assetRoot.empty() ? DefaultAssetRoot() : options.assetRoot;
  std::error_code ec;
  if (!std::filesystem::is_directory(assetRoot, ec)) {
    err << "holdout: no resource folder at " << assetRoot.string() << " (use --assets DIR)\n";
    return 1;
  }

  if (options.checkData) {
    if (!hooks.checkData) {
      err << "holdout: this build has no data checker\n";
      return 1;
    }
    return hooks.checkData(assetRoot.string(), options.resources, out);
  }
  if (options.showcase) {
    if (!hooks.showcase) {
      err << "holdout: this build has no showcase viewer\n";
      return 1;
    }
    return hooks.showcase(options);
  }

  if (!options.balanceReport.empty()) return autoplay::RunBalanceReport(options, assetRoot, out, err);

  // Until the game has a first scene, a window has nothing of the game to show:
  // windowed play opens the engine showcase instead, and says so.
  if (!options.headless && options.script.empty() && hooks.showcase && DisplayAvailable() &&
      !engine::Resources(assetRoot).Locate("Scenes/Main", {".json"})) {
    out << "holdout: the game's first scene is not built yet; showing the engine showcase\n";
    return hooks.showcase(options);
  }

  // A malformed script stops the run before anything is built.
  std::optional<automation::Script> script;
  if (!options.script.empty()) {
    automation::RunResult failure;
    script = automation::LoadScript(options.script, &failure);
    if (!script) {
      err << failure.message << "\n";
      return failure.exitCode;
    }
  }

  // A headless autoplay starts a new player of its own, in a folder that goes when it ends.
  std::filesystem::path freshDataDir;
  if (options.autoplaying() && options.headless && options.dataDir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "holdout-autoplay-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) freshDataDir = made;
  }
  struct RemoveAtEnd {
    std::filesystem::path dir;
    ~RemoveAtEnd() {
      std::error_code ignored;
      if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
  } removeFresh{freshDataDir};
  const std::filesystem::path dataDir = !options.dataDir.empty() ? options.dataDir
                                        : !freshDataDir.empty()  ? freshDataDir
                                        : options.headless       ? DefaultHeadlessDataDir()
                                                                 : DefaultWindowedDataDir();
  std::filesystem::create_directories(dataDir, ec);
  if (!std::filesystem::is_directory(dataDir, ec)) {
    err << "holdout: cannot create the data folder " << dataDir.string() << "\n";
    return 1;
  }
  // The capture feeds the scripts' log checks; other runs do not keep it.
  engine::Log::Init({options.logLevel, dataDir / "holdout.log", script.has_value()});
  engine::Log::ClearCapture();
  // The player's options: the aim reads them, a free windowed run also applies the
  // frame cap and full screen (scripted runs keep their fixed screen).
  PlayerOptions::Instance().Load(dataDir);
  const bool freeWindow = !options.headless && !script;

  const bool wantsPixels =
      script && std::any_of(script->commands.begin(), script->commands.end(), [](const automation::Command& c) {
        return std::holds_alternative<automation::Screenshot>(c.action);
      });
  FrontendRequest request;
  request.window = !options.headless;
  request.offscreenPixels = options.headless && wantsPixels;
  request.screen = options.screen;
  request.windowScale = options.windowScale;
  request.fullscreen = freeWindow && PlayerOptions::Instance().fullScreen();
  request.dataDir = dataDir;
  std::string note;
  const std::unique_ptr<Frontend> frontend = Frontend::Create(request, &note);
  if (!note.empty()) engine::Log::Warn(note);
  // The game never reads back what it played or vibrated; a long run must not keep it all.
  frontend->platform().SetRecordVibrations(false);
  if (auto* quiet = dynamic_cast<engine::NullAudio*>(&frontend->audio())) quiet->recordEvents = false;

  const std::uint64_t seed = PickSeed(options);
  int exitCode = 0;
  {
    engine::World world(engine::WorldOptions{assetRoot, dataDir, seed, frontend->platform().DrawableSize()});
    RegisterGameComponents();
    RegisterDemoComponents();
    frontend->AttachRenderer(world);
    engine::ui::EventSystem::Get(world);
    DesktopHostAnswers::Instance().SetDefaultAnswer(AdAnswerFor(options.adResult));
    engine::Log::Info("holdout " + std::string(kVersion) + ": seed " + std::to_string(seed) + ", data " +
                      dataDir.string() + ", resources " + assetRoot.string());

    std::optional<DemoScene> demo;
    // Headless and scripted runs are replayable from the very first frame: the
    // start-up already reads the simulated device clock.
    const bool simulatedClock = options.headless || script.has_value();
    if (simulatedClock) world.deviceClock().Set(DefaultSimulatedClockStart());
    if (hooks.startGame) {
      std::string error;
      AppServices services{world, frontend->platform(), frontend->audio()};
      if (!hooks.startGame(services, &error)) {
        const std::string message = "holdout: the game did not start: " + error;
        engine::Log::Error(message);
        err << message << "\n";
        if (frontend->hasVisibleWindow())
          SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Holdout", message.c_str(), nullptr);
        return 1;
      }
    }
    // Until the game has a first scene of its own, a run shows the demo on top of
    // whatever the start-up loaded.
    if (!world.roots().empty()) {
      // the start-up built a scene
    } else if (world.resources().Locate("Scenes/Main", {".json"})) {
      // Demo mode on a resource root of its own (the automation fixtures): its first scene.
      if (!engine::Instantiate("Scenes/Main")) {
        err << "holdout: the scene Scenes/Main could not be built (see the log)\n";
        return 1;
      }
    } else {
      demo.emplace(world);
    }

    LoopSettings loop;
    loop.fixedStep = options.fixedStep();
    loop.simulatedClock = simulatedClock;
    loop.step = options.step();
    loop.frameLimit = options.frames;
    // Without a window nobody can close the run, so a free headless run ends by itself.
    if (!script && !options.autoplaying() && !loop.frameLimit && !frontend->hasVisibleWindow())
      loop.frameLimit = DemoScene::kHeadlessFrames;
    const bool paced = freeWindow && frontend->hasVisibleWindow();
    OptionsApplier applier(PlayerOptions::Instance(), frontend->platform(), world, {paced, paced});
    loop.afterPump = [&applier] { applier.BeforeFrame(); };
    loop.afterFrame = [&applier] { applier.AfterFrame(); };
    MainLoop mainLoop(world, frontend->platform(), loop);

    if (options.autoplaying()) {
      if (!freshDataDir.empty()) out << "holdout: autoplay in a fresh data folder, " << dataDir.string() << "\n";
      std::ofstream records;
      if (!options.autoplayRecords.empty()) {
        records.open(options.autoplayRecords, std::ios::trunc);
        if (!records) {
          err << "holdout: cannot write " << options.autoplayRecords.string() << "\n";
          return 1;
        }
        records << autoplay::RecordCsvHeader() << "\n" << std::flush;
      }
      autoplay::BotOptions bot;
      bot.seed = seed;
      autoplay::AutoplayLimits limits;
      limits.battles = options.autoplay.value_or(std::numeric_limits<int>::max());
      limits.untilChapter = options.autoplayUntil.value_or(0);
      limits.maxAttempts = options.autoplayTries.value_or(0);
      const autoplay::AutoplayResult result =
          autoplay::RunAutoplay(world, mainLoop, bot, limits, [&](const autoplay::BattleRecord& r) {
            out << autoplay::FormatRecord(r) << std::endl;
            if (records.is_open()) records << autoplay::RecordToCsv(r) << "\n" << std::flush;
          });
      (result.exitCode == 0 ? out : err) << result.message << "\n";
      exitCode = result.exitCode;
    } else if (script) {
      automation::RunnerOptions runnerOptions;
      runnerOptions.outputDir = options.screenshotDir;
      runnerOptions.frameLimit = options.frames;
      runnerOptions.sdlEvents = frontend->platform().hasWindow();
      automation::Runner runner(world, mainLoop, runnerOptions);
      const automation::RunResult result = runner.Run(*script);
      (result.exitCode == 0 ? out : err) << result.message << "\n";
      exitCode = result.exitCode;
    } else {
      mainLoop.Run();
      if (paced) engine::Log::Info(applier.Summary());
      if (demo) {
        out << demo->Summary() << "\n";
      } else if (!frontend->hasVisibleWindow()) {
        char line[160];
        std::snprintf(line, sizeof line, "holdout: %lld frames, %.2f s of game time, %zu objects",
                      static_cast<long long>(world.frameCount()), world.time(), world.objectCount());
        out << line << "\n";
      }
    }
  }
  return exitCode;
}

}  // namespace holdout
