// Ray queries and the trigger pass on a battle-sized field: zombies with a capsule
// body, a sphere head and a trigger box each (three colliders apiece), a floor and
// the defended line's trigger.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace {

using engine::vec3;

// The field holds 3 * zombies + 2 colliders, so an argument of 300 gives 902. Heads and sensors
// are children of their zombie, so moving the zombie moves its three colliders.
void BuildField(engine::World& world, int zombies) {
  auto* floor = world.CreateObject("Floor");
  floor->AddComponent<engine::BoxCollider>()->size = {60, 0.2f, 200};
  // Half the floor's thickness below zero puts its top at y = 0, where the zombies stand.
  floor->transform().localPosition = {0, -0.1f, 80};
  auto* line = world.CreateObject("CrossLine");
  auto* lineBox = line->AddComponent<engine::BoxCollider>();
  lineBox->size = {60, 3, 0.5f};
  lineBox->isTrigger = true;
  line->transform().localPosition = {0, 1, 2};
  for (int i = 0; i < zombies; ++i) {
    auto* z = world.CreateObject("Zombie");
    // Rows of ten: x runs from -13.5 to 13.5 in steps of 3, and z grows by 4 a row, so zombie 25
    // stands at x = 1.5, z = 18.
    z->transform().localPosition = {static_cast<float>(i % 10) * 3.f - 13.5f, 0.f,
                                    10.f + static_cast<float>(i / 10) * 4.f};
    z->transform().localEulerAngles = {0, 180, 0};
    auto* body = z->AddComponent<engine::CapsuleCollider>();
    body->center = {0, 0.9f, 0};
    body->height = 1.8f;
    body->radius = 0.35f;
    auto* head = world.CreateObject("Head", z);
    head->transform().localPosition = {0, 1.7f, 0};
    head->AddComponent<engine::SphereCollider>()->radius = 0.2f;
    auto* sensor = world.CreateObject("Sensor", z);
    sensor->transform().localPosition = {0, 0.5f, 0};
    auto* box = sensor->AddComponent<engine::BoxCollider>();
    box->size = {0.6f, 1, 0.6f};
    box->isTrigger = true;
  }
}

void BM_RaycastAll(benchmark::State& state) {
  engine::Log::Init({engine::LogLevel::Error, {}, false});
  engine::World world;
  BuildField(world, static_cast<int>(state.range(0)));
  auto& physics = engine::Physics::Get();
  // The ray sinks slowly as it goes: it reaches y = 0 at about x = 8, z = 160, still over the
  // floor, so it crosses the rows before it meets the ground.
  const engine::Ray ray{{0, 1.6f, 0}, glm::normalize(vec3(0.05f, -0.01f, 1))};
  size_t hits = 0;
  for (auto _ : state) {
    auto out = physics.RaycastAll(ray, 500);
    hits = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["colliders"] = static_cast<double>(physics.colliders().size());
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_RaycastAll)->Arg(100)->Arg(300);

void BM_TriggerPass(benchmark::State& state) {
  engine::Log::Init({engine::LogLevel::Error, {}, false});
  engine::World world;
  BuildField(world, static_cast<int>(state.range(0)));
  auto& physics = engine::Physics::Get();
  // One pass before the timed loop absorbs the pairs that begin to overlap; nothing moves
  // afterwards, so the timed passes see a steady set.
  physics.DetectTriggers();
  for (auto _ : state) physics.DetectTriggers();
  state.counters["colliders"] = static_cast<double>(physics.colliders().size());
  state.counters["pairs"] = static_cast<double>(physics.overlappingPairCount());
}
BENCHMARK(BM_TriggerPass)->Arg(33)->Arg(100)->Arg(300);

// The whole frame with every zombie walking toward the line.
class Walk : public engine::Component {
 public:
  // At the 1/60 s step used below this is 0.025 units a frame.
  void Update() override { transform().Translate({0, 0, 1.5f * engine::Time::deltaTime()}); }
};

void BM_FrameWithWalkingZombies(benchmark::State& state) {
  engine::Log::Init({engine::LogLevel::Error, {}, false});
  engine::World world;
  BuildField(world, static_cast<int>(state.range(0)));
  // Only root objects are searched, which is enough because the zombies are created without a
  // parent.
  for (engine::GameObject* r : world.roots())
    if (r->name() == "Zombie") r->AddComponent<Walk>();
  for (auto _ : state) world.Frame(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithWalkingZombies)->Arg(100);

}  // namespace
