#include "bench/showcase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <stb/stb_truetype.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/scene3d/animator.h"
#include "engine/scene3d/camera.h"
#include "engine/scene3d/renderables.h"

namespace engine::showcase {

namespace {

constexpr float kBakedPixels = 40.f;
constexpr int kSdfPadding = 5;
constexpr float kCameraFov = 60.f;
constexpr float kLineZ = 0.8f;    // figures turn back to the far end here
constexpr float kFarZ = 30.f;

// Walks a figure at the line; its Animator swings the limbs.
class ShowcaseWalker final : public Component {
 public:
  float speed = 1.f;
  void Update() override {
    Transform& t = transform();
    t.localPosition.z -= speed * Time::deltaTime();
    if (t.localPosition.z < kLineZ) t.localPosition.z += kFarZ - kLineZ;
  }
};

// A shamble: legs swing, reaching arms sway out of step, the body rolls.
AnimatorState WalkState() {
  AnimatorState s;
  s.name = "Walk";
  s.length = 1.5f;
  s.loop = true;
  auto track = [](const char* joint, std::initializer_list<std::pair<float, vec3>> keys) {
    JointTrack t;
    t.joint = joint;
    for (const auto& [time, euler] : keys) t.rotation.Add(time, vec4(euler, 0.f));
    return t;
  };
  s.joints.push_back(track("LeftHip", {{0.f, {28, 0, 0}}, {0.75f, {-28, 0, 0}}, {1.5f, {28, 0, 0}}}));
  s.joints.push_back(track("RightHip", {{0.f, {-28, 0, 0}}, {0.75f, {28, 0, 0}}, {1.5f, {-28, 0, 0}}}));
  s.joints.push_back(track("LeftShoulder", {{0.f, {-70, 0, 0}}, {0.75f, {-84, 0, 0}}, {1.5f, {-70, 0, 0}}}));
  s.joints.push_back(track("RightShoulder", {{0.f, {-86, 0, 0}}, {0.75f, {-72, 0, 0}}, {1.5f, {-86, 0, 0}}}));
  s.joints.push_back(track("Spine", {{0.f, {4, 0, 6}}, {0.75f, {4, 0, -6}}, {1.5f, {4, 0, 6}}}));
  return s;
}

}  // namespace

struct Showcase::Impl {
  ObjectRef camera, director, sparks, explosion, muzzle;
  double nextSparks = 0.5, nextExplosion = 1.0, nextShot = 0;

