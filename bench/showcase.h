#pragma once
// The engine showcase: a dusk map of primitives, 30 jointed figures walking at the
// line, fire, smoke, sparks, explosions and a muzzle flash, under a HUD of about
// 300 UI toolkit widgets with outlined text. Used by the renderer test, the
// benchmarks and the viewer. The scene lives in the World it was built in; the
// Showcase must not outlive that World.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/frame_data.h"
#include "engine/ui/font.h"

namespace engine {

class GlesRenderer;

namespace showcase {

inline constexpr const char* kUiTexture = "showcase/ui";
inline constexpr const char* kFontTexture = "showcase/font";
inline constexpr glm::vec2 kLayout{640.f, 1136.f};

struct FigureInfo {
  ObjectRef root;
  ObjectRef torso;
  glm::vec4 shirt{1.f};
};

class Showcase {
 public:
  // Builds the scene objects in `world` (seeded from the world's random source).
  explicit Showcase(World& world);
  ~Showcase();

  // Gives the renderer the generated textures and this showcase's UI layer; the 3D
  // scene is drawn from its components like any other.
  void Attach(GlesRenderer& renderer);
  // The frame the renderer would draw now (scene components plus the UI layer).
  void Collect(World& world, FrameData& frame);

  const std::vector<FigureInfo>& figures() const { return figures_; }
  int widgetCount() const { return widgetCount_; }
  const Font& font() const { return *font_; }
  // The wave counter drawn under the top bar, and the top bar with its colour:
  // their rectangles on the screen (pixels, origin bottom-left).
  static constexpr const char* kTitle = "WAVE 3 / 10";
  Rect TitleRect() const;
  Rect TopPanelRect() const;
  static constexpr glm::vec4 kPanelColor{0.16f, 0.18f, 0.21f, 0.92f};
  static constexpr glm::vec4 kAccent{0.945f, 0.671f, 0.235f, 1.f};

  struct Impl;  // scene state shared with the showcase's own components

 private:
  void BuildMap(World& world);
  void BuildFigures(World& world);
  void BuildHud(World& world);

  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Font> font_;
  std::vector<unsigned char> fontPixels_, uiPixels_;
  glm::ivec2 fontSize_{0}, uiSize_{0};
  std::vector<FigureInfo> figures_;
  int widgetCount_ = 0;
  ObjectRef title_, topPanel_;
};

}  // namespace showcase

// Opens a window showing the showcase until it is closed ("--frames N" stops after
// N frames, "--screenshot FILE" saves the last one, "--offscreen" needs no display).
// Returns the process exit code.
int RunShowcaseViewer(int argc, char** argv);

}  // namespace engine
