// What a drawn battle frame costs our own code before any GL call: collecting the
// scene (meshes, static batches, sprites, the light) and building the UI's draw list,
// on the battle of battle_render_bench.cpp (30 zombies under a rifle's pace of fire)
// without a renderer, so the figures hold no driver time. Under callgrind with
// --collect-atstart=no only the collection and the draw list are counted: "Collected"
// divided by the iterations is their instructions per drawn frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "bench/battle_stage.h"
#include "engine/render/frame_data.h"
#include "engine/ui/draw_list.h"

namespace {

using Clock = std::chrono::steady_clock;
using holdout::bench::BattleStage;

// A checksum of what a frame shows, field by field, to compare two builds' frames.
struct FrameHash {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Frame(const engine::FrameData& f) {
    Value(f.meshes.size());
    for (const engine::MeshDraw& m : f.meshes) {
      Value(m.kind);
      Value(m.world);
      Value(m.color);
      Value(m.emissive);
    }
    Value(f.staticBatches.size());
    for (const engine::StaticBatchDraw& b : f.staticBatches) {
      Value(b.set ? b.set->id : 0);
      Bytes(b.live.data(), b.live.size());
    }
    Value(f.sprites.size());
    for (const engine::SpriteDraw& s : f.sprites) {
      Value(s.position);
      Value(s.size);
      Value(s.color);
      Value(s.rotation);
      Value(s.shape);
      Value(s.additive);
      Bytes(s.texture.data(), s.texture.size());
    }
    Value(f.scene.lightDirection);
    Value(f.scene.lightColor);
    Value(f.ui.batches.size());
    for (const engine::ui::DrawBatch& b : f.ui.batches) {
      Value(b.material);
      Bytes(b.materialName.data(), b.materialName.size());
      Bytes(b.texture.data(), b.texture.size());
      Value(b.clip);
      Value(b.clipRect);
      Value(b.outlineColor);
      Value(b.holeCenter);
      Bytes(b.vertices.data(), b.vertices.size() * sizeof(engine::ui::UIVertex));
      Bytes(b.indices.data(), b.indices.size() * sizeof(std::uint32_t));
    }
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

void BM_BattleCollect(benchmark::State& state) {
  BattleStage stage;
  stage.Fill(static_cast<int>(state.range(0)));
  auto cfg = std::make_shared<holdout::GunConfig>(*stage.gun().gunConfig);
  cfg->fireRate = 0.1f;
  stage.gun().gunConfig = cfg;
  stage.Step(60);
  // Two frames taking turns, as the renderer keeps the last one for screenshots.
  engine::FrameData frames[2];
  int turn = 0;
  std::vector<double> scene, ui;
  FrameHash hash;
  for (auto _ : state) {
    stage.Step();
    engine::FrameData& f = frames[turn];
    turn ^= 1;
    HOLDOUT_COLLECT();
    const auto t0 = Clock::now();
    f.Clear();
    f.scene = engine::SceneView{};
    engine::CollectScene(stage.world(), f);
    const auto t1 = Clock::now();
    engine::ui::BuildDrawListAll(f.ui);
    const auto t2 = Clock::now();
    HOLDOUT_COLLECT();
    scene.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    ui.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    hash.Frame(f);
  }
  const engine::FrameData& last = frames[turn ^ 1];
  state.counters["scene_us"] = Median(scene);
  state.counters["ui_us"] = Median(ui);
  state.counters["meshes"] = static_cast<double>(last.meshes.size());
  state.counters["sprites"] = static_cast<double>(last.sprites.size());
  state.counters["batches"] = static_cast<double>(last.staticBatches.size());
  state.counters["ui_batches"] = static_cast<double>(last.ui.batches.size());
  state.counters["zombies"] = static_cast<double>(stage.LiveZombies());
  // The low 48 bits, exact in a double.
  state.counters["frames_hash"] = static_cast<double>(hash.h & 0xffffffffffffull);
}
BENCHMARK(BM_BattleCollect)->Arg(30)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace
