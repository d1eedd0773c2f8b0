/*
 * Chooses the main camera from a process-wide list and converts between pixels and world space.
 * Awake adds a camera to the list and the destructor removes it. The conversions share one
 * convention: the camera looks along its local +z, fieldOfView is the vertical angle, and pixel
 * (0, 0) is the corner towards the camera's left and bottom. They use position and rotation but no
 * scale.
 */
#include "engine/scene3d/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"

namespace engine {
namespace {

// Cameras in creation (awake) order, as handles so a stale entry reads as none.
std::vector<Ref<Camera>>& Cameras() {
  static std::vector<Ref<Camera>> list;
  return list;
}

}  // namespace

void Camera::ResetList() { Cameras().clear(); }

// An active camera with tagMain wins; failing that the earliest active one is used, and null is
// returned when there is none.
Camera* Camera::Main() {
  Camera* first = nullptr;
  for (const Ref<Camera>& r : Cameras()) {
    Camera* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (c->tagMain) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::Awake() {
  // A second Awake must not list the camera twice.
  if (listed_) return;
  listed_ = true;
  auto& list = Cameras();
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<Camera>& r) { return !r; }), list.end());
  list.emplace_back(this);
}

Camera::~Camera() {
  if (!listed_) return;
  auto& list = Cameras();
  // Matching by id means no handle has to resolve to an object that is being destroyed.
  const Id self = id();
  list.erase(std::remove_if(list.begin(), list.end(), [self](const Ref<Camera>& r) { return r.id() == self; }),
             list.end());
}

vec2 Camera::screenSize() const {
  const glm::ivec2 s = gameObject()->world().input().screenSize();
  // At least one pixel each way, so aspect and the pixel conversions do not divide by zero.
  return {static_cast<float>(std::max(1, s.x)), static_cast<float>(std::max(1, s.y))};
}

float Camera::aspect() const {
  const vec2 s = screenSize();
  return s.x / s.y;
}

Ray Camera::ScreenPointToRay(vec2 pixel) const {
  const vec2 size = screenSize();
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const vec2 ndc = pixel / size * 2.f - 1.f;
  // Camera-space direction with unit depth, so scaling by near lands on the near plane.
  const vec3 local(ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1.f);
  const Transform& t = transform();
  const quat rot = t.rotation();
  Ray ray;
  // The ray starts on the near plane, not at the camera. This needs local before it is normalised,
  // while its depth is still 1.
  ray.origin = t.position() + rot * (local * nearClipPlane);
  ray.direction = glm::normalize(rot * local);
  return ray;
}

// z of the result is depth along the view axis, not distance, and is negative behind the camera.
vec3 Camera::WorldToScreenPoint(const vec3& world) const {
  const Transform& t = transform();
  const vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  const vec2 size = screenSize();
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // A point level with the camera has no projection; the screen centre with depth 0 stands for it
  // instead of a division by zero.
  if (std::abs(local.z) < 1e-12f) return {size.x * 0.5f, size.y * 0.5f, 0.f};
  const vec2 ndc(local.x / (local.z * tanHalf * aspect()), local.y / (local.z * tanHalf));
  return {(ndc.x + 1.f) * 0.5f * size.x, (ndc.y + 1.f) * 0.5f * size.y, local.z};
}

// Undoes WorldToScreenPoint, with screen.z as depth. At 800 by 600 and 90 degrees, (800, 300, 10)
// lies 13.33 to the right and 10 ahead.
vec3 Camera::ScreenToWorldPoint(const vec3& screen) const {
  const vec2 size = screenSize();
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const vec2 ndc = vec2(screen) / size * 2.f - 1.f;
  const vec3 local(ndc.x * tanHalf * aspect() * screen.z, ndc.y * tanHalf * screen.z, screen.z);
  const Transform& t = transform();
  return t.position() + t.rotation() * local;
}

mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  const mat4 camToWorld = glm::translate(mat4(1.f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(camToWorld);
}

mat4 Camera::projectionMatrix() const {
  // Left-handed to agree with +z as forward; clip depth runs from -1 to 1.
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

void Camera::Configure(const nlohmann::json& s) {
  fieldOfView = json::Float(s, "fieldOfView", fieldOfView);
  nearClipPlane = json::Float(s, "nearClipPlane", nearClipPlane);
  farClipPlane = json::Float(s, "farClipPlane", farClipPlane);
  tagMain = json::Bool(s, "main", tagMain);
}

}  // namespace engine
