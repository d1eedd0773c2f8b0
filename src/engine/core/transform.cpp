#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

mat4 Transform::localMatrix() const {
  mat4 m = glm::translate(mat4(1.f), localPosition);
  m *= mat4(EulerToMatrix(localEulerAngles));
  return glm::scale(m, localScale);
}

mat4 Transform::localToWorldMatrix() const {
  const Transform* p = parent();
  return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? vec3(p->localToWorldMatrix() * vec4(localPosition, 1.f)) : localPosition;
}

void Transform::SetPosition(const vec3& world) {
  const Transform* p = parent();
  localPosition = p ? vec3(p->worldToLocalMatrix() * vec4(world, 1.f)) : world;
}

quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation() : localRotation();
}

void Transform::SetRotation(const quat& world) {
  const Transform* p = parent();
  SetLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale : localScale;
}

vec3 Transform::TransformPoint(const vec3& local) const { return vec3(localToWorldMatrix() * vec4(local, 1.f)); }

vec3 Transform::InverseTransformPoint(const vec3& world) const { return vec3(worldToLocalMatrix() * vec4(world, 1.f)); }

}  // namespace engine
