#pragma once
// Placement of a GameObject: local position, local Euler angles (kept exactly as
// set, never re-wrapped, so adding to them is exact) and local scale. World values
// are derived through the parent chain; the matrices are kept between calls and made
// again only when a local value on the chain differs from the one they were made
// from, so the fields stay plain to write. A Transform lives inside its
// GameObject; do not keep a pointer to it beyond the object's life.
#include <cstdint>
#include <cstring>

#include "engine/core/math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  vec3 localPosition{0.f};
  vec3 localEulerAngles{0.f};
  vec3 localScale{1.f};

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;

  const mat4& localMatrix() const;
  const mat4& localToWorldMatrix() const;
  mat4 worldToLocalMatrix() const;
  // Changes whenever the world matrix is made again (unique across transforms), so a
  // value derived from it can be kept while the version stays.
  std::uint64_t worldVersion() const;
  // The world matrix and its version from one walk.
  const mat4& localToWorldMatrix(std::uint64_t& version) const;
  // Versions of the local matrix (unique across transforms), after making it again if
  // a local value changed: `any` changes with every change, `turn` only when the
  // angles or the scale did, so what hangs below a root that only moved can be kept.
  void LocalVersions(std::uint64_t& any, std::uint64_t& turn) const {
    RefreshLocal();
    any = localVersion_;
    turn = turnVersion_;
  }
  // Whether LocalVersions would give this `any` (or this `turn`), answered from the
  // values alone: a level found changed is not made again just to be told so. Checked
  // in place, since chains of kept shapes are walked level by level many times a frame.
  bool KeepsLocalVersion(std::uint64_t any) const {
    return localMade_ && localVersion_ == any && SameTurn() &&
           std::memcmp(&madePosition_, &localPosition, sizeof(vec3)) == 0;
  }
  bool KeepsTurnVersion(std::uint64_t turn) const { return localMade_ && turnVersion_ == turn && SameTurn(); }

  vec3 position() const;
  void SetPosition(const vec3& world);
  quat localRotation() const;
  void SetLocalRotation(const quat& q) { localEulerAngles = QuatToEuler(q); }
  quat rotation() const;
  void SetRotation(const quat& world);
  vec3 eulerAngles() const { return QuatToEuler(rotation()); }
  void SetEulerAngles(const vec3& worldEuler) { SetRotation(EulerToQuat(worldEuler)); }
  vec3 lossyScale() const;

  vec3 forward() const { return glm::normalize(rotation() * vec3(0, 0, 1)); }
  vec3 right() const { return glm::normalize(rotation() * vec3(1, 0, 0)); }
  vec3 up() const { return glm::normalize(rotation() * vec3(0, 1, 0)); }

  // Moves along the object's own axes (rotation only; scale does not stretch the step).
  void Translate(const vec3& local) { SetPosition(position() + rotation() * local); }
  void TranslateWorld(const vec3& world) { SetPosition(position() + world); }
  void Rotate(const vec3& eulerDelta) { localEulerAngles += eulerDelta; }

  vec3 TransformPoint(const vec3& local) const;
  vec3 InverseTransformPoint(const vec3& world) const;
  vec3 TransformDirection(const vec3& local) const { return rotation() * local; }

  // Asks the caches for the lines a placement check reads.
  void Prefetch() const {
    const char* p = reinterpret_cast<const char*>(this);
    for (size_t at = 0; at < sizeof(Transform); at += 64) __builtin_prefetch(p + at);
  }

  // While one lives, nothing writes a transform (a query that only reads placements),
  // so each matrix on a chain is checked against its values once, not on every call.
  class ReadOnlyScope {
   public:
    ReadOnlyScope();
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;
  };

 private:
  bool SameTurn() const {
    return std::memcmp(&madeEuler_, &localEulerAngles, sizeof(vec3)) == 0 &&
           std::memcmp(&madeScale_, &localScale, sizeof(vec3)) == 0;
  }
  // Makes the local matrix again if a local value changed; true when it did.
  bool RefreshLocal() const;
  // Makes the world matrix again if this level or the parent's changed; the parent's
  // must be current.
  void RefreshWorld(const Transform* parent) const;

  GameObject* owner_;
  mutable vec3 madePosition_{0.f}, madeEuler_{0.f}, madeScale_{1.f};
  mutable mat4 local_{1.f};
  mutable mat4 world_{1.f};
  mutable bool localMade_ = false;
  mutable bool worldMade_ = false;
  // Changes whenever world_ is made again; unique across transforms.
  mutable std::uint64_t worldVersion_ = 0;
  mutable std::uint64_t localVersion_ = 0, turnVersion_ = 0;
  mutable std::uint64_t worldLocalVersion_ = 0;  // the local version world_ was made from
  mutable std::uint64_t checkedIn_ = 0;          // the read-only scope that last checked world_
  mutable vec3 quatEuler_{0.f};
  mutable quat quat_{1.f, 0.f, 0.f, 0.f};
  mutable const Transform* madeParent_ = nullptr;
  mutable std::uint64_t madeParentVersion_ = 0;
};

}  // namespace engine
