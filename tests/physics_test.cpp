// Colliders, ray queries and trigger detection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/resources/instantiate.h"
#include "engine/scene3d/animator.h"
#include "test_world.h"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::GameObject;
using engine::Physics;
using engine::Ray;
using engine::SphereCollider;
using engine::vec3;
using holdout::testing::TestWorld;

// Records every trigger entry its object receives as "object<-other".
class TriggerLog : public engine::Component {
 public:
  // Set by Listen before any pass runs; the callback uses it without a check. Several listeners
  // share one vector, so it also shows the order of delivery between objects.
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider& other) override {
    log->push_back(gameObject()->name() + "<-" + other.gameObject()->name());
  }
};

class PhysicsTest : public TestWorld {
 protected:
  // The position is local, so it is a world position only when no parent is given.
  GameObject* Make(const char* name, vec3 pos, GameObject* parent = nullptr) {
    GameObject* o = world().CreateObject(name, parent);
    o->transform().localPosition = pos;
    return o;
  }
  template <class T>
  T* With(GameObject* o) {
    return o->AddComponent<T>();
  }
  // The collider handle in a hit reads as empty once its object is destroyed, hence the test
  // before the name is taken.
  std::vector<std::string> Names(const std::vector<engine::RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.collider ? h.collider->gameObject()->name() : "<gone>");
    return out;
  }
  // Only objects given a listener show up in the log, so a test that listens on one side of a pair
  // expects one line for each entry, not two.
  TriggerLog* Listen(GameObject* o) {
    auto* l = o->AddComponent<TriggerLog>();
    l->log = &triggers;
    return l;
  }
  std::vector<std::string> triggers;
};

// A zombie-like figure: a capsule body on the root and a sphere head above it.
GameObject* MakeZombie(engine::World& w, const char* name, vec3 pos) {
  // The capsule reaches from y 0 to 1.8, with its cap centres at 0.35 and 1.45. The head is a
  // sphere from 1.5 to 1.9, so the two overlap and a ray at head height meets both. The body's
  // collider is made before the head's, which fixes the order in which hits are reported.
  GameObject* z = w.CreateObject(name);
  z->transform().localPosition = pos;
  auto* body = z->AddComponent<CapsuleCollider>();
  body->center = {0, 0.9f, 0};
  body->height = 1.8f;
  body->radius = 0.35f;
  GameObject* head = w.CreateObject("Head", z);
  head->transform().localPosition = {0, 1.7f, 0};
  head->AddComponent<SphereCollider>()->radius = 0.2f;
  return z;
}

TEST_F(PhysicsTest, RayThroughTwoZombiesAndATriggerReturnsAllInCreationOrder) {
  // Created far to near, so creation order is the reverse of distance order.
  MakeZombie(world(), "Far", {0, 0, 30});
  GameObject* line = Make("CrossLine", {0, 1, 20});
  auto* wall = With<BoxCollider>(line);
  wall->size = {20, 2, 0.2f};
  wall->isTrigger = true;
  MakeZombie(world(), "Near", {0, 0, 10});
  // Head height meets each body's top cap and its head, and the trigger.
  const Ray ray{{0, 1.7f, 0}, {0, 0, 1}};
  const auto hits = Physics::Get().RaycastAll(ray, 500);
  // Hits come in the order the colliders were created, not by distance: the far figure at 30 is
  // listed before the trigger at 20 and the near figure at 10. A caller that wants the closest
  // must use RaycastNearest or sort.
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Far", "Head", "CrossLine", "Near", "Head"}));
  EXPECT_EQ(hits[1].collider->gameObject()->parent()->name(), "Far");
  EXPECT_EQ(hits[4].collider->gameObject()->parent()->name(), "Near");
  // The ray runs 0.25 above the cap's centre, so it enters the cap sqrt(0.1225 - 0.0625), about
  // 0.245, in front of the axis. The bodies are therefore hit at about 29.755 and 9.755.
  const float cap = std::sqrt(0.35f * 0.35f - 0.25f * 0.25f);  // cap centre at 1.45, radius 0.35
  EXPECT_NEAR(hits[0].distance, 30 - cap, 1e-4f);
  EXPECT_NEAR(hits[1].distance, 29.8f, 1e-4f);
  // The trigger is 0.2 thick and centred at 20, so its near face is at 19.9. Triggers are reported
  // like solid colliders.
  EXPECT_NEAR(hits[2].distance, 19.9f, 1e-4f);
  EXPECT_NEAR(hits[3].distance, 10 - cap, 1e-4f);
  EXPECT_NEAR(hits[4].distance, 9.8f, 1e-4f);
  EXPECT_NEAR(hits[4].point.z, 9.8f, 1e-4f);
  EXPECT_NEAR(hits[4].normal.z, -1.f, 1e-4f);
  EXPECT_TRUE(hits[2].collider->isTrigger);
  // Chest height meets the two bodies and the trigger.
  const auto chest = Physics::Get().RaycastAll({{0, 1, 0}, {0, 0, 1}}, 500);
  EXPECT_EQ(Names(chest), (std::vector<std::string>{"Far", "CrossLine", "Near"}));
  engine::RaycastHit nearest;
  // The near body at about 9.755 is just in front of its own head at 9.8, so the body wins.
  ASSERT_TRUE(Physics::Get().RaycastNearest(ray, 500, &nearest));
  EXPECT_EQ(nearest.collider->gameObject()->name(), "Near");
  EXPECT_FALSE(Physics::Get().RaycastNearest(ray, 5, &nearest));
}