  // Effects replay by reactivating their objects, as the game's pooled effects do.
  static void Replay(GameObject* fx) {
    if (!fx) return;
    fx->SetActive(false);
    fx->SetActive(true);
  }
  void Step(double time, const std::vector<FigureInfo>& figures) {
    if (time >= nextSparks && !figures.empty()) {
      nextSparks = time + 0.7;
      const FigureInfo& f = figures[size_t(Random::Int(0, int(figures.size())))];
      if (GameObject* torso = f.torso.get(); torso && sparks) {
        sparks->transform().localPosition = torso->transform().position() + glm::vec3(0, 0.1f, -0.2f);
        Replay(sparks.get());
      }
    }
    if (time >= nextExplosion && explosion) {
      nextExplosion = time + 3.0;
      explosion->transform().localPosition = {Random::Range(-3.f, 3.f), 0.4f, Random::Range(12.f, 22.f)};
      Replay(explosion.get());
    }
    if (time >= nextShot) {
      nextShot = time + 0.14;
      Replay(muzzle.get());
    }
  }
};

namespace {

class ShowcaseDirector final : public Component {
 public:
  Showcase::Impl* impl = nullptr;
  const std::vector<FigureInfo>* figures = nullptr;
  void Update() override {
    if (impl) impl->Step(Time::time(), *figures);
  }
};

GameObject* Part(World& world, Showcase::Impl&, const char* name, GameObject* parent, PrimitiveKind kind,
                 glm::vec3 position, glm::vec3 scale, glm::vec4 color, glm::vec3 euler = {0, 0, 0}) {
  GameObject* o = world.CreateObject(name, parent);
  o->transform().localPosition = position;
  o->transform().localScale = scale;
  o->transform().localEulerAngles = euler;
  auto* m = o->AddComponent<MeshRenderer>();
  m->kind = kind;
  m->color = color;
  return o;
}

GameObject* Effect(World& world, const char* name, GameObject* parent, ParticleKind kind, glm::vec3 position,
                   glm::vec3 euler = {0, 0, 0}) {
  GameObject* o = world.CreateObject(name, parent);
  o->transform().localPosition = position;
  o->transform().localEulerAngles = euler;
  auto* e = o->AddComponent<ParticleEmitter>();
  e->settings = ParticleEmitter::Defaults(kind);
  e->Play();
  return o;
}

GameObject* Joint(World& world, const char* name, GameObject* parent, glm::vec3 position) {
  GameObject* o = world.CreateObject(name, parent);
  o->transform().localPosition = position;
  return o;
}

std::vector<unsigned char> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A distance-field atlas of printable ASCII from a Debian font, as an engine Font.
std::shared_ptr<Font> BakeFont(std::vector<unsigned char>& rgba, glm::ivec2& size) {
  auto font = std::make_shared<Font>();
  font->name = "showcase";
  font->texturePath = kFontTexture;
  font->distanceField = true;
  font->baseSize = int(kBakedPixels);
  size = {512, 256};
  rgba.assign(size_t(size.x * size.y * 4), 0);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  std::vector<unsigned char> ttf;
  for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    ttf = ReadFile(path);
    if (!ttf.empty()) break;
  }
  stbtt_fontinfo info;
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), 0)) {
    Log::Error("showcase: no font found under /usr/share/fonts/truetype/dejavu; text is not drawn");
    return font;
  }
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakedPixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  font->lineHeight = int(std::lround((ascent - descent + gap) * scale));
  std::vector<CharacterInfo> chars;
  int penX = 1, penY = 1, rowH = 0;
  for (int cp = 32; cp < 127; ++cp) {
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf =
        stbtt_GetCodepointSDF(&info, scale, cp, kSdfPadding, 128, 128.f / kSdfPadding, &w, &h, &xoff, &yoff);
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, cp, &advance, &lsb);
    if (penX + w + 1 > size.x) {
      penX = 1;
      penY += rowH + 1;
      rowH = 0;
    }
    if (sdf && penY + h + 1 <= size.y) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgba[size_t(((penY + y) * size.x + penX + x) * 4 + 3)] = sdf[y * w + x];
    }
    CharacterInfo ci;
    ci.index = cp;
    ci.uv = {float(penX) / size.x, float(size.y - penY - h) / size.y, float(w) / size.x, float(h) / size.y};
    ci.uvBottomLeft = {ci.uv.x, ci.uv.y};
    ci.uvBottomRight = {ci.uv.x + ci.uv.width, ci.uv.y};
    ci.uvTopLeft = {ci.uv.x, ci.uv.y + ci.uv.height};
    ci.uvTopRight = {ci.uv.x + ci.uv.width, ci.uv.y + ci.uv.height};
    ci.minX = xoff;
    ci.maxX = xoff + w;
    ci.maxY = -yoff;
    ci.minY = -yoff - h;
    ci.advance = int(std::lround(advance * scale));
    ci.glyphWidth = w;
    ci.glyphHeight = h;
    chars.push_back(ci);
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    penX += w + 1;
    rowH = std::max(rowH, h);
  }
  font->SetCharacterInfo(std::move(chars));
  return font;
}

// Left half: a rounded panel for nine-slicing; right half: a disc.
std::vector<unsigned char> MakeUiAtlas(glm::ivec2& size) {
  size = {128, 64};
  std::vector<unsigned char> rgba(size_t(size.x * size.y * 4), 255);
  auto coverage = [](float d) { return std::clamp(0.5f - d, 0.f, 1.f); };
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) {
      float a;
      const float px = float(x % 64) + 0.5f, py = float(y) + 0.5f;
      if (x < 64) {
        const float r = 14.f, lo = 1.f + r, hi = 63.f - r;
        const float dx = std::max({lo - px, 0.f, px - hi}), dy = std::max({lo - py, 0.f, py - hi});
        a = coverage(std::sqrt(dx * dx + dy * dy) - r);
      } else {
        a = coverage(std::hypot(px - 32.f, py - 32.f) - 31.f);
      }
      rgba[size_t((y * size.x + x) * 4 + 3)] = (unsigned char)(a * 255.f + 0.5f);
    }
  return rgba;
}

}  // namespace

Showcase::Showcase(World& world) : impl_(std::make_unique<Impl>()) {
  font_ = BakeFont(fontPixels_, fontSize_);
  uiPixels_ = MakeUiAtlas(uiSize_);
  BuildMap(world);
  BuildFigures(world);
  GameObject* fx = world.CreateObject("Effects");
  auto* d = fx->AddComponent<ShowcaseDirector>();
  d->impl = impl_.get();
  d->figures = &figures_;
  impl_->director = fx;
  impl_->sparks = Effect(world, "HitSparks", fx, ParticleKind::Sparks, {0, 1, 5}, {-20.f, 180.f, 0.f});
  impl_->explosion = Effect(world, "Explosion", fx, ParticleKind::Explosion, {0, 0.4f, 15});
  Effect(world, "Fire", fx, ParticleKind::Fire, {1.7f, 1.05f, 11.f});
  GameObject* smoke = Effect(world, "Smoke", fx, ParticleKind::Smoke, {1.7f, 1.8f, 11.f});
  smoke->GetComponent<ParticleEmitter>()->settings.endSize = 1.8f;
}

