// The battle as the player sees it, rendered offscreen at 640 x 1136 through this
// machine's GL (Mesa llvmpipe when there is no GPU): the chapter's map, 30 zombies
// walking and taking hits with sparks, the gun and the HUD with its damage numbers,
// against a "fill floor" frame (clear, one full-screen textured quad, swap), the
// least a frame that covers every pixel can cost. Both frames alternate in one run;
// the figures are medians.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <cstdlib>
#include <vector>

#include <time.h>

#include "bench/battle_stage.h"
#include "bench/drawn_triangles.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/frame_data.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/ui/draw_list.h"

namespace {

using Clock = std::chrono::steady_clock;
using holdout::bench::BattleStage;

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The one textured quad over the whole screen.
engine::FrameData FillFloor(glm::ivec2 size) {
  engine::FrameData f;
  engine::ui::DrawBatch quad;
  quad.texture = "UI_Image/Common/panel";
  const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
  quad.vertices = {{{0, 0}, {0, 0}, glm::vec4(1)},
                   {{w, 0}, {1, 0}, glm::vec4(1)},
                   {{w, h}, {1, 1}, glm::vec4(1)},
                   {{0, h}, {0, 1}, glm::vec4(1)}};
  quad.indices = {0, 1, 2, 0, 2, 3};
  f.ui.screenSize = size;
  f.ui.batches.push_back(std::move(quad));
  return f;
}

// The battle drawn offscreen through this machine's GL: a hidden window's context, the
// staged battle with `zombies` on the field, a rifle's pace of fire (sparks and numbers
// as a battle shows them), a second of play behind it. Members go in reverse: the
// stage's World before the context it draws with.
struct DrawnBattle {
  static constexpr glm::ivec2 kSize{640, 1136};
  std::unique_ptr<engine::SdlPlatform> platform;
  engine::GlesRenderer* renderer = nullptr;
  std::unique_ptr<BattleStage> stage;
  std::string why;
  std::vector<const engine::GameObject*> owners;  // of the last collected frame's meshes
  // When the renderer's frame began to be collected and when the collection and the
  // UI's draw list were done, on the wall and on the main thread's CPU clock.
  struct Mark {
    Clock::time_point wall;
    double cpu = 0;
    void Now() {
      wall = Clock::now();
      cpu = ThreadCpuMs();
    }
  };
  Mark collectStart, collectEnd, listEnd;

