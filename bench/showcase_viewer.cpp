// The showcase in a window: the desktop platform, the GLES renderer and the scene.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/showcase.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gles/gles_renderer.h"

namespace engine {

// Turns the command line into platform options, then runs World frames until PumpEvents returns
// false, Back is pressed or the frame count is spent. The renderer presents through the platform,
// and the showcase attaches its textures and UI layer to it before the first frame. No platform, a
// renderer that is not ready or a failed screenshot gives exit code 1.
int RunShowcaseViewer(int argc, char** argv) {
  long frames = -1;
  std::string screenshot;
  SdlPlatformOptions options;
  options.title = "Holdout showcase";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i past the value it takes. With nothing left it yields an empty string, so a trailing
    // "--frames" parses as 0 and draws no frame.
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--frames") {
      frames = std::strtol(next().c_str(), nullptr, 10);
    } else if (a == "--screenshot") {
      screenshot = next();
    } else if (a == "--offscreen") {
      options.videoDriver = "offscreen";
      options.hidden = true;
    } else if (a == "--size") {
      int w = 0, h = 0;
      if (std::sscanf(next().c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) options.size = {w, h};
    }
  }
  std::string why;
  auto platform = SdlPlatform::Create(options, nullptr, &why);
  if (!platform) {
    std::fprintf(stderr, "showcase: %s\n", why.c_str());
    return 1;
  }
  int status = 0;
  {
    // This block ends the scene first, then the world, both before the platform whose raw pointer
    // the swap callback holds.
    World world(WorldOptions{{}, {}, 7, platform->DrawableSize()});
    SdlPlatform* p = platform.get();
    auto& renderer = world.AddSystem<GlesRenderer>(world, [p] { p->SwapBuffers(); });
    showcase::Showcase scene(world);
    scene.Attach(renderer);
    if (!renderer.ready()) status = 1;
    auto last = std::chrono::steady_clock::now();
    for (long n = 0; status == 0 && (frames < 0 || n < frames); ++n) {
      if (!platform->PumpEvents(world.input())) break;
      const auto now = std::chrono::steady_clock::now();
      double dt = std::chrono::duration<double>(now - last).count();
      last = now;
      // A stall of 0.5 s therefore advances one 1/60 s step, not a jump.
      if (frames >= 0 || dt <= 0 || dt > 0.1) dt = 1.0 / 60.0;  // fixed steps when counting frames
      world.Frame(dt);
      if (world.input().GetKeyDown(Key::Back)) break;  // Escape closes the viewer
    }
    if (!screenshot.empty() && !renderer.SaveScreenshot(screenshot)) status = 1;
  }
  return status;
}

}  // namespace engine
