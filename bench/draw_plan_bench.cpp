// Grouping a UI draw list into draws (engine/render/draw_plan.h) as the list grows:
// the showcase has 178 batches; long scrolled lists can reach thousands.
#include <benchmark/benchmark.h>

#include <random>

#include "engine/render/draw_plan.h"

namespace {

void BM_PlanUiDraws(benchmark::State& state) {
  const int n = int(state.range(0));
  engine::ui::DrawList list;
  std::vector<engine::DrawKey> keys;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(0.f, 600.f), y(0.f, 1100.f), len(8.f, 120.f);
  for (int i = 0; i < n; ++i) {
    engine::ui::DrawBatch b;
    const float x0 = x(rng), y0 = y(rng), w = len(rng), h = len(rng) * 0.4f;
    for (auto [px, py] : {std::pair{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}})
      b.vertices.push_back({{px, py}, {0.f, 0.f}, {1.f, 1.f, 1.f, 1.f}});
    b.indices = {0, 1, 2, 0, 2, 3};
    list.batches.push_back(std::move(b));
    keys.push_back({i % 3, i % 3 == 1 ? "glyphs" : "ui", true});  // panels, labels, icons in turn
  }
  size_t draws = 0;
  for (auto _ : state) {
    const auto steps = engine::PlanUiDraws(list, keys);
    draws = steps.size();
    benchmark::DoNotOptimize(steps.data());
  }
  state.counters["draws"] = double(draws);
}

BENCHMARK(BM_PlanUiDraws)->Arg(178)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