Showcase::~Showcase() {
  if (GameObject* fx = impl_->director.get()) {
    if (auto* d = fx->GetComponent<ShowcaseDirector>()) d->impl = nullptr;
  }
}

void Showcase::BuildMap(World& world) {
  Impl& im = *impl_;
  GameObject* cam = world.CreateObject("Main Camera");
  cam->transform().localPosition = {0.f, 2.5f, -4.5f};
  cam->transform().localEulerAngles = {11.f, 0.f, 0.f};
  im.camera = cam;
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = kCameraFov;
  camera->nearClipPlane = 0.1f;
  camera->farClipPlane = 120.f;
  camera->tagMain = true;
  // Dusk: a low warm sun from behind the camera, blue ambient, pink haze.
  GameObject* sun = world.CreateObject("Sun");
  sun->transform().localEulerAngles = {33.4f, 32.7f, 0.f};
  auto* light = sun->AddComponent<Light>();
  light->color = {1.f, 0.78f, 0.58f};
  light->intensity = 1.f;
  RenderSettings& rs = RenderSettings::Current();
  rs.ambientColor = {0.36f, 0.34f, 0.44f};
  rs.fog = true;
  rs.fogColor = {0.62f, 0.44f, 0.42f};
  rs.fogStart = 12.f;
  rs.fogEnd = 58.f;
  rs.skyTopColor = {0.14f, 0.16f, 0.34f};
  rs.skyBottomColor = {0.86f, 0.52f, 0.38f};
  // The gun in hand, parented to the camera.
  const glm::vec4 gunMetal{0.16f, 0.17f, 0.19f, 1.f};
  GameObject* gun = world.CreateObject("Gun", cam);
  gun->transform().localPosition = {0.1f, -0.125f, 0.72f};
  gun->transform().localEulerAngles = {-4.f, -14.f, 0.f};
  Part(world, im, "GunBody", gun, PrimitiveKind::Box, {0.f, 0.f, 0.f}, {0.032f, 0.045f, 0.17f}, gunMetal);
  Part(world, im, "GunBarrel", gun, PrimitiveKind::Cylinder, {0.f, 0.01f, 0.13f}, {0.014f, 0.06f, 0.014f},
       {0.1f, 0.1f, 0.11f, 1.f}, {90.f, 0.f, 0.f});
  Part(world, im, "GunGrip", gun, PrimitiveKind::Box, {0.f, -0.045f, -0.05f}, {0.026f, 0.065f, 0.032f},
       {0.3f, 0.22f, 0.14f, 1.f}, {-15.f, 0.f, 0.f});
  im.muzzle = Effect(world, "MuzzleFlash", gun, ParticleKind::MuzzleFlash, {0.f, 0.01f, 0.22f});
  // Held this close to the eye, the default flash would cover a fifth of the screen.
  auto& flash = im.muzzle->GetComponent<ParticleEmitter>()->settings;
  flash.startSize = 0.07f;
  flash.endSize = 0.03f;
  flash.speed = 0.4f;

  GameObject* map = world.CreateObject("Map");
  // Verges either side of the road rather than one sheet under it: no pixel twice.
  for (int side : {-1, 1})
    Part(world, im, "Ground", map, PrimitiveKind::Plane, {side * 11.5f, 0.f, 24.f}, {17.f, 1.f, 70.f},
         {0.33f, 0.36f, 0.24f, 1.f});
  Part(world, im, "Road", map, PrimitiveKind::Plane, {0.f, 0.005f, 24.f}, {6.f, 1.f, 70.f},
       {0.36f, 0.33f, 0.3f, 1.f});
  for (int i = 0; i < 14; ++i)  // lane marks
    Part(world, im, "Mark", map, PrimitiveKind::Box, {0.f, 0.012f, 2.f + i * 4.f}, {0.12f, 0.01f, 1.4f},
         {0.58f, 0.54f, 0.44f, 1.f});
  // The defended line: sandbags across the road.
  for (int i = -4; i <= 4; ++i)
    Part(world, im, "Sandbag", map, PrimitiveKind::Box, {i * 0.85f, 0.22f, -1.6f}, {0.8f, 0.42f, 0.45f},
         {0.55f, 0.48f, 0.34f, 1.f}, {0.f, float((i * 37) % 9 - 4), 0.f});
  // Walls on both sides, with pillars.
  for (int side : {-1, 1}) {
    Part(world, im, "Wall", map, PrimitiveKind::Box, {side * 5.6f, 1.1f, 24.f}, {0.5f, 2.2f, 60.f},
         {0.46f, 0.29f, 0.24f, 1.f});
    for (int i = 0; i < 9; ++i)
      Part(world, im, "Pillar", map, PrimitiveKind::Box, {side * 5.35f, 1.3f, i * 6.f}, {0.7f, 2.6f, 0.7f},
           {0.4f, 0.38f, 0.36f, 1.f});
    for (int i = 0; i < 6; ++i) {
      const float z = 4.f + i * 8.f;
      Part(world, im, "Trunk", map, PrimitiveKind::Cylinder, {side * 7.f, 1.2f, z}, {0.35f, 1.2f, 0.35f},
           {0.33f, 0.23f, 0.15f, 1.f});
      Part(world, im, "Crown", map, PrimitiveKind::Sphere, {side * 7.f, 3.1f, z}, {2.6f, 2.4f, 2.6f},
           {0.2f, 0.32f, 0.2f, 1.f});
    }
    // Street lamps.
    for (int i = 0; i < 4; ++i) {
      const float z = 6.f + i * 10.f;
      Part(world, im, "Lamp", map, PrimitiveKind::Cylinder, {side * 4.9f, 1.8f, z}, {0.1f, 1.8f, 0.1f},
           {0.2f, 0.2f, 0.22f, 1.f});
      Part(world, im, "LampHead", map, PrimitiveKind::Sphere, {side * 4.9f, 3.7f, z}, {0.35f, 0.35f, 0.35f},
           {1.f, 0.85f, 0.55f, 1.f});
    }
  }
  // Crates, barrels and a wreck.
  const glm::vec3 crates[] = {{-4.8f, 0.45f, 5.f}, {-4.2f, 0.45f, 5.6f}, {-4.5f, 1.3f, 5.3f}, {4.6f, 0.45f, 14.f},
                              {5.1f, 0.45f, 15.f}, {-5.f, 0.45f, 19.f}, {4.8f, 0.45f, 25.f}};
  for (const glm::vec3& c : crates)
    Part(world, im, "Crate", map, PrimitiveKind::Box, c, {0.9f, 0.9f, 0.9f}, {0.52f, 0.4f, 0.24f, 1.f},
         {0.f, c.z * 13.f, 0.f});
  const glm::vec3 barrels[] = {{1.7f, 0.5f, 11.f}, {3.9f, 0.5f, 9.5f}, {-5.3f, 0.5f, 11.f}, {-3.8f, 0.5f, 27.f}};
  for (const glm::vec3& b : barrels)
    Part(world, im, "Barrel", map, PrimitiveKind::Cylinder, b, {0.6f, 0.5f, 0.6f}, {0.55f, 0.16f, 0.12f, 1.f});
  GameObject* car = Part(world, im, "Car", map, PrimitiveKind::Box, {-2.6f, 0.55f, 17.f}, {1.8f, 0.8f, 4.f},
                         {0.25f, 0.3f, 0.36f, 1.f}, {0.f, 20.f, 0.f});
  Part(world, im, "CarTop", car, PrimitiveKind::Box, {0.f, 0.8f, -0.05f}, {0.85f, 0.8f, 0.55f},
       {0.2f, 0.24f, 0.3f, 1.f});
  for (float wx : {-0.5f, 0.5f})
    for (float wz : {-0.32f, 0.32f})
      Part(world, im, "Wheel", car, PrimitiveKind::Cylinder, {wx, -0.45f, wz}, {0.2f, 0.05f, 0.2f},
           {0.08f, 0.08f, 0.08f, 1.f}, {0.f, 0.f, 90.f});
  // Ruins at the far end, fading into the fog.
  for (int i = 0; i < 7; ++i)
    Part(world, im, "Ruin", map, PrimitiveKind::Box, {-12.f + i * 4.f, 3.f + (i % 3) * 1.5f, 50.f + (i % 2) * 4.f},
         {3.5f, 6.f + (i % 3) * 3.f, 3.f}, {0.3f, 0.3f, 0.34f, 1.f});
  Part(world, im, "Sign", map, PrimitiveKind::Quad, {-5.3f, 2.f, 8.f}, {1.6f, 1.f, 1.f}, {0.8f, 0.7f, 0.2f, 1.f},
       {0.f, 90.f, 0.f});
}

