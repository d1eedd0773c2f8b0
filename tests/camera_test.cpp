// Camera projection, screen rays, the main camera, and the renderable descriptions
// that templates configure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/scene3d/camera.h"
#include "engine/scene3d/renderables.h"
#include "test_world.h"

namespace {

using engine::Camera;
using engine::vec2;
using engine::vec3;
using holdout::testing::TestWorld;

class CameraTest : public TestWorld {
 protected:
  // The object belongs to the world and stays there until it is destroyed, so cameras made one
  // after another in a test exist side by side.
  Camera* MakeCamera(vec3 pos, vec3 euler, float fov = 60.f) {
    auto* obj = world().CreateObject("Main Camera");
    obj->transform().localPosition = pos;
    obj->transform().localEulerAngles = euler;
    auto* cam = obj->AddComponent<Camera>();
    cam->fieldOfView = fov;
    return cam;
  }
};

struct RoundTripCase {
  const char* name;
  vec3 position;
  vec3 euler;
  float fov;
  glm::ivec2 screen;
  vec2 pixel;
  // Distance along the ray, whose direction has length 1. Away from the centre of the screen it is
  // greater than the depth WorldToScreenPoint returns in z, which is why z is merely checked to be
  // positive.
  float depth;
};

TEST_F(CameraTest, ScreenPointToRayThenWorldToScreenPointReturnsThePixel) {
  const RoundTripCase cases[] = {
      {"centre", {0, 0, 0}, {0, 0, 0}, 60, {640, 1136}, {320, 568}, 10},
      {"bottom-left corner", {0, 1, 6}, {0, 0, 0}, 60, {640, 1136}, {0, 0}, 25},
      {"pitched and turned", {3, 2, -4}, {12.5f, 190, 0}, 45, {640, 1136}, {500, 100}, 300},
      {"rolled landscape", {-7, 0.5f, 2}, {-20, -35, 15}, 70, {1920, 1080}, {1800, 40}, 2},
      {"off-centre near", {0, 0, 0}, {5, 0, 0}, 60, {640, 1136}, {10, 1100}, 0.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen size is set before the ray is made, since both conversions depend on it.
    world().input().SetScreenSize(c.screen);
    Camera* cam = MakeCamera(c.position, c.euler, c.fov);
    const engine::Ray ray = cam->ScreenPointToRay(c.pixel);
    EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
    const vec3 screen = cam->WorldToScreenPoint(ray.GetPoint(c.depth));
    // The tolerance grows with the resolution: 0.002 pixels at a width of 640, 0.006 at 1920.
    EXPECT_NEAR(screen.x, c.pixel.x, 2e-3f * c.screen.x / 640.f);
    EXPECT_NEAR(screen.y, c.pixel.y, 2e-3f * c.screen.y / 1136.f);
    EXPECT_GT(screen.z, 0.f);
    // Destroyed at the end of each round, so the next case starts without the previous camera.
    world().DestroyImmediate(cam->gameObject());
  }
}

TEST_F(CameraTest, ScreenOriginIsBottomLeftAndDepthRunsAlongTheView) {
  Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
  // Up and right on screen are up and right in the world for an unrotated camera.
  const vec3 above = cam->WorldToScreenPoint({0, 1, 10});
  // 568 is half of the height 1136 and 320 half of the width 640: the centre of the screen, where
  // the view axis lands.
  EXPECT_GT(above.y, 568.f);
  EXPECT_NEAR(above.x, 320.f, 1e-3f);
  EXPECT_NEAR(above.z, 10.f, 1e-5f);
  const vec3 right = cam->WorldToScreenPoint({1, 0, 10});
  EXPECT_GT(right.x, 320.f);
  // The top edge of the screen is half the vertical field of view above the axis.
  const engine::Ray top = cam->ScreenPointToRay({320, 1136});
  // The view runs along +Z, so atan2(y, z) is the angle above the axis: half of the default 60
  // degrees.
  EXPECT_NEAR(glm::degrees(std::atan2(top.direction.y, top.direction.z)), 30.f, 1e-3f);
  // A camera turned right by 90 degrees looks along +X.
  cam->transform().localEulerAngles = {0, 90, 0};
  const engine::Ray ahead = cam->ScreenPointToRay({320, 568});
  EXPECT_NEAR(ahead.direction.x, 1.f, 1e-5f);
  // A point behind the camera has negative depth.
  EXPECT_LT(cam->WorldToScreenPoint({-5, 0, 0}).z, 0.f);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithWorldToScreenPoint) {
  Camera* cam = MakeCamera({1, 2, 3}, {10, 30, 0});
  const vec3 p{4, 1, 20};
  // Read from right to left: world to camera first, then projection. Dividing by w brings the
  // visible range to -1..1, and (ndc + 1) / 2 times the screen size turns that into pixels, so 0
  // becomes 320 across.
  const glm::vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * glm::vec4(p, 1);
  const vec2 ndc = vec2(clip) / clip.w;
  const vec3 screen = cam->WorldToScreenPoint(p);
  EXPECT_NEAR((ndc.x + 1) * 0.5f * 640, screen.x, 1e-2f);
  EXPECT_NEAR((ndc.y + 1) * 0.5f * 1136, screen.y, 1e-2f);
}

TEST_F(CameraTest, MainIsTheTaggedOrFirstActiveEnabledCamera) {
  // With no camera in the world the result is null, not a default one.
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera* a = MakeCamera({}, {});
  Camera* b = MakeCamera({}, {});
  EXPECT_EQ(Camera::Main(), a);
  // An inactive object and a disabled component are separate reasons to be passed over, so both
  // are tried. Once a is back in order it takes precedence again, being the first made.
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), b);
  a->gameObject()->SetActive(true);
  a->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), b);
  a->SetEnabled(true);
  Camera* c = MakeCamera({}, {});
  // The tag outranks the order of creation: c is the newest of the three and still wins.
  c->tagMain = true;
  EXPECT_EQ(Camera::Main(), c);
  // Destroyed cameras must drop out of the search at once. With c and a gone, b is the one left.
  world().DestroyImmediate(c->gameObject());
  world().DestroyImmediate(a->gameObject());
  EXPECT_EQ(Camera::Main(), b);
}

