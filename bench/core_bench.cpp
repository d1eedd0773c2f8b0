// Frame cost of the engine core: many objects with an Update and timers.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

class Walker : public engine::Component {
 public:
  void Update() override { transform().Translate({0, 0, 0.5f * engine::Time::deltaTime()}); }
};

void BM_FrameWithWalkers(benchmark::State& state) {
  engine::Log::Init({engine::LogLevel::Error, {}, false});
  engine::World world;
  for (int i = 0; i < state.range(0); ++i) world.CreateObject("w")->AddComponent<Walker>();
  for (auto _ : state) world.Frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithWalkers)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