void Showcase::BuildFigures(World& world) {
  Impl& im = *impl_;
  const glm::vec4 skin{0.45f, 0.58f, 0.34f, 1.f};
  const glm::vec4 shirts[] = {{0.6f, 0.17f, 0.14f, 1.f}, {0.24f, 0.34f, 0.52f, 1.f}, {0.5f, 0.38f, 0.22f, 1.f},
                              {0.42f, 0.42f, 0.4f, 1.f}};
  const glm::vec4 pants{0.2f, 0.2f, 0.26f, 1.f};
  GameObject* group = world.CreateObject("Figures");
  for (int i = 0; i < 30; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Figure%d", i);
    GameObject* root = world.CreateObject(name, group);
    const int row = i / 6, col = i % 6;
    root->transform().localPosition = {-4.2f + col * 1.7f + Random::Range(-0.4f, 0.4f), 0.f,
                                       4.f + row * 5.2f + Random::Range(-1.f, 1.f)};
    root->transform().localEulerAngles = {0.f, 180.f + Random::Range(-10.f, 10.f), 0.f};
    const glm::vec4 shirt = shirts[i % 4];
    // Joints carry no scale, so limbs keep their own proportions.
    GameObject* spine = Joint(world, "Spine", root, {0.f, 1.f, 0.f});
    GameObject* torso = Part(world, im, "Torso", spine, PrimitiveKind::Box, {0.f, 0.32f, 0.f},
                             {0.52f, 0.62f, 0.3f}, shirt);
    Part(world, im, "Head", spine, PrimitiveKind::Sphere, {0.f, 0.84f, 0.04f}, {0.34f, 0.36f, 0.34f}, skin);
    Part(world, im, "Hips", root, PrimitiveKind::Box, {0.f, 0.93f, 0.f}, {0.46f, 0.18f, 0.28f}, pants);
    for (int side : {-1, 1}) {
      GameObject* hip = Joint(world, side < 0 ? "LeftHip" : "RightHip", root, {side * 0.13f, 0.92f, 0.f});
      Part(world, im, "Leg", hip, PrimitiveKind::Capsule, {0.f, -0.44f, 0.f}, {0.17f, 0.44f, 0.17f}, pants);
      GameObject* shoulder =
          Joint(world, side < 0 ? "LeftShoulder" : "RightShoulder", spine, {side * 0.34f, 0.54f, 0.f});
      Part(world, im, "Arm", shoulder, PrimitiveKind::Capsule, {0.f, -0.3f, 0.f}, {0.13f, 0.3f, 0.13f}, skin);
    }
    auto* walker = root->AddComponent<ShowcaseWalker>();
    walker->speed = Random::Range(0.6f, 1.1f);
    auto* animator = root->AddComponent<Animator>();
    animator->states.push_back(WalkState());
    animator->speed = walker->speed / 0.85f;
    animator->Play("Walk", Random::Value());
    figures_.push_back({root, torso, shirt});
  }
}

