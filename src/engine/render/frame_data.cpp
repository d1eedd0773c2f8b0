#include "engine/render/frame_data.h"

#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/matrix.hpp>

namespace engine {

UiBatch& UiDrawList::NewBatch(const std::string& texture, UiMaterial material) {
  UiBatch b;
  b.texture = texture;
  b.material = material;
  b.firstIndex = std::uint32_t(indices.size());
  batches.push_back(b);
  return batches.back();
}

UiBatch& UiDrawList::BatchFor(const std::string& texture, UiMaterial material) {
  if (batches.empty() || batches.back().texture != texture || batches.back().material != material) {
    UiBatch b;
    b.texture = texture;
    b.material = material;
    b.firstIndex = std::uint32_t(indices.size());
    batches.push_back(b);
  }
  return batches.back();
}

void UiDrawList::AddQuad(const std::string& texture, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin,
                         glm::vec2 uvMax, glm::vec4 color, UiMaterial material) {
  UiBatch& b = BatchFor(texture, material);
  const auto base = std::uint32_t(vertices.size());
  vertices.push_back({{min.x, min.y}, {uvMin.x, uvMin.y}, color});
  vertices.push_back({{max.x, min.y}, {uvMax.x, uvMin.y}, color});
  vertices.push_back({{max.x, max.y}, {uvMax.x, uvMax.y}, color});
  vertices.push_back({{min.x, max.y}, {uvMin.x, uvMax.y}, color});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
  b.indexCount += 6;
}

SceneView MakeSceneView(const glm::mat4& cameraToWorld, float fieldOfView, float aspect, float nearClip,
                        float farClip) {
  SceneView v;
  v.hasCamera = true;
  v.view = glm::inverse(cameraToWorld);
  v.projection = glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
  v.eye = glm::vec3(cameraToWorld[3]);
  return v;
}

glm::vec3 ProjectToScreen(const SceneView& view, glm::vec3 world, glm::ivec2 screen) {
  const glm::vec4 viewPos = view.view * glm::vec4(world, 1.f);
  const glm::vec4 clip = view.projection * viewPos;
  if (std::abs(clip.w) < 1e-6f) return {0.f, 0.f, viewPos.z};
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * float(screen.x), (ndc.y * 0.5f + 0.5f) * float(screen.y), viewPos.z};
}

}  // namespace engine
