#pragma once
// The desktop platform on SDL2: one portrait window with an OpenGL ES 3.0 context,
// the event pump (pointer, back key, game actions from keys and hot-plugged game
// controllers, focus and background), controller rumble and the private data folder. Create one per process, before the renderer, and keep it
// alive until the renderer and the World are gone; only the main loop pumps it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/platform/platform.h"
#include "engine/platform/sdl/action_mapping.h"
#include "engine/platform/sdl/pointer_mapping.h"

namespace engine {

struct SdlPlatformOptions {
  glm::ivec2 size{640, 1136};  // layout size; a visible window is scaled to fit the desktop
  std::string title = "Holdout";
  // Set as SDL's video driver hint when not empty ("offscreen" for tests with no
  // display). Empty leaves the choice to SDL and its environment variables.
  std::string videoDriver;
  bool hidden = false;  // no visible window (offscreen rendering, benchmarks)
  bool vsync = true;
  bool fullscreen = false;        // desktop full screen from the start
  std::filesystem::path dataDir;  // overrides SDL_GetPrefPath when not empty
  // False: no window and no GL, only events, controllers and the data folder (what
  // needs no display, e.g. tests of keys and vibration on a machine without GL).
  bool window = true;
};

enum class PlatformError {
  None,
  NoVideo,        // SDL's video subsystem could not start
  NoGlDriver,     // no GL/EGL library at all in this environment
  WindowFailed,   // a window could not be created
  ContextFailed,  // a GL ES 3.0 context could not be created or made current
};

class SdlPlatform final : public IPlatform {
 public:
  // nullptr with `error`/`message` filled when the window or context cannot be had.
  static std::unique_ptr<SdlPlatform> Create(const SdlPlatformOptions& options, PlatformError* error = nullptr,
                                             std::string* message = nullptr);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  bool PumpEvents(Input& input) override;
  glm::ivec2 DrawableSize() const override;
  void Vibrate(int milliseconds, double gameTime) override;
  std::filesystem::path PrefPath() override;
  bool hasWindow() const override { return window_ != nullptr; }

  // Shows the back buffer (the renderer calls this once per frame).
  void SwapBuffers();
  void SetFullscreen(bool on) override;
  bool fullscreen() const override { return fullscreen_; }
  int DisplayRefreshRate() const override;
  bool SetSwapInterval(int frames) override;
  SDL_Window* window() const { return window_; }
  const std::string& videoDriver() const { return driver_; }
  // Handles one event as PumpEvents would (tests feed synthetic events).
  bool HandleEvent(const SDL_Event& e, Input& input);
  int controllerCount() const { return int(controllers_.size()); }

 private:
  SdlPlatform() = default;
  // Opens every attached controller not yet open; their current stick and trigger
  // positions reach `input` now, or at the next pump when there is none yet.
  void OpenControllers(Input* input);
  void SyncController(SDL_GameController* controller, Input& input);

  Uint32 subsystems_ = 0;  // what Create started, for the destructor to stop
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::vector<SDL_GameController*> controllers_;
  std::vector<SDL_JoystickID> unsynced_;  // opened before any input existed
  PointerTranslator pointer_;
  ActionMapper actions_;
  std::filesystem::path dataDir_;
  std::filesystem::path prefPath_;
  std::string driver_;
  bool fullscreen_ = false;
  bool quit_ = false;
};

// Attaches one of SDL's virtual joysticks as a standard game controller (every axis
// and button of SDL's controller layout), for scripts and tests to play with; its
// rumble calls `rumble` with `userdata` when given. Returns the device index for
// SDL_JoystickDetachVirtual, or -1 (SDL_GetError says why).
int AttachVirtualGamepad(const char* name, void* userdata = nullptr,
                         int(SDLCALL* rumble)(void* userdata, Uint16 low, Uint16 high) = nullptr);

}  // namespace engine
