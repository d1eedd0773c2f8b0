// Activation walking a tree whose hooks change it, and the routines it stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/time/routine.h"
#include "test_world.h"

namespace {

using holdout::testing::TestWorld;

class Tracer : public engine::Component {
 public:
  std::vector<std::string>* trace = nullptr;
  const char* tag = "t";
  void Awake() override { Note(":Awake"); }
  void OnEnable() override { Note(":OnEnable"); }
  void OnDisable() override { Note(":OnDisable"); }
  void OnDestroy() override { Note(":OnDestroy"); }
  void Note(const char* what) {
    if (trace) trace->push_back(std::string(tag).append(what));
  }
};

class ActivationTest : public TestWorld {
 protected:
  std::vector<std::string> trace;
};

// A hook on the first child changes the tree while its parent's activation is
// still walking the children.
struct ActivationHookCase {
  const char* what;
  bool onEnable;  // the hook runs as the tree is switched on (else off)
  void (*act)(engine::GameObject& p, engine::GameObject& a, engine::GameObject& b, engine::GameObject& c);
  std::vector<std::string> trace;  // of a, b and c, after the switch
};

void PrintTo(const ActivationHookCase& c, std::ostream* os) { *os << c.what; }

class ActivationHooks : public ActivationTest, public ::testing::WithParamInterface<ActivationHookCase> {};

TEST_P(ActivationHooks, EachChildIsSwitchedOnceAsItStandsWhenReached) {
  const ActivationHookCase& c = GetParam();
  struct Hook : Tracer {
    const ActivationHookCase* c = nullptr;
    engine::ObjectRef p, b, cc;
    void Run(bool enabling) {
      if (!c || c->onEnable != enabling) return;
      const ActivationHookCase* once = c;
      c = nullptr;
      once->act(*p.get(), *gameObject(), *b.get(), *cc.get());
    }
    void OnEnable() override {
      Tracer::OnEnable();
      Run(true);
    }
    void OnDisable() override {
      Tracer::OnDisable();
      Run(false);
    }
  };
  // Fillers past the children kept on the stack take the other path.
  for (const int fillers : {0, 9}) {
    SCOPED_TRACE(fillers);
    auto* p = world().CreateObject("p");
    auto* a = world().CreateObject("a", p);
    auto* b = world().CreateObject("b", p);
    auto* cc = world().CreateObject("c", p);
    for (int i = 0; i < fillers; ++i) world().CreateObject("filler", p);
    // Switched on for the first time: nothing below p has woken yet.
    if (c.onEnable) p->SetActive(false);
    auto* hook = a->AddComponent<Hook>();
    hook->tag = "a";
    auto* tb = b->AddComponent<Tracer>();
    auto* tc = cc->AddComponent<Tracer>();
    tb->tag = "b";
    tc->tag = "c";
    for (Tracer* t : {static_cast<Tracer*>(hook), tb, tc}) t->trace = &trace;
    const engine::Ref<Tracer> tracers[] = {hook, tb, tc};
    const engine::ObjectRef refs[] = {a, b, cc};
    hook->c = &c;
    hook->p = p;
    hook->b = b;
    hook->cc = cc;
    trace.clear();
    p->SetActive(c.onEnable);
    EXPECT_EQ(trace, c.trace);
    // Each survivor's last switch agrees with where it stands; one never switched stands off.
    const char* const switched[][2] = {
        {"a:OnEnable", "a:OnDisable"}, {"b:OnEnable", "b:OnDisable"}, {"c:OnEnable", "c:OnDisable"}};
    for (int i = 0; i < 3; ++i) {
      const Tracer* live = tracers[i].get();
      if (!live) continue;
      const auto last = std::find_if(trace.rbegin(), trace.rend(),
                                     [&](const std::string& e) { return e == switched[i][0] || e == switched[i][1]; });
      const bool active = live->gameObject()->activeInHierarchy();
      if (last == trace.rend())
        EXPECT_FALSE(active) << switched[i][0] << " stands active, never switched on";
      else
        EXPECT_EQ(*last, switched[i][active ? 0 : 1]);
    }
    world().DestroyImmediate(p);
    for (const engine::ObjectRef& o : refs) world().DestroyImmediate(o.get());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Activation, ActivationHooks,
    ::testing::Values(ActivationHookCase{"on: a later sibling destroyed",
                                         true,
                                         [](auto&, auto&, auto& b, auto&) { b.world().DestroyImmediate(&b); },
                                         {"a:Awake", "a:OnEnable", "c:Awake", "c:OnEnable"}},
                      ActivationHookCase{"on: a later sibling moved under a",
                                         true,
                                         [](auto&, auto& a, auto&, auto& c) { c.SetParent(&a); },
                                         {"a:Awake", "a:OnEnable", "c:Awake", "c:OnEnable", "b:Awake", "b:OnEnable"}},
                      ActivationHookCase{"on: the parent switched off again",
                                         true,
                                         [](auto& p, auto&, auto&, auto&) { p.SetActive(false); },
                                         {"a:Awake", "a:OnEnable", "a:OnDisable"}},
                      ActivationHookCase{"on: the hook's own object destroyed",
                                         true,
                                         [](auto&, auto& a, auto&, auto&) { a.world().DestroyImmediate(&a); },
                                         {"a:Awake", "a:OnEnable", "a:OnDisable", "a:OnDestroy", "b:Awake",
                                          "b:OnEnable", "c:Awake", "c:OnEnable"}},
                      ActivationHookCase{"off: a later sibling destroyed",
                                         false,
                                         [](auto&, auto&, auto& b, auto&) { b.world().DestroyImmediate(&b); },
                                         {"a:OnDisable", "b:OnDestroy", "c:OnDisable"}},
                      ActivationHookCase{"off: the parent switched on again",
                                         false,
                                         [](auto& p, auto&, auto&, auto&) { p.SetActive(true); },
                                         {"a:OnDisable", "a:OnEnable", "b:OnEnable", "c:OnEnable"}}),
    [](const ::testing::TestParamInfo<ActivationHookCase>& i) {
      std::string n = i.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

engine::Routine Forever(int* steps) {
  for (;;) {
    ++*steps;
    co_await engine::NextFrame{};
  }
}

TEST_F(ActivationTest, SwitchingOffStopsTheRoutinesOfThatTreeOnlyAndAtOnce) {
  struct Host : engine::Component {};
  // Routines of many owners, interleaved in the routine table; the middle group's
  // object, its child and two components each own some.
  constexpr int kGroups = 5;
  std::vector<engine::GameObject*> roots;
  std::vector<std::vector<engine::RoutineHandle>> handles(kGroups);
  std::vector<int> steps(kGroups * 3, 0);
  for (int g = 0; g < kGroups; ++g) roots.push_back(world().CreateObject("group"));
  for (int round = 0; round < 3; ++round)
    for (int g = 0; g < kGroups; ++g) {
      engine::GameObject* owner = round == 2 ? world().CreateObject("child", roots[g]) : roots[g];
      auto* host = owner->AddComponent<Host>();
      handles[g].push_back(host->StartCoroutine(Forever(&steps[g * 3 + round])));
    }
  roots[2]->SetActive(false);
  for (int g = 0; g < kGroups; ++g)
    for (const engine::RoutineHandle& h : handles[g]) EXPECT_EQ(world().routines().IsRunning(h), g != 2) << g;
  const std::vector<int> before = steps;
  Step(2);
  for (int i = 0; i < kGroups * 3; ++i) EXPECT_EQ(steps[i] - before[i], i / 3 == 2 ? 0 : 2) << i;
  EXPECT_EQ(world().routines().runningCount(), static_cast<size_t>((kGroups - 1) * 3));
  // Switching the rest off leaves the table empty; switching back on starts nothing.
  for (engine::GameObject* r : roots) r->SetActive(false);
  EXPECT_TRUE(world().routines().empty());
  for (engine::GameObject* r : roots) r->SetActive(true);
  Step(1);
  EXPECT_EQ(world().routines().runningCount(), 0u);
}

// Switching passes over the hooks a type does not define, yet a component without any
// still waits for its Start until its object is first switched on, and one that
// inherits a hook from its base has it called.
TEST_F(ActivationTest, SwitchingCallsTheHooksATypeHasAndStartsTheRest) {
  struct Quiet : engine::Component {
    int starts = 0;
    void Start() override { ++starts; }
  };
  struct Counts : engine::Component {
    int on = 0;
    void OnEnable() override { ++on; }
  };
  struct Inherits : Counts {
    void Start() override {}
  };
  engine::GameObject* o = world().CreateObject("o");
  engine::GameObject* child = world().CreateObject("child", o);
  o->SetActive(false);
  auto* quiet = child->AddComponent<Quiet>();
  auto* counts = child->AddComponent<Inherits>();
  Step(2);
  EXPECT_EQ(quiet->starts, 0);
  EXPECT_EQ(counts->on, 0);
  o->SetActive(true);
  EXPECT_EQ(counts->on, 1);
  Step();
  EXPECT_EQ(quiet->starts, 1);
  o->SetActive(false);
  o->SetActive(true);
  Step();
  EXPECT_EQ(counts->on, 2);
  EXPECT_EQ(quiet->starts, 1);
}

}  // namespace
