#include "engine/core/transform.h"

#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

namespace {
std::uint64_t g_worldVersions = 0;
std::uint64_t g_localVersions = 0;
std::uint64_t g_scopes = 0;
std::uint64_t g_readOnly = 0;  // the open read-only scope; 0 when none
int g_readOnlyDepth = 0;
// Bitwise, so a value written back unchanged keeps the matrix and a NaN does not
// force a remake every query.
bool SameBits(const vec3& a, const vec3& b) { return std::memcmp(&a, &b, sizeof(vec3)) == 0; }
// Chains deeper than this (none in practice) are made recursively.
constexpr int kChainOnStack = 32;
}  // namespace

bool Transform::RefreshLocal() const {
  if (localMade_ && SameBits(madeEuler_, localEulerAngles) && SameBits(madeScale_, localScale)) {
    if (SameBits(madePosition_, localPosition)) return false;
    // Only moved (a walk, a slide): the turned and scaled axes stay.
    local_[3] = vec4(localPosition, 1.f);
    madePosition_ = localPosition;
    localVersion_ = ++g_localVersions;
    return true;
  }
  mat4 m = glm::translate(mat4(1.f), localPosition);
  m *= mat4(EulerToMatrix(localEulerAngles));
  local_ = glm::scale(m, localScale);
  madePosition_ = localPosition;
  madeEuler_ = localEulerAngles;
  madeScale_ = localScale;
  localMade_ = true;
  localVersion_ = turnVersion_ = ++g_localVersions;
  return true;
}

const mat4& Transform::localMatrix() const {
  RefreshLocal();
  return local_;
}

void Transform::RefreshWorld(const Transform* p) const {
  // By version, not by RefreshLocal's answer: the local matrix may have been made
  // again by a reader of the local versions since the world matrix was.
  RefreshLocal();
  const bool localChanged = worldLocalVersion_ != localVersion_;
  if (!p) {
    if (localChanged || !worldMade_ || madeParent_) {
      world_ = local_;
      madeParent_ = nullptr;
      worldMade_ = true;
      worldLocalVersion_ = localVersion_;
      worldVersion_ = ++g_worldVersions;
    }
    return;
  }
  if (localChanged || !worldMade_ || madeParent_ != p || madeParentVersion_ != p->worldVersion_) {
    world_ = p->world_ * local_;
    madeParent_ = p;
    madeParentVersion_ = p->worldVersion_;
    worldMade_ = true;
    worldLocalVersion_ = localVersion_;
    worldVersion_ = ++g_worldVersions;
  }
}

Transform::ReadOnlyScope::ReadOnlyScope() {
  if (g_readOnlyDepth++ == 0) g_readOnly = ++g_scopes;
}

Transform::ReadOnlyScope::~ReadOnlyScope() {
  if (--g_readOnlyDepth == 0) g_readOnly = 0;
}

quat Transform::localRotation() const {
  if (!SameBits(quatEuler_, localEulerAngles)) {
    quat_ = EulerToQuat(localEulerAngles);
    quatEuler_ = localEulerAngles;
  }
  return quat_;
}

const mat4& Transform::localToWorldMatrix() const {
  if (g_readOnly && checkedIn_ == g_readOnly) return world_;
  // Up to the root (or a level already checked in this read-only scope) first, then
  // each level made from the one above, without recursion.
  const Transform* chain[kChainOnStack];
  int n = 0;
  for (const Transform* t = this; t; t = t->parent()) {
    if (g_readOnly && t->checkedIn_ == g_readOnly) break;
    if (n == kChainOnStack) {
      t->localToWorldMatrix();
      break;
    }
    chain[n++] = t;
  }
  for (int i = n - 1; i >= 0; --i) {
    chain[i]->RefreshWorld(chain[i]->parent());
    chain[i]->checkedIn_ = g_readOnly;
  }
  return world_;
}

std::uint64_t Transform::worldVersion() const {
  localToWorldMatrix();
  return worldVersion_;
}

const mat4& Transform::localToWorldMatrix(std::uint64_t& version) const {
  const mat4& m = localToWorldMatrix();
  version = worldVersion_;
  return m;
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
