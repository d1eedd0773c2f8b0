#pragma once
// The unit primitives (see PrimitiveKind for their sizes) as triangle lists with a
// face normal per triangle, and welded into shared corners for drawing (the renderer
// shades each face flat from its pixels' derivatives). Triangles wind so that
// cross(b - a, c - a) points out of the solid. Built once; plain data, no GL.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/frame_data.h"

namespace engine {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
};

std::vector<MeshVertex> BuildPrimitive(PrimitiveKind kind);

// The same triangles with each corner position stored once (normals dropped: the
// renderer derives face normals per pixel), in the same winding.
struct IndexedMesh {
  std::vector<glm::vec3> positions;
  std::vector<std::uint16_t> indices;
};
IndexedMesh WeldPrimitive(PrimitiveKind kind);

}  // namespace engine
