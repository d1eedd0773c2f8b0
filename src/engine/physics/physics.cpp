/*
 * Places colliders in the world, answers raycasts against them and reports trigger pairs that
 * start to overlap. A collider registers on Awake with its world's system, whose list stays sorted
 * by creation index; that order fixes the order of hits and events. World shapes are kept with the
 * transform state they came from and shifted along when their root merely slides. Raycasts walk
 * groups of colliders under one root, culled by how far parts may have moved; trigger detection
 * mixes direct tests with a sweep and calls handlers last. Version counters make the caches
 * rebuild, so changes to the collider list, enabling or the layer matrix must bump them.
 */
#include "engine/physics/physics.h"

#include <cassert>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <bit>
#include <type_traits>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/resources/json_util.h"

namespace engine {
namespace {

// Serves as a cut-off for lengths, squared lengths and direction components alike. Against a
// squared length it stands for about 3e-4 units, the square root of 1e-7.
constexpr float kEps = 1e-7f;

// Handed out by the Collider constructor and shared by all worlds, so a collider made earlier has
// the smaller index whichever world it joins.
std::uint64_t g_nextCreationIndex = 0;

// Bitwise equality of plain values from word loads: the library's memcmp, which the
// compiler calls for these, costs more than the compare itself.
template <class T>
bool SameBytes(const T& a, const T& b) {
  // The loop takes 8 bytes at a time and leaves at most one 4-byte tail, so sizes must be
  // multiples of 4; a 12-byte vec3 is one of each. Comparing bits makes 0 and -0 differ and a NaN
  // equal to the same NaN, which is what change detection wants.
  static_assert(sizeof(T) % 4 == 0 && std::is_trivially_copyable_v<T>);
  const char* x = reinterpret_cast<const char*>(&a);
  const char* y = reinterpret_cast<const char*>(&b);
  std::uint64_t d = 0;
  size_t i = 0;
  for (; i + 8 <= sizeof(T); i += 8) {
    std::uint64_t u, v;
    std::memcpy(&u, x + i, 8);
    std::memcpy(&v, y + i, 8);
    d |= u ^ v;
  }
  if (i < sizeof(T)) {
    std::uint32_t u, v;
    std::memcpy(&u, x + i, 4);
    std::memcpy(&v, y + i, 4);
    d |= u ^ v;
  }
  return d == 0;
}

// The index fills the high half and the generation the low one, so ids that share an index but
// differ in generation give different keys. Index 2 with generation 5 becomes 0x200000005.
std::uint64_t PairKey(Id id) { return (static_cast<std::uint64_t>(id.index) << 32) | id.generation; }

// Splits a world matrix into the lengths of its columns and three perpendicular unit axes. A
// turned child under an unevenly scaled parent has skewed columns, yet the box tests use the
// transpose of the axes as their inverse, which holds only for perpendicular unit axes.
Collider::Placement Place(const Transform& t, const mat4& world) {
  Collider::Placement p;
  p.m = world;
  vec3 c[3] = {vec3(p.m[0]), vec3(p.m[1]), vec3(p.m[2])};
  for (int i = 0; i < 3; ++i) p.scale[i] = glm::length(c[i]);
  if (p.scale.x < kEps || p.scale.y < kEps || p.scale.z < kEps) {
    // A flattened object: take the axes from the rotation alone.
    p.axes = glm::mat3_cast(t.rotation());
    return p;
  }
  const vec3 a0 = c[0] / p.scale.x;
  vec3 a1 = c[1] - a0 * glm::dot(c[1], a0);
  const float l1 = glm::length(a1);
  // When the second column lies along the first, nothing is left of it after the projection, so
  // some perpendicular is made up. The helper vector switches from Y to X when the first axis is
  // nearly vertical, as a cross product with a near-parallel vector would be close to zero.
  a1 = l1 > kEps ? a1 / l1 : glm::normalize(glm::cross(a0, std::abs(a0.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0)));
  vec3 a2 = glm::cross(a0, a1);
  // The cross product gives a right-handed set. Turning the third axis towards the matrix's own
  // third column keeps a mirrored object mirrored.
  if (glm::dot(a2, c[2]) < 0.f) a2 = -a2;
  p.axes = mat3(a0, a1, a2);
  return p;
}

void SetBounds(WorldShape& s) {
  switch (s.shape) {
    case ColliderShape::Box: {
      // Each axis adds the size of its own reach along x, y and z. A box with half extents of 1
      // turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 along x and y, and still 1 along
      // z.
      vec3 e(0.f);
      for (int i = 0; i < 3; ++i) e += glm::abs(s.axes[i]) * s.halfExtents[i];
      s.boundsMin = s.center - e;
      s.boundsMax = s.center + e;
      break;
    }
    case ColliderShape::Sphere:
      s.boundsMin = s.center - vec3(s.radius);
      s.boundsMax = s.center + vec3(s.radius);
      break;
    case ColliderShape::Capsule:
      s.boundsMin = glm::min(s.a, s.b) - vec3(s.radius);
      s.boundsMax = glm::max(s.a, s.b) + vec3(s.radius);
      break;
  }
}

vec3 ClosestOnSegment(vec3 p, vec3 a, vec3 b) {
  const vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // A segment of almost no length counts as its start point, which also keeps the division below
  // away from zero.
  if (len2 < kEps) return a;
  return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f);
}

// Minimises the distance between p1 + d1 * s and p2 + d2 * t with s and t held to 0..1. Segments
// shorter than the cut-off are treated as points, so the divisions by a and e are reached only
// when those are above it.
float SegmentSegmentDistance(vec3 p1, vec3 q1, vec3 p2, vec3 q2) {
  const vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0.f, t = 0.f;
  if (a <= kEps && e <= kEps) return glm::length(p1 - p2);
  if (a <= kEps) {
    t = std::clamp(f / e, 0.f, 1.f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= kEps) {
      s = std::clamp(-c / a, 0.f, 1.f);
    } else {
      const float b = glm::dot(d1, d2);
      const float denom = a * e - b * b;
      // For parallel segments the denominator vanishes and many values of s are equally good, so 0
      // is taken and t is worked out from it.
      s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
      t = (b * s + f) / e;
      // Once t is pulled back to an end of the second segment, the earlier s no longer belongs to
      // it, so s is solved again for that end point.
      if (t < 0.f) {
        t = 0.f;
        s = std::clamp(-c / a, 0.f, 1.f);
      } else if (t > 1.f) {
        t = 1.f;
        s = std::clamp((b - c) / a, 0.f, 1.f);
      }
    }
  }
  return glm::length((p1 + d1 * s) - (p2 + d2 * t));
}

float PointBoxDistance(vec3 p, const WorldShape& box) {
  // In the box's own frame the nearest point is a plain clamp per axis. A point inside is its own
  // clamp, so the distance is 0 there.
  const vec3 local = glm::transpose(box.axes) * (p - box.center);
  const vec3 clamped = glm::clamp(local, -box.halfExtents, box.halfExtents);
  return glm::length(local - clamped);
}

// Whether the segment comes within r of the box. Distance from a point to a convex
// set is convex along a line, so a golden-section search over the segment closes in
// on the nearest approach; the distance changes at most by the length walked, which
// settles most tests after a few steps either way.
bool SegmentBoxWithin(vec3 a, vec3 b, const WorldShape& box, float r) {
  constexpr float kInvPhi = 0.6180339887f;
  if (PointBoxDistance(a, box) <= r || PointBoxDistance(b, box) <= r) return true;
  const float length = glm::length(b - a);
  float lo = 0.f, hi = 1.f;
  // The golden ratio places the two samples so that, when the bracket shrinks, one of them lands
  // where the other is needed next. Each further step therefore costs one new distance instead of
  // two.
  float x1 = hi - kInvPhi * (hi - lo), x2 = lo + kInvPhi * (hi - lo);
  float f1 = PointBoxDistance(a + (b - a) * x1, box), f2 = PointBoxDistance(a + (b - a) * x2, box);
  for (int i = 0; i < 40; ++i) {
    if (f1 <= r || f2 <= r) return true;
    // No point of the bracket is further from a sample than the bracket's length. With r = 1, the
    // nearer sample 4 away and 2 units of segment left, nothing can come closer than 4 - 2 = 2, so
    // the answer is already no.
    if (std::min(f1, f2) - (hi - lo) * length > r) return false;
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kInvPhi * (hi - lo);
      f1 = PointBoxDistance(a + (b - a) * x1, box);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kInvPhi * (hi - lo);
      f2 = PointBoxDistance(a + (b - a) * x2, box);
    }
  }
  return std::min(f1, f2) <= r;
}