float Showcase::LayoutScale(glm::ivec2 screen) {
  return std::min(float(screen.x) / kLayout.x, float(screen.y) / kLayout.y);
}

glm::vec2 Showcase::LayoutOrigin(glm::ivec2 screen) {
  const float s = LayoutScale(screen);
  return (glm::vec2(screen) - kLayout * s) * 0.5f;
}

glm::vec4 Showcase::TopPanelRect(glm::ivec2 screen) const {
  const float s = LayoutScale(screen);
  const glm::vec2 o = LayoutOrigin(screen);
  return {o.x, o.y + 1060.f * s, 640.f * s, 76.f * s};
}

void Showcase::Attach(GlesRenderer& renderer) {
  renderer.SetTexture(kFontTexture, fontSize_.x, fontSize_.y, fontPixels_.data(), true);
  renderer.SetTexture(kUiTexture, uiSize_.x, uiSize_.y, uiPixels_.data(), false);
  renderer.SetFrameSource({});  // the scene is drawn from its components
  renderer.SetUiSource([this](World& world, ui::DrawList& list) { BuildUi(world, list); });
}

void Showcase::Collect(World& world, FrameData& frame) {
  CollectScene(world, frame);
  BuildUi(world, frame.ui);
}

namespace {

// Pixel-space helpers over one draw list; layout units in, screen pixels out.
class UiWriter {
 public:
  UiWriter(ui::DrawList& ui, const Font& font, glm::ivec2 screen)
      : ui_(ui), font_(font), s_(Showcase::LayoutScale(screen)), o_(Showcase::LayoutOrigin(screen)) {
    ui_.screenSize = screen;
  }
  int widgets = 0;

  glm::vec2 P(glm::vec2 layout) const { return o_ + layout * s_; }
  glm::vec2 ToLayout(glm::vec2 pixels) const { return (pixels - o_) / s_; }

