// The GLES renderer drawn offscreen and read back: the showcase scene's pixels, each
// primitive, the UI materials and the GL state left behind.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <memory>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "bench/showcase.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/gles/primitive_meshes.h"
#include "engine/render/mesh_detail.h"
#include "engine/resources/resources.h"
#include "engine/scene3d/camera.h"
#include "engine/scene3d/animator.h"
#include "engine/scene3d/lod_group.h"
#include "engine/scene3d/renderables.h"
#include "engine/scene3d/static_batch.h"
#include "engine/ui/ui.h"
#include "sdl_test_env.h"
#include "test_world.h"

namespace {

using engine::FrameData;
using engine::GlesRenderer;
using engine::PrimitiveKind;
using glm::vec3;
using glm::vec4;

struct Rgb {
  float r, g, b;
};

class RenderTest : public ::testing::Test {
 protected:
  static constexpr glm::ivec2 kSize{640, 1136};

  void SetUp() override {
    holdout::testing::UseHermeticSdl();
    engine::Log::Init({engine::LogLevel::Warn, {}, true});
    engine::Log::ClearCapture();
    engine::SdlPlatformOptions o;
    o.size = kSize;
    o.videoDriver = "offscreen";
    o.hidden = true;
    o.vsync = false;
    engine::PlatformError error = engine::PlatformError::None;
    std::string message;
    platform_ = engine::SdlPlatform::Create(o, &error, &message);
    if (!platform_) {
      // Only an environment without any GL driver excuses the renderer tests.
      if (error == engine::PlatformError::NoGlDriver) HOLDOUT_SKIP_WITHOUT_GL(message);
      FAIL() << "offscreen GL ES context failed: " << message;
    }
    ASSERT_EQ(platform_->DrawableSize(), kSize);
    dir_ = holdout::testing::MakeTempDir("render");
    world_ = std::make_unique<engine::World>(engine::WorldOptions{{}, {}, 7, kSize});
    renderer_ = &world_->AddSystem<GlesRenderer>(*world_, [p = platform_.get()] { p->SwapBuffers(); });
    ASSERT_TRUE(renderer_->ready());
  }
  void TearDown() override {
    world_.reset();
    platform_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // Draws `frame` and reads it back, top row first.
  std::vector<unsigned char> DrawAndRead(const FrameData& frame) {
    renderer_->Draw(frame, kSize);
    return renderer_->ReadPixels(kSize);
  }
  // Pixel at engine screen coordinates (origin bottom-left), 0..1.
  static Rgb At(const std::vector<unsigned char>& rows, glm::ivec2 size, glm::vec2 p) {
    const int x = std::clamp(int(p.x), 0, size.x - 1);
    const int y = std::clamp(size.y - 1 - int(p.y), 0, size.y - 1);
    const unsigned char* px = &rows[size_t((y * size.x + x) * 4)];
    return {px[0] / 255.f, px[1] / 255.f, px[2] / 255.f};
  }
  static float Distance(Rgb a, vec3 b) { return glm::length(vec3(a.r, a.g, a.b) - b); }

  // A camera at the origin looking along +Z, light travelling the same way.
  static FrameData Frontal() {
    FrameData f;
    f.scene = engine::MakeSceneView(glm::mat4(1.f), 60.f, float(kSize.x) / kSize.y, 0.1f, 100.f);
    f.scene.lightDirection = {0, 0, 1};
    f.scene.lightColor = vec3(0.8f);
    f.scene.ambient = vec3(0.2f);
    f.scene.fogStart = f.scene.fogEnd = 0;  // no fog
    f.scene.skyTop = f.scene.skyHorizon = f.scene.skyBottom = {0.f, 0.f, 1.f};
    return f;
  }

  std::unique_ptr<engine::SdlPlatform> platform_;
  std::unique_ptr<engine::World> world_;
  GlesRenderer* renderer_ = nullptr;
  std::filesystem::path dir_;
};

TEST_F(RenderTest, ShowcaseScreenshotShowsSkyGroundFiguresAndText) {
  engine::showcase::Showcase scene(*world_);
  scene.Attach(*renderer_);
  // Park one figure where no widget covers it, facing the camera.
  const engine::showcase::FigureInfo& figure = scene.figures()[0];
  for (int i = 0; i < 90; ++i) {
    figure.root->transform().localPosition = {0.f, 0.f, 4.f};
    figure.root->transform().localEulerAngles = {0.f, 180.f, 0.f};
    world_->Frame(1.0 / 60.0);
  }
  EXPECT_GT(renderer_->stats().meshInstances, 30 * 8);
  EXPECT_GT(renderer_->stats().sprites, 20);

  const std::filesystem::path png = dir_ / "showcase.png";
  ASSERT_TRUE(renderer_->SaveScreenshot(png));
  if (const char* keep = std::getenv("HOLDOUT_KEEP_SCREENSHOTS")) {
    std::error_code ec;
    std::filesystem::copy_file(png, std::filesystem::path(keep) / "showcase.png",
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  int w = 0, h = 0, comp = 0;
  unsigned char* data = stbi_load(png.c_str(), &w, &h, &comp, 4);
  ASSERT_NE(data, nullptr);
  std::vector<unsigned char> rows(data, data + size_t(w) * h * 4);
  stbi_image_free(data);
  ASSERT_EQ(glm::ivec2(w, h), kSize);

  const engine::FrameData& frame = renderer_->lastFrame();
  const engine::SceneView& view = frame.scene;
  ASSERT_NE(engine::ui::Canvas::Main(), nullptr);
  const engine::ui::CanvasSpace space = engine::ui::Canvas::Main()->space();
  auto layout = [&](float x, float y) { return space.ToScreen({x, y}); };

  // Sky just under the top bar: between the horizon and the zenith colours.
  const Rgb sky = At(rows, kSize, layout(320, 1045));
  for (int c = 0; c < 3; ++c) {
    const float v = (&sky.r)[c];
    EXPECT_GE(v, std::min(view.skyTop[c], view.skyHorizon[c]) - 0.03f) << "channel " << c;
    EXPECT_LE(v, std::max(view.skyTop[c], view.skyHorizon[c]) + 0.08f) << "channel " << c;
  }
  EXPECT_GT(sky.b, sky.g) << "the upper sky is dusk blue";

  // Ground on the left verge near the camera: the lit, fogged ground colour there.
  const glm::vec2 groundPixel = layout(250, 330);
  const glm::mat4 invViewProj = glm::inverse(view.projection * view.view);
  const glm::vec2 ndc = groundPixel / glm::vec2(kSize) * 2.f - 1.f;
  glm::vec4 far = invViewProj * glm::vec4(ndc, 1.f, 1.f);
  const vec3 dir = glm::normalize(vec3(far) / far.w - view.eye);
  ASSERT_LT(dir.y, 0.f);
  const vec3 hit = view.eye + dir * (-view.eye.y / dir.y);
  const vec3 albedo(0.36f, 0.33f, 0.3f);  // the road surface
  const vec3 lit = albedo * (view.ambient + view.lightColor * std::max(0.f, -view.lightDirection.y));
  const float fog =
      std::clamp((glm::distance(hit, view.eye) - view.fogStart) / (view.fogEnd - view.fogStart), 0.f, 1.f);
  EXPECT_LT(Distance(At(rows, kSize, groundPixel), glm::mix(lit, view.fogColor, fog)), 0.06f);

  // The parked figure's shirt where its torso stands.
  const vec3 torso = figure.torso->transform().position();
  const vec3 onScreen = engine::ProjectToScreen(view, torso, kSize);
  ASSERT_GT(onScreen.z, 0.f);
  const Rgb shirtPixel = At(rows, kSize, {onScreen.x, onScreen.y});
  const vec3 shirt(figure.shirt);
  const vec3 expectedShirt = shirt * (view.ambient + view.lightColor * std::max(0.f, view.lightDirection.z));
  EXPECT_LT(Distance(shirtPixel, expectedShirt), 0.12f);
  EXPECT_GT(Distance(shirtPixel, glm::mix(lit, view.fogColor, fog)), 0.12f) << "not the ground";

  // The fire burning on the barrel: bright orange just above where it is emitted.
  engine::GameObject* fire = world_->Find("Fire");
  ASSERT_NE(fire, nullptr);
  const vec3 flame = engine::ProjectToScreen(view, fire->transform().position() + vec3(0, 0.3f, 0), kSize);
  int flamePixels = 0;
  for (int dy = -15; dy <= 15; ++dy)
    for (int dx = -8; dx <= 8; ++dx) {
      const Rgb p = At(rows, kSize, {flame.x + dx, flame.y + dy});
      flamePixels += p.r > 0.9f && p.g > 0.45f && p.b < 0.5f;
    }
  EXPECT_GT(flamePixels, 20) << "fire particles at " << flame.x << ", " << flame.y;

  // The title text: white fill and dark outline inside its box.
  const engine::Rect box = scene.TitleRect();
  int bright = 0, dark = 0, total = 0;
  for (float y = box.y; y < box.y + box.height; y += 1.f)
    for (float x = box.x; x < box.x + box.width; x += 1.f) {
      const Rgb p = At(rows, kSize, {x, y});
      ++total;
      if (p.r > 0.9f && p.g > 0.9f && p.b > 0.9f) ++bright;
      if (p.r < 0.15f && p.g < 0.15f && p.b < 0.15f) ++dark;
    }
  EXPECT_GT(bright, total / 20) << "glyph fill";
  EXPECT_GT(dark, total / 40) << "glyph outline";

  // The top bar panel in its colour, blended over the sky.
  const engine::Rect panel = scene.TopPanelRect();
  const Rgb bar = At(rows, kSize, {panel.x + panel.width * 0.3f, panel.y + panel.height - 6});
  EXPECT_LT(Distance(bar, vec3(engine::showcase::Showcase::kPanelColor)), 0.08f);
  EXPECT_GT(scene.widgetCount(), 250);
}

// Each primitive alone in front of the camera, lit head-on: its face shows the
// material colour (a winding or culling fault shows the dark inside instead).
// The pixel tolerances below are set on Mesa's software rasteriser, which every test
// process asks for (test_world.cpp); a GPU driver would round differently.
// Pixels further apart than a rounding step in any channel.
int DifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  int n = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4)
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(int(a[i + c]) - int(b[i + c])) > 3) {
        ++n;
        break;
      }
  return n;
}

TEST_F(RenderTest, DrawsOnMesasSoftwareRasteriser) {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ASSERT_NE(name, nullptr);
  EXPECT_NE(std::string(name).find("llvmpipe"), std::string::npos) << name;
}

TEST_F(RenderTest, EveryPrimitiveShowsItsLitFrontFace) {
  struct Case {
    const char* name;
    PrimitiveKind kind;
    vec3 euler;
  };
  const Case cases[] = {
      {"box", PrimitiveKind::Box, {0, 0, 0}},
      {"sphere", PrimitiveKind::Sphere, {0, 0, 0}},
      {"capsule", PrimitiveKind::Capsule, {0, 0, 0}},
      {"cylinder", PrimitiveKind::Cylinder, {0, 0, 0}},
      {"plane turned to the camera", PrimitiveKind::Plane, {-90, 0, 0}},
      {"quad", PrimitiveKind::Quad, {0, 0, 0}},
  };
  const vec4 albedo{0.9f, 0.6f, 0.3f, 1.f};
  for (const Case& c : cases) {
    FrameData f = Frontal();
    glm::mat4 world = glm::translate(glm::mat4(1.f), vec3(0, 0, 3)) * glm::mat4(engine::EulerToMatrix(c.euler));
    f.meshes.push_back({c.kind, world, albedo, false});
    const auto rows = DrawAndRead(f);
    // Round primitives are faceted: the face at the centre may turn up to half a
    // segment (22.5 degrees) away, which dims it to about 0.94.
    const Rgb p = At(rows, kSize, {320, 568});
    const float k = p.r / albedo.x;
    EXPECT_GT(k, 0.9f) << c.name;
    EXPECT_LT(k, 1.02f) << c.name;
    EXPECT_LT(Distance(p, vec3(albedo) * k), 0.02f) << c.name;
    EXPECT_LT(Distance(At(rows, kSize, {5, 5}), vec3(0, 0, 1)), 0.02f) << c.name << ": sky around it";
  }
}

TEST_F(RenderTest, MeshesOutsideTheViewAreCulledOthersKept) {
  FrameData f = Frontal();
  auto at = [](vec3 p, float scale) {
    return glm::translate(glm::mat4(1.f), p) * glm::scale(glm::mat4(1.f), vec3(scale));
  };
  f.meshes.push_back({PrimitiveKind::Box, at({0, 0, -3}, 1), vec4(1.f), false});   // behind the camera
  f.meshes.push_back({PrimitiveKind::Box, at({40, 0, 5}, 1), vec4(1.f), false});   // far to the right
  f.meshes.push_back({PrimitiveKind::Box, at({0, 0, 150}, 1), vec4(1.f), false});  // past the far plane
  f.meshes.push_back(
      {PrimitiveKind::Plane, at({0, -1, 20}, 100), vec4(1.f), false});  // centre off-screen, edge in view
  f.meshes.push_back({PrimitiveKind::Capsule, at({1.3f, 0, 3}, 1), vec4(1.f), false});  // straddles the edge
  renderer_->Draw(f, kSize);
  EXPECT_EQ(renderer_->stats().culled, 3);
  EXPECT_EQ(renderer_->stats().meshInstances, 2);
}

TEST_F(RenderTest, FogFadesDistantMeshesButNotEmissiveOnes) {
  FrameData f = Frontal();
  f.scene.fogColor = {0.f, 1.f, 0.f};
  f.scene.fogStart = 10;
  f.scene.fogEnd = 20;
  const vec4 red{1.f, 0.f, 0.f, 1.f};
  auto at = [](float x, float z) {
    return glm::translate(glm::mat4(1.f), vec3(x, 0, z)) * glm::scale(glm::mat4(1.f), vec3(2.f));
  };
  f.meshes.push_back({PrimitiveKind::Box, at(-1.5f, 5), red, false});
  f.meshes.push_back({PrimitiveKind::Box, at(1.5f, 30), red, false});
  f.meshes.push_back({PrimitiveKind::Box, at(5, 30), {0.2f, 0.2f, 0.2f, 1.f}, true});
  const auto rows = DrawAndRead(f);
  auto screen = [&](vec3 p) {
    const vec3 s = engine::ProjectToScreen(f.scene, p, kSize);
    return glm::vec2(s.x, s.y);
  };
  EXPECT_LT(Distance(At(rows, kSize, screen({-1.5f, 0, 4})), {1, 0, 0}), 0.03f) << "before the fog starts";
  EXPECT_LT(Distance(At(rows, kSize, screen({1.5f, 0, 29})), {0, 1, 0}), 0.03f) << "past the fog's end";
  EXPECT_LT(Distance(At(rows, kSize, screen({5, 0, 29})), vec3(0.2f)), 0.03f) << "emissive: no light, no fog";
}

TEST_F(RenderTest, SpritesBlendOverTheScene) {
  FrameData f = Frontal();
  engine::SpriteDraw smoke;
  smoke.position = {-0.6f, 0, 3};
  smoke.size = glm::vec2(0.8f);
  smoke.color = {1.f, 1.f, 1.f, 0.5f};
  smoke.shape = engine::SpriteShape::Solid;
  engine::SpriteDraw fire = smoke;
  fire.position = {0.6f, 0, 3};
  fire.color = {1.f, 0.f, 0.f, 1.f};
  fire.additive = true;
  f.sprites = {smoke, fire};
  const auto rows = DrawAndRead(f);
  auto screen = [&](vec3 p) {
    const vec3 s = engine::ProjectToScreen(f.scene, p, kSize);
    return glm::vec2(s.x, s.y);
  };
  EXPECT_LT(Distance(At(rows, kSize, screen(smoke.position)), {0.5f, 0.5f, 1.f}), 0.03f) << "half covers the sky";
  EXPECT_LT(Distance(At(rows, kSize, screen(fire.position)), {1.f, 0.f, 1.f}), 0.03f) << "adds to the sky";
}

// A sprite faded to nothing (a particle at the end of its life) leaves every pixel
// as it was and is not drawn at all, whatever its shape and blend.
// Round sprites only a few pixels across are drawn from their quad rather than the
// octagon: still round (nothing lit beyond the circle the quad holds), lit in the
// middle.
TEST_F(RenderTest, SmallRoundSpritesStayRound) {
  for (engine::SpriteShape shape : {engine::SpriteShape::Soft, engine::SpriteShape::Flash})
    for (bool additive : {false, true}) {
      FrameData f = Frontal();
      engine::SpriteDraw s;
      s.position = {0, 0, 10};
      s.size = glm::vec2(0.2f);  // about 20 px across here
      s.color = {1.f, 0.9f, 0.6f, 1.f};
      s.shape = shape;
      s.additive = additive;
      f.sprites.push_back(s);
      const auto rows = DrawAndRead(f);
      const vec3 c = engine::ProjectToScreen(f.scene, s.position, kSize);
      const vec3 edge = engine::ProjectToScreen(f.scene, s.position + vec3(0.1f, 0.1f, 0), kSize);
      const float half = edge.x - c.x;
      ASSERT_GT(half, 6.f);
      ASSERT_LT(half, 12.f) << "the sprite is meant to be small";
      EXPECT_GT(At(rows, kSize, {c.x, c.y}).r, 0.5f) << int(shape) << additive;
      for (glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
        EXPECT_LT(
            Distance(At(rows, kSize, {c.x + corner.x * (half - 1.5f), c.y + corner.y * (half - 1.5f)}), vec3(0, 0, 1)),
            0.05f)
            << int(shape) << additive << ": the quad's corner";
      int outside = 0, inside = 0;
      for (int dy = -int(half) - 2; dy <= int(half) + 2; ++dy)
        for (int dx = -int(half) - 2; dx <= int(half) + 2; ++dx) {
          const bool lit = Distance(At(rows, kSize, {c.x + float(dx), c.y + float(dy)}), vec3(0, 0, 1)) > 0.05f;
          (std::hypot(float(dx), float(dy)) > half + 1.5f ? outside : inside) += lit;
        }
      EXPECT_EQ(outside, 0) << int(shape) << additive << ": lit beyond its circle";
      EXPECT_GT(inside, 20) << int(shape) << additive;
    }
}

TEST_F(RenderTest, FadedSpritesAreSkippedAndChangeNoPixel) {
  FrameData scene = Frontal();
  scene.meshes.push_back({PrimitiveKind::Box, glm::translate(glm::mat4(1.f), vec3(0, 0, 4)), vec4(0.8f), false});
  engine::SpriteDraw lit;
  lit.position = {0.5f, 0.5f, 3};
  lit.size = glm::vec2(0.5f);
  lit.color = {1.f, 0.5f, 0.f, 0.8f};
  scene.sprites.push_back(lit);
  const auto expected = DrawAndRead(scene);
  FrameData f = scene;
  for (engine::SpriteShape shape : {engine::SpriteShape::Soft, engine::SpriteShape::Flash, engine::SpriteShape::Solid,
                                    engine::SpriteShape::Textured})
    for (bool additive : {false, true}) {
      engine::SpriteDraw faded;
      faded.position = {0, 0, 1.5f};  // in front of everything, covering the screen
      faded.size = glm::vec2(6.f);
      faded.color = {1.f, 1.f, 1.f, 0.f};
      faded.shape = shape;
      faded.additive = additive;
      f.sprites.push_back(faded);
    }
  const auto got = DrawAndRead(f);
  EXPECT_EQ(renderer_->stats().sprites, 1);
  EXPECT_EQ(DifferingPixels(expected, got), 0);
}

TEST_F(RenderTest, OverlappingSpritesOfEveryShapeKeepTheirDepthOrder) {
  // Far to near at the screen centre: soft, solid red, soft blue, with a textured,
  // a flash and another soft sprite off to the side (free to be grouped with their
  // kind). Grouping by shape must not draw the near blue blob before the red.
  FrameData f = Frontal();
  auto sprite = [](engine::SpriteShape shape, vec3 at, glm::vec4 color) {
    engine::SpriteDraw s;
    s.shape = shape;
    s.position = at;
    s.size = glm::vec2(0.6f);
    s.color = color;
    return s;
  };
  f.sprites = {sprite(engine::SpriteShape::Soft, {0, 0, 5}, {0, 1, 0, 1}),
               sprite(engine::SpriteShape::Solid, {0, 0, 4}, {1, 0, 0, 1}),
               sprite(engine::SpriteShape::Soft, {0, 0, 3}, {0, 0, 1, 1}),
               sprite(engine::SpriteShape::Textured, {1.2f, 1.2f, 4.5f}, {1, 1, 1, 1}),
               sprite(engine::SpriteShape::Flash, {-1.2f, 1.2f, 4.5f}, {1, 1, 0, 1}),
               sprite(engine::SpriteShape::Soft, {0, -1.5f, 4.5f}, {1, 1, 1, 1})};
  f.scene.skyTop = f.scene.skyHorizon = f.scene.skyBottom = vec3(0.f);
  const auto rows = DrawAndRead(f);
  auto at = [&](vec3 p) {
    const vec3 s = engine::ProjectToScreen(f.scene, p, kSize);
    return At(rows, kSize, {s.x, s.y});
  };
  EXPECT_LT(Distance(at({0, 0, 3}), {0.f, 0.f, 1.f}), 0.05f) << "the nearest blob covers the red square";
  // Off its centre the blue blob is thin: the red square shows through, the far green blob not.
  const Rgb edge = at({0.2f, 0.2f, 3});
  EXPECT_GT(edge.r, 0.3f);
  EXPECT_LT(edge.g, 0.05f);
  EXPECT_LT(Distance(at({1.2f, 1.2f, 4.5f}), {1.f, 1.f, 1.f}), 0.05f) << "textured with no texture: white";
  EXPECT_GT(at({-1.2f, 1.2f, 4.5f}).r, 0.9f) << "flash core";
  EXPECT_GT(at({0, -1.5f, 4.5f}).g, 0.9f) << "the side blob";
  EXPECT_EQ(renderer_->stats().sprites, 6);
}

// UI over a black screen with no camera.

// A small street under fog: boxes of every proportion and turn (one mirrored), round
// primitives large enough to be drawn with their full meshes, an emissive sign, a
// two-sided quad seen from behind and the ground plane.
std::vector<engine::StaticMeshRecord> SmallStreet() {
  auto place = [](vec3 p, vec3 euler, vec3 scale) {
    return glm::translate(glm::mat4(1.f), p) * glm::mat4(engine::EulerToMatrix(euler)) *
           glm::scale(glm::mat4(1.f), scale);
  };
  return {
      {PrimitiveKind::Plane, place({0, -1.5f, 20}, {0, 0, 0}, {30, 1, 50}), {0.3f, 0.32f, 0.3f, 1}, false},
      {PrimitiveKind::Box, place({-3, 1, 12}, {0, 20, 0}, {2, 5, 3}), {0.6f, 0.4f, 0.3f, 1}, false},
      {PrimitiveKind::Box, place({3.5f, 0, 9}, {10, -35, 5}, {1.5f, 3, 1}), {0.2f, 0.5f, 0.7f, 1}, false},
      {PrimitiveKind::Box, place({1, -1, 25}, {0, 45, 0}, {-2, 1, 2}), {0.8f, 0.8f, 0.2f, 1}, false},
      {PrimitiveKind::Box, place({-1, 2.5f, 8}, {0, 0, 0}, {1.2f, 0.5f, 0.1f}), {1, 0.2f, 0.1f, 1}, true},
      {PrimitiveKind::Cylinder, place({1.5f, 0, 6}, {0, 0, 0}, {0.8f, 1.2f, 0.8f}), {0.5f, 0.5f, 0.55f, 1}, false},
      {PrimitiveKind::Sphere, place({-1.5f, -0.5f, 5}, {0, 0, 0}, vec3(1.2f)), {0.7f, 0.3f, 0.6f, 1}, false},
      {PrimitiveKind::Capsule, place({0.3f, -0.4f, 7}, {0, 0, 70}, {0.6f, 0.8f, 0.6f}), {0.4f, 0.7f, 0.3f, 1}, false},
      {PrimitiveKind::Quad, place({0, 0.5f, 15}, {0, 180, 0}, {4, 2, 1}), {0.9f, 0.9f, 0.9f, 1}, false},
  };
}

FrameData Foggy(FrameData f) {
  f.scene.fogStart = 5;
  f.scene.fogEnd = 40;
  f.scene.fogColor = {0.5f, 0.45f, 0.5f};
  f.scene.lightDirection = glm::normalize(vec3(0.3f, -0.8f, 0.5f));
  return f;
}

engine::StaticBatchDraw Batch(std::vector<engine::StaticMeshRecord> records, std::uint64_t id) {
  auto set = std::make_shared<engine::StaticMeshSet>();
  set->id = id;
  set->meshes = std::move(records);
  return {set, std::vector<std::uint8_t>(set->meshes.size(), 1)};
}

TEST_F(RenderTest, AStaticBatchDrawsThePixelsItsMeshesDrawAsInstances) {
  renderer_->SetKeptMap(false);  // the merged buffers drawn directly (the kept image has its own test)
  const std::vector<engine::StaticMeshRecord> street = SmallStreet();
  FrameData instanced = Foggy(Frontal());
  for (const auto& r : street) instanced.meshes.push_back({r.kind, r.world, r.color, r.emissive});
  const auto expected = DrawAndRead(instanced);
  EXPECT_EQ(renderer_->stats().meshInstances, int(street.size()));

  FrameData merged = Foggy(Frontal());
  merged.staticBatches.push_back(Batch(street, 9001));
  const auto got = DrawAndRead(merged);
  EXPECT_EQ(renderer_->stats().meshInstances, 0);
  EXPECT_EQ(renderer_->stats().staticMeshes, int(street.size()));
  // Positions are made on the CPU instead of in the shader: only edge pixels may
  // round the other way.
  EXPECT_LT(DifferingPixels(expected, got), kSize.x * kSize.y / 500);
  EXPECT_LT(Distance(At(got, kSize, {5, 1130}), vec3(0, 0, 1)), 0.02f) << "sky above the street";
}

// Merged buffers hold only the faces that can turn toward the eye they were made for;
// seen from the far side of the street they must be made again, and then match the
// instances drawn from there too. A camera that stays put rebuilds nothing.
TEST_F(RenderTest, AStaticBatchIsMadeAgainWhenTheEyeMovesAndStillMatchesInstances) {
  std::vector<engine::StaticMeshRecord> street = SmallStreet();
  // Not the mirrored box: its base lies in the ground's plane, and which of the two
  // shows there differs between the two ways of drawing from that side.
  street.erase(street.begin() + 3);
  renderer_->SetKeptMap(false);
  FrameData merged = Foggy(Frontal());
  merged.staticBatches.push_back(Batch(street, 9002));
  renderer_->Draw(merged, kSize);
  EXPECT_GT(renderer_->stats().staticRebuilds, 0);
  renderer_->Draw(merged, kSize);
  EXPECT_EQ(renderer_->stats().staticRebuilds, 0) << "the same eye";

  // From past the street's far end, looking back at it.
  const glm::mat4 behind =
      glm::translate(glm::mat4(1.f), vec3(0.5f, 1.f, 32.f)) * glm::mat4(engine::EulerToMatrix({0.f, 180.f, 0.f}));
  FrameData back = Foggy(Frontal());
  back.scene = engine::MakeSceneView(behind, 60.f, float(kSize.x) / kSize.y, 0.1f, 100.f);
  back.scene.skyTop = back.scene.skyHorizon = back.scene.skyBottom = {0.f, 0.f, 1.f};
  back = Foggy(back);
  FrameData backInstanced = back;
  for (const auto& r : street) backInstanced.meshes.push_back({r.kind, r.world, r.color, r.emissive});
  const auto expected = DrawAndRead(backInstanced);
  back.staticBatches = merged.staticBatches;
  const auto got = DrawAndRead(back);
  EXPECT_GT(renderer_->stats().staticRebuilds, 0);
  EXPECT_LT(DifferingPixels(expected, got), kSize.x * kSize.y / 500);
  FrameData empty;
  empty.scene = back.scene;
  EXPECT_GT(DifferingPixels(expected, DrawAndRead(empty)), kSize.x * kSize.y / 10) << "the street is in view";
}

TEST_F(RenderTest, ARecordNotLiveLeavesItsBatchAndCanComeBackAsAnInstance) {
  const vec4 red{0.9f, 0.1f, 0.1f, 1.f};
  auto box = [](vec3 p) { return glm::translate(glm::mat4(1.f), p); };
  // Two boxes in one chunk; the first is the one scripts touch.
  const std::vector<engine::StaticMeshRecord> records = {{PrimitiveKind::Box, box({-1, 0, 4}), red, false},
                                                         {PrimitiveKind::Box, box({1, 0, 4}), red, false}};
  const glm::vec2 recorded = glm::vec2(engine::ProjectToScreen(Frontal().scene, {-1, 0, 4}, kSize));
  const glm::vec2 other = glm::vec2(engine::ProjectToScreen(Frontal().scene, {1, 0, 4}, kSize));
  const glm::vec2 moved = glm::vec2(engine::ProjectToScreen(Frontal().scene, {0, 1.5f, 4}, kSize));
  const vec3 sky{0, 0, 1};
  struct Step {
    const char* what;
    bool live;
    bool drawnElsewhere;  // the frame carries it as an instance at `moved`
    bool atRecorded, atMoved;
    int merged, instances;
    int kept;  // the map's kept image: 2 made again for this frame, 1 served as it was
  };
  // In order, on one renderer: once out, a record stays out of the merged buffers.
  const Step steps[] = {
      {"as recorded", true, false, true, false, 2, 0, 2},
      {"hidden", false, false, false, false, 1, 0, 2},
      {"moved", false, true, false, true, 1, 1, 1},
      {"back where it was recorded", true, false, true, false, 1, 1, 1},
  };
  const engine::StaticBatchDraw batch = Batch(records, 9002);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    FrameData f = Frontal();
    f.staticBatches.push_back(batch);
    f.staticBatches[0].live[0] = s.live ? 1 : 0;
    if (s.drawnElsewhere) f.meshes.push_back({PrimitiveKind::Box, box({0, 1.5f, 4}), red, false});
    const auto rows = DrawAndRead(f);
    EXPECT_EQ(Distance(At(rows, kSize, recorded), sky) > 0.3f, s.atRecorded);
    EXPECT_EQ(Distance(At(rows, kSize, moved), sky) > 0.3f, s.atMoved);
    EXPECT_GT(Distance(At(rows, kSize, other), sky), 0.3f) << "its neighbour stays";
    EXPECT_EQ(renderer_->stats().staticMeshes, s.merged);
    EXPECT_EQ(renderer_->stats().meshInstances, s.instances);
    EXPECT_EQ(renderer_->stats().keptMap, s.kept);
  }
}

// Pixels of `b` outside what `a` shows around the same place: a channel beyond the
// range of the pixels within `reach` there (plus rounding). An image resampled from a
// finer one blends neighbours, which stays inside; a shifted or missing surface does not.
int UnlikeTheirNeighbourhood(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, glm::ivec2 size,
                             int reach = 1) {
  int n = 0;
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      const size_t i = size_t(y * size.x + x) * 4;
      for (size_t c = 0; c < 3; ++c) {
        int lo = 255, hi = 0;
        for (int dy = -reach; dy <= reach; ++dy)
          for (int dx = -reach; dx <= reach; ++dx) {
            const int nx = std::clamp(x + dx, 0, size.x - 1), ny = std::clamp(y + dy, 0, size.y - 1);
            const int v = a[size_t(ny * size.x + nx) * 4 + c];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
        if (int(b[i + c]) < lo - 3 || int(b[i + c]) > hi + 3) {
          ++n;
          break;
        }
      }
    }
  return n;
}

// The small street as a static batch with a wall in front and two dynamic boxes: one
// half behind that wall, one in front of everything; seen from the origin turned by
// `yaw` and `pitch` degrees (the battle camera's two turns).
FrameData KeptScene(float yaw, float pitch, const engine::StaticBatchDraw& batch) {
  FrameData f;
  const glm::mat4 camera = glm::mat4(engine::EulerToMatrix({pitch, yaw, 0.f}));
  f.scene = engine::MakeSceneView(camera, 60.f, 640.f / 1136.f, 0.1f, 100.f);
  f.scene.lightColor = vec3(0.8f);
  f.scene.ambient = vec3(0.2f);
  // One sky colour: the gradient's kink at the horizon is coloured per vertex of a grid
  // that turns with the view when drawn directly, so it would differ by more than
  // resampling there.
  f.scene.skyTop = f.scene.skyHorizon = f.scene.skyBottom = {0.3f, 0.4f, 0.8f};
  f = Foggy(f);
  f.staticBatches.push_back(batch);
  auto box = [](vec3 p, vec3 s) { return glm::translate(glm::mat4(1.f), p) * glm::scale(glm::mat4(1.f), s); };
  f.meshes.push_back({PrimitiveKind::Box, box({0.9f, 0.6f, 10.f}, {2.f, 1.f, 1.f}), {0.9f, 0.1f, 0.1f, 1}, false});
  f.meshes.push_back({PrimitiveKind::Box, box({-0.6f, -0.8f, 3.f}, vec3(0.3f)), {0.1f, 0.8f, 0.2f, 1}, false});
  // A fifth of a metre in front of the panel's face and behind it, off to the side,
  // where a turned view's rays meet the image's depth at a slant.
  f.meshes.push_back(
      {PrimitiveKind::Box, box({-2.45f, 0.8f, 8.75f}, {0.3f, 0.3f, 0.1f}), {0.9f, 0.8f, 0.1f, 1}, false});
  f.meshes.push_back(
      {PrimitiveKind::Box, box({-1.95f, 0.8f, 9.15f}, {0.3f, 0.3f, 0.1f}), {0.1f, 0.7f, 0.8f, 1}, false});
  return f;
}

std::vector<engine::StaticMeshRecord> KeptStreet() {
  std::vector<engine::StaticMeshRecord> street = SmallStreet();
  street.push_back(
      {PrimitiveKind::Box,
       glm::translate(glm::mat4(1.f), vec3(-0.5f, 0.f, 8.f)) * glm::scale(glm::mat4(1.f), vec3(2.f, 2.f, 0.5f)),
       {0.45f, 0.4f, 0.35f, 1},
       false});
  street.push_back(
      {PrimitiveKind::Box,
       glm::translate(glm::mat4(1.f), vec3(-2.2f, 0.8f, 9.f)) * glm::scale(glm::mat4(1.f), vec3(1.f, 1.f, 0.2f)),
       {0.6f, 0.6f, 0.65f, 1},
       false});
  return street;
}

// The map from its kept image matches the map drawn directly at every turn the image
// was made to cover, dynamic meshes depth-tested against it included: the red box
// shows where it pokes out from behind the wall and not behind it.
TEST_F(RenderTest, TheKeptMapMatchesTheMapDrawnDirectlyAtEveryTurn) {
  const engine::StaticBatchDraw batch = Batch(KeptStreet(), 9100);
  renderer_->SetKeptMapTurn(10.f, 12.5f);
  renderer_->Draw(KeptScene(0, 0, batch), kSize);
  ASSERT_EQ(renderer_->stats().keptMap, 2);
  const struct {
    float yaw, pitch;
  } turns[] = {{0, 0}, {10, 0}, {-10, 0}, {0, 12.5f}, {0, -12.5f}, {10, 12.5f}, {-10, -12.5f}, {-7, 9}};
  for (const auto& t : turns) {
    SCOPED_TRACE(testing::Message() << "yaw " << t.yaw << ", pitch " << t.pitch);
    const FrameData f = KeptScene(t.yaw, t.pitch, batch);
    renderer_->SetKeptMap(false);
    const auto direct = DrawAndRead(f);
    renderer_->SetKeptMap(true);
    const auto kept = DrawAndRead(f);
    EXPECT_EQ(renderer_->stats().keptMap, 1) << "served by the image made at the centre";
    EXPECT_EQ(renderer_->stats().staticMeshes, int(KeptStreet().size()));
    // Resampled: pixels along edges blend their neighbours, nothing else differs.
    EXPECT_LT(UnlikeTheirNeighbourhood(direct, kept, kSize), kSize.x * kSize.y / 2000);
    const struct {
      vec3 point;
      const char* what;
    } probes[] = {{{0.1f, 0.8f, 9.5f}, "the red box behind the wall"},
                  {{1.6f, 0.9f, 9.5f}, "the red box beside it"},
                  {{-0.6f, -0.8f, 2.85f}, "the green box in front"},
                  {{-0.5f, 0.5f, 7.75f}, "the wall"},
                  {{-2.45f, 0.8f, 8.7f}, "the yellow box just in front of the panel"},
                  {{-1.95f, 0.8f, 9.1f}, "the blue box just behind it"},
                  {{-3.f, 1.f, 12.f}, "a house"}};
    for (const auto& p : probes) {
      const glm::vec3 at = engine::ProjectToScreen(f.scene, p.point, kSize);
      if (at.x < 2 || at.y < 2 || at.x > kSize.x - 3 || at.y > kSize.y - 3) continue;
      const Rgb a = At(direct, kSize, glm::vec2(at)), b = At(kept, kSize, glm::vec2(at));
      EXPECT_LT(Distance(a, vec3(b.r, b.g, b.b)), 0.03f) << p.what;
    }
  }
  // Turned past the image: drawn directly, or (the view held still) from a new image.
  const FrameData past = KeptScene(30, 0, batch);
  renderer_->SetKeptMap(false);
  const auto direct = DrawAndRead(past);
  renderer_->SetKeptMap(true);
  const auto kept = DrawAndRead(past);
  EXPECT_EQ(renderer_->stats().keptMap, 2);
  EXPECT_LT(UnlikeTheirNeighbourhood(direct, kept, kSize), kSize.x * kSize.y / 2000);
}

// What the image was made from changing makes it again (at once when the view holds
// still; a camera that has just moved is drawn directly until it stops), and the
// image made then shows the change.
TEST_F(RenderTest, TheKeptMapIsMadeAgainWhenWhatItShowsChanges) {
  const engine::StaticBatchDraw batch = Batch(KeptStreet(), 9101);
  const struct Case {
    const char* what;
    std::function<void(FrameData&)> change;
    std::vector<int> kept;  // per frame drawn after the change
  } cases[] = {
      {"fog", [](FrameData& f) { f.scene.fogEnd = 20; }, {2, 1}},
      {"light",
       [](FrameData& f) {
         f.scene.lightColor = {1.f, 0.5f, 0.3f};
       },
       {2, 1}},
      {"sky",
       [](FrameData& f) {
         f.scene.skyTop = {0.9f, 0.2f, 0.2f};
       },
       {2, 1}},
      {"field of view",
       [](FrameData& f) {
         f.scene.projection = glm::perspectiveLH_NO(glm::radians(50.f), 640.f / 1136.f, 0.1f, 100.f);
       },
       {2, 1}},
      {"another batch", [](FrameData& f) { f.staticBatches[0] = Batch(SmallStreet(), 9102); }, {2, 1}},
      {"no batch", [](FrameData& f) { f.staticBatches.clear(); }, {0, 0}},
      {"the eye moved",
       [](FrameData& f) {
         f.scene.eye.x += 0.5f;
         f.scene.view = glm::translate(f.scene.view, vec3(-0.5f, 0, 0));
       },
       {0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    renderer_->SetKeptMap(true);
    const FrameData before = KeptScene(4, 3, batch);
    renderer_->Draw(before, kSize);
    renderer_->Draw(before, kSize);
    ASSERT_EQ(renderer_->stats().keptMap, 1);
    FrameData after = before;
    c.change(after);
    std::vector<int> kept;
    std::vector<unsigned char> last;
    for (size_t i = 0; i < c.kept.size(); ++i) {
      last = DrawAndRead(after);
      kept.push_back(renderer_->stats().keptMap);
    }
    EXPECT_EQ(kept, c.kept);
    renderer_->SetKeptMap(false);
    EXPECT_LT(UnlikeTheirNeighbourhood(DrawAndRead(after), last, kSize), kSize.x * kSize.y / 2000);
  }
  // The scene drawn smaller (and stretched): an image for that size, drawn into the
  // scene's own target. Its resampling is stretched too, so more edge pixels differ.
  const FrameData f = KeptScene(4, 3, batch);
  renderer_->SetKeptMap(true);
  renderer_->Draw(f, kSize);
  renderer_->SetSceneScale(0.5f);
  const auto kept = DrawAndRead(f);
  EXPECT_EQ(renderer_->stats().keptMap, 2);
  renderer_->SetKeptMap(false);
  EXPECT_LT(UnlikeTheirNeighbourhood(DrawAndRead(f), kept, kSize, 2), kSize.x * kSize.y / 500);
  renderer_->SetSceneScale(1.f);
}

// A camera that moves every frame would need a new image every frame: after the first
// it draws the map directly, and makes one again once it holds still.
TEST_F(RenderTest, AMovingCameraDrawsTheMapDirectlyUntilItStops) {
  const engine::StaticBatchDraw batch = Batch(KeptStreet(), 9103);
  std::vector<int> kept;
  for (int i = 0; i < 6; ++i) {
    FrameData f = KeptScene(0, 0, batch);
    const float x = 0.1f * float(std::min(i, 4));
    f.scene.eye.x = x;
    f.scene.view = glm::translate(f.scene.view, vec3(-x, 0, 0));
    renderer_->Draw(f, kSize);
    kept.push_back(renderer_->stats().keptMap);
  }
  EXPECT_EQ(kept, (std::vector<int>{2, 0, 0, 0, 0, 2}));
}

class RenderUiTest : public RenderTest {
 protected:
  static engine::ui::DrawBatch Quad(glm::vec2 min, glm::vec2 max, vec4 color, std::string texture = "") {
    engine::ui::DrawBatch b;
    b.texture = std::move(texture);
    b.vertices = {{{min.x, min.y}, {0, 0}, color},
                  {{max.x, min.y}, {1, 0}, color},
                  {{max.x, max.y}, {1, 1}, color},
                  {{min.x, max.y}, {0, 1}, color}};
    b.indices = {0, 1, 2, 0, 2, 3};
    return b;
  }
};

TEST_F(RenderUiTest, TintAlphaAndClipRects) {
  FrameData f;
  f.ui.batches.push_back(Quad({0, 0}, {640, 1136}, {0.f, 0.f, 1.f, 1.f}));
  f.ui.batches.push_back(Quad({100, 100}, {300, 300}, {1.f, 0.f, 0.f, 0.5f}));
  engine::ui::DrawBatch clipped = Quad({400, 100}, {600, 300}, {0.f, 1.f, 0.f, 1.f});
  clipped.clip = true;
  clipped.clipRect = {400, 100, 100, 200};
  f.ui.batches.push_back(clipped);
  const auto rows = DrawAndRead(f);
  EXPECT_LT(Distance(At(rows, kSize, {200, 200}), {0.5f, 0.f, 0.5f}), 0.02f) << "half red over blue";
  EXPECT_LT(Distance(At(rows, kSize, {450, 200}), {0.f, 1.f, 0.f}), 0.02f) << "inside the clip";
  EXPECT_LT(Distance(At(rows, kSize, {550, 200}), {0.f, 0.f, 1.f}), 0.02f) << "clipped away";
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(RenderUiTest, DistanceFieldTextHasFillAndPixelOutline) {
  // A disc as a distance field: 128 on a circle of radius 20 texels, 16 per texel.
  std::vector<unsigned char> sdf(64 * 64 * 4, 255);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float d = std::hypot(x + 0.5f - 32.f, y + 0.5f - 32.f);
      sdf[size_t((y * 64 + x) * 4 + 3)] = (unsigned char)std::clamp(128.f + (20.f - d) * 16.f, 0.f, 255.f);
    }
  renderer_->SetTexture("test/sdf", 64, 64, sdf.data(), true);
  // Drawn at 4 screen pixels per texel: 80 px to the 128 circle, and the field falls
  // by 4 (of 255) per pixel, so 0.502 reaches 0 in 32 px.
  struct Case {
    const char* name;
    float edge, spread;
    float fillAt, outlineAt, emptyAt;  // pixels from the centre
  };
  const Case cases[] = {
      {"reach measured on screen", 128.f / 255.f, 0.f, 77, 83, 92},
      {"reach given by the font", 128.f / 255.f, 32.f, 77, 83, 92},
      {"edge lower in the field", 76.f / 255.f, 0.f, 90, 96, 106},
  };
  for (const Case& c : cases) {
    FrameData f;
    engine::ui::DrawBatch glyph = Quad({192, 440}, {448, 696}, {1.f, 1.f, 1.f, 1.f}, "test/sdf");
    glyph.material = engine::ui::DrawMaterial::Text;
    glyph.distanceField = true;
    glyph.distanceEdge = c.edge;
    glyph.distanceSpread = c.spread;
    glyph.outlineColor = {1.f, 0.f, 0.f, 1.f};
    glyph.outlineWidth = 6;
    f.ui.batches.push_back(glyph);
    const auto rows = DrawAndRead(f);
    EXPECT_LT(Distance(At(rows, kSize, {320, 568}), {1, 1, 1}), 0.02f) << c.name << ": centre";
    EXPECT_LT(Distance(At(rows, kSize, {320 + c.fillAt, 568}), {1, 1, 1}), 0.05f) << c.name << ": fill";
    EXPECT_LT(Distance(At(rows, kSize, {320 + c.outlineAt, 568}), {1, 0, 0}), 0.1f) << c.name << ": outline";
    EXPECT_LT(Distance(At(rows, kSize, {320 + c.emptyAt, 568}), {0, 0, 0}), 0.02f) << c.name << ": beyond";
  }
}

TEST_F(RenderUiTest, CircleHoleMaskIsClearInsideTheHole) {
  FrameData f;
  f.ui.batches.push_back(Quad({0, 0}, {640, 1136}, {1.f, 1.f, 1.f, 1.f}));
  engine::ui::DrawBatch mask = Quad({0, 0}, {640, 1136}, {0.f, 0.f, 0.f, 0.8f});
  mask.material = engine::ui::DrawMaterial::CircleHoleMask;
  mask.materialName = engine::ui::kCircleHoleMaskShader;
  mask.holeCenter = {320, 400};
  mask.holeRadius = 100;
  f.ui.batches.push_back(mask);
  const auto rows = DrawAndRead(f);
  EXPECT_LT(Distance(At(rows, kSize, {320, 400}), {1, 1, 1}), 0.02f);
  EXPECT_LT(Distance(At(rows, kSize, {390, 400}), {1, 1, 1}), 0.02f);
  EXPECT_LT(Distance(At(rows, kSize, {320, 520}), vec3(0.2f)), 0.02f) << "darkened outside";
  for (const std::string& line : engine::Log::Captured())
    EXPECT_EQ(line.find("unknown"), std::string::npos) << "the mask's own shader name is known: " << line;
}

// Small images are packed into shared atlas pages so a HUD of many icons draws in
// few draws; what shows must be what each image's own clamped texture shows.
TEST_F(RenderUiTest, SmallImagesShareAnAtlasAndShowAsTheirOwnTexturesDo) {
  // 4 x 4 images, each a different colour with a red left column, magnified 40 times:
  // at the image's edge, filtering reads the image's own border, never a neighbour.
  FrameData f;
  const vec3 fills[] = {{0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    std::vector<unsigned char> rgba(4 * 4 * 4, 255);
    for (int p = 0; p < 16; ++p)
      for (int c = 0; c < 3; ++c)
        rgba[size_t(p * 4 + c)] = p % 4 == 0 ? (c == 0 ? 255 : 0) : (unsigned char)(fills[i][c] * 255);
    const std::string path = "test/icon" + std::to_string(i);
    renderer_->SetTexture(path, 4, 4, rgba.data(), false);
    f.ui.batches.push_back(Quad({20.f + 160.f * i, 100}, {180.f + 160.f * i, 260}, vec4(1.f), path));
  }
  auto rows = DrawAndRead(f);
  EXPECT_EQ(renderer_->stats().uiDraws, 1) << "four images, one draw";
  EXPECT_EQ(renderer_->uiAtlasPages(), 1);
  for (int i = 0; i < 4; ++i) {
    const float x0 = 20.f + 160.f * i;
    EXPECT_LT(Distance(At(rows, kSize, {x0 + 0.5f, 180}), {1, 0, 0}), 0.02f) << "left edge of image " << i;
    EXPECT_LT(Distance(At(rows, kSize, {x0 + 100, 180}), fills[i]), 0.02f) << "inside image " << i;
    EXPECT_LT(Distance(At(rows, kSize, {x0 + 159.5f, 180}), fills[i]), 0.02f) << "right edge of image " << i;
    EXPECT_LT(Distance(At(rows, kSize, {x0 + 100, 100.5f}), fills[i]), 0.02f) << "bottom edge of image " << i;
    EXPECT_LT(Distance(At(rows, kSize, {x0 + 100, 259.5f}), fills[i]), 0.02f) << "top edge of image " << i;
  }

  // Coordinates past the image (here a quarter of it each side) clamp to its edge:
  // such a batch draws from the image's own texture.
  engine::ui::DrawBatch past = Quad({20, 400}, {180, 560}, vec4(1.f), "test/icon0");
  for (engine::ui::UIVertex& v : past.vertices) v.uv = v.uv * 1.5f - 0.25f;
  f.ui.batches.push_back(past);
  rows = DrawAndRead(f);
  EXPECT_LT(Distance(At(rows, kSize, {25, 480}), {1, 0, 0}), 0.02f) << "clamped to the left column";
  EXPECT_LT(Distance(At(rows, kSize, {175, 480}), fills[0]), 0.02f) << "clamped to the right column";

  // An image replaced at the same size changes in place; at another size it is packed
  // again. Either way the new pixels show.
  f.ui.batches.pop_back();
  const std::vector<unsigned char> white(4 * 4 * 4, 255);
  std::vector<unsigned char> grey(8 * 2 * 4, 128);
  for (size_t a = 3; a < grey.size(); a += 4) grey[a] = 255;
  renderer_->SetTexture("test/icon1", 4, 4, white.data(), false);
  renderer_->SetTexture("test/icon2", 8, 2, grey.data(), false);
  rows = DrawAndRead(f);
  EXPECT_LT(Distance(At(rows, kSize, {20 + 160 + 100, 180}), {1, 1, 1}), 0.02f) << "replaced in place";
  EXPECT_LT(Distance(At(rows, kSize, {20 + 320 + 100, 180}), vec3(128 / 255.f)), 0.02f) << "replaced, other size";
  EXPECT_LT(Distance(At(rows, kSize, {20 + 480 + 100, 180}), fills[3]), 0.02f) << "its neighbour untouched";
  EXPECT_EQ(renderer_->stats().uiDraws, 1);
}

// Pages are made as images fill them, up to a limit; past it, and for images too
// large to pack, images draw from their own textures, in the same places.
TEST_F(RenderUiTest, AtlasPagesFillAndImagesBeyondThemStillShow) {
  constexpr int kSide = 256;  // 9 to a page with their borders
  constexpr int kImages = 9 * GlesRenderer::kUiAtlasPages + 4;
  FrameData f;
  auto colour = [](int i) { return vec3(float(20 + 5 * i), float(250 - 5 * i), float((i % 2) * 255)) / 255.f; };
  auto place = [](int i) { return glm::vec2(20.f + 75.f * float(i % 8), 20.f + 75.f * float(i / 8)); };
  for (int i = 0; i < kImages; ++i) {
    const vec3 c = colour(i);
    std::vector<unsigned char> rgba(size_t(kSide) * kSide * 4, 255);
    for (size_t p = 0; p < rgba.size(); p += 4)
      for (int k = 0; k < 3; ++k) rgba[p + size_t(k)] = (unsigned char)std::lround(c[k] * 255.f);
    const std::string path = "test/page" + std::to_string(i);
    renderer_->SetTexture(path, kSide, kSide, rgba.data(), false);
    f.ui.batches.push_back(Quad(place(i), place(i) + glm::vec2(60.f), vec4(1.f), path));
  }
  std::vector<unsigned char> large(size_t(kSide + 1) * kSide * 4, 255);
  renderer_->SetTexture("test/large", kSide + 1, kSide, large.data(), false);
  f.ui.batches.push_back(Quad({20, 800}, {200, 900}, vec4(1.f), "test/large"));
  const auto rows = DrawAndRead(f);
  EXPECT_EQ(renderer_->uiAtlasPages(), GlesRenderer::kUiAtlasPages);
  for (int i = 0; i < kImages; ++i)
    EXPECT_LT(Distance(At(rows, kSize, place(i) + glm::vec2(30.f)), colour(i)), 0.02f) << "image " << i;
  EXPECT_LT(Distance(At(rows, kSize, {100, 850}), {1, 1, 1}), 0.02f) << "the large image";
  // One draw per page, one per image left over and one for the large image.
  EXPECT_EQ(renderer_->stats().uiDraws, GlesRenderer::kUiAtlasPages + 4 + 1);
}

// Images come from the resource root, top row first in the file, and show upright.
TEST_F(RenderUiTest, PngTexturesLoadUprightFromTheResourceRoot) {
  const std::filesystem::path root = dir_ / "assets";
  std::filesystem::create_directories(root / "UI_Image");
  const unsigned char rgba[2 * 2 * 4] = {255, 0, 0,   255, 255, 0, 0,   255,   // top row: red
                                         0,   0, 255, 255, 0,   0, 255, 255};  // bottom row: blue
  ASSERT_TRUE(stbi_write_png((root / "UI_Image" / "flag.png").c_str(), 2, 2, 4, rgba, 8));
  const unsigned char grey[2 * 2] = {255, 0, 0, 255};  // coverage only, no alpha channel
  ASSERT_TRUE(stbi_write_png((root / "UI_Image" / "glyph.png").c_str(), 2, 2, 1, grey, 2));
  world_->resources().SetRoot(root);

  FrameData f;
  f.ui.batches.push_back(Quad({0, 0}, {200, 200}, vec4(1.f), "UI_Image/flag"));
  engine::ui::DrawBatch text = Quad({300, 0}, {500, 200}, {0.f, 1.f, 0.f, 1.f}, "UI_Image/glyph");
  text.material = engine::ui::DrawMaterial::Text;
  f.ui.batches.push_back(text);
  const auto rows = DrawAndRead(f);
  EXPECT_LT(Distance(At(rows, kSize, {100, 180}), {1, 0, 0}), 0.02f) << "top of the image at the top";
  EXPECT_LT(Distance(At(rows, kSize, {100, 20}), {0, 0, 1}), 0.02f);
  // Grey glyph data is read from its red channel: covered top-left, bare top-right.
  EXPECT_LT(Distance(At(rows, kSize, {320, 180}), {0, 1, 0}), 0.02f);
  EXPECT_LT(Distance(At(rows, kSize, {480, 180}), {0, 0, 0}), 0.02f);
}

TEST_F(RenderUiTest, MissingTextureDrawsWhiteAndIsReportedOnce) {
  FrameData f;
  f.ui.batches.push_back(Quad({0, 0}, {100, 100}, {0.f, 1.f, 0.f, 1.f}, "UI_Image/nothing_here"));
  DrawAndRead(f);
  const auto rows = DrawAndRead(f);
  EXPECT_LT(Distance(At(rows, kSize, {50, 50}), {0, 1, 0}), 0.02f);
  int reports = 0;
  for (const std::string& line : engine::Log::Captured())
    reports += line.find("UI_Image/nothing_here") != std::string::npos;
  EXPECT_EQ(reports, 1);
}

// Battery saver: the 3D scene at a lower resolution stretched over the screen, the
// UI drawn on top at full resolution, into whatever framebuffer was bound.
TEST_F(RenderTest, ScaledSceneIsStretchedUnderAFullResolutionUi) {
  FrameData f = Frontal();
  f.meshes.push_back({PrimitiveKind::Box, glm::translate(glm::mat4(1.f), vec3(0, 0, 3)), {1.f, 0.f, 0.f, 1.f}, false});
  engine::ui::DrawBatch line;
  const vec4 white(1.f);
  line.vertices = {
      {{321, 0}, {0, 0}, white}, {{322, 0}, {1, 0}, white}, {{322, 1136}, {1, 1}, white}, {{321, 1136}, {0, 1}, white}};
  line.indices = {0, 1, 2, 0, 2, 3};
  f.ui.batches.push_back(line);
  const auto full = DrawAndRead(f);
  renderer_->SetSceneScale(0.5f);
  EXPECT_FLOAT_EQ(renderer_->sceneScale(), 0.5f);
  const auto half = DrawAndRead(f);

  EXPECT_LT(Distance(At(half, kSize, {320, 700}), {1, 0, 0}), 0.02f) << "the box where it was";
  EXPECT_LT(Distance(At(half, kSize, {5, 5}), {0, 0, 1}), 0.02f) << "the sky around it";
  // A one-pixel UI line stays one pixel wide.
  EXPECT_LT(Distance(At(half, kSize, {321, 100}), {1, 1, 1}), 0.02f);
  EXPECT_LT(Distance(At(half, kSize, {320, 100}), {0, 0, 1}), 0.02f);
  EXPECT_LT(Distance(At(half, kSize, {322, 100}), {0, 0, 1}), 0.02f);
  // The box's edge: one hard step at full resolution, a stretched blend at half.
  auto blended = [](const std::vector<unsigned char>& rows) {
    int n = 0;
    for (int x = 0; x < 300; ++x) {
      const Rgb p = At(rows, kSize, {float(x), 700});
      if (Distance(p, {0, 0, 1}) > 0.1f && Distance(p, {1, 0, 0}) > 0.1f) ++n;
    }
    return n;
  };
  EXPECT_EQ(blended(full), 0);
  EXPECT_GE(blended(half), 1);

  renderer_->SetSceneScale(1.f);
  EXPECT_EQ(DrawAndRead(f), full) << "back at full size the frame is the same as before";
  renderer_->SetSceneScale(0.01f);
  EXPECT_FLOAT_EQ(renderer_->sceneScale(), GlesRenderer::kMinSceneScale);
  renderer_->SetSceneScale(NAN);
  EXPECT_FLOAT_EQ(renderer_->sceneScale(), 1.f);

  // Into a framebuffer of the caller's: the stretched scene lands there, and the
  // binding is left as it was.
  renderer_->SetSceneScale(0.5f);
  GLuint fbo = 0, color = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kSize.x, kSize.y);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  const auto own = DrawAndRead(f);
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(GLuint(bound), fbo);
  EXPECT_EQ(own, half);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &color);
  glDeleteFramebuffers(1, &fbo);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTest, LeavesTheGlStateAsItFoundIt) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glViewport(1, 2, 30, 40);
  glClearColor(0.25f, 0.5f, 0.75f, 1.f);
  FrameData f = Frontal();
  f.meshes.push_back({PrimitiveKind::Box, glm::translate(glm::mat4(1.f), vec3(0, 0, 3)), vec4(1.f), false});
  f.staticBatches.push_back(
      Batch({{PrimitiveKind::Box, glm::translate(glm::mat4(1.f), vec3(1, 0, 3)), vec4(1.f), false}}, 9003));
  engine::SpriteDraw s;
  s.position = {0, 0, 2};
  f.sprites.push_back(s);
  engine::ui::DrawBatch b;
  b.vertices = {{{0, 0}, {0, 0}, vec4(1.f)}, {{10, 0}, {1, 0}, vec4(1.f)}, {{10, 10}, {1, 1}, vec4(1.f)}};
  b.indices = {0, 1, 2};
  b.clip = true;
  b.clipRect = {0, 0, 5, 5};
  f.ui.batches.push_back(b);
  renderer_->Draw(f, kSize);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLint v[4] = {};
  glGetIntegerv(GL_BLEND_SRC_RGB, v);
  EXPECT_EQ(v[0], GL_ONE);
  glGetIntegerv(GL_BLEND_DST_RGB, v);
  EXPECT_EQ(v[0], GL_ZERO);
  glGetIntegerv(GL_FRONT_FACE, v);
  EXPECT_EQ(v[0], GL_CCW);
  glGetIntegerv(GL_VIEWPORT, v);
  EXPECT_EQ(glm::ivec4(v[0], v[1], v[2], v[3]), glm::ivec4(1, 2, 30, 40));
  GLfloat c[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, c);
  EXPECT_FLOAT_EQ(c[1], 0.5f);
  GLint program = -1, vao = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(vao, 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTest, GlErrorsAreReportedOnceByName) {
  const size_t mark = engine::Log::CaptureSize();
  for (int i = 0; i < 3; ++i) {
    glEnable(0x1234);  // not a capability: GL_INVALID_ENUM
    renderer_->Draw(Frontal(), kSize);
  }
  int reports = 0;
  for (const std::string& line : engine::Log::CapturedSince(mark)) {
    if (line.find("GL_INVALID_ENUM") == std::string::npos) continue;
    ++reports;
    EXPECT_NE(line.find("before the frame"), std::string::npos) << line;
  }
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the error was taken off the queue";
}

TEST_F(RenderTest, ScreenshotNeedsADrawnFrameAndKeepsTheLastOne) {
  EXPECT_FALSE(renderer_->SaveScreenshot(dir_ / "none.png"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none.png"));
  renderer_->SetFrameSource([](engine::World&, FrameData& f) { f.scene.clearColor = {1.f, 0.5f, 0.f}; });
  world_->Frame(1.0 / 60.0);
  // Whatever is drawn afterwards, the screenshot is of the frame the World rendered.
  FrameData other;
  other.scene.clearColor = {0.f, 0.f, 1.f};
  renderer_->Draw(other, kSize);
  ASSERT_TRUE(renderer_->SaveScreenshot(dir_ / "shots" / "frame.png"));
  int w = 0, h = 0, comp = 0;
  unsigned char* data = stbi_load((dir_ / "shots" / "frame.png").c_str(), &w, &h, &comp, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(glm::ivec2(w, h), kSize);
  EXPECT_NEAR(data[0], 255, 1);
  EXPECT_NEAR(data[1], 128, 2);
  EXPECT_NEAR(data[2], 0, 1);
  stbi_image_free(data);
}

TEST_F(RenderTest, AnUnseenRendererDrawsOnlyTheFramesItsScreenshotsSave) {
  GlesRenderer& unseen = *renderer_;
  unseen.SetDrawOnlyForScreenshots(true);
  vec3 clear{1.f, 0.5f, 0.f};
  unseen.SetFrameSource([&clear](engine::World&, FrameData& f) { f.scene.clearColor = clear; });
  FrameData blue;
  blue.scene.clearColor = {0.f, 0.f, 1.f};
  unseen.Draw(blue, kSize);
  world_->Frame(1.0 / 60.0);
  clear = {0.f, 1.f, 0.f};
  world_->Frame(1.0 / 60.0);
  EXPECT_LT(Distance(At(unseen.ReadPixels(kSize), kSize, {10, 10}), {0, 0, 1}), 0.02f)
      << "the frames were collected, neither drawn nor presented";
  ASSERT_TRUE(unseen.SaveScreenshot(dir_ / "last.png"));
  int w = 0, h = 0, comp = 0;
  unsigned char* data = stbi_load((dir_ / "last.png").c_str(), &w, &h, &comp, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(glm::ivec2(w, h), kSize);
  EXPECT_NEAR(data[0], 0, 1) << "the last frame, green";
  EXPECT_NEAR(data[1], 255, 1);
  EXPECT_NEAR(data[2], 0, 1);
  stbi_image_free(data);
}

// What the renderer is given from the World's components (no GL needed).
class SceneCollectionTest : public holdout::testing::TestWorld {
 protected:
  engine::GameObject* Mesh(const char* name, engine::GameObject* parent = nullptr) {
    engine::GameObject* o = world().CreateObject(name, parent);
    o->AddComponent<engine::MeshRenderer>()->kind = PrimitiveKind::Sphere;
    return o;
  }
  // A camera and a figure 1 unit tall under a LodGroup that turns coarse below 100 px
  // with a 15 % margin; ShowFigureAt puts it where it stands that many pixels tall.
  engine::LodGroup* LodFigure() {
    camera_ = world().CreateObject("cam")->AddComponent<engine::Camera>();
    figure_ = world().CreateObject("figure");
    auto* group = figure_->AddComponent<engine::LodGroup>();
    group->height = 1.f;
    group->coarseBelowPixels = 100.f;
    group->hysteresis = 0.15f;
    return group;
  }
  void ShowFigureAt(float pixels) {
    const float pixelsPerUnit = camera_->projectionMatrix()[1][1] * 0.5f * float(world().input().screenSize().y);
    figure_->transform().localPosition = {0, -0.5f, pixelsPerUnit / pixels};
  }
  engine::Camera* camera_ = nullptr;
  engine::GameObject* figure_ = nullptr;
};

TEST_F(SceneCollectionTest, WithoutACameraThereIsNoScene) {
  Mesh("ball");
  FrameData f;
  engine::CollectScene(world(), f);
  EXPECT_FALSE(f.scene.hasCamera);
  EXPECT_TRUE(f.meshes.empty());
}

TEST_F(SceneCollectionTest, OnlyActiveEnabledRenderersAreDrawn) {
  world().CreateObject("cam")->AddComponent<engine::Camera>();
  engine::GameObject* sun = world().CreateObject("sun");
  sun->transform().localEulerAngles = {90.f, 0.f, 0.f};  // straight down
  sun->AddComponent<engine::Light>()->intensity = 0.5f;
  engine::GameObject* shown = Mesh("shown");
  shown->transform().localPosition = {1, 2, 3};
  shown->GetComponent<engine::MeshRenderer>()->emissive = true;
  engine::GameObject* hiddenParent = world().CreateObject("hiddenParent");
  Mesh("child", hiddenParent);
  hiddenParent->SetActive(false);
  Mesh("disabled")->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
  engine::RenderSettings::Get().fog = false;
  Step();
  FrameData f;
  engine::CollectScene(world(), f);
  ASSERT_TRUE(f.scene.hasCamera);
  ASSERT_EQ(f.meshes.size(), 1u);
  EXPECT_EQ(f.meshes[0].kind, PrimitiveKind::Sphere);
  EXPECT_EQ(vec3(f.meshes[0].world[3]), vec3(1, 2, 3));
  EXPECT_TRUE(f.meshes[0].emissive);
  EXPECT_NEAR(f.scene.lightDirection.y, -1.f, 1e-5f);
  EXPECT_NEAR(f.scene.lightColor.x, 0.5f * sun->GetComponent<engine::Light>()->color.x, 1e-6f);
  EXPECT_LE(f.scene.fogEnd, f.scene.fogStart) << "fog off";
}

// Meshes scaled to a line or a point show nothing and are left out; flat ones stay.
TEST_F(SceneCollectionTest, MeshesScaledToNothingAreLeftOut) {
  world().CreateObject("cam")->AddComponent<engine::Camera>();
  const struct {
    vec3 scale;
    bool drawn;
  } cases[] = {{{0, 0, 0}, false}, {{0, 0, 1}, false}, {{0, 1, 1}, true}, {{1, 1, 1}, true}};
  for (const auto& c : cases) {
    engine::GameObject* o = Mesh("part");
    o->GetComponent<engine::MeshRenderer>()->kind = PrimitiveKind::Box;
    o->transform().localPosition = {0, 0, 5};
    o->transform().localScale = c.scale;
    FrameData f;
    engine::CollectScene(world(), f);
    EXPECT_EQ(f.meshes.size(), c.drawn ? 1u : 0u) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    world().DestroyImmediate(o);
  }
}

// A LodGroup's figure seen under its threshold height leaves out its tiny parts but
// keeps its body; it turns full again only past the hysteresis margin.
TEST_F(SceneCollectionTest, AFigureSeenSmallLeavesOutItsTinyPartsWithHysteresis) {
  engine::LodGroup* group = LodFigure();
  engine::GameObject* body = Mesh("body", figure_);
  body->transform().localPosition = {0, 0.5f, 0};
  body->transform().localScale = vec3(0.5f);
  engine::GameObject* speck = Mesh("speck", figure_);
  speck->transform().localPosition = {0, 0.9f, 0};
  speck->transform().localScale = vec3(0.006f);
  // The figure's height on screen, step by step, and whether the speck is drawn.
  const struct {
    float pixels;
    bool speck;
  } steps[] = {{200, true}, {90, false}, {105, false}, {125, true}, {112, true}, {95, false}};
  for (const auto& step : steps) {
    ShowFigureAt(step.pixels);
    FrameData f;
    std::vector<const engine::GameObject*> owners;
    engine::CollectScene(world(), f, &owners);
    EXPECT_EQ(std::count(owners.begin(), owners.end(), body), 1) << step.pixels << " px";
    EXPECT_EQ(std::count(owners.begin(), owners.end(), speck), step.speck ? 1 : 0) << step.pixels << " px";
    EXPECT_EQ(owners.size(), f.meshes.size());
  }
  // Switched off, the group leaves every part in at any size.
  group->SetEnabled(false);
  FrameData f;
  engine::CollectScene(world(), f);
  EXPECT_EQ(f.meshes.size(), 2u);
}

// A figure with a far stand-in swaps whole levels: near, its detailed parts and no far
// box; coarse, the far boxes and none of the detailed parts, parts marked for both
// levels staying; with the same hysteresis. Far boxes outside any group never show.
TEST_F(SceneCollectionTest, AFigureWithAFarStandInSwapsLevelsWithHysteresis) {
  LodFigure();
  engine::GameObject* joint = world().CreateObject("Spine_jnt", figure_);
  joint->transform().localPosition = {0, 0.5f, 0};
  auto part = [&](const char* name, engine::MeshLod lod) {
    engine::GameObject* o = Mesh(name, joint);
    o->transform().localScale = vec3(0.4f);
    o->GetComponent<engine::MeshRenderer>()->SetLod(lod);
    return o;
  };
  engine::GameObject* detailed = part("Torso", engine::MeshLod::Near);
  engine::GameObject* far = part("FarTorso", engine::MeshLod::Far);
  engine::GameObject* glow = part("Glow", engine::MeshLod::Any);
  engine::GameObject* stray = Mesh("stray");  // a far box with no group above it
  stray->GetComponent<engine::MeshRenderer>()->SetLod(engine::MeshLod::Far);
  stray->transform().localPosition = {0, 0, 5.f};
  const struct {
    float pixels;
    bool coarse;
  } steps[] = {{200, false}, {90, true}, {112, true}, {125, false}, {105, false}, {95, true}};
  for (const auto& step : steps) {
    ShowFigureAt(step.pixels);
    FrameData f;
    std::vector<const engine::GameObject*> owners;
    engine::CollectScene(world(), f, &owners);
    auto drawn = [&](const engine::GameObject* o) { return std::count(owners.begin(), owners.end(), o); };
    EXPECT_EQ(drawn(detailed), step.coarse ? 0 : 1) << step.pixels << " px";
    EXPECT_EQ(drawn(far), step.coarse ? 1 : 0) << step.pixels << " px";
    EXPECT_EQ(drawn(glow), 1) << step.pixels << " px";
    EXPECT_EQ(drawn(stray), 0) << step.pixels << " px";
  }
  // A far box folded to nothing (a figure's parts scaled away) is not drawn either.
  far->transform().localScale = vec3(0.f);
  FrameData f;
  std::vector<const engine::GameObject*> owners;
  engine::CollectScene(world(), f, &owners);
  EXPECT_EQ(std::count(owners.begin(), owners.end(), far), 0);
}

TEST_F(SceneCollectionTest, ParticlesBecomeSpritesThatGlowOrCover) {
  world().CreateObject("cam")->AddComponent<engine::Camera>();
  struct Case {
    engine::ParticleKind kind;
    engine::SpriteShape shape;
    bool additive;
  };
  const Case cases[] = {{engine::ParticleKind::MuzzleFlash, engine::SpriteShape::Flash, true},
                        {engine::ParticleKind::Sparks, engine::SpriteShape::Soft, true},
                        {engine::ParticleKind::Smoke, engine::SpriteShape::Soft, false}};
  for (const Case& c : cases) {
    engine::GameObject* o = world().CreateObject("fx");
    auto* e = o->AddComponent<engine::ParticleEmitter>();
    e->settings = engine::ParticleEmitter::Defaults(c.kind);
    e->settings.burst = 3;
    e->settings.loop = false;
    e->settings.rate = 0;
    e->Play();
    Step();
    FrameData f;
    engine::CollectScene(world(), f);
    ASSERT_EQ(f.sprites.size(), e->particles().size());
    ASSERT_FALSE(f.sprites.empty());
    for (const engine::SpriteDraw& s : f.sprites) {
      EXPECT_EQ(s.shape, c.shape);
      EXPECT_EQ(s.additive, c.additive);
    }
    world().DestroyImmediate(o);
  }
}

TEST_F(SceneCollectionTest, BillboardsKeepTheirShapeBlendAndSpinFromTheTemplate) {
  world().CreateObject("cam")->AddComponent<engine::Camera>();
  struct Case {
    const char* settings;
    engine::SpriteShape shape;
    bool additive;
    float rotation;
  };
  const Case cases[] = {
      {R"({})", engine::SpriteShape::Solid, false, 0.f},
      {R"({"shape": "Flash", "additive": true, "rotation": 45})", engine::SpriteShape::Flash, true, 45.f},
      {R"({"shape": "Soft"})", engine::SpriteShape::Soft, false, 0.f},
      {R"({"shape": "Soft", "texture": "FX/flare", "additive": true})", engine::SpriteShape::Textured, true, 0.f},
      {R"({"shape": "Star"})", engine::SpriteShape::Solid, false, 0.f},  // unknown: reported, plain
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    engine::GameObject* o = world().CreateObject("glow");
    o->transform().localPosition = {0, 0, 5};
    auto* b = o->AddComponent<engine::Billboard>();
    if (std::string(c.settings).find("Star") != std::string::npos)
      b->shape = engine::BillboardShape::Flash;  // an earlier value must not survive an unknown name
    b->Configure(nlohmann::json::parse(c.settings));
    FrameData f;
    engine::CollectScene(world(), f);
    ASSERT_EQ(f.sprites.size(), 1u);
    EXPECT_EQ(f.sprites[0].shape, c.shape);
    EXPECT_EQ(f.sprites[0].additive, c.additive);
    EXPECT_EQ(f.sprites[0].rotation, c.rotation);
    world().DestroyImmediate(o);
  }
}

// Figures and batches draw from lists of their parts kept between frames: after any
// edit of the tree, a frame from the kept lists is the frame from lists made afresh,
// and the edit shows in it.
TEST_F(SceneCollectionTest, KeptPartListsDrawWhatFreshOnesDraw) {
  LodFigure();
  ShowFigureAt(200);  // near: its detailed parts
  engine::GameObject* hips = world().CreateObject("Hips_jnt", figure_);
  engine::GameObject* spine = world().CreateObject("Spine_jnt", hips);
  auto part = [&](const char* name, engine::GameObject* parent, engine::MeshLod lod) {
    engine::GameObject* o = Mesh(name, parent);
    o->transform().localScale = vec3(0.3f);
    o->GetComponent<engine::MeshRenderer>()->SetLod(lod);
    return o;
  };
  engine::GameObject* torso = part("Torso", spine, engine::MeshLod::Near);
  engine::GameObject* vest = part("Vest", spine, engine::MeshLod::Near);
  engine::GameObject* farTorso = part("FarTorso", spine, engine::MeshLod::Far);
  engine::GameObject* pelvis = part("Pelvis", hips, engine::MeshLod::Any);
  engine::GameObject* map = world().CreateObject("map");
  map->AddComponent<engine::StaticBatch>();
  engine::GameObject* wall = Mesh("wall", world().CreateObject("walls", map));
  wall->transform().localPosition = {0, 0, 10};
  Step();  // the batch gathers

  // The meshes drawn, by owner and placement, and the batch's live records.
  using Drawn = std::pair<std::vector<std::pair<const engine::GameObject*, vec3>>, std::vector<std::uint8_t>>;
  auto collect = [&] {
    FrameData f;
    std::vector<const engine::GameObject*> owners;
    engine::CollectScene(world(), f, &owners);
    Drawn d;
    for (size_t i = 0; i < owners.size(); ++i) d.first.emplace_back(owners[i], vec3(f.meshes[i].world[3]));
    for (const engine::StaticBatchDraw& b : f.staticBatches)
      d.second.insert(d.second.end(), b.live.begin(), b.live.end());
    return d;
  };
  std::function<void(engine::GameObject*)> stampAll = [&](engine::GameObject* o) {
    o->StampSceneTree();
    for (engine::GameObject* c : o->children()) stampAll(c);
  };
  using Edit = std::function<void()>;
  engine::GameObject* sign = nullptr;
  const std::pair<const char*, Edit> edits[] = {
      {"a part added under a joint", [&] { part("Collar", spine, engine::MeshLod::Near); }},
      {"a mesh put on a joint", [&] { hips->AddComponent<engine::MeshRenderer>(); }},
      {"a part moved to another joint", [&] { vest->SetParent(hips, false); }},
      {"a part taken out of the figure", [&] { pelvis->SetParent(nullptr); }},
      {"parts reordered", [&] { vest->SetAsFirstSibling(); }},
      {"the figure turned coarse", [&] { ShowFigureAt(60); }},
      {"a part's level changed", [&] { torso->GetComponent<engine::MeshRenderer>()->SetLod(engine::MeshLod::Far); }},
      {"a part's mesh removed", [&] { world().Destroy(torso->GetComponent<engine::MeshRenderer>()), Step(); }},
      {"a part destroyed", [&] { world().DestroyImmediate(farTorso); }},
      {"a figure of its own inside", [&] { spine->AddComponent<engine::LodGroup>()->coarseBelowPixels = 0.f; }},
      {"a joint switched off", [&] { spine->SetActive(false); }},
      {"a mesh added to the map",
       [&] {
         (sign = Mesh("sign", map))->transform().localPosition = {1, 0, 10};
       }},
      {"a map mesh switched off", [&] { wall->SetActive(false); }},
      {"a map mesh destroyed", [&] { world().DestroyImmediate(sign); }},
  };
  Drawn last = collect();
  for (const auto& [what, edit] : edits) {
    SCOPED_TRACE(what);
    edit();
    const Drawn kept = collect();
    for (engine::GameObject* root : world().roots()) stampAll(root);
    const Drawn fresh = collect();
    EXPECT_EQ(kept, fresh);
    EXPECT_NE(kept, last) << "the edit shows";
    last = fresh;
  }
}

// A batch records what stays put; the collector draws from the record only what
// still matches it and hands everything else over as instances.
TEST_F(SceneCollectionTest, StaticBatchKeepsStillMeshesAndLetsChangedOnesGo) {
  world().CreateObject("cam")->AddComponent<engine::Camera>();
  engine::GameObject* map = world().CreateObject("map");
  auto* batch = map->AddComponent<engine::StaticBatch>();
  engine::GameObject* beacon = world().CreateObject("beacon", map);
  beacon->AddComponent<engine::Animator>();
  Mesh("lamp", beacon);  // under an animator: never recorded, always an instance
  Mesh("off", map)->SetActive(false);
  Step();  // Start gathers
  ASSERT_TRUE(batch->set());
  EXPECT_TRUE(batch->set()->meshes.empty()) << "neither the animated lamp nor the hidden mesh";

  using Change = std::function<void(engine::GameObject * wall)>;
  struct Case {
    const char* what;
    Change change;
    bool wallLive, wallInstance, doorLive;
  };
  const Case cases[] = {
      {"left alone", [](engine::GameObject*) {}, true, false, true},
      {"moved", [](engine::GameObject* o) { o->transform().localPosition.x += 1.f; }, false, true, true},
      {"its parent turned", [](engine::GameObject* o) { o->parent()->transform().localEulerAngles.y = 5.f; }, false,
       true, false},
      {"recoloured", [](engine::GameObject* o) { o->GetComponent<engine::MeshRenderer>()->SetColor(vec4(1, 0, 0, 1)); },
       false, true, true},
      {"switched off", [](engine::GameObject* o) { o->SetActive(false); }, false, false, true},
      {"renderer disabled", [](engine::GameObject* o) { o->GetComponent<engine::MeshRenderer>()->SetEnabled(false); },
       false, false, true},
      {"taken out of the map", [](engine::GameObject* o) { o->SetParent(nullptr); }, false, true, true},
      {"destroyed", [this](engine::GameObject* o) { world().DestroyImmediate(o); }, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::GameObject* walls = world().CreateObject("walls", map);
    walls->transform().localPosition = {0, 0, 10};
    engine::GameObject* wall = Mesh("wall", walls);
    engine::GameObject* door = Mesh("door", walls);
    door->transform().localPosition = {2, 0, 0};
    batch->Gather();
    const std::shared_ptr<const engine::StaticMeshSet> set = batch->set();
    ASSERT_EQ(set->meshes.size(), 2u);
    const auto wallIndex = wall->GetComponent<engine::MeshRenderer>()->staticIndex();
    const auto doorIndex = door->GetComponent<engine::MeshRenderer>()->staticIndex();
    EXPECT_EQ(vec3(set->meshes[doorIndex].world[3]), vec3(2, 0, 10));
    const engine::ObjectRef wallRef(wall);
    c.change(wall);
    FrameData f;
    engine::CollectScene(world(), f);
    ASSERT_EQ(f.staticBatches.size(), 1u);
    EXPECT_EQ(f.staticBatches[0].set, set);
    EXPECT_EQ(f.staticBatches[0].live[wallIndex] != 0, c.wallLive);
    EXPECT_EQ(f.staticBatches[0].live[doorIndex] != 0, c.doorLive);
    const size_t instances = 1 + (c.wallInstance ? 1 : 0) + (c.doorLive ? 0 : 1);
    EXPECT_EQ(f.meshes.size(), instances) << "the lamp, and what left the record";
    if (engine::GameObject* w = wallRef.get()) world().DestroyImmediate(w);
    world().DestroyImmediate(walls);
  }
  // Added after the gathering: drawn as an instance.
  Mesh("late", map);
  FrameData f;
  engine::CollectScene(world(), f);
  EXPECT_EQ(f.meshes.size(), 2u);
}

// What a static batch made for an eye keeps of a face: never its back (beyond the
// eye's slack), never one too small or too edge-on to cover a pixel, always one near
// the eye. The square faces are 1 m across (2 m for the large one).
TEST(StaticDetail, FacesAreKeptWhileTheyCanCoverAPixelFromTheEye) {
  const engine::StaticView view{vec3(0.f), 1165.f, 0.5f};  // the battle's scale
  auto square = [](vec3 centre, vec3 normal, float side) {
    const vec3 u = std::abs(normal.y) > 0.9f ? vec3(1, 0, 0) : glm::normalize(glm::cross(vec3(0, 1, 0), normal));
    const vec3 v = glm::cross(normal, u);
    const float h = side / 2;
    // Wound so that cross(b - a, c - a) points along `normal`.
    return std::array<vec3, 3>{centre - u * h - v * h, centre + u * h - v * h, centre + u * h + v * h};
  };
  const struct {
    const char* name;
    vec3 centre, normal;
    float side;
    bool kept;
  } cases[] = {
      {"facing the eye, 40 m off", {0, 0, 40}, {0, 0, -1}, 1, true},
      {"its back, 40 m off", {0, 0, 40}, {0, 0, 1}, 1, false},
      {"its back, within the slack of its plane", {0, 0, 0.3f}, {0, 0, 1}, 1, true},
      {"edge-on, 60 m off", {0, 0, 60}, {1, 0, 0}, 0.1f, false},
      {"a speck facing the eye, 900 m off", {0, 0, 900}, {0, 0, -1}, 0.02f, false},
      {"a wall seen at a slant, 60 m off", {6, 0, 60}, {-1, 0, 0}, 2, true},
      {"edge-on at arm's length", {0, 0, 0.8f}, {1, 0, 0}, 0.01f, true},
  };
  for (const auto& c : cases) {
    const auto t = square(c.centre, glm::normalize(c.normal), c.side);
    EXPECT_EQ(engine::StaticFaceShows(t[0], t[1], t[2], view), c.kept) << c.name;
  }
  // Whole records: a pebble far off is left out, the same pebble near and a far
  // house are kept.
  auto record = [](vec3 at, float size) {
    engine::StaticMeshRecord r;
    r.world = glm::translate(glm::mat4(1.f), at) * glm::scale(glm::mat4(1.f), vec3(size));
    return r;
  };
  EXPECT_EQ(engine::StaticRecordDetail(record({0, 0, 300}, 0.05f), view), -1);
  EXPECT_EQ(engine::StaticRecordDetail(record({0, 0, 10}, 0.05f), view), 0);
  EXPECT_EQ(engine::StaticRecordDetail(record({0, 0, 300}, 8.f), view), 0);
}

// The primitives as geometry: closed solids are watertight once welded (every edge
// shared by exactly two faces, walked in opposite directions), all faces point out,
// and each triangle's last corner carries that triangle's face normal (the renderer
// lights faces flat from it).
TEST(PrimitiveMeshes, ClosedSolidsAreWatertightFaceOutwardsAndEndOnTheirNormal) {
  struct Case {
    const char* name;
    PrimitiveKind kind;
    bool closed;
    int detail = 0;
  };
  const Case cases[] = {{"box", PrimitiveKind::Box, true},
                        {"sphere", PrimitiveKind::Sphere, true},
                        {"coarse sphere", PrimitiveKind::Sphere, true, 1},
                        {"capsule", PrimitiveKind::Capsule, true},
                        {"coarse capsule", PrimitiveKind::Capsule, true, 1},
                        {"cylinder", PrimitiveKind::Cylinder, true},
                        {"coarse cylinder", PrimitiveKind::Cylinder, true, 1},
                        {"minimal sphere", PrimitiveKind::Sphere, true, 2},
                        {"minimal capsule", PrimitiveKind::Capsule, true, 2},
                        {"minimal cylinder", PrimitiveKind::Cylinder, true, 2},
                        {"plane", PrimitiveKind::Plane, false},
                        {"quad", PrimitiveKind::Quad, false}};
  for (const Case& c : cases) {
    const engine::IndexedMesh mesh = engine::WeldPrimitive(c.kind, c.detail);
    ASSERT_EQ(mesh.indices.size() % 3, 0u) << c.name;
    ASSERT_EQ(mesh.normals.size(), mesh.positions.size()) << c.name;
    // Corners stored twice for their normals are still one point of the surface.
    std::map<std::tuple<float, float, float>, int> pointIds;
    auto point = [&](int index) {
      const vec3 p = mesh.positions[size_t(index)];
      const auto key = std::make_tuple(std::round(p.x * 1e4f), std::round(p.y * 1e4f), std::round(p.z * 1e4f));
      return pointIds.emplace(key, int(pointIds.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      const int t[3] = {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]};
      const vec3 a = mesh.positions[size_t(t[0])], b = mesh.positions[size_t(t[1])], d = mesh.positions[size_t(t[2])];
      const vec3 n = glm::cross(b - a, d - a);
      const vec3 centroid = (a + b + d) / 3.f;
      // Convex solids centred on the origin; the flat ones face their documented side.
      const vec3 outward = c.kind == PrimitiveKind::Plane  ? vec3(0, 1, 0)
                           : c.kind == PrimitiveKind::Quad ? vec3(0, 0, -1)
                                                           : centroid;
      EXPECT_GT(glm::dot(n, outward), 0.f) << c.name << " triangle " << i / 3;
      EXPECT_GT(glm::dot(mesh.normals[size_t(t[2])], glm::normalize(n)), 0.999f)
          << c.name << " triangle " << i / 3 << ": its last corner carries another face's normal";
      const int q[3] = {point(t[0]), point(t[1]), point(t[2])};
      for (int k = 0; k < 3; ++k) ++edges[{q[k], q[(k + 1) % 3]}];
    }
    if (!c.closed) continue;
    for (const auto& [edge, count] : edges) {
      EXPECT_EQ(count, 1) << c.name << ": edge walked twice the same way";
      EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << c.name << ": open edge";
    }
    // Welding shares corners: far fewer positions than triangle corners.
    EXPECT_LT(mesh.positions.size() * 3, mesh.indices.size())
        << c.name << ": " << mesh.positions.size() << " positions";
  }
}

}  // namespace
