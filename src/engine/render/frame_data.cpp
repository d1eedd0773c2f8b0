/*
 * Builds a camera's view and projection matrices, left-handed with clip depth from -1 to 1, and
 * maps world points to pixels through them.
 */
#include "engine/render/frame_data.h"

#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/matrix.hpp>

namespace engine {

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
  // In the camera's own plane w is about 0 and dividing would blow up; the depth is still
  // returned.
  if (std::abs(clip.w) < 1e-6f) return {0.f, 0.f, viewPos.z};
  const glm::vec2 ndc = glm::vec2(clip) / clip.w;
  // Maps -1..1 to pixels: 0.5 on a 640 wide screen gives 480.
  return {(ndc.x * 0.5f + 0.5f) * float(screen.x), (ndc.y * 0.5f + 0.5f) * float(screen.y), viewPos.z};
}

}  // namespace engine