TEST_F(CameraTest, TemplateSettingsConfigureRenderables) {
  auto* obj = world().CreateObject("Thing");
  // AddComponentByName hands back a general component, so the cast relies on the name and the type
  // matching.
  auto* mesh = static_cast<engine::MeshRenderer*>(obj->AddComponentByName("MeshRenderer"));
  ASSERT_NE(mesh, nullptr);
  mesh->Configure(nlohmann::json{{"kind", "Capsule"}, {"color", "#F1AB3C"}, {"emissive", true}});
  EXPECT_EQ(mesh->kind, engine::PrimitiveKind::Capsule);
  // 0xF1 is 241, and 241 / 255 is about 0.945: colour channels are stored from 0 to 1.
  EXPECT_NEAR(mesh->color.x, 0xF1 / 255.f, 1e-4f);
  EXPECT_TRUE(mesh->emissive);
  // An unknown kind falls back to Box, replacing the Capsule set before instead of leaving it in
  // place.
  mesh->Configure(nlohmann::json{{"kind", "Teapot"}});
  EXPECT_EQ(mesh->kind, engine::PrimitiveKind::Box);

  auto* cam = static_cast<Camera*>(obj->AddComponentByName("Camera"));
  cam->Configure(nlohmann::json{{"fieldOfView", 40}, {"nearClipPlane", 0.1}, {"main", true}});
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40.f);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.1f);
  EXPECT_TRUE(cam->tagMain);

  auto* rs = world().CreateObject("Lighting");
  // Configuring the component on an inactive object must leave the shared settings alone, so
  // fogEnd still reads its default of 120. The values take effect when the object is activated.
  rs->SetActive(false);
  rs->AddComponentByName("RenderSettings")->Configure(nlohmann::json{{"fogStart", 5}, {"fogEnd", 50}});
  EXPECT_FLOAT_EQ(engine::RenderSettings::Get().fogEnd, 120.f);
  rs->SetActive(true);
  EXPECT_FLOAT_EQ(engine::RenderSettings::Get().fogStart, 5.f);
  EXPECT_FLOAT_EQ(engine::RenderSettings::Get().fogEnd, 50.f);
}