// Separating axis test over 15 directions: three face normals of each box and the nine cross
// products of their edges. The boxes are apart as soon as the centre distance along one direction
// exceeds the sum of both half widths; if none shows a gap they overlap, and touching counts as
// overlap.
bool BoxBox(const WorldShape& A, const WorldShape& B) {
  const vec3 ea = A.halfExtents, eb = B.halfExtents;
  float R[3][3], AbsR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(A.axes[i], B.axes[j]);
      // Nearly parallel edges have a cross product close to zero, where both sides of the test
      // shrink to rounding noise. The small addition tips such cases away from a false separation.
      AbsR[i][j] = std::abs(R[i][j]) + 1e-6f;
    }
  const vec3 d = B.center - A.center;
  const float t[3] = {glm::dot(d, A.axes[0]), glm::dot(d, A.axes[1]), glm::dot(d, A.axes[2])};
  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2];
    if (std::abs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j];
    if (std::abs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The projections onto A's edge i crossed with B's edge j are written out in terms of R. A
      // box has no width along its own edge's cross product, which is why index i is absent from
      // ra and j from rb.
      const float ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
      const float rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
      if (std::abs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
    }
  }
  return true;
}

// Smallest t >= 0 at which the ray (unit direction) enters the sphere; false if it
// misses or starts inside.
bool RaySphere(const Ray& ray, vec3 c, float r, float* t) {
  const vec3 m = ray.origin - c;
  const float b = glm::dot(m, ray.direction);
  // Solves t * t + 2 * b * t + cc = 0 for a unit direction. From (-5, 0, 0) along +x at a unit
  // sphere at the origin, b = -5 and cc = 24, so disc = 1 and t = 5 - 1 = 4. A cc of 0 or less
  // means the origin is inside or on the surface.
  const float cc = glm::dot(m, m) - r * r;
  if (cc <= 0.f) return false;
  // The origin is outside and the ray leads away from the centre, so both roots would be negative.
  if (b > 0.f) return false;
  const float disc = b * b - cc;
  if (disc < 0.f) return false;
  *t = std::max(0.f, -b - std::sqrt(disc));
  return true;
}

}  // namespace

// --- Collider ---------------------------------------------------------------

Collider::Collider(ColliderShape kind) : kind_(kind), creationIndex_(g_nextCreationIndex++) {}

// Radius around the collider's centre that holds the unscaled shape: half the diagonal for a box,
// half the height plus the radius for a capsule. It may be too large but not too small, as culling
// relies on it. The casts need kind_ to match the real class.
float Collider::LocalExtent() const {
  switch (kind_) {
    case ColliderShape::Box: return 0.5f * glm::length(static_cast<const BoxCollider*>(this)->size);
    case ColliderShape::Sphere: return std::abs(static_cast<const SphereCollider*>(this)->radius);
    case ColliderShape::Capsule: {
      const auto* c = static_cast<const CapsuleCollider*>(this);
      return 0.5f * std::abs(c->height) + std::abs(c->radius);
    }
  }
  return 0.f;
}

// Bounds the collider by a sphere around its root's position without building a matrix or using
// rotations, so it holds for whatever way the levels are turned. The object must belong to a
// collider that is attached, as the walk starts from it.
ReachSphere Collider::reach(const GameObject** rootOut) const {
  auto largest = [](const vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); };
  const GameObject* o = gameObject();
  float r = glm::length(center) + LocalExtent();
  for (const GameObject* up = o->parent(); up; up = o->parent()) {
    const Transform& t = o->transform();
    // Carries the radius up one level: the child's offset plus its largest scale times the radius
    // so far. With r = 0.5, a scale of 2 and an offset of length 3 the parent sees 3 + 2 * 0.5 =
    // 4.
    r = glm::length(t.localPosition) + largest(t.localScale) * r;
    o = up;
  }
  const Transform& root = o->transform();
  if (rootOut) *rootOut = o;
  ReachSphere s;
  s.centre = root.localPosition;
  r *= largest(root.localScale);
  // Matrices are made in single precision: a margin well above their rounding.
  s.radius = r + (r + largest(s.centre)) * 1e-4f + 1e-5f;
  // Infinite or NaN values prove nothing about where the shape is, so callers must not cull by
  // such a sphere.
  s.bounded = std::isfinite(s.radius) && std::isfinite(s.centre.x + s.centre.y + s.centre.z);
  return s;
}

Collider::~Collider() {
  // Remove clears system_, so this does nothing after OnDestroy. It covers a collider deleted
  // without that call, whose raw pointer would otherwise stay in the list.
  if (system_) system_->Remove(this);
}

void Collider::Configure(const nlohmann::json& s) {
  // The present value is passed as the fallback, so defaults set in code are what a setting
  // without the key falls back on.
  isTrigger = json::Bool(s, "isTrigger", isTrigger);
  center = json::Vec3(s, "center", center);
}

void Collider::Awake() {
  // A collider that already has a system is not added twice, which would give it two entries in
  // the list and double hits.
  if (!system_) Physics::Get(gameObject()->world()).Add(this);
}

void Collider::OnEnable() {
  // DetectTriggers keeps the set of participating colliders between passes, and this count is what
  // tells it to gather them again.
  if (system_) ++system_->enablingVersion_;
}

void Collider::OnDisable() {
  if (system_) ++system_->enablingVersion_;
}

void Collider::OnDestroy() {
  if (system_) system_->Remove(this);
}

// Computed straight from the current matrix, neither reading nor writing the kept shape that the
// queries use.
WorldShape Collider::worldShape() const { return Placed(Place(transform(), transform().localToWorldMatrix())); }

namespace {
// Moves the positions and bounds together. Axes, extents and radius stay as they are, since a
// translation changes none of them.
void Shift(WorldShape& s, vec3 by) {
  s.center += by;
  s.a += by;
  s.b += by;
  s.boundsMin += by;
  s.boundsMax += by;
}
}  // namespace

Collider::Params Collider::ParamsNow() const {
  // By kind rather than by a virtual call: every query asks it of every kept shape.
  switch (kind_) {
    // Fields that a kind does not use are given fixed values, so the byte compare in PlaceAfresh
    // sees a difference only when a value that matters has changed.
    case ColliderShape::Box: return {center, static_cast<const BoxCollider*>(this)->size, 0.f, 0.f, 0};
    case ColliderShape::Sphere: return {center, vec3(0.f), static_cast<const SphereCollider*>(this)->radius, 0.f, 0};
    case ColliderShape::Capsule: {
      const auto* c = static_cast<const CapsuleCollider*>(this);
      return {center, vec3(0.f), c->radius, c->height, c->direction};
    }
  }
  return params();
}

// Answers the same question as comparing with ParamsNow, but reads just the fields of this kind
// and builds nothing. Public fields can be set without notice, so queries have to ask this each
// time.
bool Collider::KeepsParams(const Params& p) const {
  auto same = [](float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); };
  if (!SameBytes(center, p.center)) return false;
  switch (kind_) {
    case ColliderShape::Box: return SameBytes(static_cast<const BoxCollider*>(this)->size, p.size);
    case ColliderShape::Sphere: return same(static_cast<const SphereCollider*>(this)->radius, p.radius);
    case ColliderShape::Capsule: {
      const auto* c = static_cast<const CapsuleCollider*>(this);
      return same(c->radius, p.radius) && same(c->height, p.height) && c->direction == p.direction;
    }
  }
  return false;
}

// Walks from the collider up to its root, comparing every level with the versions that PlaceAfresh
// recorded. Returns the root when the kept shape still fits, or null when a value, a level or the
// depth of the chain differs. A negative chainDepth_ means that nothing is kept.
const GameObject* Collider::KeptRoot() const {
  if (chainDepth_ < 0) return nullptr;
  if (!KeepsParams(placedParams_)) return nullptr;
  // Versions are unique across transforms, so equal ones also mean the same chain.
  const GameObject* o = gameObject();
  int depth = 0;
  for (;;) {
    const GameObject* up = o->parent();
    // The chain is now deeper than when recorded; stopping here also keeps the read of
    // chainVersions_ within the entries that were filled.
    if (depth >= chainDepth_) return nullptr;
    const Transform& t = o->transform();
    // Levels below the root must not have changed at all. The root is asked for its turn version
    // instead, because a plain slide of the root is made good by CarriedTo.
    if (!(up ? t.KeepsLocalVersion(chainVersions_[depth]) : t.KeepsTurnVersion(chainVersions_[depth]))) return nullptr;
    ++depth;
    if (!up) break;
    o = up;
  }
  return depth == chainDepth_ ? o : nullptr;
}

const WorldShape* Collider::keptShape(const GameObject** rootOut) const {
  const GameObject* o = KeptRoot();
  if (!o) return nullptr;
  if (rootOut) *rootOut = o;
  return &CarriedTo(o);
}

// Brings the kept shape to the root's present position. It starts again from relative_ each time
// rather than shifting placed_ by the last step, so rounding does not build up over many moves.
// Valid only after KeptRoot has confirmed the chain.
const WorldShape& Collider::CarriedTo(const GameObject* root) const {
  const vec3& at = root->transform().localPosition;
  if (!SameBytes(at, relativeRoot_)) {
    placed_ = relative_;
    Shift(placed_, at);
    relativeRoot_ = at;
    placedVersion_ = 0;  // no longer the one the world matrix made
  }
  return placed_;
}

