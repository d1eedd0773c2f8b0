// A walking zombie steps along its own forward axis by its row's speed in frame time,
// exactly as moving its transform by hand would: as a root and under a turned parent,
// through turns and changes of frame time.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "battle/ZombieRuntime.h"
#include "data/ConfigRows.h"
#include "engine/core/game_object.h"
#include "test_world.h"

namespace {

using holdout::testing::TestWorld;

struct WalkCase {
  const char* what;
  bool parented;
  // Frames 0..n-1: the frame time, and whether the zombie (and its twin) turn first.
  double (*frameTime)(int frame);
  bool (*turnsAt)(int frame);
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

class ZombieWalk : public TestWorld, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(ZombieWalk, StepsAsTranslatingByHandDoes) {
  const WalkCase& c = GetParam();
  engine::GameObject* parent = world().CreateObject("Lane");
  parent->transform().localPosition = {3.f, 0.f, -2.f};
  parent->transform().localEulerAngles = {0.f, 30.f, 0.f};
  auto make = [&](const char* name) {
    engine::GameObject* o = world().CreateObject(name, c.parented ? parent : nullptr);
    o->transform().localPosition = {0.25f, 0.f, 40.f};
    o->transform().localEulerAngles = {0.f, 197.f, 0.f};
    return o;
  };
  engine::GameObject* walker = make("walker");
  engine::GameObject* twin = make("twin");
  auto* z = walker->AddComponent<holdout::ZombieRuntime>();
  z->owner = walker;
  auto row = std::make_shared<holdout::ZombieConfig>();
  row->speed = 1.37f;
  z->config = row;
  z->canWalk = true;
  Step();  // its Start
  twin->transform().localPosition = walker->transform().localPosition;
  for (int f = 0; f < 40; ++f) {
    if (c.turnsAt(f))
      for (engine::GameObject* o : {walker, twin}) o->transform().localEulerAngles.y += 11.f;
    const double dt = c.frameTime(f);
    world().Frame(dt);
    twin->transform().Translate({0.f, 0.f, row->speed * static_cast<float>(dt)});
    ASSERT_EQ(walker->transform().localPosition, twin->transform().localPosition) << "frame " << f;
  }
  EXPECT_GT(glm::length(walker->transform().localPosition - engine::vec3{0.25f, 0.f, 40.f}), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Battle, ZombieWalk,
    ::testing::Values(WalkCase{"root", false, [](int) { return 1.0 / 60.0; }, [](int) { return false; }},
                      WalkCase{"parented", true, [](int) { return 1.0 / 60.0; }, [](int) { return false; }},
                      WalkCase{"turning", false, [](int) { return 1.0 / 60.0; }, [](int f) { return f % 7 == 3; }},
                      WalkCase{"uneven_frames", false, [](int f) { return f % 3 == 0 ? 1.0 / 30.0 : 1.0 / 60.0; },
                               [](int) { return false; }},
                      WalkCase{"parented_turning", true, [](int f) { return f % 2 ? 1.0 / 45.0 : 1.0 / 60.0; },
                               [](int f) { return f == 10; }}),
    [](const ::testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.what); });

}  // namespace