  // Nine-sliced rounded panel.
  void Panel(glm::vec2 min, glm::vec2 max, glm::vec4 color, float corner = 12.f) {
    ++widgets;
    ui::DrawBatch& b = Sprites();
    const glm::vec2 a = P(min), c2 = P(max);
    const float c = std::min({corner * s_, (c2.x - a.x) * 0.5f, (c2.y - a.y) * 0.5f});
    const float xs[4] = {a.x, a.x + c, c2.x - c, c2.x};
    const float ys[4] = {a.y, a.y + c, c2.y - c, c2.y};
    const float us[4] = {0.f, 15.f / 128.f, 49.f / 128.f, 64.f / 128.f};
    const float vs[4] = {0.f, 15.f / 64.f, 49.f / 64.f, 1.f};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        Quad(b, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color);
  }
  void Rect(glm::vec2 min, glm::vec2 max, glm::vec4 color) {
    ++widgets;
    Quad(Sprites(), P(min), P(max), {32.f / 128.f, 0.5f}, {32.f / 128.f, 0.5f}, color);
  }
  void Circle(glm::vec2 center, float radius, glm::vec4 color) {
    ++widgets;
    Quad(Sprites(), P(center - radius), P(center + radius), {0.5f, 0.f}, {1.f, 1.f}, color);
  }
  float Measure(const std::string& text, float size) const {
    float w = 0;
    for (unsigned char ch : text)
      if (const CharacterInfo* ci = font_.Find(ch)) w += float(ci->advance);
    return w * size / kBakedPixels;
  }
  // `align`: 0 left, 0.5 centre, 1 right of `at` (baseline). Returns the text's box
  // in layout units (x, y, width, height).
  glm::vec4 Text(const std::string& text, glm::vec2 at, float size, glm::vec4 color, float align = 0.f,
                 float outline = 1.6f, glm::vec4 outlineColor = {0.05f, 0.05f, 0.06f, 1.f}) {
    ++widgets;
    const float k = size / kBakedPixels;
    float pen = at.x - Measure(text, size) * align;
    const float start = pen;
    ui::DrawBatch* b = ui_.batches.empty() ? nullptr : &ui_.batches.back();
    if (!b || b->material != ui::DrawMaterial::Text || b->outlineColor != outlineColor ||
        b->outlineWidth != outline) {
      b = &ui_.batches.emplace_back();
      b->material = ui::DrawMaterial::Text;
      b->texture = kFontTexture;
      b->distanceField = true;
      b->outlineColor = outlineColor;
      b->outlineWidth = outline;
    }
    for (unsigned char ch : text) {
      const CharacterInfo* ci = font_.Find(ch);
      if (!ci) continue;
      if (ci->glyphWidth > 0)
        Quad(*b, P({pen + ci->minX * k, at.y + ci->minY * k}), P({pen + ci->maxX * k, at.y + ci->maxY * k}),
             ci->uvBottomLeft, ci->uvTopRight, color);
      pen += ci->advance * k;
    }
    return {start, at.y - size * 0.25f, pen - start, size};
  }
  void Hole(glm::vec2 min, glm::vec2 max, glm::vec4 color, glm::vec2 center, float radius) {
    ++widgets;
    ui::DrawBatch& b = ui_.batches.emplace_back();
    b.material = ui::DrawMaterial::CircleHoleMask;
    b.holeCenter = P(center);
    b.holeRadius = radius * s_;
    Quad(b, P(min), P(max), {0.f, 0.f}, {0.f, 0.f}, color);
  }

 private:
  ui::DrawBatch& Sprites() {
    if (ui_.batches.empty() || ui_.batches.back().material != ui::DrawMaterial::Sprite ||
        ui_.batches.back().texture != kUiTexture) {
      ui::DrawBatch& b = ui_.batches.emplace_back();
      b.texture = kUiTexture;
    }
    return ui_.batches.back();
  }
  static void Quad(ui::DrawBatch& b, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                   glm::vec4 color) {
    const auto base = std::uint32_t(b.vertices.size());
    b.vertices.push_back({{min.x, min.y}, {uvMin.x, uvMin.y}, color});
    b.vertices.push_back({{max.x, min.y}, {uvMax.x, uvMin.y}, color});
    b.vertices.push_back({{max.x, max.y}, {uvMax.x, uvMax.y}, color});
    b.vertices.push_back({{min.x, max.y}, {uvMin.x, uvMax.y}, color});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) b.indices.push_back(base + i);
  }

  ui::DrawList& ui_;
  const Font& font_;
  float s_;
  glm::vec2 o_;
};

}  // namespace