TEST_F(CameraTest, RenderSettingsResetWithTheWorld) {
  // Changes the shared settings directly, with no component involved, so nothing but the restart
  // can bring the default back.
  engine::RenderSettings::Get().fogEnd = 7.f;
  Restart();
  EXPECT_FLOAT_EQ(engine::RenderSettings::Get().fogEnd, 120.f);
}

TEST_F(CameraTest, ParticlesRestartOnActivationFromWhereTheObjectIs) {
  auto* obj = world().CreateObject("Sparks");
  // Inactive before the emitter is added, so the effect cannot start before it is configured and
  // placed.
  obj->SetActive(false);
  auto* fx = obj->AddComponent<engine::ParticleEmitter>();
  fx->Configure(nlohmann::json{{"kind", "Sparks"}, {"burst", 12}, {"lifetime", 0.5}, {"lifetimeJitter", 0}});
  EXPECT_TRUE(fx->particles().empty());
  obj->SetActive(true);
  // Moved into place after activation, as pooled sparks are: the burst leaves from here.
  obj->transform().localPosition = {5, 1, 20};
  // The burst leaves at the step, not inside SetActive, so it uses the position set in between.
  Step();
  ASSERT_EQ(fx->particles().size(), 12u);
  for (const auto& p : fx->particles()) EXPECT_EQ(p.position, vec3(5, 1, 20));
  // A copy, since the emitter's own particles move on with the steps that follow.
  const auto born = fx->particles();
  // Six steps of 1/60 second are 0.1 second, so gravity takes 0.98 off each upward speed.
  Step(6);
  const auto first = fx->particles();
  ASSERT_EQ(first.size(), 12u);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(first[i].velocity.y, born[i].velocity.y - 9.8f * 0.1f, 1e-4f);  // gravity pulls down
    EXPECT_LT(first[i].size, born[i].size);
  }
  // Together with the steps before, this passes the lifetime of 0.5 seconds, which no jitter
  // stretches.
  StepSeconds(0.5);
  EXPECT_TRUE(fx->particles().empty());
  EXPECT_FALSE(fx->isAlive());
  // Reactivating replays the effect from its start.
  obj->SetActive(false);
  obj->SetActive(true);
  // The emitter already counts as alive between activation and the step that throws the burst,
  // when there may be no particle yet. Code that waits for an effect to end would otherwise give
  // up too early.
  EXPECT_TRUE(fx->isAlive());
  Step();
  EXPECT_EQ(fx->particles().size(), 12u);
}

TEST_F(CameraTest, AnEffectLooksTheSameInEveryRun) {
  // Ten steps of a fresh explosion, returning the positions. The second run follows a restart of
  // the world, so both begin from the same state.
  auto run = [&] {
    auto* obj = world().CreateObject("Boom");
    obj->AddComponent<engine::ParticleEmitter>()->Configure(nlohmann::json{{"kind", "Explosion"}});
    Step(10);
    std::vector<vec3> out;
    for (const auto& p : obj->GetComponent<engine::ParticleEmitter>()->particles()) out.push_back(p.position);
    return out;
  };
  const auto first = run();
  ASSERT_EQ(first.size(), 40u);
  // Without this, particles all lying at one point would make the comparison of the two runs
  // meaningless.
  EXPECT_NE(first[0], first[1]);
  Restart();
  // The comparison is exact, with no tolerance: a repeated run has to give the very same floats.
  EXPECT_EQ(run(), first);
}

TEST_F(CameraTest, ParticleStreamDoesNotDisturbTheEngineRandomSource) {
  const std::uint32_t expected = [] {
    engine::Random::Seed(99);
    return engine::Random::NextU32();
  }();
  // Seeded again, because reading the expected number has already advanced the source. A single
  // draw by the emitter would then shift the next number.
  engine::Random::Seed(99);
  auto* obj = world().CreateObject("Boom");
  obj->AddComponent<engine::ParticleEmitter>()->Configure(nlohmann::json{{"kind", "Explosion"}});
  // Switching off and on replays the effect, so a restart is covered as well as the first play.
  obj->SetActive(false);
  obj->SetActive(true);
  Step(3);
  EXPECT_EQ(engine::Random::NextU32(), expected);
}

