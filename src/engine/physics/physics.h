#pragma once
// Colliders (box, sphere, capsule) on scene objects, ray queries and trigger
// detection. Colliders follow their object's transform at every query (a shape
// placed by an earlier query is kept while nothing on its chain changed) and take part
// only while active and enabled; they register with the World's Physics system
// (created on first use) when they first become active and leave it when
// destroyed. A collider is on its object's layer (engine/core/layers.h): the
// system's layer matrix says which layer pairs make trigger contacts, and ray
// queries meet only the layers of their mask. Hits carry weak collider handles:
// check them before use, since a hit kept across frames may name a collider that
// has gone.
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

namespace engine {

class Physics;

enum class ColliderShape { Box, Sphere, Capsule };

// A sphere that holds a collider's placed shape however the levels below its root
// object are turned: the broad phase of both queries, found without making matrices.
struct ReachSphere {
  vec3 centre{0.f};
  float radius = 0.f;
  bool bounded = true;  // false when a value on the chain is not finite: always tested
};

// A collider's shape placed in the world for one query.
struct WorldShape {
  ColliderShape shape = ColliderShape::Box;
  vec3 center{0.f};       // box and sphere centre; capsule segment midpoint
  mat3 axes{1.f};         // box axes (orthonormal columns)
  vec3 halfExtents{0.f};  // box
  vec3 a{0.f}, b{0.f};    // capsule segment ends
  float radius = 0.f;     // sphere, capsule
  vec3 boundsMin{0.f}, boundsMax{0.f};
};

class Collider : public Component {
 public:
  explicit Collider(ColliderShape kind);
  ~Collider() override;

  bool isTrigger = false;
  vec3 center{0.f};  // local space

  virtual ColliderShape shape() const = 0;
  // The shape as placed by the object's transform (position, rotation, scale).
  WorldShape worldShape() const;
  // The same, kept from the last call while neither the transform chain nor the
  // collider's own values changed; valid until the next call or the collider's end.
  // A root that only moved carries the kept shape along without making matrices.
  const WorldShape& placedShape() const;
  // The placed shape when it can be kept (carried along after its root moved),
  // otherwise null; sets *root to the topmost ancestor when given and kept.
  const WorldShape* keptShape(const GameObject** root = nullptr) const;
  // Around the root object's position: rotations keep lengths, so each level below the
  // root adds at most its local offset and scales by at most its largest local scale.
  // Sets *root to the topmost ancestor when given.
  ReachSphere reach(const GameObject** root = nullptr) const;
  // The bounds of keptShape() without carrying the shape along; false when it would
  // give null. Sets *root as keptShape does.
  bool keptBounds(vec3* lo, vec3* hi, const GameObject** root) const;
  // Active in hierarchy, enabled and not being destroyed.
  // Checked in place: both queries ask it of every collider.
  bool participates() const {
    return enabled() && !isDestroying() && gameObject() && gameObject()->activeInHierarchy();
  }
  // Increases with every collider created; the order of RaycastAll results.
  std::uint64_t creationIndex() const { return creationIndex_; }

  // {"isTrigger": false, "center": [x, y, z]} plus the shape's own keys.
  void Configure(const nlohmann::json& settings) override;
  void Awake() override;
  // Taking part or not from then on: the trigger pass sorts its participants again.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The object's world placement from one walk up its transform chain.
  struct Placement {
    mat4 m;
    mat3 axes;   // orthonormal
    vec3 scale;  // along each axis
    vec3 Point(vec3 local) const { return vec3(m * vec4(local, 1.f)); }
  };

 protected:
  // What the shape is made from besides the transform (centre included).
  struct Params {
    vec3 center{0.f}, size{0.f};
    float radius = 0.f, height = 0.f;
    int direction = 0;
  };
  virtual Params params() const = 0;
  virtual WorldShape Placed(const Placement& p) const = 0;

 private:
  friend class Physics;
  // The shape's furthest point from its local centre, before scale.
  float LocalExtent() const;
  ColliderShape kind_;
  std::uint64_t creationIndex_;
  Physics* system_ = nullptr;
  const WorldShape& PlaceAfresh() const;
  // The topmost ancestor when the kept shape still holds but for the root's position.
  const GameObject* KeptRoot() const;
  // The kept shape carried to where `root` (KeptRoot()'s answer) is now.
  const WorldShape& CarriedTo(const GameObject* root) const;
  Params ParamsNow() const;
  // Whether ParamsNow() would give p, bit for bit.
  bool KeepsParams(const Params& p) const;
  mutable WorldShape placed_;
  mutable std::uint64_t placedVersion_ = 0;  // the transform's world version; 0: never placed
  mutable Params placedParams_;
  // placed_ less the root's position, and the local versions of the chain it was
  // placed through (the root's turn version last); depth -1: none kept.
  static constexpr int kKeptDepth = 8;
  mutable WorldShape relative_;
  mutable vec3 relativeRoot_{0.f};
  mutable std::uint64_t chainVersions_[kKeptDepth];
  mutable int chainDepth_ = -1;
};

class BoxCollider final : public Collider {
 public:
  vec3 size{1.f};
  BoxCollider() : Collider(ColliderShape::Box) {}
  ColliderShape shape() const override { return ColliderShape::Box; }
  void Configure(const nlohmann::json& settings) override;  // + "size"

