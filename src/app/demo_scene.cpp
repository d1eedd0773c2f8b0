#include "app/demo_scene.h"

#include <cstdio>
#include <vector>

#include "engine/core/random.h"

namespace holdout {
namespace {

class DemoSpinner : public engine::Component {
 public:
  void Update() override { transform().Rotate({0.f, 90.f * engine::Time::deltaTime(), 0.f}); }
};

// Counters kept on the demo's root object, so the timer and routine never outlive them.
class DemoStats : public engine::Component {
 public:
  int repeats = 0;
  int ticks = 0;
  std::vector<int> rolls;  // one draw of the seeded random source per timer call
};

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
  for (int i = 0; i < 5; ++i) world.CreateObject("Spinner" + std::to_string(i), root)->AddComponent<DemoSpinner>();
  world.timers().Repeat(
      0.5,
      [stats] {
        ++stats->repeats;
        stats->rolls.push_back(engine::Random::Int(0, 1000));
      },
      root_);
  stats->StartCoroutine(Countdown(&stats->ticks));
  const engine::ObjectRef ref = root_;
  world.RegisterDumpSection("demo", [ref] {
    nlohmann::ordered_json j;
    engine::GameObject* r = ref.get();
    auto* st = r ? r->GetComponent<DemoStats>() : nullptr;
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