// A burst that emits no more lets its particles go as their time comes: whatever is
// read in between shows exactly the survivors, oldest first, as thrown.
TEST_F(CameraTest, ABurstShowsExactlyItsSurvivorsAsTheyGo) {
  auto* fx = world().CreateObject("Sparks")->AddComponent<engine::ParticleEmitter>();
  // The strong jitter spreads the deaths over many frames, so the list is read while it is partly
  // emptied and not just full or empty.
  fx->Configure(nlohmann::json{{"kind", "Sparks"}, {"burst", 24}, {"lifetime", 0.5}, {"lifetimeJitter", 0.9}});
  Step();
  // A copy of the burst as thrown. The expected survivors of each later frame are worked out from
  // it.
  const std::vector<engine::Particle> thrown = fx->particles();
  ASSERT_EQ(thrown.size(), 24u);
  for (int frame = 1; frame <= 60; ++frame) {
    Step();
    std::vector<const engine::Particle*> left;
    bool close = false;  // a death this near the step is the clock's rounding to call
    for (const engine::Particle& p : thrown) {
      // What is left of the life is the lifetime less the age at the copy and the time since. A
      // life of 0.5 copied at age 0 has 1/60 second left at frame 29 and nothing at frame 30.
      const float remains = p.lifetime - p.age - static_cast<float>(frame) / 60.f;
      close = close || std::abs(remains) < 1e-3f;
      if (remains > 0.f) left.push_back(&p);
    }
    // The whole frame is skipped, because one doubtful death changes the expected size and shifts
    // the entries after it.
    if (close) continue;
    const auto& now = fx->particles();
    ASSERT_EQ(now.size(), left.size()) << "frame " << frame;
    EXPECT_EQ(fx->count(), left.size());
    for (size_t i = 0; i < now.size(); ++i) {
      // The jittered lifetime serves as a particle's mark: equal values at equal places show that
      // the right ones survived and kept their order.
      EXPECT_EQ(now[i].lifetime, left[i]->lifetime) << "frame " << frame << ", particle " << i;
      EXPECT_EQ(now[i].velocity.x, left[i]->velocity.x);
    }
  }
  // The sixty frames make one second, longer than any life in this burst.
  EXPECT_EQ(fx->count(), 0u);
  EXPECT_FALSE(fx->isAlive());
}

TEST_F(CameraTest, LoopingEmitterKeepsARateWithinItsCap) {
  auto* obj = world().CreateObject("Fire");
  auto* fx = obj->AddComponent<engine::ParticleEmitter>();
  fx->Configure(nlohmann::json{{"kind", "Fire"}, {"rate", 60}, {"lifetime", 10}, {"maxParticles", 50}});
  fx->Play();
  StepSeconds(0.5);
  // Half a second at 60 a second gives about 30, with room for one particle either way at the
  // step's edge.
  EXPECT_NEAR(static_cast<double>(fx->particles().size()), 30.0, 1.0);
  StepSeconds(2);
  // Without the cap there would be about 150 after 2.5 seconds, as none of them reaches its life
  // of 10 seconds. The emitter stays on while full.
  EXPECT_EQ(fx->particles().size(), 50u);
  EXPECT_TRUE(fx->isEmitting());
}

