#pragma once
// Counts the triangles of a drawn frame that face the camera inside the view, by
// what they belong to: what llvmpipe's main thread sets up and bins one by one.
// Each mesh is counted in the form the renderer picks for it (engine/render/
// mesh_detail.h), from the frame the renderer last drew and the object of each mesh.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/game_object.h"
#include "engine/render/frame_data.h"
#include "engine/render/gles/primitive_meshes.h"
#include "engine/render/mesh_detail.h"

namespace holdout::bench {

class TriangleCounter {
 public:
  // Faces of `mesh` at `world` that the rasteriser sets up: inside the view and, but
  // for two-sided kinds, turning clockwise on screen.
  // `merged`: as a static batch merges it for that view (faces left out as there).
  long FrontFacing(engine::PrimitiveKind kind, int detail, const glm::mat4& viewProj, const glm::mat4& world,
                   const engine::StaticView* merged = nullptr) {
    const engine::IndexedMesh& mesh = Mesh(kind, detail);
    const bool twoSided = kind == engine::PrimitiveKind::Plane || kind == engine::PrimitiveKind::Quad;
    const glm::mat4 viewProjWorld = viewProj * world;
    long n = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      if (merged) {
        glm::vec3 p[3];
        for (int k = 0; k < 3; ++k)
          p[k] = glm::vec3(world * glm::vec4(mesh.positions[mesh.indices[i + size_t(k)]], 1.f));
        if (!engine::StaticFaceShows(p[0], p[1], p[2], *merged) &&
            !(twoSided && engine::StaticFaceShows(p[1], p[0], p[2], *merged)))
          continue;
      }
      glm::vec4 c[3];
      for (int k = 0; k < 3; ++k) c[k] = viewProjWorld * glm::vec4(mesh.positions[mesh.indices[i + size_t(k)]], 1.f);
      bool outside = false;
      for (int axis = 0; axis < 3 && !outside; ++axis)
        outside = (c[0][axis] > c[0].w && c[1][axis] > c[1].w && c[2][axis] > c[2].w) ||
                  (c[0][axis] < -c[0].w && c[1][axis] < -c[1].w && c[2][axis] < -c[2].w);
      if (outside) continue;
      if (c[0].w <= 0 || c[1].w <= 0 || c[2].w <= 0) {
        ++n;  // crosses the eye's plane: clipped, then set up
        continue;
      }
      const glm::vec2 a = glm::vec2(c[0]) / c[0].w, b = glm::vec2(c[1]) / c[1].w, d = glm::vec2(c[2]) / c[2].w;
      const float area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
      if (area == 0) continue;
      if (twoSided || area < 0) ++n;
    }
    return n;
  }

  // By category: `classify` names the category of a mesh's object; static batch
  // records count as "map". Each category is split " near" / " far" at `nearDepth`.
  std::map<std::string, long> Count(const engine::FrameData& frame,
                                    const std::vector<const engine::GameObject*>& owners, glm::ivec2 screen,
                                    const std::function<std::string(const engine::GameObject*)>& classify,
                                    float nearDepth = 25.f) {
    std::map<std::string, long> out;
    if (!frame.scene.hasCamera) return out;
    const glm::mat4 viewProj = frame.scene.projection * frame.scene.view;
    const engine::ScreenMeasure measure = engine::ScreenMeasure::For(frame.scene, screen);
    const engine::StaticView staticView{measure.eye, measure.pixelsPerUnit};
    auto add = [&](const std::string& category, engine::PrimitiveKind kind, const glm::mat4& world, int detail,
                   const engine::StaticView* merged) {
      const glm::vec3 centre(world[3]);
      const char* band = measure.Depth(centre) < nearDepth ? " near" : " far";
      out[category + band] += FrontFacing(kind, detail, viewProj, world, merged);
    };
    for (size_t i = 0; i < frame.meshes.size(); ++i) {
      const engine::MeshDraw& m = frame.meshes[i];
      const std::string category = i < owners.size() ? classify(owners[i]) : "map";
      add(category, m.kind, m.world, engine::RoundDetail(m.kind, m.world, measure.ScaleAt(glm::vec3(m.world[3]))),
          nullptr);
    }
    for (const engine::StaticBatchDraw& b : frame.staticBatches)
      for (size_t r = 0; r < b.live.size(); ++r)
        if (b.live[r])
          if (const int detail = engine::StaticRecordDetail(b.set->meshes[r], staticView); detail >= 0)
            add("map", b.set->meshes[r].kind, b.set->meshes[r].world, detail, &staticView);
    return out;
  }

 private:
  const engine::IndexedMesh& Mesh(engine::PrimitiveKind kind, int detail) {
    const int key = int(kind) * engine::kDetailLevels + detail;
    auto it = meshes_.find(key);
    if (it == meshes_.end()) it = meshes_.emplace(key, engine::WeldPrimitive(kind, detail)).first;
    return it->second;
  }
  std::map<int, engine::IndexedMesh> meshes_;
};

}  // namespace holdout::bench
