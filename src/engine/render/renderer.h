#pragma once
// The renderer seam: draws the World's camera view and its UI canvas once per
// frame (as the last step of the frame) and can save the frame as PNG. Backends:
// GLES 3 (src/engine/render/gles) and null. A renderer is a WorldSystem owned by
// the World; it must restore any GL state it changes.
#include <filesystem>

#include "engine/core/world.h"

namespace engine {

class Renderer : public WorldSystem {
 public:
  // Writes the most recently drawn frame; false (and a logged reason) on failure.
  virtual bool SaveScreenshot(const std::filesystem::path& file) = 0;
  virtual bool drawsPixels() const = 0;
  // The 3D scene's resolution as a share of the screen's (battery saver); a renderer
  // that draws no pixels ignores it.
  virtual void SetSceneScale(float) {}
  virtual float sceneScale() const { return 1.f; }
};

class NullRenderer final : public Renderer {
 public:
  void Render() override { ++framesRendered; }
  bool SaveScreenshot(const std::filesystem::path& file) override;
  bool drawsPixels() const override { return false; }
  long framesRendered = 0;
};

}  // namespace engine
