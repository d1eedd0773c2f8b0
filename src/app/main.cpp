// Until the game's main loop exists, the executable runs the engine's own headless
// smoke scene: a few spinning objects, timers and a routine, and prints a summary.
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace {

class Spinner : public engine::Component {
 public:
  void Update() override { transform().Rotate({0.f, 90.f * engine::Time::deltaTime(), 0.f}); }
};

engine::Routine Countdown(int* ticks) {
  for (int i = 0; i < 3; ++i) {
    ++*ticks;
    co_await engine::WaitForSeconds{1.0};
  }
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  engine::Log::Init({engine::LogLevel::Info, {}, false});
  engine::RegisterEngineComponents();
  engine::World world;
  std::puts("holdout: the game is not assembled yet; running the engine's headless smoke scene");
  auto* root = world.CreateObject("SmokeRoot");
  for (int i = 0; i < 5; ++i) world.CreateObject("Spinner" + std::to_string(i), root)->AddComponent<Spinner>();
  int repeats = 0, ticks = 0;
  world.timers().Repeat(0.5, [&] { ++repeats; });
  root->GetChild(0)->GetComponent<Spinner>()->StartCoroutine(Countdown(&ticks));
  for (int f = 0; f < 180; ++f) world.Frame(1.0 / 60.0);
  std::printf("smoke scene: %lld frames, %.2f s of game time, %zu objects, %d timer calls, %d routine steps, yaw %.1f\n",
              static_cast<long long>(world.frameCount()), world.time(), world.objectCount(), repeats, ticks,
              static_cast<double>(root->GetChild(0)->transform().localEulerAngles.y));
  return 0;
}
