#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

namespace {
std::uint64_t g_worldVersions = 0;
}

bool Transform::RefreshLocal() const {
  if (localMade_ && madePosition_ == localPosition && madeEuler_ == localEulerAngles && madeScale_ == localScale)
    return false;
  mat4 m = glm::translate(mat4(1.f), localPosition);
  m *= mat4(EulerToMatrix(localEulerAngles));
  local_ = glm::scale(m, localScale);
  madePosition_ = localPosition;
  madeEuler_ = localEulerAngles;
  madeScale_ = localScale;
  localMade_ = true;
  return true;
}

const mat4& Transform::localMatrix() const {
  RefreshLocal();
  return local_;
}

const mat4& Transform::localToWorldMatrix() const {
  const bool localChanged = RefreshLocal();
  const Transform* p = parent();
  if (!p) {
    if (localChanged || !worldMade_ || madeParent_) {
      world_ = local_;
      madeParent_ = nullptr;
      worldMade_ = true;
      worldVersion_ = ++g_worldVersions;
    }
    return world_;
  }
  const mat4& parentWorld = p->localToWorldMatrix();
  if (localChanged || !worldMade_ || madeParent_ != p || madeParentVersion_ != p->worldVersion_) {
    world_ = parentWorld * local_;
    madeParent_ = p;
    madeParentVersion_ = p->worldVersion_;
    worldMade_ = true;
    worldVersion_ = ++g_worldVersions;
  }
  return world_;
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
