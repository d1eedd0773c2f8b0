#pragma once
// Flat-shaded triangle lists for the unit primitives (see PrimitiveKind for their
// sizes): every triangle carries its own face normal, so lighting computed per
// vertex is constant across a face. Triangles wind so that cross(b - a, c - a)
// points out of the solid. Built once by the renderer; plain data, no GL.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/frame_data.h"

namespace engine {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
};

std::vector<MeshVertex> BuildPrimitive(PrimitiveKind kind);

}  // namespace engine
