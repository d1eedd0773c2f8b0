#include "engine/render/mesh_detail.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/render/frame_data.h"

namespace engine {

ScreenMeasure ScreenMeasure::For(const SceneView& view, glm::ivec2 screen) {
  ScreenMeasure m;
  const glm::mat4 cameraToWorld = glm::inverse(view.view);
  m.eye = glm::vec3(cameraToWorld[3]);
  m.forward = glm::normalize(glm::vec3(cameraToWorld[2]));
  m.pixelsPerUnit = view.projection[1][1] * 0.5f * float(screen.y);
  return m;
}

float ScreenMeasure::Depth(glm::vec3 p) const { return glm::dot(p - eye, forward); }

float ScreenMeasure::ScaleAt(glm::vec3 p) const {
  const float depth = Depth(p);
  return depth > 1e-4f ? pixelsPerUnit / depth : 0.f;
}

glm::vec3 WorldExtents(PrimitiveKind kind, const glm::mat4& world) {
  static constexpr glm::vec3 kUnit[kPrimitiveKindCount] = {{1, 1, 1}, {1, 1, 1}, {1, 2, 1},
                                                           {1, 2, 1}, {1, 0, 1}, {1, 1, 0}};
  const glm::vec3 u = kUnit[int(kind)];
  return {u.x * glm::length(glm::vec3(world[0])), u.y * glm::length(glm::vec3(world[1])),
          u.z * glm::length(glm::vec3(world[2]))};
}

float CoverArea(PrimitiveKind kind, const glm::mat4& world) {
  glm::vec3 e = WorldExtents(kind, world);
  if (e.x < e.y) std::swap(e.x, e.y);
  if (e.y < e.z) std::swap(e.y, e.z);
  if (e.x < e.y) std::swap(e.x, e.y);
  return e.x * e.y;
}

int RoundDetail(PrimitiveKind kind, const glm::mat4& world, float scale) {
  if (kind != PrimitiveKind::Sphere && kind != PrimitiveKind::Capsule && kind != PrimitiveKind::Cylinder) return 0;
  if (scale <= 0) return 0;  // at the eye or behind it: clipped anyway, drawn whole
  const float girth =
      std::min({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))}) *
      0.5f * scale;
  return girth < kMinimalGirthPixels ? 2 : girth < kCoarseGirthPixels ? 1 : 0;
}

bool CoversUnderSmallPart(PrimitiveKind kind, const glm::mat4& world, float scale) {
  return CoverArea(kind, world) * scale * scale < kSmallPartPixels;
}

namespace {

// Toward the corners of the screen a patch projects larger than at its centre (by
// up to 1 / cos^3 of the angle off the view axis, about 1.5 in a portrait view of 52
// degrees): sizes measured by distance alone are raised by this.
constexpr float kOffAxisGrowth = 1.6f;
// Nearer than this a size bound means little: kept whole.
constexpr float kNearestBounded = 1.f;

}  // namespace

int StaticRecordDetail(const StaticMeshRecord& r, const StaticView& v) {
  const glm::vec3 centre(r.world[3]);
  const glm::vec3 e = WorldExtents(r.kind, r.world);
  const float nearest = glm::length(centre - v.eye) - v.slack - 0.5f * glm::length(e);
  if (nearest < kNearestBounded || v.pixelsPerUnit <= 0) return 0;
  const float scale = v.pixelsPerUnit / nearest;
  if (CoverArea(r.kind, r.world) * scale * scale * kOffAxisGrowth < kSmallPartPixels) return -1;
  return RoundDetail(r.kind, r.world, scale * std::sqrt(kOffAxisGrowth));
}

bool StaticFaceShows(glm::vec3 a, glm::vec3 b, glm::vec3 c, const StaticView& v) {
  const glm::vec3 cross = glm::cross(b - a, c - a);
  const float twiceArea = glm::length(cross);
  if (twiceArea <= 0) return false;
  const glm::vec3 n = cross / twiceArea;
  const float towardEye = glm::dot(n, v.eye - a);  // the eye's height over the face's plane
  if (towardEye <= -v.slack) return false;         // its back, from anywhere in the ball
  const glm::vec3 g = (a + b + c) / 3.f;
  const float reach = std::max({glm::length(a - g), glm::length(b - g), glm::length(c - g)});
  const float nearest = glm::length(v.eye - g) - v.slack - reach;
  if (nearest < kNearestBounded || v.pixelsPerUnit <= 0) return true;
  const float facing = std::min(1.f, (std::max(towardEye, 0.f) + v.slack) / nearest);
  const float scale = v.pixelsPerUnit / nearest;
  return 0.5f * twiceArea * facing * scale * scale * kOffAxisGrowth >= kSmallFacePixels;
}

}  // namespace engine
