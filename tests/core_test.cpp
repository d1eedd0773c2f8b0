// Scene objects, components, handles and the frame order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/registry.h"
#include "engine/core/world.h"
#include "engine/scene3d/renderables.h"
#include "engine/ui/graphic.h"
#include "test_world.h"

namespace {

using holdout::testing::TestWorld;

// Where the tracers write. It is a global because tracers are built by the World, which cannot
// hand them a list. It is null outside a CoreTest, and Note then drops the entry.
std::vector<std::string>* g_trace = nullptr;

// Writes "tag:hook" to the trace for each lifecycle hook it receives, so a test can compare the
// order of calls with a list of strings.
class Tracer : public engine::Component {
 public:
  // Read when a hook runs, not when the component is made. Hooks that run before a test has set
  // the tag are recorded under "t".
  std::string tag = "t";
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* what) {
    if (g_trace) g_trace->push_back(tag + ":" + what);
  }
};

class CoreTest : public TestWorld {
 protected:
  // The World is made first and the trace connected after it, so nothing from the set-up gets into
  // the list.
  void SetUp() override {
    TestWorld::SetUp();
    g_trace = &trace;
  }
  void TearDown() override {
    // The World goes first, while g_trace still points at the list, because tearing it down can
    // run OnDisable and OnDestroy on tracers still alive. Clearing the pointer afterwards keeps it
    // from outliving the member it points to.
    TestWorld::TearDown();
    g_trace = nullptr;
  }
  std::vector<std::string> trace;
};

// Puts one of everything into a single frame: hooks, a timer due at once, a waiting coroutine and
// a pending destroy. The expected list is the frame's order, and code that relies on timers or
// coroutines running between Update and LateUpdate depends on it.
TEST_F(CoreTest, FrameRunsHooksInTheFixedOrder) {
  auto* obj = world().CreateObject("A");
  auto* t = obj->AddComponent<Tracer>();
  world().timers().Once(0, [&] { trace.push_back("timer"); });
  // The trace goes in as a parameter and not as a capture. Parameters are copied into the
  // coroutine's frame, while the lambda object dies at the end of this statement, before the
  // routine resumes in Step.
  t->StartCoroutine([](std::vector<std::string>* tr) -> engine::Routine {
    co_await engine::NextFrame{};
    tr->push_back("routine");
  }(&trace));
  // Asked for before the frame begins, yet the object still gets Start, Update and LateUpdate; the
  // destroy takes effect only after them.
  world().Destroy(obj);
  Step();
  const std::vector<std::string> expected = {"t:Awake", "t:OnEnable",   "t:Start",     "t:Update",   "timer",
                                             "routine", "t:LateUpdate", "t:OnDisable", "t:OnDestroy"};
  EXPECT_EQ(trace, expected);
}

TEST_F(CoreTest, UpdateFollowsCreationOrderAndNewComponentsWaitAFrame) {
  struct Spawner : engine::Component {
    void Update() override {
      // Spawns once. Otherwise a new tracer would appear in each frame and the second frame's list
      // would not match.
      if (spawned) return;
      spawned = true;
      auto* late = gameObject()->world().CreateObject("late")->AddComponent<Tracer>();
      late->tag = "late";
    }
    bool spawned = false;
  };
  auto* a = world().CreateObject("a")->AddComponent<Tracer>();
  a->tag = "a";
  world().CreateObject("s")->AddComponent<Spawner>();
  auto* b = world().CreateObject("b")->AddComponent<Tracer>();
  b->tag = "b";
  Step();
  // Drops the first frame, in which the spawner made "late" in the middle of the Update pass. What
  // counts is how the newcomer joins the next frame.
  trace.clear();
  Step();
  // The newcomer's Start comes ahead of every Update in the frame, even that of the older "a".
  // After that it updates last, as the youngest component.
  const std::vector<std::string> expected = {"late:Start",   "a:Update",     "b:Update",       "late:Update",
                                             "a:LateUpdate", "b:LateUpdate", "late:LateUpdate"};
  EXPECT_EQ(trace, expected);
}

// What one component does to another during the Update pass, and whether the other is
// still updated in that frame: as in a walk of the creation order that looks at each
// component when it gets there.
struct MidFrameCase {
  // More than a label: the test body reads it. A name beginning with "re-" has the target disabled
  // before the tested frame, "woken" has it put to sleep, and the text also goes into the test's
  // name.
  const char* what;
  void (*act)(engine::World&, Tracer&);
  bool targetFirst;                                    // the target comes before the meddler in creation order
  bool updated;                                        // the target's Update runs in the meddler's frame
  void (*prepare)(engine::World&, Tracer&) = nullptr;  // the frame before
};

// The target always has a parent, because makeTarget creates it under a holder; the dereference
// relies on that.
engine::GameObject& HolderOf(Tracer& t) { return *t.gameObject()->parent(); }

// Lets GoogleTest print the case by its label instead of as raw bytes.
void PrintTo(const MidFrameCase& c, std::ostream* os) { *os << c.what; }

class MidFrameChanges : public CoreTest, public ::testing::WithParamInterface<MidFrameCase> {};