  explicit DrawnBattle(int zombies) {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    engine::SdlPlatformOptions o;
    o.size = kSize;
    o.videoDriver = "offscreen";
    o.hidden = true;
    o.vsync = false;
    platform = engine::SdlPlatform::Create(o, nullptr, &why);
    if (!platform) return;
    engine::SdlPlatform* p = platform.get();
    stage = std::make_unique<BattleStage>([this, p](const engine::WorldOptions& options) {
      engine::WorldOptions sized = options;
      sized.screenSize = p->DrawableSize();
      auto world = std::make_unique<engine::World>(sized);
      renderer = &world->AddSystem<engine::GlesRenderer>(*world, [p] {
        p->SwapBuffers();
        glFinish();  // a frame counts once the rasteriser has finished it
      });
      renderer->SetUiSource([this](engine::World&, engine::ui::DrawList& list) {
        engine::ui::BuildDrawListAll(list);
        listEnd.Now();
      });
      renderer->SetFrameSource([this](engine::World& w, engine::FrameData& frame) {
        collectStart.Now();
        engine::CollectScene(w, frame, &owners);
        collectEnd.Now();
      });
      return world;
    });
    stage->Fill(zombies);
    auto cfg = std::make_shared<holdout::GunConfig>(*stage->gun().gunConfig);
    cfg->fireRate = 0.1f;
    stage->gun().gunConfig = cfg;
    stage->Step(60);
  }
  ~DrawnBattle() { stage.reset(); }
  // The fill floor drawn and finished.
  void DrawFloor(const engine::FrameData& floor) {
    renderer->Draw(floor, kSize);
    platform->SwapBuffers();
    glFinish();
  }
};

void BM_BattleRenderOverFillFloor(benchmark::State& state) {
  DrawnBattle drawn(static_cast<int>(state.range(0)));
  if (!drawn.platform) return state.SkipWithError(("no GL ES context: " + drawn.why).c_str());
  engine::GlesRenderer* renderer = drawn.renderer;
  const engine::FrameData floor = FillFloor(DrawnBattle::kSize);
  std::vector<double> fill, battle;
  // The battle frame's stages: the simulation up to the renderer, the collection, the
  // UI's draw list, then the draw, swap and finish; wall and main-thread CPU.
  constexpr int kStages = 4;
  std::vector<double> stageWall[kStages], stageCpu[kStages];
  double rebuilds = 0, kept = 0, keptMade = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    drawn.DrawFloor(floor);
    const auto t1 = Clock::now();
    const double c1 = ThreadCpuMs();
    drawn.stage->Step();
    const auto t2 = Clock::now();
    const double c2 = ThreadCpuMs();
    const Clock::time_point walls[kStages + 1] = {t1, drawn.collectStart.wall, drawn.collectEnd.wall,
                                                  drawn.listEnd.wall, t2};
    const double cpus[kStages + 1] = {c1, drawn.collectStart.cpu, drawn.collectEnd.cpu, drawn.listEnd.cpu, c2};
    for (int s = 0; s < kStages; ++s) {
      stageWall[s].push_back(std::chrono::duration<double, std::milli>(walls[s + 1] - walls[s]).count());
      stageCpu[s].push_back(cpus[s + 1] - cpus[s]);
    }
    rebuilds += renderer->stats().staticRebuilds;
    kept += renderer->stats().keptMap > 0 ? 1 : 0;
    keptMade += renderer->stats().keptMap == 2 ? 1 : 0;
    fill.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    battle.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  const double f = Median(fill), b = Median(battle);
  state.counters["fill_ms"] = f;
  state.counters["battle_ms"] = b;
  state.counters["ratio"] = b / f;
  state.counters["draws"] = renderer->stats().drawCalls;
  state.counters["instances"] = renderer->stats().meshInstances;
  state.counters["merged"] = renderer->stats().staticMeshes;
  state.counters["ui_tris"] = renderer->stats().uiTriangles;
  state.counters["ui_draws"] = renderer->stats().uiDraws;
  state.counters["ui_atlas_pages"] = renderer->uiAtlasPages();
  state.counters["chunk_rebuilds"] = rebuilds;
  // Frames whose map came from the kept image, and those that made it again.
  state.counters["kept_share"] = kept / static_cast<double>(state.iterations());
  state.counters["kept_made"] = keptMade;
  state.counters["zombies"] = static_cast<double>(drawn.stage->LiveZombies());
  static const char* const kStageNames[kStages] = {"sim", "collect", "list", "draw"};
  for (int s = 0; s < kStages; ++s) {
    state.counters[std::string(kStageNames[s]) + "_ms"] = Median(stageWall[s]);
    state.counters[std::string("cpu_") + kStageNames[s]] = Median(stageCpu[s]);
  }
}

// The drawn battle frame taken apart: the last frame drawn again with only the
// clear, then + meshes, + sprites, + UI (all of it), all of it with the map's static
// batch drawn as instances, with the map drawn directly instead of from its kept
// image, and with that image made again first, each alternating with the fill floor
// in one run. Counters: each part's median wall time over the fill floor's, and
// the main thread's CPU per part (llvmpipe shades vertices and bins there; its raster
// threads fill afterwards).
void BM_BattleRenderParts(benchmark::State& state) {
  DrawnBattle drawn(static_cast<int>(state.range(0)));
  if (!drawn.platform) return state.SkipWithError(("no GL ES context: " + drawn.why).c_str());
  engine::GlesRenderer* renderer = drawn.renderer;
  const glm::ivec2 size = DrawnBattle::kSize;
  const engine::FrameData floor = FillFloor(size);
  // clear, + meshes, + sprites, + UI; then the whole frame with the map's merged
  // meshes handed over as instances instead (the same pixels); then the whole frame
  // twice more, its map drawn directly and made again into the kept image.
  constexpr int kParts = 7;
  constexpr int kDirect = 5, kRemade = 6;
  std::vector<engine::FrameData> parts(kParts, renderer->lastFrame());
  for (int part = 0; part < 3; ++part) {
    if (part < 1) {
      parts[size_t(part)].meshes.clear();
      parts[size_t(part)].staticBatches.clear();
    }
    if (part < 2) parts[size_t(part)].sprites.clear();
    parts[size_t(part)].ui.batches.clear();
  }
  engine::FrameData& unmerged = parts[4];
  for (const engine::StaticBatchDraw& b : unmerged.staticBatches)
    for (size_t i = 0; i < b.live.size(); ++i)
      if (b.live[i]) {
        const engine::StaticMeshRecord& r = b.set->meshes[i];
        unmerged.meshes.push_back({r.kind, r.world, r.color, r.emissive});
      }
  unmerged.staticBatches.clear();
  std::vector<double> fill, wall[kParts], cpu[kParts];
  auto draw = [&](const engine::FrameData& f, std::vector<double>* w, std::vector<double>* c) {
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    renderer->Draw(f, size);
    drawn.platform->SwapBuffers();
    glFinish();
    w->push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    if (c) c->push_back(ThreadCpuMs() - c0);
  };
  for (auto _ : state) {
    for (int part = 0; part < kParts; ++part) {
      draw(floor, &fill, nullptr);
      renderer->SetKeptMap(part != kDirect);
      if (part == kRemade) renderer->SetKeptMapTurn(engine::GlesRenderer::kKeptYaw, engine::GlesRenderer::kKeptPitch);
      draw(parts[size_t(part)], &wall[part], &cpu[part]);
    }
  }
  const double f = Median(fill);
  state.counters["fill_ms"] = f;
  state.counters["instances"] = renderer->stats().meshInstances;
  state.counters["merged"] = renderer->stats().staticMeshes;
  static const char* const kNames[kParts] = {"clear",       "meshes",    "sprites",  "ui",
                                             "ui_unmerged", "ui_direct", "ui_remade"};
  for (int part = 0; part < kParts; ++part) {
    state.counters[std::string("x_") + kNames[part]] = Median(wall[part]) / f;
    state.counters[std::string("cpu_") + kNames[part]] = Median(cpu[part]);
  }
}
// What a mesh belongs to, for the triangle counts.
std::string Category(const engine::GameObject* o) {
  const engine::GameObject* root = o;
  for (const engine::GameObject* p = o; p; p = p->parent()) {
    if (p->GetComponent<holdout::ZombieRuntime>()) return "zombies";
    root = p;
  }
  const std::string& name = root->name();
  if (name.rfind("Map_", 0) == 0) return "map";
  if (name.rfind("Main", 0) == 0) return "gun";  // the scene root: the player rig
  return "other " + name;
}

// The drawn battle's triangles facing the camera per frame, by category (near: under
// 25 m along the view), averaged over the frames run; sprites and UI triangles as
// the renderer drew them.
void BM_BattleTriangles(benchmark::State& state) {
  DrawnBattle drawn(static_cast<int>(state.range(0)));
  if (!drawn.platform) return state.SkipWithError(("no GL ES context: " + drawn.why).c_str());
  engine::GlesRenderer* renderer = drawn.renderer;
  holdout::bench::TriangleCounter counter;
  std::map<std::string, double> sums;
  double frames = 0, sprites = 0, spriteTris = 0, octagonTris = 0, ui = 0;
  for (auto _ : state) {
    drawn.stage->Step();
    const auto counts = counter.Count(renderer->lastFrame(), drawn.owners, DrawnBattle::kSize, Category);
    for (const auto& [category, n] : counts) sums[category] += static_cast<double>(n);
    sprites += renderer->stats().sprites;
    spriteTris += renderer->stats().spriteTriangles;
    // What the same sprites cost when every round one was an octagon.
    for (const engine::SpriteDraw& s : renderer->lastFrame().sprites)
      if (s.color.w > 0.f)
        octagonTris += s.shape == engine::SpriteShape::Soft || s.shape == engine::SpriteShape::Flash ? 6 : 2;
    ui += renderer->stats().uiTriangles;
    ++frames;
  }
  double total = 0;
  for (const auto& [category, n] : sums) {
    state.counters["tri " + category] = n / frames;
    total += n / frames;
  }
  state.counters["tri meshes"] = total;
  state.counters["sprites"] = sprites / frames;
  state.counters["sprite_tris"] = spriteTris / frames;
  state.counters["sprite_tris_all_octagons"] = octagonTris / frames;
  state.counters["ui_tris"] = ui / frames;
}
BENCHMARK(BM_BattleTriangles)->Arg(0)->Arg(30)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_BattleRenderParts)->Arg(0)->Arg(30)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_BattleRenderOverFillFloor)->Arg(0)->Arg(30)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
