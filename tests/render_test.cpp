// The GLES renderer drawn offscreen and read back: the showcase scene's pixels, each
// primitive, the UI materials and the GL state left behind.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <stb/stb_image.h>

#include "bench/showcase.h"
#include "engine/core/log.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gles/gles_renderer.h"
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
      if (error == engine::PlatformError::NoGlDriver) GTEST_SKIP() << "no GL driver here: " << message;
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
  const float s = engine::showcase::Showcase::LayoutScale(kSize);
  const glm::vec2 o = engine::showcase::Showcase::LayoutOrigin(kSize);
  auto layout = [&](float x, float y) { return o + glm::vec2(x, y) * s; };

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
  const float fog = std::clamp((glm::distance(hit, view.eye) - view.fogStart) / (view.fogEnd - view.fogStart), 0.f, 1.f);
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

  // The title text: white fill and dark outline inside its box.
  const glm::vec4 box = scene.titleBox();
  int bright = 0, dark = 0, total = 0;
  for (float y = box.y; y < box.y + box.w; y += 1.f)
    for (float x = box.x; x < box.x + box.z; x += 1.f) {
      const Rgb p = At(rows, kSize, layout(x, y));
      ++total;
      if (p.r > 0.9f && p.g > 0.9f && p.b > 0.9f) ++bright;
      if (p.r < 0.15f && p.g < 0.15f && p.b < 0.15f) ++dark;
    }
  EXPECT_GT(bright, total / 20) << "glyph fill";
  EXPECT_GT(dark, total / 40) << "glyph outline";

  // The top bar panel in its colour, blended over the sky.
  const glm::vec4 panel = scene.TopPanelRect(kSize);
  const Rgb bar = At(rows, kSize, {panel.x + panel.z * 0.3f, panel.y + panel.w - 6});
  EXPECT_LT(Distance(bar, vec3(engine::showcase::Showcase::kPanelColor)), 0.08f);
  EXPECT_GT(scene.widgetCount(), 250);
}

}  // namespace
