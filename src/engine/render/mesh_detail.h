#pragma once
// How much of a mesh a frame draws, from its size on screen. A software GPU pays for
// every triangle that faces the camera however few pixels it covers, so round
// primitives seen small get fewer sides, and the small parts of a figure or a map
// seen from afar are left out once they would cover under about two pixels. Shared
// by the scene collector, the renderer and the benchmarks' triangle counts.
#include <glm/ext/vector_int2.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/scene3d/renderables.h"
#include "engine/scene3d/static_batch.h"

namespace engine {

struct SceneView;

// Round primitives: 0 full, 1 coarse (girth under kCoarseGirthPixels), 2 minimal
// (under kMinimalGirthPixels); boxes, planes and quads have one form.
inline constexpr int kDetailLevels = 3;
inline constexpr float kCoarseGirthPixels = 10.f;  // girth radius on screen
inline constexpr float kMinimalGirthPixels = 2.5f;
// A part that covers less than this many square pixels (its two largest extents on
// screen multiplied) may be left out of a figure or a far building.
inline constexpr float kSmallPartPixels = 4.f;

// Screen pixels per world unit, by distance along the view.
struct ScreenMeasure {
  glm::vec3 eye{0.f};
  glm::vec3 forward{0.f, 0.f, 1.f};
  float pixelsPerUnit = 0;  // at unit distance

  static ScreenMeasure For(const SceneView& view, glm::ivec2 screen);
  float Depth(glm::vec3 p) const;
  // Pixels per world unit at `p`; 0 at or behind the eye.
  float ScaleAt(glm::vec3 p) const;
};

// The unit primitive's size along each of its local axes, through the world matrix.
glm::vec3 WorldExtents(PrimitiveKind kind, const glm::mat4& world);
// The two largest extents multiplied: an upper bound of the square units it covers.
float CoverArea(PrimitiveKind kind, const glm::mat4& world);
// Which form of the primitive to draw at `scale` pixels per unit.
int RoundDetail(PrimitiveKind kind, const glm::mat4& world, float scale);
// True when the mesh would cover under kSmallPartPixels at `scale` pixels per unit.
bool CoversUnderSmallPart(PrimitiveKind kind, const glm::mat4& world, float scale);

// A static batch's merged buffers are made for an eye that stays within `slack` of
// `eye`: faces that cannot turn toward it from there are left out, and so are faces
// and records too small on screen to show (seen edge-on, or far off). The renderer
// makes them again once the eye leaves that ball or the view's scale changes.
struct StaticView {
  glm::vec3 eye{0.f};
  float pixelsPerUnit = 0;  // at unit distance
  float slack = 0.5f;       // world units
};
// A face is kept while it could cover this many square pixels.
inline constexpr float kSmallFacePixels = 1.f;
// -1: the record is left out; else the detail level to merge it at.
int StaticRecordDetail(const StaticMeshRecord& record, const StaticView& view);
// Whether the world-space triangle (a, b, c), wound as drawn, is kept.
bool StaticFaceShows(glm::vec3 a, glm::vec3 b, glm::vec3 c, const StaticView& view);

}  // namespace engine
