/*
 * Picks the platform, sound and renderer of a run and hands them out behind one interface. Create
 * tries SDL when a window or offscreen pixels are asked for, and returns the null set otherwise or
 * when SDL cannot start. AttachRenderer then adds the matching renderer to a World; the SDL one
 * presents through a pointer to the platform owned here, so the frontend must outlive the World's
 * last frame.
 */
#include "app/frontend.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/sdl/sdl_audio.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/renderer.h"
#include "engine/ui/draw_list.h"

namespace holdout {
namespace {

class NullFrontend final : public Frontend {
 public:
  NullFrontend(glm::ivec2 screen, std::filesystem::path dataDir) {
    platform_ = std::make_unique<engine::NullPlatform>(screen, std::move(dataDir));
    audio_ = std::make_unique<engine::NullAudio>();
  }
  void AttachRenderer(engine::World& world) override { world.AddSystem<engine::NullRenderer>(); }
  bool drawsPixels() const override { return false; }
  bool hasVisibleWindow() const override { return false; }
};

class SdlFrontend final : public Frontend {
 public:
  // sdl_ is read from the argument before the body moves ownership into platform_, and stays valid
  // because the object itself does not move.
  SdlFrontend(std::unique_ptr<engine::SdlPlatform> platform, bool withSound, bool unseen)
      : sdl_(platform.get()), unseen_(unseen) {
    platform_ = std::move(platform);
    if (withSound)
      audio_ = std::make_unique<engine::SdlAudio>();
    else
      audio_ = std::make_unique<engine::NullAudio>();
  }
  ~SdlFrontend() override {
    // The mixer goes before SDL's video and the GL context go.
    audio_.reset();
  }
  void AttachRenderer(engine::World& world) override {
    // A local copy lets the callback capture the platform pointer alone, not this frontend.
    engine::SdlPlatform* sdl = sdl_;
    auto& renderer = world.AddSystem<engine::GlesRenderer>(world, [sdl] { sdl->SwapBuffers(); });
    renderer.SetUiSource([](engine::World&, engine::ui::DrawList& list) { engine::ui::BuildDrawListAll(list); });
    renderer.SetDrawOnlyForScreenshots(unseen_);
  }
  bool drawsPixels() const override { return true; }
  bool hasVisibleWindow() const override { return sdl_->hasWindow() && sdl_->videoDriver() != "offscreen"; }

 private:
  engine::SdlPlatform* sdl_;
  bool unseen_;  // headless pixels for screenshots only
};

}  // namespace

std::unique_ptr<Frontend> Frontend::Create(const FrontendRequest& request, std::string* note) {
  if (request.window || request.offscreenPixels) {
    engine::SdlPlatformOptions o;
    o.size = request.screen;
    // Each side is rounded and kept at 1 or more: 640x1136 at 0.5 opens as 320x568, while a tiny
    // scale cannot yield a zero side.
    if (request.window && request.windowScale)
      o.size = {std::max(1, static_cast<int>(std::lround(request.screen.x * *request.windowScale))),
                std::max(1, static_cast<int>(std::lround(request.screen.y * *request.windowScale)))};
    o.dataDir = request.dataDir;
    o.vsync = request.window;
    o.fullscreen = request.window && request.fullscreen;
    if (request.offscreenPixels) {
      o.videoDriver = "offscreen";
      o.hidden = true;
    }
    std::string message;
    if (auto sdl = engine::SdlPlatform::Create(o, nullptr, &message)) {
      auto frontend =
          std::make_unique<SdlFrontend>(std::move(sdl), request.window, request.offscreenPixels && !request.window);
      // SDL may start without a visible window; the run keeps this frontend and only the note
      // tells the caller.
      if (request.window && !frontend->hasVisibleWindow() && note)
        *note = "no display: the window is drawn offscreen and cannot be seen or closed";
      return frontend;
    }
    if (note)
      *note = (request.window ? "no window (" : "no offscreen renderer (") + message +
              "); running headless with the null renderer";
  }
  // Reached with the note untouched when no pixels were asked for, or with the reason in it after
  // SDL failed.
  return std::make_unique<NullFrontend>(request.screen, request.dataDir);
}

}  // namespace holdout