// Builds a target, a meddler and a last tracer in a chosen creation order, lets them all start,
// and then has the meddler change the target once during its own Update. The target must update in
// that frame exactly if it is able to when the pass reaches it: disabling it counts if it comes
// later, and is too late if it has already run.
TEST_P(MidFrameChanges, ThePassSeesEachComponentAsItStandsWhenReached) {
  const MidFrameCase& c = GetParam();
  struct Meddler : engine::Component {
    // A handle and not a pointer, since some cases destroy the target.
    engine::Ref<Tracer> target;
    void (*act)(engine::World&, Tracer&) = nullptr;
    // Keeps the meddler idle through the warm-up frame. It is cleared before acting, so the change
    // happens once.
    bool armed = false;
    void Update() override {
      if (!armed) return;
      armed = false;
      if (Tracer* t = target.get()) act(gameObject()->world(), *t);
    }
  };
  // Fillers put the two in different words of the pass's bit set, or next to each other.
  for (const int fillers : {0, 130}) {
    SCOPED_TRACE(fillers);
    trace.clear();
    // Handles: the case may destroy the target.
    std::vector<engine::ObjectRef> made;
    // Called on both sides of the meddler, so in the second round 130 tracers stand between it and
    // the target whichever of the two comes first.
    auto filler = [&] {
      for (int i = 0; i < fillers; ++i) {
        engine::GameObject* o = world().CreateObject("filler");
        o->AddComponent<Tracer>()->tag = "f";
        made.emplace_back(o);
      }
    };
    Tracer* target = nullptr;
    auto makeTarget = [&] {
      engine::GameObject* holder = world().CreateObject("holder");
      made.emplace_back(holder);
      engine::GameObject* o = world().CreateObject("target", holder);
      target = o->AddComponent<Tracer>();
      target->tag = "target";
    };
    // Creation order is update order, so this choice and its counterpart below decide whether the
    // pass has already gone by the target when the meddler acts.
    if (c.targetFirst) makeTarget();
    filler();
    engine::GameObject* meddler = world().CreateObject("meddler");
    made.emplace_back(meddler);
    auto* m = meddler->AddComponent<Meddler>();
    filler();
    if (!c.targetFirst) makeTarget();
    auto* last = world().CreateObject("last")->AddComponent<Tracer>();
    last->tag = "last";
    made.emplace_back(last->gameObject());
    // One frame so that every one has started; a case that needs the target off
    // switches it first.
    Step();
    // Done after the warm-up frame, so the target has had its Start and only the return to the
    // Update pass is tested.
    if (std::string(c.what).rfind("re-", 0) == 0) target->SetEnabled(false);
    if (std::string(c.what) == "woken") world().SetFrameCallsAwake(*target, false);
    if (c.prepare) c.prepare(world(), *target);
    m->target = target;
    m->act = c.act;
    m->armed = true;
    trace.clear();
    Step();
    const auto count = [&](const char* what) { return std::count(trace.begin(), trace.end(), what); };
    // Checks for exactly one call and not just for some, so a target that is switched off and on
    // again must not be updated twice.
    EXPECT_EQ(count("target:Update"), c.updated ? 1 : 0);
    // The last tracer must run once in both passes whatever happened before it: a change in
    // mid-pass may neither end the pass early nor repeat part of it.
    EXPECT_EQ(count("last:Update"), 1);
    EXPECT_EQ(count("last:LateUpdate"), 1);
    // One batch of fillers stands on each side of the meddler, which makes 0 or 260 updates.
    EXPECT_EQ(count("f:Update"), 2 * fillers);
    // The order of the rest stays the creation order.
    const auto firstLast = std::find(trace.begin(), trace.end(), "last:Update");
    // No filler may update after the last tracer, so nothing was pushed behind it in the order.
    EXPECT_EQ(std::find(firstLast, trace.end(), "f:Update"), trace.end());
    // Clears the field for the next round. A holder that the case has already destroyed reads as
    // null here, so DestroyImmediate has to accept that.
    for (const engine::ObjectRef& o : made) world().DestroyImmediate(o.get());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Core, MidFrameChanges,
    ::testing::Values(
        MidFrameCase{"disabled", [](engine::World&, Tracer& t) { t.SetEnabled(false); }, false, false},
        MidFrameCase{"disabled", [](engine::World&, Tracer& t) { t.SetEnabled(false); }, true, true},
        MidFrameCase{"re-enabled", [](engine::World&, Tracer& t) { t.SetEnabled(true); }, false, true},
        MidFrameCase{"re-enabled", [](engine::World&, Tracer& t) { t.SetEnabled(true); }, true, false},
        MidFrameCase{"deactivated", [](engine::World&, Tracer& t) { t.gameObject()->SetActive(false); }, false, false},
        MidFrameCase{"destroyed at once", [](engine::World& w, Tracer& t) { w.DestroyImmediate(t.gameObject()); },
                     false, false},
        MidFrameCase{"destroyed at the frame's end", [](engine::World&, Tracer& t) { engine::Destroy(t.gameObject()); },
                     false, true},
        MidFrameCase{"put to sleep", [](engine::World& w, Tracer& t) { w.SetFrameCallsAwake(t, false); }, false, false},
        MidFrameCase{"woken", [](engine::World& w, Tracer& t) { w.SetFrameCallsAwake(t, true); }, false, true},
        MidFrameCase{"woken", [](engine::World& w, Tracer& t) { w.SetFrameCallsAwake(t, true); }, true, false},
        MidFrameCase{"holder switched off", [](engine::World&, Tracer& t) { HolderOf(t).SetActive(false); }, false,
                     false},
        MidFrameCase{"holder switched back on", [](engine::World&, Tracer& t) { HolderOf(t).SetActive(true); }, false,
                     true, [](engine::World&, Tracer& t) { HolderOf(t).SetActive(false); }},
        MidFrameCase{"holder switched back on", [](engine::World&, Tracer& t) { HolderOf(t).SetActive(true); }, true,
                     false, [](engine::World&, Tracer& t) { HolderOf(t).SetActive(false); }},
        MidFrameCase{"switched off and on again",
                     [](engine::World&, Tracer& t) {
                       // The target comes later in the pass, and all that counts is that it is
                       // active again by the time it is reached.
                       t.gameObject()->SetActive(false);
                       t.gameObject()->SetActive(true);
                     },
                     false, true},
        MidFrameCase{"moved under an inactive object",
                     [](engine::World&, Tracer& t) {
                       // The new object hangs under the holder and is switched off before the
                       // target moves in. The target's own switch stays on; it loses its Update
                       // only through its inactive parent.
                       engine::GameObject* off = t.gameObject()->world().CreateObject("off", &HolderOf(t));
                       off->SetActive(false);
                       t.gameObject()->SetParent(off);
                     },
                     false, false},
        MidFrameCase{"switched on inside a creation batch",
                     [](engine::World& w, Tracer& t) {
                       // The batch opens and closes within the meddler's Update, and a target
                       // activated inside it must still be picked up by the same pass.
                       w.BeginCreationBatch();
                       t.gameObject()->SetActive(true);
                       w.EndCreationBatch(nullptr);
                     },
                     false, true, [](engine::World&, Tracer& t) { t.gameObject()->SetActive(false); }},
        MidFrameCase{"its holder destroyed at once",
                     [](engine::World& w, Tracer& t) { w.DestroyImmediate(&HolderOf(t)); }, false, false}),
    [](const ::testing::TestParamInfo<MidFrameCase>& i) {
      // The same label can appear for a target before and one after the meddler, so the position
      // is added to keep names unique. "re-enabled" with the target later becomes
      // "re_enabled_after", as test names allow only letters, digits and underscores.
      std::string n = std::string(i.param.what) + (i.param.targetFirst ? "_before" : "_after");
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(CoreTest, SleepingComponentsKeepTheirPlaceThroughCompaction) {
  // Enough made and destroyed that the pass lists are compacted in between.
  std::vector<Tracer*> kept;
  std::vector<engine::GameObject*> gone;
  // Every fourth object is kept, 50 in all, spread among 150 that will go. When the lists are
  // compacted, each kept tracer changes position while its order among the others must hold.
  for (int i = 0; i < 200; ++i) {
    auto* o = world().CreateObject("o");
    auto* t = o->AddComponent<Tracer>();
    if (i % 4 == 0) {
      t->tag = "k" + std::to_string(kept.size());
      kept.push_back(t);
    } else {
      gone.push_back(o);
    }
  }
  // k1 sleeps to the end and k3 is woken after the compaction, so the test covers both a sleeper
  // that must stay silent and one that must find its old place.
  world().SetFrameCallsAwake(*kept[1], false);
  world().SetFrameCallsAwake(*kept[3], false);
  Step();
  // The destroys take effect in the next Step, and 150 of the 200 entries go at once.
  for (engine::GameObject* o : gone) engine::Destroy(o);
  Step();
  // Added after the compaction: it goes after every kept one.
  world().CreateObject("new")->AddComponent<Tracer>()->tag = "new";
  Step();
  // k3 has to come back between k2 and k4. If waking added it at the end, it would run after "new"
  // and the lists would differ.
  world().SetFrameCallsAwake(*kept[3], true);
  trace.clear();
  Step();
  // Keeps the entries whose last seven characters are ":Update". The colon matters, since
  // "LateUpdate" also ends in "Update".
  std::vector<std::string> updates;
  for (const std::string& s : trace)
    if (s.size() > 7 && s.compare(s.size() - 7, 7, ":Update") == 0) updates.push_back(s);
  std::vector<std::string> expected;
  for (size_t i = 0; i < kept.size(); ++i)
    if (i != 1) expected.push_back(kept[i]->tag + ":Update");
  expected.push_back("new:Update");
  EXPECT_EQ(updates, expected);
  // Sleep covers LateUpdate as well as Update, and so does waking.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "k1:LateUpdate"), 0);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "k3:LateUpdate"), 1);
}

TEST_F(CoreTest, HandlesReadAsNoneOnceTheDestroyTakesEffect) {
  struct Killer : engine::Component {
    engine::ObjectRef victim;
    // The handle is tested first because the killer lives on: in later frames the victim is gone
    // and there is nothing to destroy.
    void Update() override {
      if (victim) engine::Destroy(victim.get());
    }
  };
  auto* victim = world().CreateObject("victim");
  auto* child = world().CreateObject("child", victim);
  auto* comp = child->AddComponent<Tracer>();
  // Three ways to lose something in one destroy: the object itself, its child, and a component on
  // the child. All three handles must read as none.
  engine::ObjectRef victimRef(victim), childRef(child);
  engine::Ref<Tracer> compRef(comp);
  // The killer updates before the victim's own component: the destroy is requested
  // during the same frame's iteration and the loop must survive it.
  world().CreateObject("killer")->AddComponent<Killer>()->victim = victim;
  auto* later = world().CreateObject("later")->AddComponent<Tracer>();
  later->tag = "later";
  Step();
  EXPECT_FALSE(victimRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(victimRef.get(), nullptr);
  // This tracer was made after the killer, so its Update shows that the pass went on past the
  // destroy request.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "later:Update"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "t:OnDestroy"), trace.end());
  // A new object may reuse the slot; the old handle must still read as none.
  auto* fresh = world().CreateObject("fresh");
  EXPECT_FALSE(victimRef);
  EXPECT_EQ(engine::ObjectRef(fresh).get(), fresh);
}

TEST_F(CoreTest, DelayedDestroyWaitsForItsTime) {
  auto* obj = world().CreateObject("x");
  engine::ObjectRef ref(obj);
  // Half a second in, the object is still alive; the second half brings the total to 1.0, and the
  // frame that reaches that time must remove it.
  engine::Destroy(obj, 1.0);
  StepSeconds(0.5);
  EXPECT_TRUE(ref);
  StepSeconds(0.5);
  EXPECT_FALSE(ref);
}

TEST_F(CoreTest, ActivationPropagatesAndAwakeWaitsForFirstActivation) {
  auto* parent = world().CreateObject("p");
  auto* child = world().CreateObject("c", parent);
  // The parent is off before the component is added, so the component starts its life inactive
  // although the child's own switch is on.
  parent->SetActive(false);
  child->AddComponent<Tracer>();
  EXPECT_TRUE(trace.empty()) << "an inactive object's component is not awoken";
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  // The first activation brings Awake and then OnEnable, both inside the call and without a Step.
  parent->SetActive(true);
  EXPECT_EQ(trace, (std::vector<std::string>{"t:Awake", "t:OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(trace.back(), "t:OnDisable");
  EXPECT_EQ(world().Find("c"), nullptr) << "Find skips inactive objects";
  parent->SetActive(true);
  EXPECT_EQ(world().Find("c"), child);
}

TEST_F(CoreTest, SiblingOrderAndPaths) {
  auto* root = world().CreateObject("Root");
  auto* a = world().CreateObject("A", root);
  auto* b = world().CreateObject("B", root);
  auto* c = world().CreateObject("C", root);
  world().CreateObject("Leaf", b);
  EXPECT_EQ(a->GetSiblingIndex(), 0);
  // The children go from A, B, C to B, C, A, and moving C to index 0 then gives C, B, A.
  a->SetAsLastSibling();
  EXPECT_EQ(root->GetChild(2), a);
  c->SetSiblingIndex(0);
  EXPECT_EQ(root->GetChild(0), c);
  EXPECT_EQ(root->GetChild(1), b);
  // A slash steps down one level for each name, which is how a deeper object is reached although a
  // bare name is looked for among direct children only.
  EXPECT_EQ(root->FindChild("B/Leaf")->path(), "Root/B/Leaf");
  EXPECT_EQ(root->FindChild("B/Nope"), nullptr);
  EXPECT_EQ(root->FindChild("Leaf"), nullptr) << "FindChild looks at direct children only";
}

// Every move of one child among five, indices past either end included, against the
// plain model: take it out, clamp the index to what is left, put it back there.
TEST_F(CoreTest, SiblingIndexMovesOneChildAndKeepsTheOthersInOrder) {
  // Five starting places and eight indices give 40 moves, each under a fresh root so that no move
  // builds on another.
  const int kCount = 5;
  for (int from = 0; from < kCount; ++from)
    for (int index : {-3, 0, 1, 2, 3, 4, 5, 99}) {
      auto* root = world().CreateObject("Root");
      std::vector<engine::GameObject*> model;
      for (int i = 0; i < kCount; ++i) model.push_back(world().CreateObject("c", root));
      engine::GameObject* moved = model[from];
      model.erase(model.begin() + from);
      // The clamp works on the four children left after the removal, so the highest place is 4.
      // From place 1, index 99 puts the child last and index -3 puts it first.
      model.insert(model.begin() + std::clamp(index, 0, kCount - 1), moved);
      moved->SetSiblingIndex(index);
      for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(root->GetChild(i), model[i]) << "from " << from << " to " << index << ", place " << i;
      world().DestroyImmediate(root);
    }
}

TEST_F(CoreTest, ReparentKeepsWorldOrLocalPlacement) {
  auto* pivot = world().CreateObject("pivot");
  pivot->transform().localPosition = {10, 0, 0};
  pivot->transform().localEulerAngles = {0, 90, 0};
  auto* keepWorld = world().CreateObject("w");
  keepWorld->transform().localPosition = {0, 0, 5};
  // With true the world position stays and the local one is worked out again. The pivot stands at
  // x 10 and is turned by 90 degrees, so an unchanged local position would show at once in the
  // checks below.
  keepWorld->SetParent(pivot, true);
  const engine::vec3 p = keepWorld->transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.z, 5, 1e-4);
  auto* keepLocal = world().CreateObject("l");
  keepLocal->transform().localPosition = {0, 0, 5};
  // With false the local values are left as they are, and the object jumps to wherever the pivot
  // puts them.
  keepLocal->SetParent(pivot, false);
  EXPECT_EQ(keepLocal->transform().localPosition, engine::vec3(0, 0, 5));
  // Yaw +90 turns the pivot's forward to +X, so its local +Z lies at world +X.
  const engine::vec3 q = keepLocal->transform().position();
  EXPECT_NEAR(q.x, 15, 1e-4);
  EXPECT_NEAR(q.z, 0, 1e-4);
}

struct AxisCase {
  const char* name;
  engine::vec3 euler;
  // The expected direction, of length 1; the Translate check multiplies it by the distance.
  engine::vec3 forward;
};

class TransformAxes : public TestWorld, public ::testing::WithParamInterface<AxisCase> {};

// Fixes the signs of the angles: a positive yaw turns forward from +Z toward +X, a positive pitch
// tips it down, and a roll leaves it alone. Code that aims or walks by Euler angles depends on
// these signs.
TEST_P(TransformAxes, EulerAnglesTurnForwardAsDocumented) {
  auto* o = world().CreateObject("o");
  o->transform().localEulerAngles = GetParam().euler;
  const engine::vec3 f = o->transform().forward();
  EXPECT_NEAR(f.x, GetParam().forward.x, 1e-5);
  EXPECT_NEAR(f.y, GetParam().forward.y, 1e-5);
  EXPECT_NEAR(f.z, GetParam().forward.z, 1e-5);
  // Translate moves along the object's own axes.
  o->transform().Translate({0, 0, 2});
  // The object starts at the origin, so two units along its own Z must end at twice its forward
  // direction. With yaw 90 that is (2, 0, 0).
  EXPECT_NEAR(glm::length(o->transform().position() - 2.f * GetParam().forward), 0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Core, TransformAxes,
                         ::testing::Values(AxisCase{"identity", {0, 0, 0}, {0, 0, 1}},
                                           AxisCase{"yawRight", {0, 90, 0}, {1, 0, 0}},
                                           AxisCase{"yawBehind", {0, 180, 0}, {0, 0, -1}},
                                           AxisCase{"pitchDown", {90, 0, 0}, {0, -1, 0}},
                                           AxisCase{"rollKeepsForward", {0, 0, 45}, {0, 0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// World matrices are kept between reads, so the danger is a stale one. The test changes the chain
// at different depths and compares the leaf's matrix with a product worked out from scratch, and
// its version with the one before.
TEST_F(CoreTest, KeptWorldMatricesChangeOnlyWithTheChain) {
  // A chain deeper than the walk keeps on its stack, each level one up and a few
  // degrees round y from its parent.
  std::vector<engine::GameObject*> chain{world().CreateObject("Level")};
  for (int i = 1; i < 40; ++i) {
    chain.push_back(world().CreateObject("Level", chain.back()));
    chain.back()->transform().localPosition = {0.f, 1.f, 0.f};
    chain.back()->transform().localEulerAngles = {0.f, 3.f, 0.f};
  }
  const engine::Transform& leaf = chain.back()->transform();
  // The reference result: from the root down, each level multiplies in its translation, rotation
  // and scale, read from the plain fields and never from a kept matrix.
  auto expected = [&] {
    engine::mat4 m(1.f);
    for (engine::GameObject* o : chain) {
      const engine::Transform& t = o->transform();
      m = glm::scale(glm::translate(m, t.localPosition) * engine::mat4(engine::EulerToMatrix(t.localEulerAngles)),
                     t.localScale);
    }
    return m;
  };
  auto near = [](const engine::mat4& a, const engine::mat4& b) {
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        if (std::abs(a[c][r] - b[c][r]) > 1e-4f) return false;
    return true;
  };
  EXPECT_TRUE(near(leaf.localToWorldMatrix(), expected()));
  // The root is at height 0 and the 39 levels below it each add 1; turning about y does not change
  // the height.
  EXPECT_NEAR(leaf.position().y, 39.f, 1e-4f);
  const std::uint64_t v0 = leaf.worldVersion();
  // Reading the version must not advance it, or whoever compares versions would see a change on
  // each read.
  EXPECT_EQ(leaf.worldVersion(), v0);
  // An equal value does not count as a change, so code that writes the same position each frame
  // does not make the matrices below it out of date.
  chain[0]->transform().localPosition = {0.f, 0.f, 0.f};  // the same value written again
  EXPECT_EQ(leaf.worldVersion(), v0);
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes pile up and are not undone, so each one is checked on a chain already bent by
  // those before it.
  const Change changes[] = {
      {"root moved", [&] { chain[0]->transform().localPosition.x = 5.f; }},
      {"a level beyond the walk's stack turned", [&] { chain[3]->transform().localEulerAngles.x = 20.f; }},
      {"a level on the stack scaled", [&] { chain[35]->transform().localScale = engine::vec3(2.f); }},
      {"the leaf itself moved", [&] { chain.back()->transform().localPosition.z = 1.f; }},
      // A reader of a local matrix makes it again first; the world matrix must still
      // see that it changed.
      {"a level moved, its local matrix read first",
       [&] {
         chain[10]->transform().localPosition.x = 1.f;
         chain[10]->transform().localMatrix();
       }},
      {"the root turned, its local versions read first",
       [&] {
         chain[0]->transform().localEulerAngles.y = 30.f;
         std::uint64_t any = 0, turn = 0;
         chain[0]->transform().LocalVersions(any, turn);
       }},
  };
  std::uint64_t last = v0;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // Applied before the read-only scope opens. That scope closes with the loop body, so no write
    // falls inside it.
    c.apply();
    // Read in a read-only scope, which checks each level once: the leaf's walk stops
    // at the level checked first, which must itself have seen the change.
    const engine::Transform::ReadOnlyScope reading;
    // Level 20 lies between the changes: levels 0, 3 and 10 are above it, while 35 and the leaf
    // are below. After this read the leaf's walk may stop at 20, so changes above must come
    // through its fresh matrix and those below must be found on the way up.
    chain[20]->transform().localToWorldMatrix();
    EXPECT_TRUE(near(leaf.localToWorldMatrix(), expected()));
    // A right matrix under an unchanged version would still fail, because users of the version
    // would go on with what they had kept.
    EXPECT_NE(leaf.worldVersion(), last);
    last = leaf.worldVersion();
  }

  // Moving changes only the first local version; turning or scaling changes both.
  const engine::Transform& root = chain[0]->transform();
  // Three readings of the two version counters: at the start, after a move and after a scale.
  std::uint64_t any[3], turn[3];
  root.LocalVersions(any[0], turn[0]);
  chain[0]->transform().localPosition.z += 1.f;
  root.LocalVersions(any[1], turn[1]);
  chain[0]->transform().localScale.y = 2.f;
  root.LocalVersions(any[2], turn[2]);
  EXPECT_NE(any[1], any[0]);
  EXPECT_EQ(turn[1], turn[0]);
  EXPECT_NE(any[2], any[1]);
  EXPECT_NE(turn[2], turn[1]);
}

TEST_F(CoreTest, EulerAnglesAreKeptAsSet) {
  // The angle is 14 full turns plus 250 degrees. It must stay 5290 and not be folded to 250, and
  // Rotate adds to that number, so a script can compare against an angle beyond 360.
  auto* o = world().CreateObject("o");
  o->transform().localEulerAngles = {0, 5040 + 250, 0};
  EXPECT_EQ(o->transform().localEulerAngles.y, 5290.f);
  o->transform().Rotate({0, 10, 0});
  EXPECT_EQ(o->transform().localEulerAngles.y, 5300.f);
}

TEST_F(CoreTest, MessagesReachHandlersBetweenFrames) {
  struct Receiver : engine::Component {
    std::vector<std::string> got;
    bool OnMessage(std::string_view method, std::string_view text) override {
      // Returning false says that the component does not know the method. When no component takes
      // a message, its name must show up in the log.
      if (method != "adsCallback") return false;
      got.emplace_back(text);
      return true;
    }
  };
  auto* r = world().CreateObject("SDK")->AddComponent<Receiver>();
  world().SendMessage("SDK", "adsCallback", "AdsSucc");
  world().SendMessage("SDK", "noSuchMethod", "x");
  // A message to a name that no object has must pass without harming the delivery of the others.
  world().SendMessage("Nobody", "adsCallback", "x");
  EXPECT_TRUE(r->got.empty()) << "delivery waits for the next frame";
  // Cleared just before delivery, so the count below sees only what this frame logs.
  engine::Log::ClearCapture();
  Step();
  EXPECT_EQ(r->got, std::vector<std::string>{"AdsSucc"});
  const auto log = engine::Log::Captured();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.find("noSuchMethod") != std::string::npos; }),
            1);
}

TEST_F(CoreTest, ComponentQueries) {
  auto* root = world().CreateObject("root");
  auto* mid = world().CreateObject("mid", root);
  auto* leaf = world().CreateObject("leaf", mid);
  auto* top = root->AddComponent<Tracer>();
  auto* deep = leaf->AddComponent<Tracer>();
  // The search upward begins with the object itself, so the leaf finds its own tracer before the
  // root's.
  EXPECT_EQ(leaf->GetComponentInParent<Tracer>(), deep);
  EXPECT_EQ(mid->GetComponentInParent<Tracer>(), top);
  EXPECT_EQ(root->GetComponentsInChildren<Tracer>().size(), 2u);
  // Switching off the middle object hides the leaf's tracer too, although the leaf's own switch is
  // still on; only the query that asks for inactive objects finds it.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentsInChildren<Tracer>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Tracer>(true).size(), 2u);
}

// Lookups by type: final types go by their key, the rest by cast.
struct Tag {
  // The virtual destructor makes the type polymorphic. Tag is no Component, so a component that
  // also derives from it can be found only by a cast at run time.
  virtual ~Tag() = default;
};
class Plain final : public engine::Component {
 public:
  // Lets a test run code in the middle of the component's destruction; it may be left empty.
  std::function<void()> onDestroy;
  void OnDestroy() override {
    if (onDestroy) onDestroy();
  }
};
class Other final : public engine::Component {};
// Deliberately not final: a lookup for Kin must also accept KinA and KinB, so comparing exact
// types would miss them.
class Kin : public engine::Component {};
class KinA final : public Kin {};
class KinB final : public Kin, public Tag {};
class Named final : public engine::Component {};

TEST_F(CoreTest, ComponentLookupByType) {
  // Has to come before the case that adds the component by this name.
  engine::ComponentRegistry::Register<Named>("CoreTestNamed");
  struct Case {
    const char* what;
    // Adds components to a fresh object; returns the one the lookup must give (or nullptr).
    std::function<engine::Component*(engine::GameObject&)> setup;
    std::function<engine::Component*(engine::GameObject&)> lookup;
  };
  auto plain = [](engine::GameObject& o) -> engine::Component* { return o.GetComponent<Plain>(); };
  const Case cases[] = {
      {"an exact final type",
       [](engine::GameObject& o) -> engine::Component* {
         // Added first, so the lookup must step over a component of another type and cannot just
         // return the first one.
         o.AddComponent<Other>();
         return o.AddComponent<Plain>();
       },
       plain},
      {"a final type that is not there",
       [](engine::GameObject& o) -> engine::Component* {
         o.AddComponent<Other>();
         o.AddComponent<KinA>();
         return nullptr;
       },
       plain},
      {"a base type finds its subclass",
       [](engine::GameObject& o) -> engine::Component* {
         o.AddComponent<Plain>();
         return o.AddComponent<KinB>();
       },
       [](engine::GameObject& o) -> engine::Component* { return o.GetComponent<Kin>(); }},
      {"an interface",
       [](engine::GameObject& o) -> engine::Component* {
         // KinA is not a Tag and stands in front, so the search for the interface has to pass it
         // and go on to KinB.
         o.AddComponent<KinA>();
         return o.AddComponent<KinB>();
       },
       [](engine::GameObject& o) -> engine::Component* { return dynamic_cast<KinB*>(o.GetComponent<Tag>()); }},
      {"a registered type added by name",
       [](engine::GameObject& o) -> engine::Component* { return o.AddComponentByName("CoreTestNamed"); },
       [](engine::GameObject& o) -> engine::Component* { return o.GetComponent<Named>(); }},
      {"an engine type added by name",
       [](engine::GameObject& o) -> engine::Component* { return o.AddComponentByName("MeshRenderer"); },
       [](engine::GameObject& o) -> engine::Component* { return o.GetComponent<engine::MeshRenderer>(); }},
      {"a UI type through its base",
       [](engine::GameObject& o) -> engine::Component* { return o.AddComponentByName("Image"); },
       [](engine::GameObject& o) -> engine::Component* { return o.GetComponent<engine::ui::Graphic>(); }},
      {"two of a type give the first",
       [](engine::GameObject& o) -> engine::Component* {
         auto* first = o.AddComponent<Plain>();
         o.AddComponent<Plain>();
         return first;
       },
       plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::GameObject* o = world().CreateObject(c.what);
    // The setup hands back the component it expects and the comparison is by address, so a
    // different component of the right type would fail as well.
    engine::Component* expected = c.setup(*o);
    EXPECT_EQ(c.lookup(*o), expected);
  }
}

TEST_F(CoreTest, FinalTypeLookupsUpAndDownTheTree) {
  auto* root = world().CreateObject("root");
  auto* mid = world().CreateObject("mid", root);
  auto* leaf = world().CreateObject("leaf", mid);
  auto* top = root->AddComponent<Plain>();
  leaf->AddComponent<Other>();
  auto* deep = leaf->AddComponent<Plain>();
  EXPECT_EQ(leaf->GetComponentInParent<Plain>(), deep);
  EXPECT_EQ(mid->GetComponentInParent<Plain>(), top);
  EXPECT_EQ(mid->GetComponentInChildren<Plain>(), deep);
  // An object's own components come before those of its descendants.
  EXPECT_EQ(root->GetComponentsInChildren<Plain>(), (std::vector<Plain*>{top, deep}));
  EXPECT_EQ(root->GetComponentsInChildren<Kin>().size(), 0u);
  // Destroys the one component and leaves its object in place. After the Step, the same search
  // from the leaf must climb on to the root's component.
  world().Destroy(deep);
  Step();
  EXPECT_EQ(leaf->GetComponentInParent<Plain>(), top);
  EXPECT_EQ(mid->GetComponentInChildren<Plain>(), nullptr);
}

// While its OnDestroy runs a component is no longer found; the next of its type is.
TEST_F(CoreTest, ALookupDuringADestroyPassesOverTheOneGoing) {
  for (const bool another : {true, false}) {
    SCOPED_TRACE(another ? "another of the type after it" : "the only one");
    engine::GameObject* o = world().CreateObject("o");
    auto* going = o->AddComponent<Plain>();
    Plain* next = another ? o->AddComponent<Plain>() : nullptr;
    // Starts as the component that is going, which is never the expected answer. If the callback
    // did not run, or the lookup still found the dying component, the check fails.
    Plain* seen = going;
    going->onDestroy = [&] { seen = o->GetComponent<Plain>(); };
    world().Destroy(going);
    Step();
    EXPECT_EQ(seen, next);
  }
}

// The scene-kind counts stay those of a fresh count through adds, removals,
// re-parenting and destroys, and an object's kinds are its live components'.
TEST_F(CoreTest, SceneCountsFollowTheTree) {
  // A fixed seed repeats the same sequence of edits on each run, so a failing step can be reached
  // again.
  std::mt19937 gen(7);
  // A number from 0 to n - 1; n must be at least 1, which is why the component list is tested for
  // being empty before a pick from it.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
  std::vector<engine::ObjectRef> objects;
  for (int i = 0; i < 24; ++i) {
    engine::GameObject* parent = nullptr;
    // The first object is a root, and each later one has three chances in four of a parent. The
    // parent comes from the objects already made, so the starting tree can have no cycle.
    if (i > 0 && pick(4) != 0) parent = objects[size_t(pick(i))].get();
    objects.emplace_back(world().CreateObject(std::to_string(i), parent));
  }
  // Counts from scratch by walking the tree, to be compared with the number the engine maintains
  // as edits happen. It is a std::function because the lambda calls itself.
  std::function<std::uint32_t(const engine::GameObject&)> recount = [&](const engine::GameObject& o) {
    std::uint32_t n = 0;
    for (const auto& c : o.components())
      if (c->kinds() & engine::Component::kSceneKinds) ++n;
    for (const engine::GameObject* child : o.children()) n += recount(*child);
    return n;
  };
  // What a walk of the subtree finds to draw, in its order, with what decides a mesh's
  // level: the scene tree version must move whenever this does.
  using Seen = std::vector<std::tuple<const engine::Component*, int, std::uint64_t>>;
  std::function<void(const engine::GameObject&, Seen&)> walk = [&](const engine::GameObject& o, Seen& seen) {
    for (const auto& c : o.components())
      if (c->kinds() & engine::Component::kSceneKinds) {
        const auto* m = dynamic_cast<const engine::MeshRenderer*>(c.get());
        // Other scene kinds have no level or static set, so they get -1 and 0 and compare by
        // identity and place alone.
        seen.emplace_back(c.get(), m ? int(m->lod()) : -1, m ? m->staticSetId() : 0);
      }
    for (const engine::GameObject* child : o.children()) walk(*child, seen);
  };
  // What each object's subtree drew at the last check and the version it had then, to compare with
  // the next check.
  std::map<const engine::GameObject*, std::pair<Seen, std::uint64_t>> before;
  auto check = [&](int step) {
    std::map<const engine::GameObject*, std::pair<Seen, std::uint64_t>> now;
    for (const engine::ObjectRef& r : objects)
      if (const engine::GameObject* o = r.get()) {
        SCOPED_TRACE(::testing::Message() << "object " << o->name() << " after step " << step);
        ASSERT_EQ(o->sceneComponentsInTree(), recount(*o));
        std::uint8_t kinds = 0;
        for (const auto& c : o->components()) kinds |= c->kinds();
        // The object's kinds are the union of its components' bits. A removal must clear a bit,
        // but only if no remaining component has it too.
        ASSERT_EQ(o->componentKinds(), kinds);
        auto& [seen, version] = now[o];
        walk(*o, seen);
        version = o->sceneTreeVersion();
        // Checks one direction only: a different list needs a different version, while a version
        // may move although the list is the same. An object with no earlier record has nothing to
        // compare with.
        if (auto was = before.find(o); was != before.end() && was->second.first != seen) {
          ASSERT_NE(version, was->second.second) << "what the subtree draws changed under the same version";
        }
      }
    before = std::move(now);
  };
  for (int step = 0; step < 300; ++step) {
    engine::GameObject* o = objects[size_t(pick(int(objects.size())))].get();
    // Destroyed objects keep their slot in the list and read as null, so the steps that land on
    // them do nothing.
    if (!o) continue;
    switch (pick(9)) {
      case 0: o->AddComponent<engine::MeshRenderer>(); break;
      case 1: o->AddComponent<engine::Light>(); break;
      case 2: o->AddComponent<Plain>(); break;
      case 3:
        // This destroy is deferred, so the component stays counted until a Step carries it out;
        // both states are seen by the checks.
        if (!o->components().empty()) world().Destroy(o->components()[size_t(pick(int(o->components().size())))].get());
        break;
      case 4: {
        engine::GameObject* p = objects[size_t(pick(int(objects.size())))].get();
        // The new parent may be neither the object itself nor anything below it, as that would
        // close the tree into a loop. Whether the world placement is kept is picked at random,
        // since it must not affect the counts.
        if (p && p != o && !p->IsChildOf(o)) o->SetParent(p, pick(2) == 0);
        break;
      }
      case 5: o->SetParent(nullptr); break;
      case 6:
        // Only one in eight of these picks destroys a whole subtree, so enough of the tree is left
        // for the 300 steps.
        if (pick(8) == 0) world().Destroy(o);
        break;
      case 7: o->SetSiblingIndex(pick(3)); break;
      case 8:
        // A change of level changes what is drawn without touching the tree's shape, and the
        // version still has to move.
        if (auto* m = o->GetComponent<engine::MeshRenderer>()) m->SetLod(engine::MeshLod(pick(3)));
        break;
    }
    // Stepping every fifth time lets several edits and pending destroys gather before a frame
    // handles them, while the check runs after each edit that was made.
    if (step % 5 == 0) Step();
    check(step);
  }
}

// What cannot change what a walk draws leaves the version alone, so what was kept
// about the subtree stays in use through a battle's moving, switching and reordering.
TEST_F(CoreTest, SceneTreeVersionStaysThroughWhatDrawsTheSame) {
  engine::GameObject* root = world().CreateObject("root");
  engine::GameObject* joint = world().CreateObject("joint", root);
  // The one thing to draw sits two levels below the root, so the root's version tells whether a
  // change further down was passed up.
  world().CreateObject("part", joint)->AddComponent<engine::MeshRenderer>();
  // A sibling of the joint with nothing to draw. Moving it in front of the joint changes the order
  // of the children but not the order of what is drawn.
  engine::GameObject* empty = world().CreateObject("empty", root);
  using Edit = std::function<void()>;
  const std::pair<const char*, Edit> edits[] = {
      {"moved and turned",
       [&] { joint->transform().localPosition.x += 1.f, joint->transform().localEulerAngles.y = 9.f; }},
      {"switched off and on", [&] { joint->SetActive(false), joint->SetActive(true); }},
      {"a plain component added", [&] { joint->AddComponent<Plain>(); }},
      {"an empty child added", [&] { world().CreateObject("more", joint); }},
      {"a child without renderables reordered", [&] { empty->SetAsFirstSibling(); }},
      {"a child put where it already is", [&] { joint->SetSiblingIndex(joint->GetSiblingIndex()); }},
  };
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    // Read again before each edit, so a version moved by one edit does not blame the next. The
    // edits themselves stay in place.
    const std::uint64_t version = root->sceneTreeVersion();
    edit();
    EXPECT_EQ(root->sceneTreeVersion(), version);
  }
}

}  // namespace
