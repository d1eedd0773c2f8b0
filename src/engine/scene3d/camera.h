#pragma once
// Perspective camera on an object: looks along the object's forward axis (+Z),
// screen size from the World's input. Screen space is pixels with the origin at
// the bottom-left. Cameras are found through Camera::Main(); the list of cameras
// is per World and cleared at teardown. The object's scale does not affect the view.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera final : public Component {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  // Preferred by Main() over untagged cameras.
  bool tagMain = false;

  // The first active, enabled camera tagged main; otherwise the first active,
  // enabled camera in the order cameras first became active; nullptr when none.
  static Camera* Main();
  // Forgets every camera; run at World teardown (RegisterScene3dModule).
  static void ResetList();

  vec2 screenSize() const;
  float aspect() const;

  // Ray from the point on the near plane under the pixel, away from the camera.
  Ray ScreenPointToRay(vec2 pixel) const;
  // (x px, y px, depth in world units along the view axis).
  vec3 WorldToScreenPoint(const vec3& world) const;
  vec3 ScreenToWorldPoint(const vec3& screen) const;

  // For the renderer: left-handed view and projection, clip z in [-1, 1].
  mat4 worldToCameraMatrix() const;
  mat4 projectionMatrix() const;

  // {"fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 1000, "main": false}
  void Configure(const nlohmann::json& settings) override;
  void Awake() override;
  ~Camera() override;

 private:
  bool listed_ = false;
};

}  // namespace engine