void Showcase::BuildUi(World& world, ui::DrawList& list) {
  const glm::ivec2 screen = world.input().screenSize();
  const double time = world.time();
  UiWriter w(list, *font_, screen);
  const Camera* camera = Camera::main();
  const glm::vec4 white{1.f}, red{0.9f, 0.2f, 0.16f, 1.f}, dark{0.08f, 0.09f, 0.1f, 0.75f};
  const glm::vec4 green{0.35f, 0.8f, 0.3f, 1.f}, cyan{0.35f, 0.8f, 0.95f, 1.f}, grey{0.6f, 0.62f, 0.66f, 1.f};
  char buf[64];

  // Health bars and damage numbers over the figures, far ones first.
  struct Tag {
    glm::vec2 at;
    float depth;
    int index;
  };
  std::vector<Tag> tags;
  for (size_t i = 0; i < figures_.size(); ++i) {
    GameObject* root = figures_[i].root.get();
    if (!root) continue;
    const glm::vec3 top = root->transform().position() + glm::vec3(0, 2.25f, 0);
    if (!camera) break;
    const glm::vec3 sp = camera->WorldToScreenPoint(top);
    if (sp.z <= 0.5f) continue;
    tags.push_back({w.ToLayout({sp.x, sp.y}), sp.z, int(i)});
  }
  std::sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.depth > b.depth; });
  for (const Tag& t : tags) {
    const float k = std::clamp(8.f / t.depth, 0.45f, 1.2f);
    const float health = 0.25f + 0.75f * float((t.index * 7) % 10) / 9.f;
    w.Rect(t.at + glm::vec2(-30, 0) * k, t.at + glm::vec2(30, 7) * k, dark);
    w.Rect(t.at + glm::vec2(-29, 1) * k, t.at + glm::vec2(-29 + 58 * health, 6) * k, health > 0.4f ? green : red);
  }
  for (const Tag& t : tags) {
    const float k = std::clamp(8.f / t.depth, 0.45f, 1.2f);
    std::snprintf(buf, sizeof buf, "Lv.%d", 1 + t.index % 9);
    w.Text(buf, t.at + glm::vec2(0, 11) * k, 18.f * k, white, 0.5f);
    // A damage number rising from each figure on its own cycle.
    const float cycle = float(std::fmod(time * 0.8 + t.index * 0.37, 1.0));
    std::snprintf(buf, sizeof buf, "-%d", 40 + (t.index * 53) % 160);
    glm::vec4 c = t.index % 5 == 0 ? kAccent : glm::vec4(1.f, 0.35f, 0.3f, 1.f);
    c.w = 1.f - cycle * cycle;
    w.Text(buf, t.at + glm::vec2(24, 18 + cycle * 40) * k, 24.f * k, c, 0.f, 1.6f, {0.05f, 0.05f, 0.06f, c.w});
  }

  // Top bar: currencies and the wave counter.
  const glm::vec4 top = TopPanelRect(screen);
  (void)top;
  w.Panel({0, 1060}, {640, 1136}, kPanelColor, 10.f);
  const glm::vec4 coin{1.f, 0.8f, 0.2f, 1.f};
  const char* amounts[] = {"12.5K", "340", "7"};
  const glm::vec4 coins[] = {coin, cyan, red};
  for (int i = 0; i < 3; ++i) {
    const float x = 24.f + i * 150.f;
    w.Panel({x, 1072}, {x + 132, 1106}, dark, 16.f);
    w.Circle({x + 16, 1089}, 15.f, coins[i]);
    w.Circle({x + 16, 1089}, 7.f, {1.f, 1.f, 1.f, 0.5f});
    w.Text(amounts[i], {x + 40, 1079}, 24.f, white);
    w.Circle({x + 120, 1089}, 10.f, kAccent);
  }
  w.Panel({470, 1068}, {630, 1112}, kAccent, 10.f);
  w.Text("PAUSE", {550, 1080}, 22.f, white, 0.5f);
  titleBox_ = w.Text(kTitle, {320, 1016}, 34.f, white, 0.5f, 2.2f);
  for (int i = 0; i < 5; ++i) {
    w.Circle({34.f + i * 36.f, 1036}, 14.f, i < 4 ? red : glm::vec4(0.3f, 0.3f, 0.3f, 0.8f));
    w.Circle({30.f + i * 36.f, 1040}, 4.f, {1.f, 1.f, 1.f, 0.45f});
  }

  // Missions on the right.
  w.Panel({448, 640}, {630, 1000}, {0.12f, 0.13f, 0.15f, 0.8f}, 12.f);
  w.Text("MISSIONS", {539, 972}, 22.f, kAccent, 0.5f);
  const char* missions[] = {"Kill 50", "Win 3", "Use item", "Revive", "Headshot", "Boss", "Grenade", "Video"};
  for (int i = 0; i < 8; ++i) {
    const float y = 920.f - i * 36.f;
    w.Panel({456, y}, {622, y + 32}, {0.2f, 0.22f, 0.25f, 0.9f}, 8.f);
    w.Circle({472, y + 16}, 10.f, i % 2 ? cyan : kAccent);
    w.Text(missions[i], {488, y + 17}, 16.f, white);
    const float progress = float((i * 3 + 2) % 8) / 7.f;
    w.Rect({488, y + 5}, {588, y + 11}, {0.05f, 0.05f, 0.05f, 0.8f});
    w.Rect({488, y + 5}, {488 + 100 * progress, y + 11}, kAccent);
    std::snprintf(buf, sizeof buf, "%d/7", (i * 3 + 2) % 8);
    w.Text(buf, {616, y + 5}, 14.f, grey, 1.f, 1.3f);
  }

  // Kill feed on the left.
  w.Panel({10, 640}, {200, 820}, {0.1f, 0.11f, 0.12f, 0.55f}, 10.f);
  for (int i = 0; i < 8; ++i) {
    std::snprintf(buf, sizeof buf, "Zombie %02d down +%d", (i * 7 + 3) % 30, 10 + i * 5);
    w.Text(buf, {20, 800.f - i * 21}, 15.f, i == 0 ? kAccent : white, 0.f, 1.3f);
  }

  // A scope window: a dark panel with a see-through hole.
  w.Hole({20, 860}, {180, 1000}, {0.05f, 0.06f, 0.07f, 0.85f}, {100, 930}, 52.f);
  w.Circle({100, 930}, 3.f, red);

  // Buff icons with timers.
  for (int i = 0; i < 8; ++i) {
    const float x = 40.f + i * 50.f;
    w.Circle({x, 590}, 18.f, {0.1f, 0.1f, 0.12f, 0.7f});
    w.Circle({x, 590}, 12.f, i % 3 == 0 ? kAccent : i % 3 == 1 ? cyan : green);
    std::snprintf(buf, sizeof buf, "%ds", 10 - i);
    w.Text(buf, {x, 560}, 14.f, white, 0.5f, 1.4f);
  }

  // Crosshair.
  const glm::vec2 c{320, 520};
  for (const glm::vec4& bar : {glm::vec4(-22, -2, -8, 2), glm::vec4(8, -2, 22, 2), glm::vec4(-2, -22, 2, -8),
                               glm::vec4(-2, 8, 2, 22)})
    w.Rect(c + glm::vec2(bar.x, bar.y), c + glm::vec2(bar.z, bar.w), {1.f, 1.f, 1.f, 0.9f});
  w.Circle(c, 3.f, red);

  // Weapon bar and items at the bottom.
  w.Panel({0, 0}, {640, 150}, kPanelColor, 14.f);
  const char* guns[] = {"PISTOL", "RIFLE", "SHOTGUN", "SMG"};
  for (int i = 0; i < 4; ++i) {
    const float x = 14.f + i * 112.f;
    w.Panel({x, 14}, {x + 104, 136}, i == 1 ? glm::vec4(0.35f, 0.27f, 0.12f, 1.f) : dark, 10.f);
    w.Rect({x + 16, 78}, {x + 88, 96}, i == 1 ? kAccent : grey);
    w.Rect({x + 22, 62}, {x + 36, 80}, i == 1 ? kAccent : grey);
    w.Text(guns[i], {x + 52, 40}, 17.f, white, 0.5f);
    std::snprintf(buf, sizeof buf, "%d/%d", 30 - i * 6, 90);
    w.Text(buf, {x + 52, 20}, 15.f, i == 1 ? kAccent : grey, 0.5f, 1.3f);
    w.Text(std::to_string(i + 1), {x + 12, 114}, 16.f, grey, 0.f, 1.3f);
  }
  const char* items[] = {"3", "1", "2"};
  for (int i = 0; i < 3; ++i) {
    const glm::vec2 at{480.f + i * 56.f, 190.f};
    w.Circle(at, 25.f, {0.1f, 0.1f, 0.12f, 0.85f});
    w.Circle(at, 17.f, i == 0 ? green : i == 1 ? red : grey);
    w.Text(items[i], at + glm::vec2(16, -26), 18.f, white, 0.5f);
  }
  // Aiming pad.
  w.Circle({110, 230}, 64.f, {1.f, 1.f, 1.f, 0.12f});
  w.Circle({110, 230}, 26.f, {1.f, 1.f, 1.f, 0.3f});
  w.Text("AIM", {110, 224}, 16.f, white, 0.5f, 1.4f);

  // Status ticker.
  w.Panel({150, 160}, {420, 196}, {0.1f, 0.1f, 0.12f, 0.7f}, 12.f);
  std::snprintf(buf, sizeof buf, "Reload %.1fs   Score %d", 1.5 - std::fmod(time, 1.5), 1200 + int(time * 10));
  w.Text(buf, {285, 172}, 17.f, white, 0.5f, 1.4f);
  widgetCount_ = w.widgets;
}

}  // namespace engine::showcase
