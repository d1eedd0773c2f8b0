#pragma once
// Flat-shaded triangle lists for the unit primitives (see PrimitiveKind for their
// sizes): every triangle carries its own face normal, so lighting computed per
// vertex is constant across a face. Triangles wind so that cross(b - a, c - a)
// points out of the solid. Built once by the renderer; plain data, no GL.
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