// Gives the bounds at the root's present position without moving the kept shape itself, which is
// cheaper for the many triggers that meet nothing. A caller that needs the whole shape afterwards
// calls CarriedTo with the root returned here.
bool Collider::keptBounds(vec3* lo, vec3* hi, const GameObject** rootOut) const {
  const GameObject* o = KeptRoot();
  if (!o) return false;
  if (rootOut) *rootOut = o;
  const vec3& at = o->transform().localPosition;
  *lo = relative_.boundsMin + at;
  *hi = relative_.boundsMax + at;
  return true;
}

const WorldShape& Collider::placedShape() const {
  if (const WorldShape* kept = keptShape()) return *kept;
  return PlaceAfresh();
}

const WorldShape& Collider::PlaceAfresh() const {
  const Transform& t = transform();
  std::uint64_t version = 0;
  const mat4& world = t.localToWorldMatrix(version);
  const Params now = ParamsNow();
  // The shape is made again only if the world matrix or the collider's own values changed.
  // CarriedTo zeroes placedVersion_, so a shape that was shifted along is replaced here by one
  // made from the matrix.
  if (placedVersion_ != version || std::memcmp(&now, &placedParams_, sizeof(Params)) != 0) {
    placed_ = Placed(Place(t, world));
    placedVersion_ = version;
    placedParams_ = now;
  }
  // Keep it for as long as nothing below the root changes.
  chainDepth_ = -1;
  const GameObject* o = gameObject();
  int depth = 0;
  std::uint64_t any = 0, turn = 0;
  for (;; o = o->parent()) {
    // A chain deeper than the version array is placed correctly but not kept: chainDepth_ is still
    // -1, so each later query places it anew.
    if (depth == kKeptDepth) return placed_;
    o->transform().LocalVersions(any, turn);
    const bool root = o->parent() == nullptr;
    chainVersions_[depth++] = root ? turn : any;
    if (root) break;
  }
  relativeRoot_ = o->transform().localPosition;
  relative_ = placed_;
  // Stored relative to the root's position, so a later slide of the root costs one addition per
  // point instead of a new matrix.
  Shift(relative_, -relativeRoot_);
  chainDepth_ = depth;
  return placed_;
}

WorldShape BoxCollider::Placed(const Placement& p) const {
  WorldShape s;
  s.shape = ColliderShape::Box;
  s.center = p.Point(center);
  s.axes = p.axes;
  // A negative size or a mirrored scale still gives positive half extents, which the clamps and
  // slab tests need to have their lower bound below the upper one.
  s.halfExtents = glm::abs(size) * p.scale * 0.5f;
  SetBounds(s);
  return s;
}

void BoxCollider::Configure(const nlohmann::json& s) {
  Collider::Configure(s);
  size = json::Vec3(s, "size", size);
}

WorldShape SphereCollider::Placed(const Placement& p) const {
  WorldShape s;
  s.shape = ColliderShape::Sphere;
  s.center = p.Point(center);
  // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 under
  // scale (1, 3, 2) gives 1.5.
  s.radius = std::abs(radius) * std::max({p.scale.x, p.scale.y, p.scale.z});
  SetBounds(s);
  return s;
}

void SphereCollider::Configure(const nlohmann::json& s) {
  Collider::Configure(s);
  radius = json::Float(s, "radius", radius);
}

WorldShape CapsuleCollider::Placed(const Placement& p) const {
  // The field may be set from code to something Configure would refuse, and it is used as an index
  // below.
  const int axis = std::clamp(direction, 0, 2);
  float across = 0.f;
  for (int i = 0; i < 3; ++i)
    if (i != axis) across = std::max(across, p.scale[i]);
  WorldShape s;
  s.shape = ColliderShape::Capsule;
  s.center = p.Point(center);
  s.radius = std::abs(radius) * across;
  // The height counts the round ends, so the inner segment is what the two radii leave over. On
  // the Y axis with scale (1, 3, 2), radius 0.5 and height 2, the radius becomes 0.5 * 2 = 1 and
  // the half segment 3 - 1 = 2. A capsule lower than it is wide ends at 0 and acts as a sphere.
  const float halfSegment = std::max(0.f, std::abs(height) * p.scale[axis] * 0.5f - s.radius);
  s.a = s.center - p.axes[axis] * halfSegment;
  s.b = s.center + p.axes[axis] * halfSegment;
  SetBounds(s);
  return s;
}

void CapsuleCollider::Configure(const nlohmann::json& s) {
  Collider::Configure(s);
  radius = json::Float(s, "radius", radius);
  height = json::Float(s, "height", height);
  auto it = s.find("direction");
  if (it != s.end()) {
    if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 2) {
      direction = it->get<int>();
    } else if (it->is_string() && (*it == "X" || *it == "Y" || *it == "Z")) {
      // The letters follow each other in the character set, so "X", "Y" and "Z" give 0, 1 and 2.
      direction = it->get<std::string>()[0] - 'X';
    } else {
      Log::Warn("CapsuleCollider: direction " + it->dump() + " is not 0, 1, 2 or \"X\", \"Y\", \"Z\"; Y used");
      direction = 1;
    }
  }
}

// --- Physics ----------------------------------------------------------------

namespace {

// One mask per layer, with a set bit for each layer it meets; everything meets everything at
// first. Set writes both rows, so the matrix stays symmetric, and the trigger pass relies on that
// when it looks up a pair from one side only. Layers out of range are ignored.
struct LayerMatrix {
  LayerMask meets[kLayerCount];
  LayerMatrix() {
    for (LayerMask& row : meets) row = kAllLayers;
  }
  void Set(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    if (collide) {
      meets[a] |= LayerBit(b);
      meets[b] |= LayerBit(a);
    } else {
      meets[a] &= ~LayerBit(b);
      meets[b] &= ~LayerBit(a);
    }
  }
};

// The project's settings, made at start-up like the component registry.
LayerMatrix& DefaultMatrix() {
  static LayerMatrix m;
  return m;
}

}  // namespace

Physics::Physics() { std::copy(std::begin(DefaultMatrix().meets), std::end(DefaultMatrix().meets), meets_); }

// Changes the matrix that a Physics copies when it is constructed. Systems that exist already keep
// their own copy and need SetLayerCollision.
void Physics::SetDefaultLayerCollision(int a, int b, bool collide) { DefaultMatrix().Set(a, b, collide); }

void Physics::SetLayerCollision(int a, int b, bool collide) {
  LayerMatrix m;
  std::copy(std::begin(meets_), std::end(meets_), m.meets);
  m.Set(a, b, collide);
  std::copy(std::begin(m.meets), std::end(m.meets), meets_);
  // DetectTriggers sorts colliders into direct and swept ones by this matrix, and the new number
  // makes it do so again.
  ++matrixVersion_;
}

bool Physics::LayersCollide(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (meets_[a] & LayerBit(b)) != 0;
}

// Dereferences the current world, so one has to be set before this is called.
Physics& Physics::Get() { return Get(*World::Current()); }

// The system is created on the first request, so a world without colliders or queries carries
// none.
Physics& Physics::Get(World& world) {
  if (Physics* p = world.GetSystem<Physics>()) return *p;
  return world.AddSystem<Physics>();
}

void Physics::Add(Collider* c) {
  c->system_ = this;
  ++listVersion_;
  // Colliders can wake in another order than they were made. Inserting by creation index keeps the
  // list sorted, and the trigger sweep depends on it: there a lower position stands for an earlier
  // collider.
  auto it = std::upper_bound(colliders_.begin(), colliders_.end(), c, [](const Collider* x, const Collider* y) {
    return x->creationIndex_ < y->creationIndex_;
  });
  colliders_.insert(it, c);
}

