#pragma once
// The platform and renderer a run uses: null ones headless, SDL and GLES in a
// window, or SDL's offscreen driver when a headless script needs pixels. The
// Frontend owns the platform; the renderer it adds belongs to the World. Build the
// Frontend before the World and destroy it after. Until a window exists, the
// offscreen and null fallbacks keep every run possible.
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_options.h"
#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"

namespace holdout {

struct FrontendRequest {
  bool window = false;           // a visible window
  bool offscreenPixels = false;  // headless, but with a renderer that draws (screenshots)
  glm::ivec2 screen{640, 1136};
  std::optional<float> windowScale;
  bool fullscreen = false;  // a visible window opens in desktop full screen
  std::filesystem::path dataDir;
};

class Frontend {
 public:
  // Never fails: when a window or offscreen context cannot be had, it falls back to
  // the null platform and renderer and says why in `note`.
  static std::unique_ptr<Frontend> Create(const FrontendRequest& request, std::string* note);
  virtual ~Frontend() = default;

  engine::IPlatform& platform() { return *platform_; }
  // The sound backend: SDL_mixer in a window, the recording null backend otherwise.
  engine::IAudio& audio() { return *audio_; }
  // Adds the renderer system to a fresh World.
  virtual void AttachRenderer(engine::World& world) = 0;
  virtual bool drawsPixels() const = 0;
  // A window someone can see and close; SDL's offscreen driver has none.
  virtual bool hasVisibleWindow() const = 0;

 protected:
  // Declared first so that it is destroyed last: the audio backend needs SDL.
  std::unique_ptr<engine::IPlatform> platform_;
  std::unique_ptr<engine::IAudio> audio_;
};

}  // namespace holdout