// Particles are kept as their throw and worked out from their age: a spark thrown
// straight up tops out where a ball would, a long-burning fire keeps its particles
// young and its count steady after ten minutes and more, and with jittered lives the
// survivors stay oldest first.
TEST_F(CameraTest, ParticlesFlyAsThrownAndLongFiresStaySteady) {
  auto* up = world().CreateObject("Up")->AddComponent<engine::ParticleEmitter>();
  up->Configure(nlohmann::json{{"kind", "Sparks"},
                               {"burst", 1},
                               {"spread", 0},
                               {"worldUp", true},
                               {"speed", 4.9},
                               {"gravity", -9.8},
                               {"lifetime", 2},
                               {"lifetimeJitter", 0}});
  Step();
  ASSERT_EQ(up->particles().size(), 1u);
  const float speed = up->particles()[0].velocity.y;  // 0.6 to 1 times 4.9
  // The climb ends after v / g, at most 4.9 / 9.8 = 0.5 seconds, well within the lifetime of 2.
  // The height reached is v² / 2g, so a full speed of 4.9 would give 1.225.
  StepSeconds(speed / 9.8f);
  const engine::Particle& top = up->particles()[0];
  EXPECT_NEAR(top.position.y, speed * speed / (2 * 9.8f), 0.01f);
  EXPECT_NEAR(top.velocity.y, 0.f, 0.1f);

  auto* fire = world().CreateObject("Fire")->AddComponent<engine::ParticleEmitter>();
  fire->Configure(nlohmann::json{{"kind", "Fire"}, {"rate", 30}, {"lifetime", 1}, {"lifetimeJitter", 0.5}});
  for (double minutes : {0.1, 11.0}) {
    SCOPED_TRACE(minutes);
    // Steps to an absolute time on the world's clock, so what has already passed is taken off: the
    // rounds end at 6 and at 660 seconds.
    StepSeconds(minutes * 60.0 - world().time());
    const auto& ps = fire->particles();
    // A rate of 30 a second times a mean life of 1 second keeps about 30 alive. The wide margin
    // allows for the jitter.
    EXPECT_NEAR(static_cast<double>(ps.size()), 30.0, 10.0);
    for (size_t i = 0; i < ps.size(); ++i) {
      EXPECT_GE(ps[i].age, 0.f);
      EXPECT_LT(ps[i].age, ps[i].lifetime);
      // The longest life is 1 second plus its jitter of one half.
      EXPECT_LE(ps[i].lifetime, 1.5f + 1e-3f);
      if (i > 0) {
        EXPECT_LE(ps[i].age, ps[i - 1].age + 1e-4f) << "oldest first";
      }
    }
  }
}

// The cone follows the spread it has at each emission, also when the spread is changed
// between two.
TEST_F(CameraTest, EachEmissionTakesTheConeItHasThen) {
  auto* obj = world().CreateObject("Muzzle");
  obj->SetActive(false);
  auto* fx = obj->AddComponent<engine::ParticleEmitter>();
  // Without gravity a particle's velocity keeps the direction of its throw, and a life of 5
  // seconds means none dies during the test. Both are needed to read the cone from the particles
  // later.
  fx->Configure(nlohmann::json{{"kind", "Sparks"},
                               {"burst", 0},
                               {"rate", 600},
                               {"loop", true},
                               {"worldUp", true},
                               {"gravity", 0},
                               {"lifetime", 5},
                               {"lifetimeJitter", 0}});
  obj->SetActive(true);
  Step();  // the play's burst, none
  // The number of particles already checked. New ones come at the end and none dies, so those from
  // index `had` on belong to the latest emission.
  size_t had = 0;
  // The spread goes up and then down, so a cone kept from the previous round would be caught both
  // ways: too narrow at 90, too wide at 10.
  for (const float spread : {0.f, 90.f, 10.f}) {
    SCOPED_TRACE(spread);
    fx->settings.spread = spread;
    Step();  // about ten particles at 600 a second
    const auto& ps = fx->particles();
    ASSERT_GT(ps.size(), had);
    float least = 1.f;
    // The y of the unit velocity is the cosine of the angle from straight up, so the smallest y
    // belongs to the particle thrown widest.
    for (size_t i = had; i < ps.size(); ++i) least = std::min(least, glm::normalize(ps[i].velocity).y);
    // For a spread of 10 the edge is cos 10°, about 0.985, and the middle cos 5°, about 0.996. The
    // widest particle must fall between them. At a spread of 0 both are 1, so the second check is
    // left out.
    const float edge = std::cos(glm::radians(spread)), middle = std::cos(glm::radians(spread / 2));
    EXPECT_GE(least, edge - 1e-4f) << "inside the cone";
    if (spread > 0.f) {
      EXPECT_LT(least, middle) << "and across it, not a narrower one";
    }
    had = ps.size();
  }
}

}  // namespace