void Physics::Remove(Collider* c) {
  c->system_ = nullptr;
  // The groups for raycasts and the gathered trigger lists hold raw collider pointers. The new
  // version makes both be rebuilt before those pointers are followed again.
  ++listVersion_;
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

// Takes a direction of any length and scales it to 1, so maxDistance and the hit distance are in
// world units. A direction of almost no length hits nothing.
bool Physics::Raycast(const WorldShape& s, const Ray& rayIn, float maxDistance, RaycastHit* hit) {
  const float dlen = glm::length(rayIn.direction);
  if (dlen < kEps) return false;
  return RaycastUnit(s, Ray{rayIn.origin, rayIn.direction / dlen}, maxDistance, hit);
}

// Expects a unit direction. A ray that starts inside the shape reports no hit, and the hit record
// is written only on success.
bool Physics::RaycastUnit(const WorldShape& s, const Ray& ray, float maxDistance, RaycastHit* hit) {
  float t = 0.f;
  vec3 normal(0.f);
  switch (s.shape) {
    case ColliderShape::Sphere:
      if (!RaySphere(ray, s.center, s.radius, &t)) return false;
      normal = glm::normalize(ray.GetPoint(t) - s.center);
      break;
    case ColliderShape::Box: {
      const mat3 inv = glm::transpose(s.axes);
      // Turning the ray into the box's frame makes the box a range from -h to h on each axis. From
      // x = -3 along +x at a box with h = 1, t1 is 2 and t2 is 4, so the ray enters after 2 units
      // through the face whose normal is -x.
      const vec3 o = inv * (ray.origin - s.center);
      const vec3 d = inv * ray.direction;
      float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
      int enterAxis = -1;
      float enterSign = 0.f;
      for (int i = 0; i < 3; ++i) {
        const float h = s.halfExtents[i];
        // A ray that does not move along this axis is between the two faces for its whole length
        // or not at all, and dividing by its direction would be meaningless.
        if (std::abs(d[i]) < kEps) {
          if (o[i] < -h || o[i] > h) return false;
          continue;
        }
        float t1 = (-h - o[i]) / d[i], t2 = (h - o[i]) / d[i];
        float sign = -1.f;
        if (t1 > t2) {
          std::swap(t1, t2);
          sign = 1.f;
        }
        // The ray is inside the box once it has passed the last of its entry faces, so the latest
        // entry gives both the distance and the normal.
        if (t1 > tmin) {
          tmin = t1;
          enterAxis = i;
          enterSign = sign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
      }
      if (tmin < 0.f || enterAxis < 0) return false;  // behind, or the origin is inside
      t = tmin;
      normal = s.axes[enterAxis] * enterSign;
      break;
    }
    case ColliderShape::Capsule: {
      // The end spheres alone would miss an origin in the middle of the capsule, so the
      // start-inside case is ruled out for the whole shape first.
      if (glm::length(ray.origin - ClosestOnSegment(ray.origin, s.a, s.b)) <= s.radius) return false;
      float best = std::numeric_limits<float>::infinity();
      float tc;
      if (RaySphere(ray, s.a, s.radius, &tc)) best = tc;
      if (RaySphere(ray, s.b, s.radius, &tc)) best = std::min(best, tc);
      const vec3 ab = s.b - s.a;
      const float len = glm::length(ab);
      if (len > kEps) {
        const vec3 u = ab / len;
        const vec3 m = ray.origin - s.a;
        const vec3 dp = ray.direction - u * glm::dot(ray.direction, u);
        const vec3 mp = m - u * glm::dot(m, u);
        // With the parts along the capsule's axis removed, the side becomes a circle and the hit a
        // quadratic in the distance. When the ray runs along the axis A is nearly 0, and just the
        // end spheres can be hit.
        const float A = glm::dot(dp, dp), B = 2.f * glm::dot(mp, dp), C = glm::dot(mp, mp) - s.radius * s.radius;
        const float disc = B * B - 4.f * A * C;
        if (A > kEps && disc >= 0.f) {
          tc = (-B - std::sqrt(disc)) / (2.f * A);
          const float along = glm::dot(m + ray.direction * tc, u);
          // The quadratic describes an endless cylinder, so a hit counts only between the two
          // ends; beyond them the spheres decide.
          if (tc >= 0.f && along >= 0.f && along <= len) best = std::min(best, tc);
        }
      }
      if (!std::isfinite(best)) return false;
      t = best;
      const vec3 p = ray.GetPoint(t);
      normal = glm::normalize(p - ClosestOnSegment(p, s.a, s.b));
      break;
    }
  }
  if (t > maxDistance) return false;
  if (hit) {
    hit->distance = t;
    hit->point = ray.GetPoint(t);
    hit->normal = normal;
  }
  return true;
}

bool Physics::Overlap(const WorldShape& x, const WorldShape& y) {
  // Bounds that are apart on one axis settle most pairs cheaply, before the exact tests. Bounds
  // that just touch go on, as the exact tests count contact as overlap.
  for (int i = 0; i < 3; ++i)
    if (x.boundsMax[i] < y.boundsMin[i] || y.boundsMax[i] < x.boundsMin[i]) return false;
  // With the pair put in enum order, six combinations are left to handle instead of nine. Overlap
  // is symmetric, so the swap does not alter the answer.
  if (x.shape > y.shape) return Overlap(y, x);  // Box < Sphere < Capsule
  switch (x.shape) {
    case ColliderShape::Box:
      switch (y.shape) {
        case ColliderShape::Box: return BoxBox(x, y);
        case ColliderShape::Sphere: return PointBoxDistance(y.center, x) <= y.radius;
        case ColliderShape::Capsule: return SegmentBoxWithin(y.a, y.b, x, y.radius);
      }
      break;
    case ColliderShape::Sphere:
      if (y.shape == ColliderShape::Sphere) return glm::length(x.center - y.center) <= x.radius + y.radius;
      return glm::length(x.center - ClosestOnSegment(x.center, y.a, y.b)) <= x.radius + y.radius;
    case ColliderShape::Capsule: return SegmentSegmentDistance(x.a, x.b, y.a, y.b) <= x.radius + y.radius;
  }
  return false;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask) {
  std::vector<RaycastHit> hits;
  RaycastAll(ray, maxDistance, mask, hits);
  return hits;
}

// Leaves the hits in creation order of their colliders, not by distance. The vector is cleared
// first, so a caller can pass the same one again and keep its memory.
void Physics::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, std::vector<RaycastHit>& hits) {
  hits.clear();
  // Shapes placed by an earlier query are reused where nothing on their chain moved.
  const float dlen = glm::length(ray.direction);
  const vec3 dir = dlen > kEps ? ray.direction / dlen : vec3(0.f);
  // An infinite maxDistance is common, and cutting it to the largest float keeps it from making
  // the ray look non-finite below.
  const float reach = std::min(maxDistance, std::numeric_limits<float>::max());
  auto meetsBounds = [&](const WorldShape& s) {
    float t0 = 0.f, t1 = reach;
    for (int i = 0; i < 3; ++i) {
      if (std::abs(dir[i]) < kEps) {
        if (ray.origin[i] < s.boundsMin[i] || ray.origin[i] > s.boundsMax[i]) return false;
        continue;
      }
      float a = (s.boundsMin[i] - ray.origin[i]) / dir[i], b = (s.boundsMax[i] - ray.origin[i]) / dir[i];
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
      if (t0 > t1) return false;
    }
    return true;
  };
  // A ray of no direction meets nothing; one of non-finite values is left to the exact
  // tests so that it answers as they do.
  if (dlen < kEps || reach < 0.f) return;
  const bool broad = std::isfinite(ray.origin.x + ray.origin.y + ray.origin.z + dir.x + dir.y + dir.z + reach);
  auto mayMeet = [&](const ReachSphere& s) {
    if (!s.bounded) return true;
    const vec3 oc = s.centre - ray.origin;
    const float along = std::clamp(glm::dot(oc, dir), 0.f, reach);
    const vec3 off = oc - dir * along;
    return glm::dot(off, off) <= s.radius * s.radius;
  };
  const Transform::ReadOnlyScope placing;
  if (broad) {
    // A false answer means that an object has another parent than when the groups were made.
    // Setting the version to a value the list does not have forces GroupFigures to run, and the
    // second attempt works on the hierarchy as it is now.
    if (!RaycastFigures(ray, maxDistance, mask, hits)) {
      figuresListVersion_ = ~0ull;
      hits.clear();
      RaycastFigures(ray, maxDistance, mask, hits);
    }
    return;
  }
  for (Collider* c : colliders_) {
    if (!c->participates()) continue;
    if (mask != kAllLayers && !(mask & LayerBit(c->gameObject()->layer()))) continue;
    const WorldShape* kept = c->keptShape();
    if (!kept && broad && !mayMeet(c->reach())) continue;
    const WorldShape& shape = kept ? *kept : c->PlaceAfresh();
    if (!meetsBounds(shape)) continue;
    RaycastHit hit;
    if (Raycast(shape, ray, maxDistance, &hit)) {
      hit.collider = c;
      hits.push_back(hit);
    }
  }
}

namespace {

bool SameBits(const vec3& a, const vec3& b) { return SameBytes(a, b); }
float Largest(const vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }
// With equal factors on all three axes a turn cannot stretch or skew what hangs below; signs are
// ignored because a mirror keeps sizes too.
bool ScalesAlike(const vec3& v) { return std::abs(v.x) == std::abs(v.y) && std::abs(v.x) == std::abs(v.z); }
bool Finite(const vec3& v) { return std::isfinite(v.x + v.y + v.z); }

std::uint64_t Load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
std::uint32_t Load4(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
std::uint64_t Bits(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
// The bits of an 8-byte word that hold its first 4 bytes in memory.
constexpr std::uint64_t kFirstHalf = std::endian::native == std::endian::little ? 0xffffffffull : ~0xffffffffull;

// How far apart (radians) the rotations of two sets of Euler angles are at most: each
// is three turns about axes, so the sum of the three differences bounds it; and no two
// rotations put a point further apart than twice its distance from the pivot.
float TurnBound(const vec3& a, const vec3& b) {
  // A turn of 10 degrees about one axis gives 0.1745, and a half turn gives 3.14, which is cut to
  // 2.
  const float t = (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z)) * (glm::pi<float>() / 180.f);
  return t < 2.f ? t : 2.f;  // NaN too
}

// A ray's slab test of boxes for one query: the axes it does not move along (where only
// the origin is compared) are taken first, which is what rejects most boxes off the
// ray's line, and a box's bounds are made one axis at a time as the test needs them.
// The answers are those of testing the axes in order: t0 only grows and t1 only shrinks.
struct RaySlabs {
  vec3 origin, dir;
  float reach;
  int axes[3];
  int flat = 0;  // how many of axes have no direction
  // Sorts the axis numbers into those the ray does not move along and then the rest, once per
  // query, so Meets need not test the direction again for every box.
  RaySlabs(const vec3& o, const vec3& d, float r) : origin(o), dir(d), reach(r) {
    int n = 0;
    for (int i = 0; i < 3; ++i)
      if (std::abs(d[i]) < kEps) axes[n++] = i;
    flat = n;
    for (int i = 0; i < 3; ++i)
      if (!(std::abs(d[i]) < kEps)) axes[n++] = i;
  }
  // lo(i) and hi(i) give the box's bounds on axis i.
  template <class Lo, class Hi>
  [[gnu::always_inline]] bool Meets(Lo lo, Hi hi) const {
    for (int j = 0; j < flat; ++j) {
      const int i = axes[j];
      if (origin[i] < lo(i) || origin[i] > hi(i)) return false;
    }
    float t0 = 0.f, t1 = reach;
    for (int j = flat; j < 3; ++j) {
      const int i = axes[j];
      const float a = (lo(i) - origin[i]) / dir[i], b = (hi(i) - origin[i]) / dir[i];
      // The order of the arguments matters for NaN: min(a, b) then yields a and max(b, a) yields
      // b, just as a compare and swap that does not swap would.
      t0 = std::max(t0, std::min(a, b));
      t1 = std::min(t1, std::max(b, a));
      if (t0 > t1) return false;
    }
    return true;
  }
};

// A level's values are read as one run from its localPosition: three vec3 declared in a
// row lie without gaps.
static_assert(sizeof(vec3) == 12 && alignof(vec3) == 4);

}  // namespace

// Gathers the colliders under each root object into one run of figureMembers_: the first pass
// finds roots and counts, the second fills. Within a run members keep their creation order.
// Everything measured earlier is dropped, since placed and seenValid start out false, so the next
// query places each figure afresh.
void Physics::GroupFigures() {
  figures_.clear();
  figureLinks_.clear();
  figureMembers_.clear();
  std::unordered_map<const GameObject*, std::uint32_t> figureOf;
  std::vector<std::uint32_t> memberFigure(colliders_.size());
  for (size_t i = 0; i < colliders_.size(); ++i) {
    const GameObject* root = colliders_[i]->gameObject();
    while (root->parent()) root = root->parent();
    auto [it, added] = figureOf.try_emplace(root, static_cast<std::uint32_t>(figures_.size()));
    if (added) {
      Figure f{};
      f.root = root;
      figures_.push_back(f);
    }
    memberFigure[i] = it->second;
    ++figures_[it->second].memberCount;
  }
  std::uint32_t at = 0;
  for (Figure& f : figures_) {
    // Counts of 2, 3 and 1 give first members 0, 2 and 5. The count then goes back to 0 and serves
    // as the fill position in the pass below, where it grows to its old value.
    f.firstMember = at;
    at += f.memberCount;
    f.memberCount = 0;
  }
  figureMembers_.resize(colliders_.size());
  for (size_t i = 0; i < colliders_.size(); ++i) {
    Figure& f = figures_[memberFigure[i]];
    FigureMember& m = figureMembers_[f.firstMember + f.memberCount++];
    m = FigureMember{};
    Collider* c = colliders_[i];
    m.collider = c;
    switch (c->kind_) {
      // Points straight at the collider's own size, radius or capsule fields, so KeepsValues can
      // compare them without asking for the kind.
      case ColliderShape::Box: m.extra = reinterpret_cast<const char*>(&static_cast<BoxCollider*>(c)->size); break;
      case ColliderShape::Sphere:
        m.extra = reinterpret_cast<const char*>(&static_cast<SphereCollider*>(c)->radius);
        break;
      case ColliderShape::Capsule:
        // radius, height and direction: three 4-byte fields in a row.
        m.extra = reinterpret_cast<const char*>(&static_cast<CapsuleCollider*>(c)->radius);
        break;
    }
    m.extraWide = c->kind_ != ColliderShape::Sphere;
    // The values are compared as runs of bytes: they must lie without gaps.
    assert(c->kind_ != ColliderShape::Capsule ||
           reinterpret_cast<const char*>(&static_cast<CapsuleCollider*>(c)->direction) == m.extra + 8);
    assert(reinterpret_cast<const char*>(&c->gameObject()->transform().localScale) ==
           reinterpret_cast<const char*>(&c->gameObject()->transform().localPosition) + 24);
    // Child first, so that checking a chain in order only ever looks at objects known
    // to be alive (the parent of a live object).
    m.firstLink = static_cast<std::uint32_t>(figureLinks_.size());
    if (f.memberCount == 1) f.firstLink = m.firstLink;
    for (const GameObject* o = c->gameObject(); o != f.root; o = o->parent()) {
      FigureLink l{};
      l.object = o;
      l.parent = o->parent();
      // From the 64th member on, the last bit is shared, so a change noted for one of them makes
      // the bounds of all those be added up again.
      l.memberBit = 1ull << std::min(f.memberCount - 1, 63u);
      figureLinks_.push_back(l);
    }
    f.linkCount = static_cast<std::uint32_t>(figureLinks_.size()) - f.firstLink;
    m.linkCount = static_cast<std::uint32_t>(figureLinks_.size()) - m.firstLink;
    // A collider on the root object itself proves that the root is alive. Without one,
    // RaycastFigures has to reach the root through a chain before it may touch it.
    f.rootHeld |= m.linkCount == 0;
  }
  figuresListVersion_ = listVersion_;
}

// Compares the collider's centre and its own fields with the copies taken in PlaceMember, by bits
// and without branching on each value. A sphere has a single field; the other kinds have three,
// and the last two are read as one word.
bool Physics::KeepsValues(const FigureMember& m) {
  const char* c = reinterpret_cast<const char*>(&m.collider->center);
  const char* k = reinterpret_cast<const char*>(m.kept);
  std::uint64_t d = (Load8(c) ^ Load8(k)) | (Load4(c + 8) ^ m.kept[2]) | (Load4(m.extra) ^ m.kept[3]);
  if (m.extraWide) d |= Load8(m.extra + 4) ^ Load8(k + 16);
  return d == 0;
}

// Places one member and records, for each level above it, how far a later slide or turn of that
// level could move the shape. Later queries can then rule the member out by these bounds without
// making its matrix. The root's angles and scale must be those the figure recorded, as the bounds
// are measured from them.
void Physics::PlaceMember(Figure& f, FigureMember& m) {
  const Transform& rt = f.root->transform();
  m.rootPosition = rt.localPosition;
  bool rigid = ScalesAlike(rt.localScale);
  bool finite = Finite(rt.localPosition) && Finite(rt.localEulerAngles) && Finite(rt.localScale);
  FigureLink* links = figureLinks_.data() + m.firstLink;
  // A point at distance r below a level moves at most (slide + turn * scale * r) times
  // the scales above that level when the level slides and turns.
  float above = Largest(rt.localScale);
  // Runs from the level just under the root down to the collider's own object, because a slide is
  // magnified by the scales above its level.
  for (std::uint32_t l = m.linkCount; l-- > 0;) {
    FigureLink& k = links[l];
    const Transform& t = k.object->transform();
    k.kept = {t.localPosition, t.localEulerAngles, t.localScale};
    rigid &= ScalesAlike(k.kept.scale);
    finite &= Finite(k.kept.position) && Finite(k.kept.euler) && Finite(k.kept.scale);
    k.perMove = above;
    above *= Largest(k.kept.scale);
  }
  // Runs back upwards with r as the distance from the level's pivot to the farthest point. Under a
  // root of scale 2, a level with scale 1 and offset 1 that holds a sphere of radius 0.5 gets
  // perMove 2 and perTurn 2 * 1 * 0.5 = 1. Then r becomes 1 + 0.5, and rootPerTurn 3.
  float r = glm::length(m.collider->center) + m.collider->LocalExtent();
  for (std::uint32_t l = 0; l < m.linkCount; ++l) {
    FigureLink& k = links[l];
    const float s = Largest(k.kept.scale);
    k.perTurn = k.perMove * s * r;
    r = glm::length(k.kept.position) + s * r;
    // The terms a field that did not change adds to a changed level's bound, as the
    // whole formula gives them: nothing for finite values, and for values that are not
    // finite the same non-answer (or the turn's cap) a fresh computation would give.
    k.stillMove = k.perMove * glm::length(k.kept.position - k.kept.position);
    k.stillTurn = k.perTurn * TurnBound(k.kept.euler, k.kept.euler);
    k.seen = k.kept;
    k.seenMove = 0.f;
    k.seenScaled = false;
  }
  m.rootPerTurn = Largest(rt.localScale) * r;
  std::memcpy(m.kept, &m.collider->center, 12);
  std::memcpy(m.kept + 3, m.extra, m.extraWide ? 12 : 4);
  m.placed = m.collider->PlaceAfresh();
  m.relative = m.placed;
  Shift(m.relative, -m.rootPosition);
  m.finite = finite && Finite(m.relative.boundsMin) && Finite(m.relative.boundsMax) && std::isfinite(m.rootPerTurn);
  // Uneven scale anywhere on the chain lets a turn change the shape's size, so the movement bounds
  // hold only for members with even scale and finite values.
  m.solid = rigid && m.finite;
  m.moved = 0.f;
  m.stale = false;
  m.seenValid = false;
  // The figure's summary was made from the state before this placing, so the next check has to add
  // it up again.
  f.seenValid = false;
}

// Joins the members' bounds relative to the root's position, so a sliding root needs no new box.
// It has to follow every placing, and a single member that is not finite bars the whole figure
// from culling by this box.
void Physics::BoundFigure(Figure& f) {
  f.lo = vec3(std::numeric_limits<float>::infinity());
  f.hi = vec3(-std::numeric_limits<float>::infinity());
  f.finite = true;
  for (std::uint32_t k = 0; k < f.memberCount; ++k) {
    const FigureMember& m = figureMembers_[f.firstMember + k];
    f.lo = glm::min(f.lo, m.relative.boundsMin);
    f.hi = glm::max(f.hi, m.relative.boundsMax);
    f.finite &= m.finite;
  }
  f.extent = std::max(Largest(f.lo), Largest(f.hi));
}

void Physics::PlaceFigure(Figure& f) {
  const Transform& rt = f.root->transform();
  // The angles and scale are recorded as the state the members are measured against. The position
  // is left out, since the bounds are relative to it and the query adds the present one.
  f.rootEuler = rt.localEulerAngles;
  f.rootScale = rt.localScale;
  for (std::uint32_t k = 0; k < f.memberCount; ++k) PlaceMember(f, figureMembers_[f.firstMember + k]);
  BoundFigure(f);
  f.placed = true;
}

// Works out how far a changed level may have moved its member since it was placed. The level's
// nine floats are read as words: position in bytes 0 to 11, angles in 12 to 23 and scale in 24 to
// 35.
[[gnu::noinline]] void Physics::SeeLink(FigureLink& link, const Transform& t) {
  const char* now = reinterpret_cast<const char*>(&t.localPosition);
  const char* was = reinterpret_cast<const char*>(&link.kept);
  const std::uint64_t x0 = Load8(now) ^ Load8(was), x1 = Load8(now + 8) ^ Load8(was + 8),
                      x2 = Load8(now + 16) ^ Load8(was + 16), x3 = Load8(now + 24) ^ Load8(was + 24),
                      x4 = Load4(now + 32) ^ Load4(was + 32);
  link.seen = {t.localPosition, t.localEulerAngles, t.localScale};
  // A change of scale has no movement bound here. It is just flagged, and CheckFigure then marks
  // the member stale so that it is placed again.
  link.seenScaled = (x3 | x4) != 0;
  // The second word holds the position's z and the angles' x. A level as placed adds
  // nothing; a changed one the terms of its changed fields and the kept ones of the rest.
  const bool slid = (x0 | (x1 & kFirstHalf)) != 0, turned = ((x1 & ~kFirstHalf) | x2) != 0;
  if (!slid && !turned && !link.seenScaled) {
    link.seenMove = 0.f;
    return;
  }
  const float slide = slid ? link.perMove * glm::length(t.localPosition - link.kept.position) : link.stillMove;
  const float turn = turned ? link.perTurn * TurnBound(t.localEulerAngles, link.kept.euler) : link.stillTurn;
  link.seenMove = slide + turn;
}

bool Physics::CheckFigure(Figure& f, float rootTurn, float* mostOut, bool* anyStaleOut) {
  // The figure's links in one run (each chain child first, so every object read is the
  // parent of one found unchanged), noting whose members changed since the last query.
  FigureLink* const allLinks = figureLinks_.data();
  std::uint64_t changed = 0;
  for (FigureLink *l = allLinks + f.firstLink, *last = l + f.linkCount; l != last; ++l) {
    const GameObject* o = l->object;
    const char* now = reinterpret_cast<const char*>(&o->transform().localPosition);
    const char* seen = reinterpret_cast<const char*>(&l->seen);
    if (((Bits(o->parent()) ^ Bits(l->parent)) | (Load8(now) ^ Load8(seen)) | (Load8(now + 8) ^ Load8(seen + 8)) |
         (Load8(now + 16) ^ Load8(seen + 16)) | (Load8(now + 24) ^ Load8(seen + 24)) |
         (Load4(now + 32) ^ Load4(seen + 32))) == 0)
      continue;
    if (o->parent() != l->parent) return false;
    SeeLink(*l, o->transform());
    changed |= l->memberBit;
  }
  FigureMember* m = figureMembers_.data() + f.firstMember;
  if (changed == 0 && f.seenValid && SameBytes(rootTurn, f.seenRootTurn)) {
    // Every bound is the last query's: only the colliders' own values are left to check.
    bool keeps = true;
    for (std::uint32_t k = 0; k < f.memberCount; ++k) keeps &= KeepsValues(m[k]);
    if (keeps) {
      *mostOut = f.seenMost;
      *anyStaleOut = false;
      return true;
    }
  }
  float most = 0.f;
  bool anyStale = false;
  for (std::uint32_t k = 0; k < f.memberCount; ++k, ++m) {
    if ((changed >> std::min(k, 63u)) & 1 || !m->seenValid || !SameBytes(rootTurn, m->seenRootTurn)) {
      // The movements of the levels add up at worst, so their sum, with the root's turn included,
      // bounds the member's total movement. With the root's bound at 0.3 and two levels adding 0.1
      // and 0.2, no point is further than 0.6 from where it was placed.
      float moved = m->rootPerTurn * rootTurn;
      bool scaled = false;
      for (const FigureLink *l = allLinks + m->firstLink, *last = l + m->linkCount; l != last; ++l) {
        moved += l->seenMove;
        scaled |= l->seenScaled;
      }
      m->seenValid = true;
      m->seenRootTurn = rootTurn;
      m->seenMoved = moved;
      m->seenScaled = scaled;
    }
    const float moved = m->seenMoved;
    // Only solids keep their size as they turn; a bound that is not a number proves nothing.
    const bool stale = m->seenScaled || !KeepsValues(*m) ||
                       (moved != 0.f && !(m->solid && moved <= std::numeric_limits<float>::max()));
    m->stale = stale;
    m->moved = moved;
    anyStale |= stale;
    most = std::max(most, moved);
  }
  f.seenValid = !anyStale;
  f.seenRootTurn = rootTurn;
  f.seenMost = most;
  *mostOut = most;
  *anyStaleOut = anyStale;
  return true;
}

// False when an object on a figure's chains has another parent than when grouped.
bool Physics::RaycastFigures(const Ray& ray, float maxDistance, LayerMask mask, std::vector<RaycastHit>& hits) {
  if (figuresListVersion_ != listVersion_) GroupFigures();
  figureHits_.clear();
  const float dlen = glm::length(ray.direction);
  const vec3 dir = ray.direction / dlen;
  const Ray unit{ray.origin, dir};  // as the exact tests make it
  const float reach = std::min(maxDistance, std::numeric_limits<float>::max());
  const RaySlabs slabs(ray.origin, dir, reach);
  auto meetsBox = [&](const vec3& lo, const vec3& hi) __attribute__((always_inline)) {
    return slabs.Meets([&](int i) { return lo[i]; }, [&](int i) { return hi[i]; });
  };
  // The same for base + at widened by pad on every side, made as (base + at) - pad.
  auto meetsAround = [&](const vec3& lo, const vec3& hi, const vec3& at, float pad) __attribute__((always_inline)) {
    return slabs.Meets([&](int i) { return lo[i] + at[i] - pad; }, [&](int i) { return hi[i] + at[i] + pad; });
  };
  for (Figure& f : figures_) {
    if (!f.rootHeld) {
      // The root is known alive only through a chain that still reaches it.
      const FigureMember& m = figureMembers_[f.firstMember];
      const FigureLink* links = figureLinks_.data() + m.firstLink;
      for (std::uint32_t l = 0; l < m.linkCount; ++l)
        if (links[l].object->parent() != links[l].parent) return false;
    }
    if (f.root->parent()) return false;
    const Transform& rt = f.root->transform();
    float rootTurn = 0.f;
    // A changed root scale alters sizes and every recorded factor, so the whole figure is placed
    // again. A turn alone is first tried as a movement bound.
    if (!f.placed || !SameBits(rt.localScale, f.rootScale)) {
      PlaceFigure(f);
    } else if (!SameBits(rt.localEulerAngles, f.rootEuler)) {
      rootTurn = TurnBound(rt.localEulerAngles, f.rootEuler);
    }
    FigureMember* members = figureMembers_.data() + f.firstMember;
    float most = 0.f;
    bool anyStale = false;
    if (!CheckFigure(f, rootTurn, &most, &anyStale)) return false;
    if (anyStale) {
      // Members share the root angles they are measured against. With the root turned, placing
      // just one would leave the others measured from a different state, so the whole figure is
      // done and the turn starts from zero.
      if (rootTurn != 0.f) {
        PlaceFigure(f);
        rootTurn = most = 0.f;
      } else {
        most = 0.f;
        for (std::uint32_t k = 0; k < f.memberCount; ++k) {
          if (members[k].stale) PlaceMember(f, members[k]);
          most = std::max(most, members[k].moved);
        }
        BoundFigure(f);
      }
    }
    const vec3 at = rt.localPosition;
    // Covers the rounding of shapes made far from the origin: an extent of 2 with the root 8 away
    // gives 10 * 1e-4 + 1e-5 = 0.00101.
    const float margin = (f.extent + Largest(at)) * 1e-4f + 1e-5f;
    // The box is widened by the largest movement of its members, so it still holds each of them
    // wherever they may have gone.
    if (f.finite && !meetsAround(f.lo, f.hi, at, most + margin)) continue;
    for (std::uint32_t k = 0; k < f.memberCount; ++k) {
      FigureMember& m = members[k];
      Collider* c = m.collider;
      if (!c->participates()) continue;
      if (mask != kAllLayers && !(mask & LayerBit(c->gameObject()->layer()))) continue;
      const WorldShape* shape = &m.placed;
      if (m.moved != 0.f) {
        if (!meetsAround(m.relative.boundsMin, m.relative.boundsMax, at, m.moved + margin)) continue;
        // Near enough to matter: placed from today's values.
        if (rootTurn != 0.f) {
          PlaceFigure(f);
          rootTurn = 0.f;
        } else {
          PlaceMember(f, m);
          BoundFigure(f);
        }
      } else if (!SameBits(at, m.rootPosition)) {
        // linkCount leaves out the root, so a chain below this limit has at most kKeptDepth
        // levels, the same depth up to which PlaceAfresh keeps a shape.
        if (m.linkCount < Collider::kKeptDepth) {
          // The carried shape's bounds are these very sums, so they are not tested again below.
          if (m.finite && !slabs.Meets([&](int i) { return m.relative.boundsMin[i] + at[i]; },
                                       [&](int i) { return m.relative.boundsMax[i] + at[i]; }))
            continue;
          carried_ = m.relative;
          Shift(carried_, at);
          shape = &carried_;
        } else {
          // Too deep to be carried along without the rounding of its matrices showing.
          if (m.finite && !meetsAround(m.relative.boundsMin, m.relative.boundsMax, at, margin)) continue;
          shape = &c->PlaceAfresh();
        }
      }
      if (m.finite && shape != &carried_ && !meetsBox(shape->boundsMin, shape->boundsMax)) continue;
      RaycastHit hit;
      if (RaycastUnit(*shape, unit, maxDistance, &hit)) {
        hit.collider = c;
        figureHits_.emplace_back(c->creationIndex(), hit);
      }
    }
  }
  // Figures are visited in the order of their first collider, so colliders of different roots that
  // were made in turn come out mixed. Sorting restores the creation order of the collider list.
  std::sort(figureHits_.begin(), figureHits_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  hits.reserve(hits.size() + figureHits_.size());
  for (auto& h : figureHits_) hits.push_back(std::move(h.second));
  return true;
}

bool Physics::RaycastNearest(const Ray& ray, float maxDistance, RaycastHit* hit, LayerMask mask) {
  bool found = false;
  RaycastHit best;
  // Hits arrive in creation order and only a strictly nearer one replaces the best, so of two at
  // the same distance the earlier collider wins. The hit record is left alone when nothing is
  // found.
  for (const RaycastHit& h : RaycastAll(ray, maxDistance, mask))
    if (!found || h.distance < best.distance) {
      best = h;
      found = true;
    }
  if (found && hit) *hit = best;
  return found;
}

// Sorts the participating colliders by how the trigger pass will test them, and notes the versions
// this rests on so that DetectTriggers can reuse it from frame to frame. The lists hold raw
// pointers, valid as long as the collider list's version stays the same.
void Physics::Gather() {
  Gathered& g = gathered_;
  g.wereTriggers.clear();
  g.wereNot.clear();
  g.few.clear();
  g.swept.clear();
  g.direct.clear();
  g.anyTrigger = false;
  std::vector<Live> live;
  live.reserve(colliders_.size());
  int onLayer[kLayerCount] = {};
  LayerMask triggerLayers = 0;
  for (Collider* c : colliders_) {
    if (!c->participates()) continue;
    const int layer = c->gameObject()->layer();
    live.push_back({c, layer});
    (c->isTrigger ? g.wereTriggers : g.wereNot).push_back(&c->isTrigger);
    ++onLayer[layer];
    if (c->isTrigger) triggerLayers |= LayerBit(layer);
  }
  // Triggers of a layer that meets only a few colliders (a crowd's against the line it
  // must not cross) are tested against those directly; the rest are swept.
  LayerMask direct = 0, fewLayers = 0;
  for (int a = 0; a < kLayerCount; ++a) {
    if (!(triggerLayers & LayerBit(a))) continue;
    int n = 0;
    for (int b = 0; b < kLayerCount; ++b)
      if (meets_[a] & LayerBit(b)) n += onLayer[b];
    if (n > kFewColliders) continue;
    direct |= LayerBit(a);
    fewLayers |= meets_[a];
  }
  const LayerMask swept = triggerLayers & ~direct;
  for (const Live& l : live) {
    const LayerMask bit = LayerBit(l.layer), meets = meets_[l.layer];
    const bool trigger = l.collider->isTrigger;
    if (fewLayers & bit) g.few.push_back(l);
    if (trigger && (direct & bit)) g.direct.push_back(l);
    // Triggers tested directly or on a layer that meets nothing stay out of the sweep. Other
    // colliders join it only if their layer meets one with swept triggers, as they could not form
    // a pair otherwise.
    if (trigger ? (direct & bit) != 0 || !meets : !(meets & swept)) continue;
    g.swept.push_back(l);
    g.anyTrigger |= trigger;
  }
  g.directLayers = direct;
  g.list = listVersion_;
  g.enabling = enablingVersion_;
  g.layers = GameObject::layerChanges();
  g.matrix = matrixVersion_;
}

// Finds the pairs that overlap now, compares them with those of the last pass and calls
// OnTriggerEnter for the new ones. A pair needs at least one trigger, layers that meet and two
// different roots, so parts of one object do not set each other off.
void Physics::DetectTriggers() {
  entries_.clear();
  few_.clear();
  enters_.clear();
  std::vector<std::pair<std::uint64_t, std::uint64_t>>& current = currentPairs_;
  current.clear();
  bool regather = gathered_.list != listVersion_ || gathered_.enabling != enablingVersion_ ||
                  gathered_.layers != GameObject::layerChanges() || gathered_.matrix != matrixVersion_;
  if (!regather) {
    bool flipped = false;
    // isTrigger is a plain field that can be flipped without a version changing, so its present
    // values are read through the saved pointers. This comes after the version checks, because the
    // pointers may be followed only if no collider was removed.
    for (const bool* f : gathered_.wereNot) flipped |= *f;
    for (const bool* f : gathered_.wereTriggers) flipped |= !*f;
    regather = flipped;
  }
  if (regather) Gather();
  // No user code runs until the events, so chains are checked once for the pass.
  std::optional<Transform::ReadOnlyScope> placing(std::in_place);
  const LayerMask direct = gathered_.directLayers;
  const bool anyTrigger = gathered_.anyTrigger;
  auto rootOf = [](const GameObject* o) {
    while (o->parent()) o = o->parent();
    return o;
  };
  auto key = [](const Collider* a, const Collider* b) { return std::make_pair(PairKey(a->id()), PairKey(b->id())); };
  for (const Live& l : gathered_.few) {
    Collider* c = l.collider;
    Few f{c, nullptr, nullptr, LayerBit(l.layer)};
    f.shape = c->keptShape(&f.root);
    if (!f.shape) {
      f.shape = &c->PlaceAfresh();
      f.root = rootOf(c->gameObject());
    }
    few_.push_back(f);
  }
  for (const Live& l : gathered_.swept) {
    Collider* c = l.collider;
    Entry e{
        Ref<Collider>(c), c, nullptr, c->gameObject(), PairKey(c->id()), {}, {}, {}, c->isTrigger, LayerBit(l.layer),
        meets_[l.layer]};
    e.shape = c->keptShape(&e.root);
    if (!e.shape && c->isTrigger) {
      // Triggers meet nearly everything near them (a zombie's meets the floor), so they
      // are placed at once.
      e.root = rootOf(e.root);
      e.shape = &c->PlaceAfresh();
    }
    if (e.shape) {
      e.lo = e.shape->boundsMin;
      // A collider that is no trigger gets by with its reach sphere for now. Its box is larger
      // than the true bounds, so it can bring in extra candidates but not lose a pair.
      e.hi = e.shape->boundsMax;
    } else if (e.reach = c->reach(&e.root); e.reach.bounded) {
      e.lo = e.reach.centre - vec3(e.reach.radius);
      e.hi = e.reach.centre + vec3(e.reach.radius);
    } else {
      // Without usable bounds it has to count as near everything; the exact test then decides.
      e.lo = vec3(-std::numeric_limits<float>::infinity());
      e.hi = vec3(std::numeric_limits<float>::infinity());
    }
    entries_.push_back(e);
  }
  if (direct) {
    // The few a trigger's layer meets, with their bounds at hand, made again only when
    // the next trigger is on another layer.
    int metLayer = -1;
    for (const Live& l : gathered_.direct) {
      Collider* t = l.collider;
      if (l.layer != metLayer) {
        metLayer = l.layer;
        met_.clear();
        for (const Few& x : few_)
          if (meets_[l.layer] & x.bit)
            met_.push_back({x.collider, x.root, x.shape, x.shape->boundsMin, x.shape->boundsMax});
      }
      vec3 lo, hi;
      const GameObject* root = nullptr;
      const WorldShape* shape = nullptr;
      // Asks just for bounds at first, as a trigger that meets none of the few does not need its
      // shape carried along.
      if (!t->keptBounds(&lo, &hi, &root)) {
        shape = &t->PlaceAfresh();
        root = rootOf(t->gameObject());
        lo = shape->boundsMin;
        hi = shape->boundsMax;
      }
      for (const Met& x : met_) {
        if (x.collider == t || x.root == root) continue;
        const vec3 &xlo = x.lo, &xhi = x.hi;
        if (hi.x < xlo.x || xhi.x < lo.x || hi.y < xlo.y || xhi.y < lo.y || hi.z < xlo.z || xhi.z < lo.z) continue;
        if (!shape) shape = &t->CarriedTo(root);  // kept, as keptBounds found
        if (!Overlap(*shape, *x.shape)) continue;
        Collider *first = t, *second = x.collider;
        // Both ways of finding a pair name the earlier collider first. The same pair therefore
        // gets the same key in each pass, even when it moves from the direct test to the sweep.
        if (second->creationIndex() < first->creationIndex()) std::swap(first, second);
        current.push_back(key(first, second));
        if (!std::binary_search(pairs_.begin(), pairs_.end(), current.back())) enters_.push_back({first, second});
      }
    }
  }
  if (anyTrigger) {
    // Sweep along the axis the colliders spread furthest on (a lane of zombies spreads
    // along its length): only neighbours whose extents overlap on it are tested, and a
    // collider that is no trigger is placed only once its reach meets a trigger. The order of
    // the last pass is kept while the axis and the collider list stay, and things move
    // little from one frame to the next, so sorting again is nearly free.
    vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Entry& e : entries_) {
      // Infinite bounds have no usable middle and would spoil the spread for the rest.
      if (!e.reach.bounded) continue;
      const vec3 mid = (e.lo + e.hi) * 0.5f;
      lo = glm::min(lo, mid);
      hi = glm::max(hi, mid);
    }
    const vec3 spread = hi - lo;
    const int axis = spread.z > spread.x ? (spread.z > spread.y ? 2 : 1) : (spread.x > spread.y ? 0 : 1);
    auto before = [this, axis](size_t a, size_t b) {
      const float ka = entries_[a].lo[axis], kb = entries_[b].lo[axis];
      // Equal starts are ordered by position in the list, so the sort has one definite result and
      // runs repeat.
      return ka < kb || (ka == kb && a < b);
    };
    if (order_.size() != entries_.size() || orderListVersion_ != listVersion_ || axis != sweepAxis_) {
      sweepAxis_ = axis;
      order_.resize(entries_.size());
      for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
      std::sort(order_.begin(), order_.end(), before);
      orderListVersion_ = listVersion_;
    } else {
      // Insertion sort costs about one comparison per entry when the order is nearly right. The
      // old order is still a valid list of positions, since the number of entries was checked to
      // be the same.
      for (size_t i = 1; i < order_.size(); ++i) {
        const size_t v = order_[i];
        size_t j = i;
        for (; j > 0 && before(v, order_[j - 1]); --j) order_[j] = order_[j - 1];
        order_[j] = v;
      }
    }
    auto shapeOf = [](Entry& e) -> const WorldShape& {
      // Filled in on first need and kept for the rest of the pass, so a collider near several
      // triggers is placed once.
      if (!e.shape) e.shape = &e.collider->PlaceAfresh();
      return *e.shape;
    };
    auto boundsMeet = [](const Entry& a, const Entry& b) {
      for (int i = 0; i < 3; ++i)
        if (a.hi[i] < b.lo[i] || b.hi[i] < a.lo[i]) return false;
      return true;
    };
    auto test = [&](size_t oi, size_t oj) {
      Entry &ei = entries_[order_[oi]], &ej = entries_[order_[oj]];
      if (ei.root == ej.root || !(ei.meets & ej.bit) || !boundsMeet(ei, ej)) return;
      if (!Overlap(shapeOf(ei), shapeOf(ej))) return;
      // Entries follow the collider list, which is sorted by creation, so the lower position is
      // the earlier collider and comes first in the key.
      const size_t lo = std::min(order_[oi], order_[oj]), hi = std::max(order_[oi], order_[oj]);
      const auto key = std::make_pair(entries_[lo].key, entries_[hi].key);
      current.push_back(key);
      if (!std::binary_search(pairs_.begin(), pairs_.end(), key))
        enters_.push_back({entries_[lo].collider, entries_[hi].collider});
    };
    // A pair needs a trigger: a trigger looks at everything after it in the order,
    // anything else only at the triggers after it.
    triggerOrder_.clear();
    for (size_t oi = 0; oi < order_.size(); ++oi)
      if (entries_[order_[oi]].trigger) triggerOrder_.push_back(oi);
    size_t nextTrigger = 0;
    for (size_t oi = 0; oi < order_.size(); ++oi) {
      while (nextTrigger < triggerOrder_.size() && triggerOrder_[nextTrigger] <= oi) ++nextTrigger;
      const Entry& ei = entries_[order_[oi]];
      const float end = ei.hi[axis];
      if (ei.trigger) {
        // The order is by lower bound, so the first entry that starts beyond this one's end closes
        // the search: everything after it starts further on still.
        for (size_t oj = oi + 1; oj < order_.size() && entries_[order_[oj]].lo[axis] <= end; ++oj) test(oi, oj);
      } else {
        for (size_t k = nextTrigger; k < triggerOrder_.size(); ++k) {
          const size_t oj = triggerOrder_[k];
          if (entries_[order_[oj]].lo[axis] > end) break;
          test(oi, oj);
        }
      }
    }
  }
  // The read-only scope has to end before the handlers run, since they may move objects.
  placing.reset();
  std::sort(current.begin(), current.end());
  current.erase(std::unique(current.begin(), current.end()), current.end());
  // The new pairs replace the old ones only after both kinds of test have looked them up. From
  // here on a pair counts as known even if its handlers do not run, and a pair that separates
  // drops out, so meeting again is a new enter.
  pairs_.swap(current);
  // Deliver in creation order of the pair, so runs repeat exactly; two triggers tested
  // directly against each other were found from both sides.
  auto order = [](const Enter& a, const Enter& b) {
    const std::uint64_t a1 = a.first->creationIndex(), b1 = b.first->creationIndex();
    return a1 != b1 ? a1 < b1 : a.second->creationIndex() < b.second->creationIndex();
  };
  std::sort(enters_.begin(), enters_.end(), order);
  enters_.erase(std::unique(enters_.begin(), enters_.end(),
                            [](const Enter& a, const Enter& b) { return a.first == b.first && a.second == b.second; }),
                enters_.end());
  // Handlers may destroy colliders, so the raw pointers are turned into references before the
  // first call.
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> events;
  events.reserve(enters_.size());
  for (const Enter& e : enters_) events.emplace_back(Ref<Collider>(e.first), Ref<Collider>(e.second));
  for (auto& [a, b] : events) {
    for (int side = 0; side < 2; ++side) {
      Collider* self = (side == 0 ? a : b).get();
      Collider* other = (side == 0 ? b : a).get();
      // Checked again for each side, because an earlier handler may have destroyed or disabled one
      // of the two. The other side is then skipped as well.
      if (!self || !other || !self->participates() || !other->participates()) break;
      std::vector<Ref<Component>> receivers;
      // The component list is copied first, as a handler may add or remove components while it is
      // being walked.
      for (const auto& comp : self->gameObject()->components()) receivers.emplace_back(comp.get());
      const Ref<Collider> otherRef = other;
      for (Ref<Component>& r : receivers) {
        Component* comp = r.get();
        Collider* o = otherRef.get();
        if (!o) break;
        if (comp && comp->isActiveAndEnabled()) comp->OnTriggerEnter(*o);
      }
    }
  }
}

}  // namespace engine
