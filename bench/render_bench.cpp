// Renderer cost on this machine's GL (Mesa llvmpipe when there is no GPU): the
// showcase frame against a bare clear-and-swap frame at the same size, and the
// showcase's simulation alone (no renderer) as headless frames per second.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <time.h>
#include <unistd.h>

#include "bench/showcase.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/register_engine.h"
#include "engine/render/gles/gles_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

void HermeticSdl() {
  // Mesa's caches go to a folder of this run, removed when the run ends.
  static const struct Home {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("holdout-bench-" + std::to_string(::getpid()));
    Home() { std::filesystem::create_directories(dir); }
    ~Home() {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  } home;
  ::setenv("HOME", home.dir.c_str(), 1);
  ::setenv("MESA_SHADER_CACHE_DIR", (home.dir / "mesa").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home.dir / "cache").c_str(), 1);
}

struct Stage {
  std::unique_ptr<engine::SdlPlatform> platform;
  std::unique_ptr<engine::World> world;
  engine::GlesRenderer* renderer = nullptr;
  std::unique_ptr<engine::showcase::Showcase> showcase;

  explicit Stage(glm::ivec2 size) {
    HermeticSdl();
    engine::Log::Init({engine::LogLevel::Error, {}, false});
    engine::RegisterEngineComponents();
    engine::SdlPlatformOptions o;
    o.size = size;
    o.videoDriver = "offscreen";
    o.hidden = true;
    o.vsync = false;
    std::string why;
    platform = engine::SdlPlatform::Create(o, nullptr, &why);
    if (!platform) return;
    world = std::make_unique<engine::World>(engine::WorldOptions{{}, {}, 7, platform->DrawableSize()});
    engine::SdlPlatform* p = platform.get();
    renderer = &world->AddSystem<engine::GlesRenderer>(*world, [p] {
      p->SwapBuffers();
      glFinish();  // count the frame once the rasteriser has finished it
    });
    showcase = std::make_unique<engine::showcase::Showcase>(*world);
    showcase->Attach(*renderer);
    for (int i = 0; i < 30; ++i) world->Frame(1.0 / 60.0);  // particles under way
  }
  ~Stage() {
    showcase.reset();
    world.reset();
    platform.reset();
  }
  void ClearAndSwap() {
    glClearColor(0.2f, 0.2f, 0.25f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    platform->SwapBuffers();
    glFinish();
  }
};

glm::ivec2 SizeOf(const benchmark::State& state) { return {int(state.range(0)), int(state.range(1))}; }

void BM_ClearAndSwap(benchmark::State& state) {
  Stage stage(SizeOf(state));
  if (!stage.platform) return state.SkipWithError("no GL ES context");
  for (auto _ : state) stage.ClearAndSwap();
}

void BM_ShowcaseFrame(benchmark::State& state) {
  Stage stage(SizeOf(state));
  if (!stage.platform) return state.SkipWithError("no GL ES context");
  for (auto _ : state) stage.world->Frame(1.0 / 60.0);
  state.counters["draws"] = stage.renderer->stats().drawCalls;
  state.counters["instances"] = stage.renderer->stats().meshInstances;
  state.counters["sprites"] = stage.renderer->stats().sprites;
  state.counters["ui_tris"] = stage.renderer->stats().uiTriangles;
  state.counters["ui_draws"] = stage.renderer->stats().uiDraws;
}

// Battery saver: the showcase frame with its 3D scene drawn at half the screen's
// resolution and stretched (UI at full resolution) against the same frame at full
// resolution, alternating frame by frame; medians of the wall time and of the CPU
// time of the whole process (software GL rasterises on threads of its own), the
// nearest thing to energy this machine can measure.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_ShowcaseSceneScale(benchmark::State& state) {
  Stage stage(SizeOf(state));
  if (!stage.platform) return state.SkipWithError("no GL ES context");
  std::vector<double> full, saver, fullCpu, saverCpu;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      stage.renderer->SetSceneScale(1.f);
      const double c0 = ProcessCpuMs();
      const auto t0 = Clock::now();
      stage.world->Frame(1.0 / 60.0);
      const auto t1 = Clock::now();
      const double c1 = ProcessCpuMs();
      stage.renderer->SetSceneScale(0.5f);
      stage.world->Frame(1.0 / 60.0);
      const auto t2 = Clock::now();
      const double c2 = ProcessCpuMs();
      full.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      saver.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      fullCpu.push_back(c1 - c0);
      saverCpu.push_back(c2 - c1);
    }
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double f = median(full), s = median(saver);
  state.counters["full_ms"] = f;
  state.counters["half_ms"] = s;
  state.counters["full_cpu_ms"] = median(fullCpu);
  state.counters["half_cpu_ms"] = median(saverCpu);
}