 protected:
  Params params() const override { return {center, size, 0.f, 0.f, 0}; }
  WorldShape Placed(const Placement& p) const override;
};

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;  // scaled by the largest axis of the object's scale
  SphereCollider() : Collider(ColliderShape::Sphere) {}
  ColliderShape shape() const override { return ColliderShape::Sphere; }
  void Configure(const nlohmann::json& settings) override;  // + "radius"

 protected:
  Params params() const override { return {center, vec3(0.f), radius, 0.f, 0}; }
  WorldShape Placed(const Placement& p) const override;
};

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.f;  // end to end, caps included
  int direction = 1;   // local axis: 0 X, 1 Y, 2 Z
  CapsuleCollider() : Collider(ColliderShape::Capsule) {}
  ColliderShape shape() const override { return ColliderShape::Capsule; }
  // + "radius", "height", "direction" (0/1/2 or "X"/"Y"/"Z")
  void Configure(const nlohmann::json& settings) override;

 protected:
  Params params() const override { return {center, vec3(0.f), radius, height, direction}; }
  WorldShape Placed(const Placement& p) const override;
};

struct RaycastHit {
  Ref<Collider> collider;  // weak: reads as none once the collider is destroyed
  vec3 point{0.f};
  float distance = 0.f;
  vec3 normal{0.f};
};

class Physics : public WorldSystem {
 public:
  Physics();
  // The current World's physics, added to it on first use.
  static Physics& Get();
  static Physics& Get(World& world);

  // Which layer pairs make trigger contacts (both ways; a layer with itself too).
  // Every pair does until told otherwise. The defaults are the project's, set at
  // start-up and copied by each World's physics when it is made; a World's own
  // matrix can be changed afterwards. Layers out of range are ignored.
  static void SetDefaultLayerCollision(int a, int b, bool collide);
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const;

