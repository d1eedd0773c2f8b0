/*
 * Builds a small scene under one root object and reports how far it has run. The constructor
 * creates the objects, a repeating timer and a coroutine; those two write their progress into a
 * stats component on the root. The dump section and Summary read the counters back through an
 * object reference, together with the yaw of the root's child 0. The boxes therefore have to be
 * created before the ground, camera and light, or the yaw would come from something that does not
 * spin.
 */
#include "app/demo_scene.h"

#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/scene3d/camera.h"
#include "engine/scene3d/renderables.h"

namespace holdout {
namespace {

class DemoSpinner final : public engine::Component {
 public:
  // Scaling by the frame time gives 90 degrees per second at any frame rate: a frame of 0.5 s
  // turns the box by 45.
  void Update() override { transform().Rotate({0.f, 90.f * engine::Time::deltaTime(), 0.f}); }
};

// Counters kept on the demo's root object, so the timer and routine never outlive them.
class DemoStats final : public engine::Component {
 public:
  int repeats = 0;
  int ticks = 0;
  std::vector<int> rolls;  // one draw of the seeded random source per timer call
};

// Counts before it waits, so the third step comes about two seconds after the first and the last
// wait only delays the end. The pointer is used again after each wait, so the counter has to
// outlive the routine.
engine::Routine Countdown(int* ticks) {
  for (int i = 0; i < 3; ++i) {
    ++*ticks;
    co_await engine::WaitForSeconds{1.0};
  }
}

}  // namespace

DemoScene::DemoScene(engine::World& world) : world_(world) {
  engine::GameObject* root = world.CreateObject("DemoRoot");
  root_ = engine::ObjectRef(root);
  auto* stats = root->AddComponent<DemoStats>();
  // A dusk view of five spinning boxes on a ground plane, for windowed runs.
  const engine::vec4 colours[5] = {{0.95f, 0.67f, 0.24f, 1.f},
                                   {0.75f, 0.2f, 0.2f, 1.f},
                                   {0.35f, 0.55f, 0.4f, 1.f},
                                   {0.4f, 0.45f, 0.6f, 1.f},
                                   {0.8f, 0.8f, 0.75f, 1.f}};
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* box = world.CreateObject("Spinner" + std::to_string(i), root);
    box->AddComponent<DemoSpinner>();
    // Centres the row on x = 0: box 0 sits at -3.2, box 2 at 0 and box 4 at 3.2.
    box->transform().localPosition = {-3.2f + 1.6f * static_cast<float>(i), 0.6f, 6.f};
    box->transform().localScale = engine::vec3(0.9f);
    box->AddComponent<engine::MeshRenderer>()->color = colours[i];
  }
  engine::GameObject* ground = world.CreateObject("Ground", root);
  ground->transform().localScale = {40.f, 1.f, 40.f};
  auto* plane = ground->AddComponent<engine::MeshRenderer>();
  plane->kind = engine::PrimitiveKind::Plane;
  plane->color = {0.3f, 0.28f, 0.27f, 1.f};
  engine::GameObject* eye = world.CreateObject("DemoCamera", root);
  eye->transform().localPosition = {0.f, 3.f, -7.f};
  eye->transform().localEulerAngles = {12.f, 0.f, 0.f};
  eye->AddComponent<engine::Camera>();
  engine::GameObject* sun = world.CreateObject("DemoLight", root);
  sun->transform().localEulerAngles = {50.f, -30.f, 0.f};
  sun->AddComponent<engine::Light>();
  // The callback holds a bare pointer to the stats, so root_ is passed along to tie the timer to
  // the object that owns them.
  world.timers().Repeat(
      0.5,
      [stats] {
        ++stats->repeats;
        stats->rolls.push_back(engine::Random::Int(0, 1000));
      },
      root_);
  stats->StartCoroutine(Countdown(&stats->ticks));
  // A copy of the reference is captured instead of `this`, because the section may be called after
  // the DemoScene handle is gone.
  const engine::ObjectRef ref = root_;
  world.RegisterDumpSection("demo", [ref] {
    nlohmann::ordered_json j;
    engine::GameObject* r = ref.get();
    auto* st = r ? r->GetComponent<DemoStats>() : nullptr;
    // Without the root or its stats the section is a default json value, which is null, not an
    // object of zeros.
    if (!st) return j;
    j["timerCalls"] = st->repeats;
    j["routineSteps"] = st->ticks;
    j["rolls"] = st->rolls;
    j["yaw"] = r->childCount() > 0 ? r->GetChild(0)->transform().localEulerAngles.y : 0.f;
    return j;
  });
}

std::string DemoScene::Summary() const {
  float yaw = 0;
  int repeats = 0, ticks = 0;
  // If the root is gone the zeros above stand, and the line still reports the world's own figures.
  if (engine::GameObject* root = root_.get()) {
    if (root->childCount() > 0) yaw = root->GetChild(0)->transform().localEulerAngles.y;
    if (auto* stats = root->GetComponent<DemoStats>()) {
      repeats = stats->repeats;
      ticks = stats->ticks;
    }
  }
  char line[256];
  std::snprintf(line, sizeof line,
                "demo: %lld frames, %.2f s of game time, %zu objects, %d timer calls, %d routine steps, yaw %.1f",
                static_cast<long long>(world_.frameCount()), world_.time(), world_.objectCount(), repeats, ticks,
                static_cast<double>(yaw));
  return line;
}

}  // namespace holdout