// Both frames in one run, alternating frame by frame so machine load hits them
// alike; medians, because other jobs on a shared machine make the means jumpy.
void BM_ShowcaseOverClear(benchmark::State& state) {
  Stage stage(SizeOf(state));
  if (!stage.platform) return state.SkipWithError("no GL ES context");
  std::vector<double> clear, scene;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      const auto t0 = Clock::now();
      stage.ClearAndSwap();
      const auto t1 = Clock::now();
      stage.world->Frame(1.0 / 60.0);
      const auto t2 = Clock::now();
      clear.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      scene.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double c = median(clear), f = median(scene);
  state.counters["clear_ms"] = c;
  state.counters["showcase_ms"] = f;
  state.counters["ratio"] = f / c;
}

// One part of the showcase frame at a time (0 sky only, 1 + meshes, 2 + sprites,
// 3 + UI = the whole frame), drawn from a frozen frame, to see where the time goes.
void BM_ShowcaseParts(benchmark::State& state) {
  Stage stage({640, 1136});
  if (!stage.platform) return state.SkipWithError("no GL ES context");
  engine::FrameData full;
  stage.showcase->Collect(*stage.world, full);
  engine::FrameData f = full;
  const int part = int(state.range(0));
  if (part == 9) {  // one opaque quad over the whole screen, nothing else
    f.meshes.clear();
    f.sprites.clear();
    f.ui.batches.clear();
    glm::mat4 m = stage.world->Find("Main Camera")->transform().localToWorldMatrix();
    m = m * glm::mat4(glm::vec4(20, 0, 0, 0), glm::vec4(0, 20, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 0, 2, 1));
    f.meshes.push_back({engine::PrimitiveKind::Quad, m, glm::vec4(1.f), false});
  }
  if (part < 1) f.meshes.clear();
  if (part < 2) f.sprites.clear();
  if (part < 3) f.ui.batches.clear();
  for (auto _ : state) {
    stage.renderer->Draw(f, {640, 1136});
    stage.platform->SwapBuffers();
    glFinish();
  }
}

// The showcase as a headless run steps it: simulation and the frame, no renderer.
void BM_ShowcaseHeadless(benchmark::State& state) {
  engine::Log::Init({engine::LogLevel::Error, {}, false});
  engine::RegisterEngineComponents();
  engine::World world(engine::WorldOptions{{}, {}, 7, {640, 1136}});
  engine::showcase::Showcase scene(world);
  for (auto _ : state) world.Frame(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations());
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// What the renderer asks of the CPU per frame before any GL call.
void BM_ShowcaseCollect(benchmark::State& state) {
  engine::Log::Init({engine::LogLevel::Error, {}, false});
  engine::RegisterEngineComponents();
  engine::World world(engine::WorldOptions{{}, {}, 7, {640, 1136}});
  engine::showcase::Showcase scene(world);
  world.Frame(1.0 / 60.0);
  engine::FrameData frame;
  for (auto _ : state) {
    frame.Clear();
    scene.Collect(world, frame);
    benchmark::DoNotOptimize(frame.meshes.data());
  }
  state.counters["meshes"] = double(frame.meshes.size());
  state.counters["widgets"] = scene.widgetCount();
}

BENCHMARK(BM_ClearAndSwap)->Args({640, 1136})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowcaseFrame)->Args({640, 1136})->Args({1080, 1920})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowcaseSceneScale)
    ->Args({640, 1136})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK(BM_ShowcaseOverClear)
    ->Args({640, 1136})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);
BENCHMARK(BM_ShowcaseParts)->DenseRange(0, 3)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShowcaseHeadless)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowcaseCollect)->Unit(benchmark::kMicrosecond);

}  // namespace