  // Every participating collider on a layer of the mask that the ray enters within
  // maxDistance, triggers included, in collider creation order (not by distance). A
  // collider that contains the ray's origin is not reported. The ray direction need
  // not be unit.
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = std::numeric_limits<float>::infinity(),
                                     LayerMask mask = kAllLayers);
  // The same into hits (cleared first), whose storage a caller can keep between queries.
  void RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, std::vector<RaycastHit>& hits);
  // The nearest hit of RaycastAll, if any (ties keep the earlier-created collider).
  bool RaycastNearest(const Ray& ray, float maxDistance, RaycastHit* hit, LayerMask mask = kAllLayers);
  // Participating colliders in creation order.
  const std::vector<Collider*>& colliders() const { return colliders_; }

  // When a trigger and another collider start to overlap, OnTriggerEnter reaches
  // the enabled components of both objects, once, until the two separate. Colliders
  // under the same root object never trigger each other (parts of one body), nor do
  // colliders on layers the matrix keeps apart; a collider whose layer meets no
  // trigger's is not even placed.
  void DetectTriggers() override;
  size_t overlappingPairCount() const { return pairs_.size(); }

  // Shape tests, exposed for tests and tools.
  static bool Overlap(const WorldShape& x, const WorldShape& y);
  static bool Raycast(const WorldShape& s, const Ray& ray, float maxDistance, RaycastHit* hit);

 private:
  friend class Collider;
  void Add(Collider* c);
  void Remove(Collider* c);

  std::vector<Collider*> colliders_;                            // sorted by creationIndex
  LayerMask meets_[kLayerCount];                                // bit b of row a: a and b make contacts
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs_;  // sorted
  std::vector<std::pair<std::uint64_t, std::uint64_t>> currentPairs_;
  std::uint64_t listVersion_ = 0, orderListVersion_ = ~0ull;
  int sweepAxis_ = 0;
  // Scratch reused every frame.
  struct Entry {
    Ref<Collider> ref;
    Collider* collider;
    const WorldShape* shape;  // placed only once needed
    const GameObject* root;
    std::uint64_t key;
    vec3 lo, hi;  // a trigger's bounds, or the box of any other's reach sphere
    ReachSphere reach;
    bool trigger;
    LayerMask bit;    // its layer's
    LayerMask meets;  // the layers its own meets
  };
  std::vector<Entry> entries_;
  std::vector<size_t> order_;
  std::vector<size_t> triggerOrder_;  // positions in order_ of the triggers
  // A trigger whose layer meets only layers with a few colliders is tested against
  // those directly instead of being swept with the rest.
  static constexpr int kFewColliders = 4;
  struct Live {
    Collider* collider;
    int layer;
  };
  struct Few {
    Collider* collider;
    const WorldShape* shape;
    const GameObject* root;
    LayerMask bit;
  };
  std::vector<Few> few_;
  struct Met {
    Collider* collider;
    const GameObject* root;
    const WorldShape* shape;
    vec3 lo, hi;
  };
  std::vector<Met> met_;
  // Who takes part in the pass and how, kept while the collider list, the layer matrix,
  // every object's layer and every collider's enabling stay and no isTrigger changed.
  struct Gathered {
    std::uint64_t list = ~0ull, enabling = ~0ull, layers = ~0ull, matrix = ~0ull;
    // Every participant's isTrigger, by what it was: a pass only ORs (ANDs) the bytes.
    std::vector<const bool*> wereTriggers, wereNot;
    std::vector<Live> few, swept, direct;  // on a few-collider layer, to sweep, triggers tested directly
    LayerMask directLayers = 0;
    bool anyTrigger = false;  // among the swept
  } gathered_;
  std::uint64_t matrixVersion_ = 0, enablingVersion_ = 0;
  void Gather();
  struct Enter {
    Collider *first, *second;  // first created first
  };
  std::vector<Enter> enters_;

  // The ray meets figures before parts: the colliders under one root object are kept
  // placed together with the values of every level on their chains, and a figure whose
  // levels only turned or slid since is bounded by how far those changes can have
  // carried its parts (a turn by angle a moves a point at distance r by at most a * r).
  // Only figures whose bound meets the ray have their colliders placed and tested.
  // A transform's local values as they lie in Transform, one run of 36 bytes, so that a
  // level is checked against them with a few word compares.
  struct LocalValues {
    vec3 position, euler, scale;
  };
  // One level of a member's chain below the root, as the member was placed.
  struct FigureLink {
    const GameObject* object;
    const GameObject* parent;  // any other means the chains changed
    std::uint64_t memberBit;   // its member's among the figure's (the 64th and later share one)
    // As the last query read them, with what they added to the member's bound then: a
    // level found as it was last time adds the same again without working it out.
    LocalValues seen;
    float seenMove;
    bool seenScaled;         // seen differs from kept in scale
    LocalValues kept;        // as placed
    float perMove, perTurn;  // bound on the member's move per unit slid, per radian turned
    // The bound's two terms for a level whose position (or angles) are the kept ones:
    // 0, or not a number where the kept values are not finite.
    float stillMove, stillTurn;
  };
  struct FigureMember {
    Collider* collider;
    // The collider's own values as placed: its centre, then its kind's (box size;
    // sphere radius; capsule radius, height and direction), read from `extra`.
    const char* extra;
    std::uint32_t kept[6];
    bool extraWide;               // 12 bytes at `extra`, else 4
    WorldShape placed, relative;  // as placed, and less the root's position then
    vec3 rootPosition{0.f};
    std::uint32_t firstLink, linkCount;
    float rootPerTurn;
    float moved;  // this query's bound
    bool stale;   // this query: to be placed again before any bound holds
    // The bound as the last query made it from its links' seen terms and the root's turn
    // then, and whether a link's scale differs from the kept one: kept while no link
    // changed since and the root turned alike.
    bool seenValid;
    bool seenScaled;
    float seenRootTurn, seenMoved;
    // Every level scales alike on its axes (the part moves as a solid) and the placed
    // values and bounds are all finite: only then does a bound prove anything.
    bool solid;
    bool finite;
  };
  struct Figure {
    const GameObject* root;
    std::uint32_t firstMember, memberCount;
    std::uint32_t firstLink, linkCount;   // its members' links, one member's after another
    vec3 rootEuler{0.f}, rootScale{1.f};  // as its members were placed
    vec3 lo{0.f}, hi{0.f};                // the members' bounds less the root's position
    float extent = 0.f;                   // largest value of lo and hi, for the rounding margin
    bool placed = false;                  // false until placed after grouping
    bool finite = false;
    bool rootHeld = false;  // a member is on the root itself, so the root lives while it does
    // Its members' largest bound as the last query found it, kept while no link changed,
    // the root turned alike and no member was placed since (none was stale then).
    bool seenValid = false;
    float seenRootTurn = 0.f, seenMost = 0.f;
  };
  std::vector<Figure> figures_;
  std::vector<FigureLink> figureLinks_;
  std::vector<FigureMember> figureMembers_;
  std::uint64_t figuresListVersion_ = ~0ull;
  WorldShape carried_;
  std::vector<std::pair<std::uint64_t, RaycastHit>> figureHits_;
  void GroupFigures();
  void PlaceFigure(Figure& f);
  void PlaceMember(Figure& f, FigureMember& m);
  void BoundFigure(Figure& f);
  // This query's bound of every member of a placed figure (moved, stale); false when a
  // level on its chains has another parent than when grouped.
  bool CheckFigure(Figure& f, float rootTurn, float* most, bool* anyStale);
  // Takes a level's values as seen now, with what they add to its member's bound.
  static void SeeLink(FigureLink& link, const Transform& t);
  // Whether the member's collider values are still the placed ones, bit for bit.
  static bool KeepsValues(const FigureMember& m);
  // Raycast for a ray whose direction Raycast has made unit already.
  static bool RaycastUnit(const WorldShape& s, const Ray& ray, float maxDistance, RaycastHit* hit);
  bool RaycastFigures(const Ray& ray, float maxDistance, LayerMask mask, std::vector<RaycastHit>& hits);
};

}  // namespace engine
