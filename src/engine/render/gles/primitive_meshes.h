#pragma once
// The unit primitives (see PrimitiveKind for their sizes) as triangle lists with a
// face normal per triangle, and welded into shared corners for drawing (the renderer
// shades each face flat from the normal its last corner carries). Triangles wind so
// that cross(b - a, c - a) points out of the solid. Built once; plain data, no GL.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/frame_data.h"
#include "engine/render/mesh_detail.h"

namespace engine {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
};

// `detail` (engine/render/mesh_detail.h): 0 full, then fewer sides and rings for round
// primitives seen small on screen (each vertex costs on a software GPU's one vertex
// thread); boxes, planes and quads are the same at every level.
std::vector<MeshVertex> BuildPrimitive(PrimitiveKind kind, int detail = 0);

// The same triangles with corners shared, in the same winding. Each triangle's last
// corner (GL's provoking vertex, which `flat` values come from) carries the
// triangle's face normal; a corner is last only for triangles facing the same way,
// and is stored twice where faces facing different ways would need it.
struct IndexedMesh {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // per vertex; zero where no triangle ends on it
  std::vector<std::uint16_t> indices;
};
IndexedMesh WeldPrimitive(PrimitiveKind kind, int detail = 0);

}  // namespace engine
