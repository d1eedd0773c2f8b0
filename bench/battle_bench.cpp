// The battle frame on the game's first scene, headless: a crowd of zombies walking
// toward the line while the gun hits one of them every frame, each hit with its
// damage number; and a molotov-like burn of 50 zombies every frame. Figures are
// medians of single frames. Run under callgrind (see docs/perf.md) the battle frame
// counts only the instructions of its measured frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "battle/CombatItemBase.h"
#include "bench/battle_stage.h"

namespace {

using holdout::bench::BattleStage;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Runs the state's frames, one per iteration, and reports the median frame.
void MeasureFrames(benchmark::State& state, BattleStage& stage, double perZombie) {
  std::vector<double> frames;
  frames.reserve(static_cast<size_t>(state.max_iterations));
  HOLDOUT_COLLECT();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    stage.Step();
    frames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  HOLDOUT_COLLECT();
  state.counters["median_us"] = Median(frames);
  state.counters["zombies"] = static_cast<double>(stage.LiveZombies());
  state.counters["per_zombie_ns"] = Median(frames) * 1000.0 / perZombie;
}

// 100 zombies walking, one hit and one damage number a frame (numbers live 3 s, so
// about 180 are on screen), after 3 s of it so the numbers are at their steady count.
void BM_BattleFrame(benchmark::State& state) {
  BattleStage stage;
  const int n = static_cast<int>(state.range(0));
  stage.Fill(n);
  stage.Step(180);
  MeasureFrames(state, stage, n);
  if (stage.LiveZombies() != static_cast<size_t>(n)) state.SkipWithError("a zombie left the field");
}
BENCHMARK(BM_BattleFrame)->Arg(100)->Iterations(600)->Repetitions(3)->Unit(benchmark::kMicrosecond);

// A fire on the floor that takes 7 health from each of the first `count` live zombies
// every frame, never a head shot, as the burning molotov does.
class Burn : public holdout::CombatItemBase {
 public:
  explicit Burn(int count) : count_(count) {}
  void EffectUpdate() override {
    int left = count_;
    for (holdout::ZombieRuntime* z : holdout::ZombieManager::Instance()->LiveZombies()) {
      if (left-- == 0) break;
      z->AddHP(-7, false);
    }
  }

 private:
  int count_;
};

// 100 zombies, 50 of them burning: 50 hits and 50 numbers a frame (9,000 numbers on
// screen once the first ones are 3 s old), plus the gun's hit.
void BM_BattleBurnFrame(benchmark::State& state) {
  BattleStage stage;
  stage.Fill(100);
  stage.gm().allCombatItemArray.push_back(std::make_shared<Burn>(static_cast<int>(state.range(0))));
  stage.Step(185);
  MeasureFrames(state, stage, 100);
}
BENCHMARK(BM_BattleBurnFrame)->Arg(50)->Iterations(300)->Repetitions(3)->Unit(benchmark::kMicrosecond);

}  // namespace