TEST_F(PhysicsTest, RaycastAllSkipsWhatItCannotReach) {
  // A new box is one unit wide, so its near face lies half a unit in front of the given position.
  auto box = [&](const char* name, vec3 pos) {
    GameObject* o = Make(name, pos);
    With<BoxCollider>(o);
    return o;
  };
  box("at100", {0, 0, 100});
  box("at499", {0, 0, 499});
  box("at501", {0, 0, 501});
  box("behind", {0, 0, -10});
  box("aside", {5, 0, 50});
  box("inactive", {0, 0, 60})->SetActive(false);
  box("disabled", {0, 0, 70})->GetComponent<Collider>()->SetEnabled(false);
  GameObject* doomed = box("destroyed", {0, 0, 80});
  // The ray starts inside this box, and no case below expects it: a collider around the origin is
  // not reported.
  box("around origin", {0, 0, 0});
  // Destroyed only after every box exists, so the collider has to leave a list that already holds
  // later ones.
  world().DestroyImmediate(doomed);
  struct Case {
    const char* name;
    float maxDistance;
    std::vector<std::string> expected;
  };
  // The limit applies to the surface, not the centre. The box at 499 is met at 498.5; the one at
  // 501 has its face at 500.5 and falls outside 500. A reach of 99.5 equals the distance to the
  // first face and still counts. An infinite reach must work too.
  const Case cases[] = {
      {"500-unit limit", 500, {"at100", "at499"}},
      {"short", 99, {}},
      {"exactly at the face", 99.5f, {"at100"}},
      {"unlimited", std::numeric_limits<float>::infinity(), {"at100", "at499", "at501"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Names(Physics::Get().RaycastAll({{0, 0, 0}, {0, 0, 1}}, c.maxDistance)), c.expected);
  }
}

TEST_F(PhysicsTest, ShapesFollowPositionRotationAndScale) {
  struct Case {
    const char* name;
    std::function<void(GameObject*)> build;
    float distance;  // along +Z from the origin; < 0 for a miss
  };
  // Each object stands at z 10, and the distance is 10 less the shape's reach toward the ray. A
  // size of 2 stretched by 3 reaches 3, giving 7. A square turned 45 degrees shows its corner at
  // sqrt(2). A capsule of height 4 along z reaches 2, giving 8.
  const Case cases[] = {
      {"box stretched along z",
       [](GameObject* o) {
         o->transform().localScale = {1, 1, 3};
         o->AddComponent<BoxCollider>()->size = {2, 2, 2};
       },
       7},
      {"box turned 45 degrees",
       [](GameObject* o) {
         o->transform().localEulerAngles = {0, 45, 0};
         o->AddComponent<BoxCollider>()->size = {2, 2, 2};
       },
       10 - std::sqrt(2.f)},
      {"box centre offset by local x, then turned",
       [](GameObject* o) {
         // The centre offset of 2 is turned along with the object and points back at the ray, so
         // the box sits at z 8 and its face at 7.5.
         o->transform().localEulerAngles = {0, 90, 0};  // local +X is world -Z
         o->AddComponent<BoxCollider>()->center = {2, 0, 0};
       },
       7.5f},
      {"sphere scaled by its largest axis",
       [](GameObject* o) {
         // The stretch is along y, across the ray, yet the radius grows from 0.5 to 2 in every
         // direction, which gives 8. A sphere stays a sphere.
         o->transform().localScale = {1, 4, 1};
         o->AddComponent<SphereCollider>();
       },
       8},
      {"capsule along z",
       [](GameObject* o) {
         auto* c = o->AddComponent<CapsuleCollider>();
         c->direction = 2;
         c->height = 4;
       },
       8},
      {"upright capsule from the side", [](GameObject* o) { o->AddComponent<CapsuleCollider>(); }, 9.5f},
      {"capsule along x missed above its body",
       [](GameObject* o) {
         // The ray now passes 0.6 above the axis of a capsule with radius 0.5, so it misses.
         o->transform().localPosition.y -= 0.6f;
         o->AddComponent<CapsuleCollider>()->direction = 0;
       },
       -1},
      {"capsule lying along z hit on its cap",
       [](GameObject* o) {
         o->transform().localEulerAngles = {90, 0, 0};  // local +Y turns to world -Z... either way along z
         o->AddComponent<CapsuleCollider>()->height = 3;
       },
       8.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* o = Make(c.name, {0, 0, 10});
    c.build(o);
    const auto hits = Physics::Get().RaycastAll({{0, 0, 0}, {0, 0, 1}}, 500);
    // A negative distance in the table stands for a miss, as a real hit distance is never below
    // zero.
    if (c.distance < 0) {
      EXPECT_TRUE(hits.empty());
    } else {
      ASSERT_EQ(hits.size(), 1u);
      EXPECT_NEAR(hits[0].distance, c.distance, 1e-4f);
    }
    // Removed before the next case, which expects exactly one hit along the same ray.
    world().DestroyImmediate(o);
  }
}

TEST_F(PhysicsTest, ChildColliderFollowsItsParentsScaleAndMoves) {
  GameObject* parent = Make("Parent", {0, 0, 0});
  parent->transform().localScale = vec3(2);
  GameObject* child = Make("Child", {0, 0, 5}, parent);
  With<BoxCollider>(child);
  auto first = Physics::Get().RaycastAll({{0, 0, 0}, {0, 0, 1}}, 500);
  ASSERT_EQ(first.size(), 1u);
  // The local offset 5 doubles to 10 and the unit box's half width doubles to 1, so the face is at
  // 9.
  EXPECT_NEAR(first[0].distance, 9.f, 1e-4f);
  // Only the parent changes here. The child's own values stay the same, so a shape kept for the
  // child has to be renewed because of its ancestor. Moving by 10 turns 9 into 19.
  parent->transform().localPosition = {0, 0, 10};
  auto moved = Physics::Get().RaycastAll({{0, 0, 0}, {0, 0, 1}}, 500);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_NEAR(moved[0].distance, 19.f, 1e-4f);
}

// Queries keep each shape while its chain and values stay; every kind of change
// between two queries must still reach the second.
TEST_F(PhysicsTest, KeptShapesFollowEveryChangeBetweenQueries) {
  // A chain of three objects: the sphere hangs on the last one and the capsule on the middle one,
  // so a change to the root or the middle reaches the sphere only through its ancestors.
  struct Limbs {
    GameObject *root, *mid;
    SphereCollider* head;
    CapsuleCollider* body;
  };
  struct Case {
    const char* name;
    std::function<void(Limbs&)> change;
  };
  // The changes cover each link of the chain, the colliders' own fields and the chain itself. The
  // re-parenting keeps the head's local position, so it drops from world y 1.5 to 0.5. The last
  // case changes nothing, so a kept shape must also stay right.
  const Case cases[] = {
      {"root moved", [](Limbs& p) { p.root->transform().localPosition.x += 2.f; }},
      {"middle joint turned", [](Limbs& p) { p.mid->transform().localEulerAngles.z = 40.f; }},
      {"root scaled", [](Limbs& p) { p.root->transform().localScale = vec3(1.5f); }},
      {"root turned", [](Limbs& p) { p.root->transform().localEulerAngles.y = 30.f; }},
      {"middle joint moved", [](Limbs& p) { p.mid->transform().localPosition.y += 0.25f; }},
      {"middle joint scaled along one axis", [](Limbs& p) { p.mid->transform().localScale.z = 2.f; }},
      {"head moved", [](Limbs& p) { p.head->transform().localPosition.z = 0.4f; }},
      {"re-parented", [](Limbs& p) { p.head->gameObject()->SetParent(p.root, false); }},
      {"sphere radius and centre",
       [](Limbs& p) {
         p.head->radius = 0.9f;
         p.head->center = {0.f, 0.5f, 0.f};
       }},
      {"capsule height and direction",
       [](Limbs& p) {
         p.body->height = 4.f;
         p.body->direction = 2;
       }},
      {"nothing", [](Limbs&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Limbs p;
    p.root = Make("Root", {0, 0, 10});
    p.mid = Make("Mid", {0, 1, 0}, p.root);
    p.head = With<SphereCollider>(Make("Head", {0, 0.5f, 0}, p.mid));
    p.head->radius = 0.3f;
    p.body = With<CapsuleCollider>(p.mid);
    const Ray ray{{0, 1.5f, 0}, {0, 0, 1}};
    // The result is not needed. This query makes the physics system place and keep its shapes;
    // without it there would be nothing out of date for the change to expose.
    Physics::Get().RaycastAll(ray, 500);
    c.change(p);
    const std::vector<engine::RaycastHit> hits = Physics::Get().RaycastAll(ray, 500);
    // The query's shapes must be the ones placed afresh from the current values.
    for (const Collider* col : {static_cast<Collider*>(p.head), static_cast<Collider*>(p.body)}) {
      // placedShape() is what the query used and worldShape() is computed from the current values,
      // so any difference is a change that the query did not pick up.
      const engine::WorldShape kept = col->placedShape(), fresh = col->worldShape();
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(kept.boundsMin[i], fresh.boundsMin[i], 1e-5f) << col->gameObject()->name();
        EXPECT_NEAR(kept.boundsMax[i], fresh.boundsMax[i], 1e-5f) << col->gameObject()->name();
        EXPECT_NEAR(kept.center[i], fresh.center[i], 1e-5f) << col->gameObject()->name();
      }
      EXPECT_NEAR(kept.radius, fresh.radius, 1e-6f);
      engine::RaycastHit want;
      // Casts against the fresh shape alone to learn whether the collider should be hit, then
      // compares with the query. This catches both a hit that went missing and one left over from
      // the old pose.
      const bool hit = Physics::Raycast(fresh, ray, 500, &want);
      bool reported = false;
      for (const auto& h : hits)
        if (h.collider.get() == col) {
          reported = true;
          EXPECT_NEAR(h.distance, want.distance, 1e-4f) << col->gameObject()->name();
        }
      EXPECT_EQ(reported, hit) << col->gameObject()->name();
    }
    world().DestroyImmediate(p.root);
  }
}

TEST_F(PhysicsTest, TurnedChildOfAStretchedParentIsStretchedInWorldSpace) {
  // The parent stretches world z by 3; the child's own x axis is turned onto z.
  GameObject* parent = Make("Parent", {0, 0, 0});
  parent->transform().localScale = {1, 1, 3};
  // The parent's scale of 3 along z turns this 10/3 into a world z of 10.
  GameObject* child = Make("Child", {0, 0, 10.f / 3.f}, parent);
  child->transform().localEulerAngles = {0, 90, 0};
  With<BoxCollider>(child);
  const auto along = Physics::Get().RaycastAll({{0, 0, 0}, {0, 0, 1}}, 500);
  ASSERT_EQ(along.size(), 1u);
  // The child's x axis lies along world z, so its half width of 0.5 is stretched to 1.5 and the
  // face is at 8.5. Applying the parent's scale along the child's own axes would stretch the wrong
  // side.
  EXPECT_NEAR(along[0].distance, 8.5f, 1e-4f);
  // Across, it is one unit wide.
  const auto across = Physics::Get().RaycastAll({{-5, 0, 10}, {1, 0, 0}}, 500);
  ASSERT_EQ(across.size(), 1u);
  // Seen from x -5 the half width is still 0.5, hence 4.5.
  EXPECT_NEAR(across[0].distance, 4.5f, 1e-4f);
}

TEST_F(PhysicsTest, HitsKeptAcrossADestroyReadAsNone) {
  GameObject* o = Make("Target", {0, 0, 10});
  With<SphereCollider>(o);
  const auto hits = Physics::Get().RaycastAll({{0, 0, 0}, {0, 0, 1}}, 500);
  ASSERT_EQ(hits.size(), 1u);
  world().Destroy(o);
  Step();
  // The hit list was made before the destroy. Its collider handle must now read as empty, so code
  // that holds hits across a frame can test them before use.
  EXPECT_FALSE(hits[0].collider);
  EXPECT_TRUE(Physics::Get().RaycastAll({{0, 0, 0}, {0, 0, 1}}, 500).empty());
}

// A part handed to another root, its old root (which had no collider of its own)
// destroyed: the ray must find the part where it now hangs, touching nothing gone.
TEST_F(PhysicsTest, APartHandedToAnotherRootIsFoundThereAfterItsOldRootIsGone) {
  GameObject* oldRoot = Make("OldRoot", {0, 0, 10});
  GameObject* part = Make("Limb", {0, 1, 0}, oldRoot);
  With<SphereCollider>(part)->radius = 0.5f;
  const Ray ahead{{0, 1, 0}, {0, 0, 1}}, aside{{3, 1, 0}, {0, 0, 1}};
  // This first query makes the system take in the limb under its old root, so the later ones start
  // from kept data that is out of date.
  EXPECT_EQ(Names(Physics::Get().RaycastAll(ahead, 100)), (std::vector<std::string>{"Limb"}));
  GameObject* newRoot = Make("NewRoot", {3, 0, 20});
  // With false the local position is kept, so the limb lands at (3, 1, 20): away from the first
  // ray and on the second.
  part->SetParent(newRoot, false);
  // The limb must survive this, because it was handed over before its old root was destroyed.
  world().DestroyImmediate(oldRoot);
  EXPECT_TRUE(Physics::Get().RaycastAll(ahead, 100).empty());
  const auto hits = Physics::Get().RaycastAll(aside, 100);
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Limb"}));
  // The limb's centre is at 20 and its radius is 0.5.
  EXPECT_NEAR(hits[0].distance, 19.5f, 1e-4f);
}

TEST_F(PhysicsTest, ShapeOverlaps) {
  // The shapes are built by hand, so Overlap is tested without objects or transforms. The bounds
  // have to match the shape for that to be fair.
  auto box = [](vec3 c, vec3 half, vec3 euler = {}) {
    engine::WorldShape s;
    s.shape = engine::ColliderShape::Box;
    s.center = c;
    s.axes = engine::EulerToMatrix(euler);
    s.halfExtents = half;
    vec3 e(0);
    // Each axis adds its absolute components times its half extent. A box of half extent 1 turned
    // 45 degrees about z therefore gets bounds of about 1.414 along x and y.
    for (int i = 0; i < 3; ++i) e += glm::abs(s.axes[i]) * half[i];
    s.boundsMin = c - e;
    s.boundsMax = c + e;
    return s;
  };
  auto sphere = [](vec3 c, float r) {
    engine::WorldShape s;
    s.shape = engine::ColliderShape::Sphere;
    s.center = c;
    s.radius = r;
    s.boundsMin = c - vec3(r);
    s.boundsMax = c + vec3(r);
    return s;
  };
  // a and b are the centres of the two caps, so the bounds are those of the segment widened by the
  // radius on every side.
  auto capsule = [](vec3 a, vec3 b, float r) {
    engine::WorldShape s;
    s.shape = engine::ColliderShape::Capsule;
    s.a = a;
    s.b = b;
    s.center = (a + b) * 0.5f;
    s.radius = r;
    s.boundsMin = glm::min(a, b) - vec3(r);
    s.boundsMax = glm::max(a, b) + vec3(r);
    return s;
  };
  struct Case {
    const char* name;
    engine::WorldShape x, y;
    bool overlap;
  };
  // Several cases sit close to the limit. The turned box at (2.3, 2.3) has bounds starting at
  // 0.886, inside the other's 1, though the shapes are apart; at (2.3, 0) its corner really
  // reaches 0.886. The sphere at (1.6, 1.6) is about 0.849 from the box's edge, more than its
  // radius of 0.8. The crossed capsules have radii adding to 0.4, so a gap of 0.35 touches and 0.5
  // does not.
  const Case cases[] = {
      {"boxes apart", box({0, 0, 0}, vec3(1)), box({2.1f, 0, 0}, vec3(1)), false},
      {"boxes touching", box({0, 0, 0}, vec3(1)), box({1.99f, 0, 0}, vec3(1)), true},
      // Bounds overlap, but the turned box's corner stops short of the face.
      {"turned box short of a face", box({0, 0, 0}, vec3(1)), box({2.3f, 2.3f, 0}, vec3(1), {0, 0, 45}), false},
      {"turned box corner inside", box({0, 0, 0}, vec3(1)), box({2.3f, 0, 0}, vec3(1), {0, 0, 45}), true},
      {"sphere near box corner", box({0, 0, 0}, vec3(1)), sphere({1.6f, 1.6f, 0}, 0.8f), false},
      {"sphere on box face", box({0, 0, 0}, vec3(1)), sphere({1.7f, 0, 0}, 0.8f), true},
      {"spheres", sphere({0, 0, 0}, 1), sphere({0, 1.9f, 0}, 1), true},
      {"spheres apart", sphere({0, 0, 0}, 1), sphere({0, 2.1f, 0}, 1), false},
      {"capsule through box", box({0, 0, 0}, vec3(1)), capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), true},
      {"capsule past box corner", box({0, 0, 0}, vec3(1)), capsule({-5, 2.5f, 0}, {5, -2.5f, 4}, 0.1f), false},
      {"capsule grazing box edge", box({0, 0, 0}, vec3(1)), capsule({-5, 1.3f, 0}, {5, 1.3f, 0}, 0.35f), true},
      {"capsule and sphere", capsule({0, 0, 0}, {0, 4, 0}, 0.5f), sphere({0.9f, 2, 0}, 0.5f), true},
      {"crossed capsules", capsule({-2, 0, 0}, {2, 0, 0}, 0.2f), capsule({0, -2, 0.35f}, {0, 2, 0.35f}, 0.2f), true},
      {"skew capsules apart", capsule({-2, 0, 0}, {2, 0, 0}, 0.2f), capsule({0, -2, 0.5f}, {0, 2, 0.5f}, 0.2f), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Physics::Overlap(c.x, c.y), c.overlap);
    // Asked both ways round, since the two shapes may be of different kinds and the answer must
    // not depend on which comes first.
    EXPECT_EQ(Physics::Overlap(c.y, c.x), c.overlap);
  }
}

TEST_F(PhysicsTest, MovingBoxEnteringATriggerFiresOnceOnBothObjects) {
  GameObject* line = Make("CrossLine", {0, 0, 0});
  auto* wall = With<BoxCollider>(line);
  wall->size = {10, 2, 0.2f};
  wall->isTrigger = true;
  Listen(line);
  GameObject* mover = Make("Walker", {0, 0, 5});
  With<BoxCollider>(mover);
  Listen(mover);
  // Walks through the line at 3 units per second: inside for several frames.
  for (int i = 0; i < 200; ++i) {
    // One step's share of 3 units per second. The box and the line overlap while their centres are
    // less than 0.6 apart, so the walk crosses in steps much smaller than that.
    mover->transform().Translate({0, 0, -3.f * static_cast<float>(holdout::testing::kStep)});
    Step();
  }
  // One entry for each side, however many passes the overlap lasted. The object whose collider was
  // created first is told first.
  EXPECT_EQ(triggers, (std::vector<std::string>{"CrossLine<-Walker", "Walker<-CrossLine"}));
  // Walking back through enters again.
  triggers.clear();
  // Placed straight into the line. The walk above ended outside it, so the pair had been forgotten
  // and both objects are told again.
  mover->transform().localPosition = {0, 0, 0};
  Step();
  EXPECT_EQ(triggers.size(), 2u);
}

TEST_F(PhysicsTest, InactiveDisabledAndDestroyedCollidersDropOut) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  auto* trig = With<SphereCollider>(zone);
  trig->isTrigger = true;
  trig->radius = 2;
  GameObject* a = Make("A", {0, 0, 1});
  With<SphereCollider>(a);
  // Only A listens, so each entry of this pair adds a single line even though the zone is told as
  // well.
  Listen(a);
  Step();
  EXPECT_EQ(triggers, (std::vector<std::string>{"A<-Zone"}));
  EXPECT_EQ(Physics::Get().overlappingPairCount(), 1u);

  struct Case {
    const char* name;
    // The first takes the pair apart without moving anything; the second undoes it.
    std::function<void()> leave, back;
  };
  const Case cases[] = {
      {"object deactivated", [&] { a->SetActive(false); }, [&] { a->SetActive(true); }},
      {"collider disabled", [&] { trig->SetEnabled(false); }, [&] { trig->SetEnabled(true); }},
      {"parent deactivated", [&] { zone->SetActive(false); }, [&] { zone->SetActive(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    triggers.clear();
    c.leave();
    Step();
    // Leaving drops the pair without any call to the listener. Coming back then counts as a new
    // entry, which the check after the next step confirms.
    EXPECT_EQ(Physics::Get().overlappingPairCount(), 0u);
    EXPECT_TRUE(triggers.empty());
    c.back();
    Step();
    EXPECT_EQ(triggers, (std::vector<std::string>{"A<-Zone"}));
  }
  triggers.clear();
  // A collider that is destroyed while its pair is remembered must take the pair with it, or the
  // next pass would refer to an object that no longer exists.
  world().DestroyImmediate(zone);
  Step();
  EXPECT_EQ(Physics::Get().overlappingPairCount(), 0u);
  EXPECT_TRUE(triggers.empty());
}

// Who takes part in the trigger pass is kept between passes: each change that can let
// a pair meet, made alone between two passes, is seen by the next one, both for a
// trigger tested directly against a few colliders and for one swept among a crowd.
TEST_F(PhysicsTest, KeptParticipantsFollowEachChangeBetweenPasses) {
  // The sensor is on the first layer and the other object normally on the second. The third is
  // kept from meeting the sensor's, so moving an object there is enough to part them.
  const int a = engine::Layers::Define("KeptA"), b = engine::Layers::Define("KeptB"),
            off = engine::Layers::Define("KeptOff");
  struct Case {
    const char* name;
    // The first function puts the pair in a state where it cannot meet, the second lifts exactly
    // that one obstacle.
    std::function<void(GameObject*sensor, GameObject*other)> before, change;
  };
  auto trigger = [](GameObject* o) { return o->GetComponent<BoxCollider>(); };
  auto body = [](GameObject* o) { return o->GetComponent<SphereCollider>(); };
  const Case cases[] = {
      {"isTrigger turned on", [&](GameObject* s, GameObject*) { trigger(s)->isTrigger = false; },
       [&](GameObject* s, GameObject*) { trigger(s)->isTrigger = true; }},
      {"moved onto a layer that meets", [&](GameObject*, GameObject* o) { o->SetLayer(off); },
       [&](GameObject*, GameObject* o) { o->SetLayer(b); }},
      {"the matrix opened", [&](GameObject*, GameObject*) { Physics::Get().SetLayerCollision(a, b, false); },
       [&](GameObject*, GameObject*) { Physics::Get().SetLayerCollision(a, b, true); }},
      {"collider enabled", [&](GameObject*, GameObject* o) { body(o)->SetEnabled(false); },
       [&](GameObject*, GameObject* o) { body(o)->SetEnabled(true); }},
      {"parent activated", [&](GameObject*, GameObject* o) { o->parent()->SetActive(false); },
       [&](GameObject*, GameObject* o) { o->parent()->SetActive(true); }},
  };
  for (bool crowd : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (crowd ? ", swept among a crowd" : ", tested directly"));
      Physics& physics = Physics::Get();
      // Set again for every case, because the case about the matrix ends with this pair of layers
      // closed.
      physics.SetLayerCollision(a, b, true);
      physics.SetLayerCollision(a, off, false);
      std::vector<GameObject*> made;
      if (crowd)
        for (int i = 0; i < 6; ++i) {
          // Six spheres from x 100 to 115, on a layer the sensor meets but far out of its reach.
          // They add candidates without ever adding a contact.
          made.push_back(Make("Far", {100.f + 3.f * static_cast<float>(i), 0, 0}));
          made.back()->SetLayer(b);
          With<SphereCollider>(made.back());
        }
      GameObject* sensor = Make("Sensor", {0, 0, 0});
      sensor->SetLayer(a);
      With<BoxCollider>(sensor)->isTrigger = true;
      Listen(sensor);
      GameObject* holder = Make("Holder", {0, 0, 0});
      // Hung under a holder so that one case can switch off the parent and leave the object itself
      // alone. At 0.5 from the sensor the shapes overlap from the start; only the obstacle keeps
      // them apart.
      GameObject* other = Make("Other", {0, 0, 0.5f}, holder);
      other->SetLayer(b);
      With<SphereCollider>(other);
      made.insert(made.end(), {sensor, holder});
      c.before(sensor, other);
      triggers.clear();
      // Two passes go by with the pair blocked, so the system has settled on who takes part before
      // the change arrives.
      Step(2);
      EXPECT_TRUE(triggers.empty());
      EXPECT_EQ(physics.overlappingPairCount(), 0u);
      c.change(sensor, other);
      Step();
      // One pass after the change must be enough. Only the sensor listens, hence the single line.
      EXPECT_EQ(triggers, std::vector<std::string>{"Sensor<-Other"});
      EXPECT_EQ(physics.overlappingPairCount(), 1u);
      // Undone again, the pair leaves at the next pass.
      c.before(sensor, other);
      Step();
      EXPECT_EQ(physics.overlappingPairCount(), 0u);
      // The holder takes its child along, so only top-level objects are in this list.
      for (GameObject* o : made) world().DestroyImmediate(o);
    }
  }
}

// Destroys its own object from inside the callback.
class SelfDestroyer : public engine::Component {
 public:
  int hits = 0;
  void OnTriggerEnter(Collider&) override {
    ++hits;
    // Destroys this component too, so nothing may use its members after this statement. That is
    // why the count is raised first.
    gameObject()->world().DestroyImmediate(gameObject());
  }
};

TEST_F(PhysicsTest, DestroyingDuringTriggerDeliveryIsSafe) {
  GameObject* zone = Make("Zone", {0, 0, 0});
  auto* trig = With<BoxCollider>(zone);
  trig->isTrigger = true;
  trig->size = vec3(4);
  Listen(zone);
  // These references read as empty after the object is destroyed, so they can be checked where
  // plain pointers could not.
  std::vector<engine::ObjectRef> movers;
  for (int i = 0; i < 3; ++i) {
    GameObject* m = Make("M", {0, 0, 0});
    With<SphereCollider>(m);
    m->AddComponent<SelfDestroyer>();
    movers.emplace_back(m);
  }
  Step();
  Step();
  for (auto& m : movers) EXPECT_FALSE(m);
  // The zone hears of all three although each mover destroys itself during delivery: the entries
  // still to come have to survive the loss of the earlier ones. The zone is the older object, so
  // it is told before its mover is gone.
  EXPECT_EQ(triggers, (std::vector<std::string>{"Zone<-M", "Zone<-M", "Zone<-M"}));
}

TEST_F(PhysicsTest, PartsOfOneBodyDoNotTriggerEachOther) {
  GameObject* zombie = MakeZombie(world(), "Zombie", {0, 0, 0});
  // The sensor hangs under the zombie and overlaps its body, so only their common root keeps them
  // from triggering each other.
  GameObject* sensor = Make("Sensor", {0, 0.5f, 0}, zombie);
  auto* t = With<BoxCollider>(sensor);
  t->isTrigger = true;
  Listen(zombie);
  Listen(sensor);
  Step(3);
  EXPECT_TRUE(triggers.empty());
  // But another body does.
  GameObject* line = Make("CrossLine", {0, 0.5f, 0});
  With<BoxCollider>(line)->size = {10, 1, 0.1f};
  Step();
  // The line also crosses the zombie's body, but neither of those two is a trigger, so the sensor
  // alone reports.
  EXPECT_EQ(triggers, (std::vector<std::string>{"Sensor<-CrossLine"}));
}

TEST_F(PhysicsTest, TriggersOverlappingTriggersFire) {
  GameObject* a = Make("A", {0, 0, 0});
  With<SphereCollider>(a)->isTrigger = true;
  Listen(a);
  GameObject* b = Make("B", {0, 0, 0.5f});
  With<SphereCollider>(b)->isTrigger = true;
  Listen(b);
  Step();
  EXPECT_EQ(triggers, (std::vector<std::string>{"A<-B", "B<-A"}));
}

// The layer matrix decides which overlapping trigger pairs make contacts, both ways
// round, a layer with itself included; the parts of a pair that it keeps apart make
// no contact at all and none is remembered.
TEST_F(PhysicsTest, TheLayerMatrixDecidesWhichTriggerPairsEnter) {
  const int a = engine::Layers::Define("TestA"), b = engine::Layers::Define("TestB");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  const int d = engine::kDefaultLayer;
  struct Off {
    // A pair of layers to switch off for the case.
    int x, y;
  };
  // Beside the plain on and off cases, the table switches off pairs that do not concern the
  // objects. In "another pair off" each layer is kept from itself and still meets the other one,
  // so an entry is expected.
  const struct {
    const char* name;
    int triggerLayer, otherLayer;
    std::vector<Off> off;
    bool otherIsTrigger;
    bool enters;
  } cases[] = {
      {"every pair on by default", a, b, {}, false, true},
      {"the pair off", a, b, {{a, b}}, false, false},
      {"the pair off, named the other way round", a, b, {{b, a}}, false, false},
      {"another pair off", a, b, {{a, a}, {b, b}, {d, a}}, false, true},
      {"a layer with itself off", a, a, {{a, a}}, false, false},
      {"a layer with itself on, with others off", a, a, {{a, b}, {a, d}}, false, true},
      {"two triggers kept apart", a, b, {{a, b}}, true, false},
      {"two triggers of one layer kept apart", b, b, {{b, b}}, true, false},
      {"the default layer with itself off", d, d, {{d, d}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Physics& physics = Physics::Get();
    // Opens every pair among the three layers, as the case before may have closed some.
    for (int x : {d, a, b})
      for (int y : {d, a, b}) physics.SetLayerCollision(x, y, true);
    for (const Off& o : c.off) physics.SetLayerCollision(o.x, o.y, false);
    for (const Off& o : c.off) {
      // The matrix is symmetric: closing (x, y) closes (y, x), whichever way round it was named.
      EXPECT_FALSE(physics.LayersCollide(o.x, o.y));
      EXPECT_FALSE(physics.LayersCollide(o.y, o.x));
    }
    GameObject* sensor = Make("Sensor", {0, 0, 0});
    sensor->SetLayer(c.triggerLayer);
    With<BoxCollider>(sensor)->isTrigger = true;
    Listen(sensor);
    GameObject* other = Make("Other", {0, 0, 0.5f});
    other->SetLayer(c.otherLayer);
    With<SphereCollider>(other)->isTrigger = c.otherIsTrigger;
    Listen(other);
    triggers.clear();
    // The second pass would show an entry reported twice.
    Step(2);
    const std::vector<std::string> entered{"Sensor<-Other", "Other<-Sensor"};
    EXPECT_EQ(triggers, c.enters ? entered : std::vector<std::string>());
    // A pair kept apart by its layers must not be counted either. Otherwise it would already be
    // known when the layers allow it and its entry would never be reported.
    EXPECT_EQ(physics.overlappingPairCount(), c.enters ? 1u : 0u);
    // Moving the other object onto a layer the trigger meets makes the contact then.
    if (!c.enters) {
      other->SetLayer(d);
      // The default layer has to be opened as well, since one case closes it with itself. The
      // object has not moved, so the change of layer alone brings the contact about.
      for (int x : {d, a, b}) physics.SetLayerCollision(x, d, true);
      Step();
      EXPECT_EQ(triggers, entered);
    }
    world().DestroyImmediate(sensor);
    world().DestroyImmediate(other);
  }
  // Out of range: ignored and never colliding.
  Physics::Get().SetLayerCollision(-1, engine::kLayerCount, false);
  EXPECT_FALSE(Physics::Get().LayersCollide(-1, 0));
  EXPECT_FALSE(Physics::Get().LayersCollide(0, engine::kLayerCount));
}

// A mask leaves out the layers it does not name, and the rest keep creation order;
// the nearest hit is the nearest of what the mask lets through.
TEST_F(PhysicsTest, RaysMeetOnlyTheLayersOfTheirMask) {
  const int a = engine::Layers::Define("TestA"), b = engine::Layers::Define("TestB");
  // The furthest of the three top-level objects is made first, so the expected lists again follow
  // creation and not distance.
  GameObject* far = Make("FarA", {0, 0, 30});
  far->SetLayer(a);
  With<BoxCollider>(far);
  GameObject* nearB = Make("NearB", {0, 0, 10});
  nearB->SetLayer(b);
  With<SphereCollider>(nearB);
  GameObject* mid = Make("MidDefault", {0, 0, 20});
  With<BoxCollider>(mid)->isTrigger = true;
  // A child on a layer of its own, under a parent on another.
  GameObject* hand = Make("HandB", {0, 0, 5}, far);
  hand->SetLayer(b);
  With<SphereCollider>(hand);
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  // nearest is null where no hit is expected. With the second layer left out, the trigger at 20
  // becomes the nearest, since triggers count as hits. A mask of 0 lets nothing through.
  const struct {
    const char* name;
    engine::LayerMask mask;
    std::vector<std::string> hits;
    const char* nearest;
  } cases[] = {
      {"everything", engine::kAllLayers, {"FarA", "NearB", "MidDefault", "HandB"}, "NearB"},
      {"one layer", engine::LayerBit(b), {"NearB", "HandB"}, "NearB"},
      {"the nearest left out",
       engine::LayerBit(a) | engine::LayerBit(engine::kDefaultLayer),
       {"FarA", "MidDefault"},
       "MidDefault"},
      {"a layer nothing is on", engine::LayerBit(engine::kLayerCount - 1), {}, nullptr},
      {"none", 0, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Names(Physics::Get().RaycastAll(ray, 500, c.mask)), c.hits);
    engine::RaycastHit nearest;
    const bool found = Physics::Get().RaycastNearest(ray, 500, &nearest, c.mask);
    EXPECT_EQ(found, c.nearest != nullptr);
    if (found && c.nearest) {
      EXPECT_EQ(nearest.collider->gameObject()->name(), c.nearest);
    }
  }
}

// The game's layers: every part of a shipped zombie is on "Zombie", which meets only
// the map's line; zombies crowding each other and the floor make no contacts.
TEST_F(PhysicsTest, ShippedZombiesMeetOnlyTheLine) {
  const int zombie = engine::Layers::FromName("Zombie"), line = engine::Layers::FromName("CrossLine");
  ASSERT_GT(zombie, 0);
  ASSERT_GT(line, 0);
  // Asks about every layer there is, so a newly defined layer that zombies meet by default would
  // show up here.
  for (int l = 0; l < engine::kLayerCount; ++l) EXPECT_EQ(Physics::Get().LayersCollide(zombie, l), l == line) << l;
  GameObject* floor = Make("Floor", {0, 0, 0});
  auto* ground = With<BoxCollider>(floor);
  // The box's top face is at y 0, level with the zombies' feet.
  ground->center = {0, -0.5f, 0};
  ground->size = {40, 1, 40};
  std::vector<GameObject*> crowd;
  for (int i = 0; i < 3; ++i) {
    GameObject* z = engine::Instantiate("Zombies/Zombie_Worker");
    ASSERT_NE(z, nullptr);
    // Only 0.2 apart, so that the bodies stand inside one another and would make contacts if their
    // layers met.
    z->transform().localPosition = {0.2f * static_cast<float>(i), 0, 5};
    crowd.push_back(z);
    // Visits the whole tree with an explicit stack, because one part left on another layer would
    // be enough to cause contacts.
    std::vector<GameObject*> stack{z};
    int colliders = 0;
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      EXPECT_EQ(o->layer(), zombie) << o->path();
      colliders += static_cast<int>(o->GetComponent<Collider>() != nullptr);
      for (GameObject* k : o->children()) stack.push_back(k);
    }
    // Makes sure each figure has colliders at all; the check for no contacts would otherwise pass
    // on empty figures.
    EXPECT_GE(colliders, 3);
  }
  Step(2);
  EXPECT_EQ(Physics::Get().overlappingPairCount(), 0u);
  // The map's line, as shipped, across all three.
  auto map = world().resources().LoadTemplate("Prefabs/Maps/Map_Street");
  ASSERT_TRUE(map);
  GameObject* street = engine::Instantiate(*map);
  ASSERT_NE(street, nullptr);
  GameObject* crossLine = street->FindInDescendants("CrossLine");
  ASSERT_NE(crossLine, nullptr);
  EXPECT_EQ(crossLine->layer(), line);
  // Sets the world position, whatever the line's parents in the map are.
  crossLine->transform().SetPosition({0, 0, 5});
  Step(2);
  // Exactly one pair for each zombie, so the several colliders of a figure do not each count as a
  // contact with the line.
  EXPECT_EQ(Physics::Get().overlappingPairCount(), crowd.size());
}

TEST_F(PhysicsTest, CollidersWorkWithoutSetUpAndFromTemplates) {
  // No one added the system: the first collider did.
  EXPECT_EQ(world().GetSystem<Physics>(), nullptr);
  GameObject* o = Make("FromTemplate", {0, 0, 10});
  // Adding by name returns the base type. The cast holds because the name asks for this very
  // class.
  auto* cap = static_cast<CapsuleCollider*>(o->AddComponentByName("CapsuleCollider"));
  ASSERT_NE(cap, nullptr);
  cap->Configure(
      nlohmann::json{{"isTrigger", true}, {"center", {0, 1, 0}}, {"radius", 0.25}, {"height", 3}, {"direction", "Z"}});
  EXPECT_TRUE(cap->isTrigger);
  // The letter "Z" in the settings is stored as axis index 2.
  EXPECT_EQ(cap->direction, 2);
  EXPECT_FLOAT_EQ(cap->radius, 0.25f);
  ASSERT_NE(world().GetSystem<Physics>(), nullptr);
  EXPECT_EQ(&Physics::Get(), world().GetSystem<Physics>());
  const auto hits = Physics::Get().RaycastAll({{0, 1, 0}, {0, 0, 1}}, 500);
  ASSERT_EQ(hits.size(), 1u);
  // Height 3 along z reaches 1.5 in front of the centre at 10.
  EXPECT_NEAR(hits[0].distance, 8.5f, 1e-4f);
  cap->Configure(nlohmann::json{{"direction", 7}});
  // An axis index outside the range falls back to 1, the upright one, and not to the 2 set before.
  EXPECT_EQ(cap->direction, 1);

  // Inactive at creation: joins when activated, still in creation order.
  GameObject* early = Make("Early", {0, 1, 20});
  // Switched off before its collider is added, so the collider is created on an inactive object
  // and joins only on activation.
  early->SetActive(false);
  With<BoxCollider>(early);
  GameObject* late = Make("Late", {0, 1, 30});
  With<BoxCollider>(late);
  early->SetActive(true);
  // "Early" joined after "Late" did, yet it is listed before it: the order follows creation, not
  // activation.
  EXPECT_EQ(Names(Physics::Get().RaycastAll({{0, 0.9f, 0}, {0, 0, 1}}, 500)),
            (std::vector<std::string>{"FromTemplate", "Early", "Late"}));
}

// A zombie built from template settings: colliders, a trigger and an animator all
// configured from JSON, walked into the line.
TEST_F(PhysicsTest, ZombieTemplateIsHitByTheRayAndCrossesTheLineOnce) {
  engine::Template tmpl;
  tmpl.name = "Zombie1";
  // The trigger is a separate child, so the body and head stay solid and only the feet report
  // crossing the line.
  tmpl.root = nlohmann::json::parse(R"({
    "name": "Zombie1",
    "components": [
      {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.35, "height": 1.8},
      {"type": "Animator", "defaultState": "Born", "states": [
        {"name": "Born", "length": 1.8, "loop": false}, {"name": "Move", "length": 1.2}]}
    ],
    "children": [
      {"name": "Head", "transform": {"position": [0, 1.7, 0]},
       "components": [{"type": "SphereCollider", "radius": 0.2}]},
      {"name": "Feet", "transform": {"position": [0, 0.3, 0]},
       "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.6, 0.6, 0.6]}]}
    ]
  })");
  GameObject* line = Make("CrossLine", {0, 0, 2});
  // The line spans z 1.9 to 2.1 and reaches up to y 0.5, while the feet's box spans y 0 to 0.6, so
  // they meet as the figure walks through.
  With<BoxCollider>(line)->size = {20, 1, 0.2f};
  Listen(line);
  GameObject* z = engine::Instantiate(tmpl, vec3(0, 0, 6), engine::EulerToQuat({0, 180, 0}));
  ASSERT_NE(z, nullptr);
  Listen(z->FindChild("Feet"));
  auto* animator = z->GetComponent<engine::Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->currentState(), "Born");
  animator->CrossFade("Move", 0.1f);
  // The new state is current as soon as the fade begins, not when it ends.
  EXPECT_EQ(animator->currentState(), "Move");

  // Templates build an object's children before its own components, so the head's
  // collider is created, and reported, before the body's.
  const auto hits = Physics::Get().RaycastAll({{0, 1.7f, 0}, {0, 0, 1}}, 500);
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Head", "Zombie1(Clone)"}));
  // The head's centre is at z 6 and its radius is 0.2. The half turn does not move it, as it sits
  // on the axis of the turn.
  EXPECT_NEAR(hits[0].distance, 5.8f, 1e-4f);

  // Forward is -Z after the half turn: 1.5 units a second reaches the line in under 3 s.
  for (int i = 0; i < 240; ++i) {
    // Translate works along the object's own axes, so a positive z carries the turned figure
    // toward smaller world z. The feet's box reaches 0.3 ahead, so it meets the line at 2.1 once
    // the root is at 2.4, after 3.6 units or 2.4 seconds.
    z->transform().Translate({0, 0, 1.5f * static_cast<float>(holdout::testing::kStep)});
    Step();
  }
  // One pair only. The line is not a trigger, so the solid body and head pass through it without
  // an entry.
  EXPECT_EQ(triggers, (std::vector<std::string>{"CrossLine<-Feet", "Feet<-CrossLine"}));
}

// Rays and trigger entries as testing every participating collider's freshly placed
// shape gives them, hit for hit and entry for entry, in the same order.
class BruteForce {
 public:
  // The vector must be the one the listeners write to, since ExpectEntries clears it and reads it
  // back.
  explicit BruteForce(std::vector<std::string>* log) : log_(log) {}
  // Walks the colliders in the system's own order and casts against shapes computed on the spot,
  // so no kept data enters the reference answer.
  static std::vector<std::pair<const Collider*, float>> Hits(const Ray& ray, float reach) {
    std::vector<std::pair<const Collider*, float>> out;
    for (Collider* c : Physics::Get().colliders()) {
      engine::RaycastHit h;
      if (c->participates() && Physics::Raycast(c->worldShape(), ray, reach, &h)) out.emplace_back(c, h.distance);
    }
    return out;
  }
  static void ExpectRay(const Ray& ray, float reach) {
    const auto want = Hits(ray, reach);
    std::vector<std::pair<const Collider*, float>> got;
    for (const engine::RaycastHit& h : Physics::Get().RaycastAll(ray, reach))
      got.emplace_back(h.collider.get(), h.distance);
    // Ends this function when the counts differ, as the loop indexes both lists together.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].first, want[i].first) << i;
      EXPECT_NEAR(got[i].second, want[i].second, 1e-3f) << i;
    }
  }
  // Runs the trigger pass and checks its entries; returns how many there were.
  size_t ExpectEntries() {
    // Works out the expected entries before the pass runs and compares afterwards. Nothing may
    // move in between, which is why DetectTriggers is called directly here instead of taking a
    // whole step.
    Physics& physics = Physics::Get();
    std::vector<Collider*> live;
    for (Collider* c : physics.colliders())
      if (c->participates()) live.push_back(c);
    auto rootOf = [](const GameObject* o) {
      while (o->parent()) o = o->parent();
      return o;
    };
    std::set<std::pair<const Collider*, const Collider*>> now;
    std::vector<std::string> expected;
    for (size_t i = 0; i < live.size(); ++i)
      for (size_t j = i + 1; j < live.size(); ++j) {
        Collider *a = live[i], *b = live[j];
        // At least one of the two has to be a trigger, and parts under one root never count
        // against each other.
        if ((!a->isTrigger && !b->isTrigger) || rootOf(a->gameObject()) == rootOf(b->gameObject())) continue;
        if (!physics.LayersCollide(a->gameObject()->layer(), b->gameObject()->layer())) continue;
        if (!Physics::Overlap(a->worldShape(), b->worldShape())) continue;
        now.insert({a, b});
        // The pair goes into the current set before this test, so a lasting overlap stays known
        // without being expected as a new entry.
        if (was_.count({a, b})) continue;
        expected.push_back(a->gameObject()->name() + "<-" + b->gameObject()->name());
        expected.push_back(b->gameObject()->name() + "<-" + a->gameObject()->name());
      }
    log_->clear();
    physics.DetectTriggers();
    EXPECT_EQ(*log_, expected);
    // Replaced rather than added to, so a pair that parted is expected again when it returns.
    was_ = now;
    // Counts lines and not pairs: each new pair gives two.
    return expected.size();
  }

 private:
  std::vector<std::string>* log_;
  // The pairs that overlapped at the last pass made through this object. A pass run in any other
  // way would put it out of step with the physics system.
  std::set<std::pair<const Collider*, const Collider*>> was_;
};

// The shipped figures rising out of the ground, walking, mid-fall and fallen, then
// with parts moved, turned, grown and handed to another figure behind the queries'
// backs: the ray and the line see each change at once.
TEST_F(PhysicsTest, ShippedFiguresInEveryPoseAndWithPartsMovedAnswerAsEveryColliderDoes) {
  const int line = engine::Layers::FromName("CrossLine");
  GameObject* lineObject = Make("CrossLine", {0, 0, 6});
  lineObject->SetLayer(line);
  With<BoxCollider>(lineObject)->size = {30, 2, 0.2f};
  Listen(lineObject);
  struct Pose {
    const char* figure;
    const char* state;
    float time;  // normalized
    vec3 at;
  };
  // All of them stand near the line at z 6, some on it and some beyond, so that posing and walking
  // make and break contacts with it.
  const Pose poses[] = {
      {"Zombie_Worker", "Born", 0.f, {-4, 0, 6.3f}},   {"Zombie_Civilian", "Born", 0.4f, {-2, 0, 5.9f}},
      {"Zombie_Soldier", "Born", 0.8f, {0, 0, 7}},     {"Zombie_Brute", "Move", 0.3f, {2, 0, 6.5f}},
      {"Zombie_Giant", "Move", 0.7f, {4, 0, 8}},       {"Zombie_Worker", "Dead0", 0.15f, {6, 0, 5.6f}},
      {"Zombie_Brute", "Dead0", 0.35f, {-6, 0, 6.8f}}, {"Zombie_Civilian", "Dead0", 1.f, {-8, 0, 9}},
  };
  std::vector<GameObject*> figures;
  for (const Pose& p : poses) {
    SCOPED_TRACE(std::string(p.figure) + " " + p.state);
    GameObject* z = engine::Instantiate(std::string("Zombies/") + p.figure);
    ASSERT_NE(z, nullptr);
    z->transform().localPosition = p.at;
    z->transform().localEulerAngles = {0, 180, 0};
    // Sets the state at a given point of its length, so the figure takes the pose without any time
    // passing.
    z->GetComponent<engine::Animator>()->Play(p.state, p.time);
    GameObject* trigger = z->FindChild("Trigger");
    ASSERT_NE(trigger, nullptr);
    Listen(trigger);
    figures.push_back(z);
  }
  BruteForce brute(&triggers);
  // A fan from the gun's height through every figure's head, body and trigger.
  auto fan = [&](const char* when) {
    SCOPED_TRACE(when);
    size_t hits = 0;
    for (GameObject* z : figures)
      for (const char* part : {"Head", "Trigger", ""}) {
        // An empty part name means the figure's root.
        GameObject* o = *part ? z->FindInDescendants(part) : z;
        if (!o) continue;  // a head handed to another figure
        // Parts are aimed at a little above their origin. The root lies at the feet, so there the
        // ray is aimed 0.9 up, into the body.
        const vec3 target = o->transform().position() + vec3(0, *part ? 0.1f : 0.9f, 0);
        for (float side : {-0.3f, -0.1f, 0.f, 0.12f, 0.25f}) {
          // The start shifts by four times the sideways offset, so the five rays cross the target
          // at different angles. The direction is not of unit length.
          const Ray ray{{side * 4.f, 1.5f, -12.f}, target + vec3(side, 0, 0) - vec3(side * 4.f, 1.5f, -12.f)};
          BruteForce::ExpectRay(ray, 200.f);
          hits += BruteForce::Hits(ray, 200.f).size();
        }
      }
    // There are at most 8 figures, 3 parts and 5 offsets, so 120 rays. Asking for more than 40
    // hits makes sure the comparison is not one of empty lists.
    EXPECT_GT(hits, 40u);
  };
  fan("as posed");
  // Also records the pairs that overlap at the start, which the later passes are measured against.
  brute.ExpectEntries();
  // Posed onward a frame at a time while walking, each query seeing the frame's pose.
  for (int frame = 1; frame <= 40; ++frame) {
    for (size_t i = 0; i < figures.size(); ++i) {
      const float t = poses[i].time + 0.015f * static_cast<float>(frame);
      // Time moves on by 0.015 a frame, or 0.6 over the loop. States other than "Move" are held at
      // their end, so a start of 0.8 stops at 1.
      figures[i]->GetComponent<engine::Animator>()->Play(poses[i].state,
                                                         std::string(poses[i].state) == "Move" ? t : std::min(t, 1.f));
      // Adds up to 0.8 units over the 40 frames, which takes the first figure from z 6.3 to 5.5,
      // across the line.
      figures[i]->transform().localPosition.z -= 0.02f;
    }
    brute.ExpectEntries();
    // Trigger passes run every frame and rays only every fourth, so the rays must also be right
    // after several poses they never saw.
    if (frame % 4 == 0) fan("posed onward");
  }
  // Limbs moved after the last query, each kind on another figure.
  GameObject* head0 = figures[0]->FindInDescendants("Head");
  head0->transform().localPosition += vec3(0.f, 0.f, 0.8f);
  figures[1]->FindInDescendants("Hips_jnt")->transform().localEulerAngles.x += 70.f;
  figures[2]->FindInDescendants("Spine_jnt")->transform().localScale = vec3(1.6f);
  figures[3]->FindInDescendants("Head")->GetComponent<SphereCollider>()->radius *= 3.f;
  figures[4]->FindChild("Trigger")->transform().localPosition.z += 1.2f;  // onto the line, the root still
  figures[5]->FindInDescendants("Head_jnt")->transform().localEulerAngles = {-120.f, 40.f, 10.f};
  figures[6]->transform().localEulerAngles.y += 35.f;
  fan("with parts moved");
  // Something has to enter here. The fifth figure is at z 7.2 by now and faces smaller z, so its
  // trigger's local shift is toward the line.
  EXPECT_GT(brute.ExpectEntries(), 0u);
  // Moves a collider between two figures that are both known to the queries: it must vanish from
  // one and be found under the other.
  figures[7]->FindInDescendants("Head")->SetParent(figures[6]->FindInDescendants("Head_jnt"), false);
  fan("with a head handed over");
  brute.ExpectEntries();
  for (GameObject* z : figures) world().DestroyImmediate(z);
}

// Random jointed scenes, moved between queries: the broad phase must give exactly what
// testing every participating collider's freshly placed shape gives, hit for hit and
// trigger entry for entry, in the same order; with layers, only the pairs the matrix
// lets meet and the hits the ray's mask lets through.
TEST_F(PhysicsTest, BroadPhaseAnswersAsTestingEveryColliderDoes) {
  struct Case {
    const char* name;
    // Fixes the scene, so a failure can be repeated. Every choice draws from the same generator,
    // so adding or removing a draw changes all that follows it.
    std::uint32_t seed;
    // How many chains to build, and the most levels a chain may have below its root.
    int roots, depth;
    float spread;            // roots placed within this of the origin across the ground
    float scaleLo, scaleHi;  // every level's local scale, per axis
    int layers;              // objects spread over this many layers; 0: all on the default
    // The slab is a line on a layer of its own: the first layer meets itself and the
    // line (triggers swept), the second only the line, the third (rarely picked, so its
    // few colliders come and go) itself and the line (triggers tested directly).
    bool line = false;
  };
  // The ranges are picked to reach awkward transforms. A scale between -2 and 2 gives mirrored and
  // almost flat levels, and chains of up to eight levels carry a change at the root a long way
  // down.
  const Case cases[] = {
      {"a lane of upright figures", 1, 40, 5, 30.f, 1.f, 1.f, 0},
      {"a crowd, stretched and turned", 2, 50, 3, 5.f, 0.3f, 2.5f, 0},
      {"mirrored and flattened levels", 3, 30, 3, 6.f, -2.f, 2.f, 0},
      {"deep chains far apart", 4, 12, 8, 120.f, 0.5f, 1.6f, 0},
      {"a crowd on three layers", 5, 50, 3, 5.f, 0.3f, 2.5f, 3},
      {"a lane on four layers", 6, 40, 5, 30.f, 0.8f, 1.2f, 4},
      {"a crowd walking over a line", 7, 50, 3, 5.f, 0.6f, 1.8f, 3, true},
      {"a lane of upright figures over a line", 8, 40, 5, 30.f, 1.f, 1.f, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(c.seed);
    // Both ends are included, because the remainder runs from 0 to 100000.
    auto uni = [&rng](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng() % 100001) / 100000.f; };
    auto v3 = [&](float lo, float hi) { return vec3(uni(lo, hi), uni(lo, hi), uni(lo, hi)); };
    std::vector<GameObject*> roots, levels;
    std::vector<Collider*> all;
    std::vector<int> layerIds;
    for (int l = 0; l < c.layers; ++l) layerIds.push_back(engine::Layers::Define("TestLayer" + std::to_string(l)));
    Physics& physics = Physics::Get();
    for (int x : layerIds)
      for (int y : layerIds) physics.SetLayerCollision(x, y, rng() % 3 != 0);
    // The value -1 is no layer; it is used only where the case has a line.
    const int lineLayer = c.line ? engine::Layers::Define("TestLine") : -1;
    if (c.line) {
      for (int x : layerIds) {
        // The first and third layers meet themselves, the second does not, and different layers
        // are kept apart.
        for (int y : layerIds) physics.SetLayerCollision(x, y, x == y && x != layerIds[1]);
        physics.SetLayerCollision(x, lineLayer, true);
      }
      physics.SetLayerCollision(lineLayer, lineLayer, false);
    }
    auto pickLayer = [&](GameObject* o) {
      if (layerIds.empty()) return;
      if (!c.line) {
        o->SetLayer(layerIds[rng() % layerIds.size()]);
        return;
      }
      const unsigned pick = rng() % 60;
      // One draw in sixty gives the third layer. The rest split by parity between the first two,
      // for example 7 to the second and 8 to the first.
      o->SetLayer(layerIds[pick == 0 ? 2 : pick % 2]);
    };
    int made = 0;
    char label[16];
    auto name = [&] {
      // The running number makes every name unique, so an entry in the log identifies its two
      // objects.
      std::snprintf(label, sizeof label, "o%d", made++);
      return std::string(label);
    };
    // A wide trigger slab through the middle that the figures wander across.
    GameObject* slab = Make(name().c_str(), vec3(0.f));
    slab->transform().localEulerAngles = {4.f, 0.f, 3.f};
    auto* slabBox = With<BoxCollider>(slab);
    slabBox->size = {2.f * c.spread, 0.6f, 2.f * c.spread};
    // As a line the slab is solid, so it can pair only with colliders that are triggers
    // themselves.
    slabBox->isTrigger = !c.line;
    Listen(slab);
    if (c.line)
      slab->SetLayer(lineLayer);
    else
      pickLayer(slab);
    roots.push_back(slab);
    all.push_back(slabBox);
    for (int r = 0; r < c.roots; ++r) {
      GameObject* root = Make(name().c_str(), {uni(-c.spread, c.spread), uni(-3.f, 3.f), uni(-c.spread, c.spread)});
      root->transform().localEulerAngles = v3(-180, 180);
      root->transform().localScale = v3(c.scaleLo, c.scaleHi);
      pickLayer(root);
      roots.push_back(root);
      GameObject* at = root;
      const int depth = static_cast<int>(rng() % static_cast<unsigned>(c.depth + 1));
      // Level 0 is the root itself, which may have a collider too; each later level hangs under
      // the one before.
      for (int d = 0; d <= depth; ++d) {
        if (d > 0) {
          at = Make(name().c_str(), v3(-1.5f, 1.5f), at);
          at->transform().localEulerAngles = v3(-90, 90);
          at->transform().localScale = v3(c.scaleLo, c.scaleHi);
          pickLayer(at);
          levels.push_back(at);
        }
        // Leaves about a third of the levels without a collider. Such a level still moves those
        // below it, so the gaps must not hide a change.
        if (rng() % 3 == 0) continue;
        Collider* col = nullptr;
        switch (rng() % 3) {
          case 0:
            col = With<BoxCollider>(at);
            static_cast<BoxCollider*>(col)->size = v3(0.1f, 3.f);
            break;
          case 1:
            col = With<SphereCollider>(at);
            static_cast<SphereCollider*>(col)->radius = uni(0.05f, 1.5f);
            break;
          default: {
            auto* cap = With<CapsuleCollider>(at);
            cap->radius = uni(0.05f, 0.8f);
            // Can come out shorter than twice the radius, or 0, so capsules with no straight part
            // are tested as well.
            cap->height = uni(0.f, 3.f);
            cap->direction = static_cast<int>(rng() % 3);
            col = cap;
          }
        }
        col->center = v3(-1.f, 1.f);
        col->isTrigger = rng() % 3 == 0;
        all.push_back(col);
        if (!at->GetComponent<TriggerLog>()) Listen(at);
      }
    }
    // The expected lists below are built by walking this one, so it has to be in the order in
    // which the queries report.
    std::sort(all.begin(), all.end(), [](Collider* a, Collider* b) { return a->creationIndex() < b->creationIndex(); });
    auto rootOf = [](const GameObject* o) {
      while (o->parent()) o = o->parent();
      return o;
    };

    // The pairs of the previous round, against which a new entry is told from a lasting overlap.
    std::set<std::pair<const Collider*, const Collider*>> was;
    size_t hitsSeen = 0, entriesSeen = 0, lineEntries = 0;
    for (int round = 0; round < 8; ++round) {
      SCOPED_TRACE(round);
      // Roots walk, joints turn, slide and stretch, shapes change, a few drop out.
      for (GameObject* r : roots)
        if (r != slab) r->transform().localPosition += v3(-0.6f, 0.6f);
      for (GameObject* l : levels) {
        l->transform().localEulerAngles += v3(-25, 25);
        if (rng() % 4 == 0) l->transform().localPosition += v3(-0.4f, 0.4f);
        if (rng() % 6 == 0) l->transform().localScale = v3(c.scaleLo, c.scaleHi);
      }
      for (Collider* col : all) {
        if (rng() % 10 == 0) col->center += v3(-0.3f, 0.3f);
        // Toggles rather than disables, so colliders also come back during the rounds.
        if (rng() % 15 == 0) col->SetEnabled(!col->enabled());
        // The line keeps its layer; the rest of the case relies on it being the only thing there.
        if (!layerIds.empty() && rng() % 12 == 0 && (!c.line || col != slabBox)) pickLayer(col->gameObject());
      }

      std::vector<Collider*> live;
      // Gathered after this round's changes, as they decide who still takes part.
      for (Collider* col : all)
        if (col->participates()) live.push_back(col);
      std::set<std::pair<const Collider*, const Collider*>> now;
      std::vector<std::string> expected;
      for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j) {
          Collider *a = live[i], *b = live[j];
          if (!a->isTrigger && !b->isTrigger) continue;
          if (rootOf(a->gameObject()) == rootOf(b->gameObject())) continue;
          if (!physics.LayersCollide(a->gameObject()->layer(), b->gameObject()->layer())) continue;
          if (!Physics::Overlap(a->worldShape(), b->worldShape())) continue;
          now.insert({a, b});
          if (was.count({a, b})) continue;
          // Counts the entries in which a trigger on the second layer meets the line. The check
          // after the rounds uses it to show that this path was really taken.
          for (const Collider* t : {a, b})
            lineEntries +=
                c.line && t->isTrigger && t->gameObject()->layer() == layerIds[1] && (a == slabBox || b == slabBox);
          expected.push_back(a->gameObject()->name() + "<-" + b->gameObject()->name());
          expected.push_back(b->gameObject()->name() + "<-" + a->gameObject()->name());
        }
      triggers.clear();
      Physics::Get().DetectTriggers();
      EXPECT_EQ(triggers, expected);
      // The system remembers all overlapping pairs, the lasting ones included, so the count is
      // compared with the full set and not with the new entries.
      EXPECT_EQ(Physics::Get().overlappingPairCount(), now.size());
      entriesSeen += expected.size();
      was = now;

      for (int k = 0; k < 30; ++k) {
        // Most rays are aimed at a collider so that there is something to find.
        const vec3 origin = v3(-c.spread - 5.f, c.spread + 5.f);
        vec3 dir = v3(-1.f, 1.f);
        // Three rays in four point near a collider's position; every fourth keeps its random
        // direction, so misses are covered too.
        if (k % 4 != 0 && !live.empty())
          dir = live[rng() % live.size()]->transform().position() + v3(-0.5f, 0.5f) - origin;
        // Every third ray has no limit. The others may stop short of what they aim at, which tests
        // the cut by distance.
        const float reach = k % 3 == 0 ? std::numeric_limits<float>::infinity() : uni(0.f, 3.f * c.spread);
        const Ray ray{origin, dir};
        // Even rays see every layer. Odd ones lose each of the case's layers with a chance of one
        // in two.
        engine::LayerMask mask = engine::kAllLayers;
        if (!layerIds.empty() && k % 2 == 1)
          for (int l : layerIds)
            if (rng() % 2 == 0) mask &= ~engine::LayerBit(l);
        std::vector<std::pair<const Collider*, float>> want, got;
        for (Collider* col : live) {
          // Applies the mask by hand, so that the reference answer does not depend on the code
          // under test.
          if (!(mask & engine::LayerBit(col->gameObject()->layer()))) continue;
          engine::RaycastHit h;
          if (Physics::Raycast(col->worldShape(), ray, reach, &h)) want.emplace_back(col, h.distance);
        }
        for (const engine::RaycastHit& h : Physics::Get().RaycastAll(ray, reach, mask))
          got.emplace_back(h.collider.get(), h.distance);
        // Ends the whole test on a mismatch, since the pairwise comparison below needs lists of
        // equal length.
        ASSERT_EQ(got.size(), want.size()) << "ray " << k;
        for (size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].first, want[i].first) << "ray " << k << " hit " << i;
          EXPECT_NEAR(got[i].second, want[i].second, 1e-3f) << "ray " << k << " hit " << i;
        }
        hitsSeen += want.size();
      }
    }
    // The scenes must exercise both queries, or agreeing proves nothing.
    EXPECT_GT(hitsSeen, 60u);
    EXPECT_GT(entriesSeen, 10u);
    // Triggers that meet only the line are tested against it directly, not swept.
    if (c.line) {
      EXPECT_GT(lineEntries, 2u);
    }
    // Destroying the roots takes their chains along and leaves an empty scene for the next case.
    for (GameObject* r : roots) world().DestroyImmediate(r);
  }
}

}  // namespace

