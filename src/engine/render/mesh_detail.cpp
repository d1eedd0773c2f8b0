#include "engine/render/mesh_detail.h"

#include <algorithm>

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

}  // namespace engine