namespace {

// The figure ray keeps, per level, the values the last query read and what they added
// to the bound: a change confined to one field (or to a word's other half), a value
// that is not a number, or a level put back as it was placed must each still be seen.
TEST_F(PhysicsTest, FigureLevelsChangedInOneFieldAreSeen) {
  // A capsule on the root, a box on the middle level and a sphere on the head, so every level has
  // something a ray can hit.
  struct Limbs {
    GameObject *root, *mid, *head;
    SphereCollider* ball;
    BoxCollider* box;
    CapsuleCollider* body;
    // The middle level's position as first set. Assigning it again restores exactly the same
    // value, which adding and subtracting an offset need not do.
    vec3 placedMid;
  };
  struct Case {
    const char* name;
    std::function<void(Limbs&)> change;
    std::function<void(Limbs&)> after;  // a second change, queried again; may be empty
  };
  // NaN is unequal even to itself, so it is a hard value for anything that looks for changes by
  // comparing.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Most cases alter a single number and leave its neighbours alone. Where there is a second
  // change, it comes after the first has been queried, so the kept values are then those of the
  // first change and not those of the placing.
  const Case cases[] = {
      {"the last scale component only", [](Limbs& p) { p.mid->transform().localScale.z = 3.f; }, {}},
      {"the position's z only", [](Limbs& p) { p.mid->transform().localPosition.z += 0.8f; }, {}},
      {"the angles' x only", [](Limbs& p) { p.mid->transform().localEulerAngles.x = 60.f; }, {}},
      {"an angle not a number, then the old value back",
       [nan](Limbs& p) { p.mid->transform().localEulerAngles.y = nan; },
       [](Limbs& p) { p.mid->transform().localEulerAngles.y = 0.f; }},
      {"moved, then put back as placed", [](Limbs& p) { p.mid->transform().localPosition.x += 1.5f; },
       [](Limbs& p) { p.mid->transform().localPosition = p.placedMid; }},
      {"moved twice between queries", [](Limbs& p) { p.mid->transform().localEulerAngles.z = 25.f; },
       [](Limbs& p) { p.mid->transform().localEulerAngles.z = -70.f; }},
      {"a sphere's radius only", [](Limbs& p) { p.ball->radius = 0.9f; }, {}},
      {"a box's last size component only", [](Limbs& p) { p.box->size.z = 2.5f; }, {}},
      {"a capsule's direction only", [](Limbs& p) { p.body->direction = 2; }, {}},
  };
  std::vector<std::string> none;
  BruteForce brute(&none);
  // Rays across the figure on a grid fine enough for every change above to move a hit.
  auto grid = [] {
    std::vector<Ray> rays;
    // Steps of 0.25 are exact in a float, so the small excess in the limits only makes sure that 3
    // and 12 are included. That makes 15 heights by 17 depths, or 255 rays.
    for (float y = -0.5f; y <= 3.01f; y += 0.25f)
      for (float z = 8.f; z <= 12.01f; z += 0.25f) rays.push_back({{-6.f, y, z}, {1.f, 0.02f, 0.01f}});
    return rays;
  }();
  // Takes its answers from freshly computed shapes, so asking does not renew what the queries
  // keep.
  auto answers = [&grid] {
    std::vector<std::pair<const Collider*, float>> all;
    for (const Ray& r : grid)
      for (const auto& h : BruteForce::Hits(r, 50.f)) all.push_back(h);
    return all;
  };
  auto expectAll = [&grid](const char* when) {
    SCOPED_TRACE(when);
    for (const Ray& r : grid) BruteForce::ExpectRay(r, 50.f);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Limbs p;
    p.root = Make("Root", {0, 0, 10});
    p.body = With<CapsuleCollider>(p.root);
    p.body->center = {0, 0.6f, 0};
    p.body->height = 1.2f;
    p.body->radius = 0.3f;
    p.mid = Make("Mid", {0, 1.2f, 0}, p.root);
    p.placedMid = p.mid->transform().localPosition;
    p.box = With<BoxCollider>(p.mid);
    p.box->size = {0.6f, 0.5f, 0.4f};
    p.head = Make("Head", {0, 0.7f, 0}, p.mid);
    p.ball = With<SphereCollider>(p.head);
    p.ball->radius = 0.3f;
    // Placed, then seen unchanged by a second query.
    expectAll("placed");
    // The second round reads values that have not changed since the first, so the kept bounds
    // themselves are put to the test.
    expectAll("unchanged");
    const auto before = answers();
    c.change(p);
    // If no ray gave a different answer, a query that overlooked the change would still pass the
    // check that follows.
    EXPECT_NE(answers(), before) << "the change must move a hit";
    expectAll("changed");
    // Moves the whole figure while the changed level keeps its new value, so both have to be
    // combined correctly.
    p.root->transform().localPosition.x += 0.25f;  // the root walks on meanwhile
    expectAll("changed, root moved");
    if (c.after) {
      // Queried twice afterwards: once to notice the second change and once to answer from what
      // was kept of it.
      c.after(p);
      expectAll("changed again");
      expectAll("changed again, seen");
    }
    world().DestroyImmediate(p.root);
  }
}

}  // namespace
