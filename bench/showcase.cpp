/*
 * Builds a demo scene in a World from code: a street with a gun held before the camera, thirty
 * walking figures, looping effects and a crowded HUD, with a font and a UI atlas made in memory.
 * The constructor's order matters: the font must exist before the labels, and the figures before
 * the HUD, which makes a tag for each. From then on components do the work on every frame, moving
 * figures, replaying effects and placing tags. Attach connects the scene to a renderer, while
 * Collect gathers the same content into a FrameData without one.
 */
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
#include "engine/ui/ui.h"

namespace engine::showcase {

namespace {

// This is both the height the glyphs are baked at and the font's baseSize, so metrics and atlas
// stay in step. A larger value needs a larger atlas in BakeFont, where a glyph that does not fit
// is not copied.
constexpr float kBakedPixels = 40.f;
constexpr int kSdfPadding = 5;
constexpr float kCameraFov = 60.f;
constexpr float kLineZ = 0.8f;  // figures turn back to the far end here
constexpr float kFarZ = 30.f;

// Walks a figure at the line; its Animator swings the limbs.
class ShowcaseWalker final : public Component {
 public:
  // Units per second; BuildFigures replaces it with a random value and derives the animation speed
  // from it.
  float speed = 1.f;
  void Update() override {
    Transform& t = transform();
    t.localPosition.z -= speed * Time::deltaTime();
    // Adding the span of 29.2 instead of assigning kFarZ keeps the overshoot, so a figure at 0.79
    // goes to 29.99 and no distance is lost at the turn.
    if (t.localPosition.z < kLineZ) t.localPosition.z += kFarZ - kLineZ;
  }
};

// A shamble: legs swing, reaching arms sway out of step, the body rolls.
AnimatorState WalkState() {
  AnimatorState s;
  s.name = "Walk";
  // The length equals the time of the last key, and each track ends on the pose it began with, so
  // the loop has no jump.
  s.length = 1.5f;
  s.loop = true;
  auto track = [](const char* joint, std::initializer_list<std::pair<float, vec3>> keys) {
    JointTrack t;
    // The names must match the joints BuildFigures creates, since the name is all that ties a
    // track to an object.
    t.joint = joint;
    for (const auto& [time, euler] : keys) t.rotation.Add(time, vec4(euler, 0.f));
    return t;
  };
  // The hips carry opposite signs at each key, so one leg is forward while the other is back.
  s.joints.push_back(track("LeftHip", {{0.f, {28, 0, 0}}, {0.75f, {-28, 0, 0}}, {1.5f, {28, 0, 0}}}));
  s.joints.push_back(track("RightHip", {{0.f, {-28, 0, 0}}, {0.75f, {28, 0, 0}}, {1.5f, {-28, 0, 0}}}));
  s.joints.push_back(track("LeftShoulder", {{0.f, {-70, 0, 0}}, {0.75f, {-84, 0, 0}}, {1.5f, {-70, 0, 0}}}));
  s.joints.push_back(track("RightShoulder", {{0.f, {-86, 0, 0}}, {0.75f, {-72, 0, 0}}, {1.5f, {-86, 0, 0}}}));
  // The 4 degrees about x stay constant as a lean; only the z angle changes, rolling the body
  // between 6 and -6.
  s.joints.push_back(track("Spine", {{0.f, {4, 0, 6}}, {0.75f, {4, 0, -6}}, {1.5f, {4, 0, 6}}}));
  return s;
}

}  // namespace

struct Showcase::Impl {
  ObjectRef camera, director, sparks, explosion, muzzle;
  // Times on the world clock at which each effect is next due. The muzzle flash starts at once,
  // the others a little later.
  double nextSparks = 0.5, nextExplosion = 1.0, nextShot = 0;

  // Effects replay by reactivating their objects, as the game's pooled effects do.
  static void Replay(GameObject* fx) {
    if (!fx) return;
    // The object is normally still active from its last replay, so it has to go off first for the
    // second call to be a change at all.
    fx->SetActive(false);
    fx->SetActive(true);
  }
  // Called once a frame by ShowcaseDirector. Each due time is set from the current time, not from
  // the missed one, so a long frame gives one replay and no burst: a shot due at 0.14 but seen at
  // 0.20 is followed by one at 0.34.
  void Step(double time, const std::vector<FigureInfo>& figures) {
    // The empty check guards the random index below, which needs at least one figure to pick from.
    if (time >= nextSparks && !figures.empty()) {
      nextSparks = time + 0.7;
      const FigureInfo& f = figures[size_t(Random::Int(0, int(figures.size())))];
      if (GameObject* torso = f.torso.get(); torso && sparks) {
        // A world position is stored as a local one, which holds only because the Effects parent
        // sits at the origin, unturned and unscaled. The -0.2 in z moves the sparks to the
        // camera's side of the torso.
        sparks->transform().localPosition = torso->transform().position() + glm::vec3(0, 0.1f, -0.2f);
        Replay(sparks.get());
      }
    }
    if (time >= nextExplosion && explosion) {
      nextExplosion = time + 3.0;
      // The x range matches the road, which runs from -3 to 3.
      explosion->transform().localPosition = {Random::Range(-3.f, 3.f), 0.4f, Random::Range(12.f, 22.f)};
      Replay(explosion.get());
    }
    if (time >= nextShot) {
      // Frames round the interval up: at 60 frames a second 0.14 s is 8.4 frames, so a shot comes
      // every ninth frame, or 0.15 s.
      nextShot = time + 0.14;
      Replay(muzzle.get());
    }
  }
};

namespace {

// Gives Step its call per frame from inside the world. Both pointers are borrowed from the
// Showcase and set together in its constructor; the destructor clears impl, and figures is not
// read once impl is null.
class ShowcaseDirector final : public Component {
 public:
  Showcase::Impl* impl = nullptr;
  const std::vector<FigureInfo>* figures = nullptr;
  void Update() override {
    if (impl) impl->Step(Time::time(), *figures);
  }
};

// Position, scale and angles are relative to the parent, so a part hung under another part also
// inherits that part's scale, as the car's wheels do.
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

// Settings are filled with the kind's defaults and the emitter starts at once, so a caller that
// wants other values changes them on the returned object.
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

// A bare pivot without a mesh: the animation turns it, and the parts below it swing about its
// position.
GameObject* Joint(World& world, const char* name, GameObject* parent, glm::vec3 position) {
  GameObject* o = world.CreateObject(name, parent);
  o->transform().localPosition = position;
  return o;
}

// A missing or unreadable file yields an empty vector, not an error; BakeFont takes that as the
// sign to try the next path.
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
  font->distanceFieldSpread = float(kSdfPadding);  // stb's field: 128 on the edge, 0 five pixels out
  // The alpha value that marks the outline, about 0.502; it must agree with the 128 passed to
  // stbtt_GetCodepointSDF.
  font->distanceFieldEdge = 128.f / 255.f;
  font->baseSize = int(kBakedPixels);
  size = {512, 256};
  rgba.assign(size_t(size.x * size.y * 4), 0);
  // Colour is white everywhere and alpha starts at 0; only alpha receives the field, so the text's
  // own colour can tint it.
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  std::vector<unsigned char> ttf;
  for (const char* path :
       {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    ttf = ReadFile(path);
    if (!ttf.empty()) break;
  }
  stbtt_fontinfo info;
  // The empty test comes first so that stb never parses a buffer without data. On failure the font
  // returns with no characters, but the blank atlas and its size are already set, so Attach still
  // has a texture to upload.
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), 0)) {
    Log::Error("showcase: no font found under /usr/share/fonts/truetype/dejavu; text is not drawn");
    return font;
  }
  const float scale = stbtt_ScaleForPixelHeight(&info, kBakedPixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // stb gives descent as a negative number, so subtracting it adds the part below the baseline.
  // The scale makes ascent - descent equal 40 pixels, so a font with no line gap gets a line
  // height of 40.
  font->lineHeight = int(std::lround((ascent - descent + gap) * scale));
  std::vector<CharacterInfo> chars;
  // The pen walks the atlas in rows, leaving one pixel between glyphs so that filtered sampling
  // does not pick up a neighbour.
  int penX = 1, penY = 1, rowH = 0;
  for (int cp = 32; cp < 127; ++cp) {
    // The zeros matter for a character with no shape, such as the space: stb returns null without
    // setting the sizes, and the character is then recorded with an empty box and its advance.
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf =
        stbtt_GetCodepointSDF(&info, scale, cp, kSdfPadding, 128, 128.f / kSdfPadding, &w, &h, &xoff, &yoff);
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, cp, &advance, &lsb);
    // A glyph that would cross the right edge starts a new row, placed below the tallest glyph of
    // the row just finished.
    if (penX + w + 1 > size.x) {
      penX = 1;
      penY += rowH + 1;
      rowH = 0;
    }
    // The height test keeps the copy inside the pixel buffer.
    if (sdf && penY + h + 1 <= size.y) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgba[size_t(((penY + y) * size.x + penX + x) * 4 + 3)] = sdf[y * w + x];
    }
    CharacterInfo ci;
    ci.index = cp;
    // Pixel rows count from the top but texture coordinates from the bottom, hence the flip: a 40
    // pixel glyph at penY = 1 starts at (256 - 1 - 40) / 256, about 0.84.
    ci.SetUvRect({float(penX) / size.x, float(size.y - penY - h) / size.y, float(w) / size.x, float(h) / size.y});
    ci.minX = xoff;
    ci.maxX = xoff + w;
    // stb measures yoff downwards from the baseline and the font upwards. With yoff = -34 and h =
    // 40 the box runs from -6 to 34, its padding included.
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
  // Turns a signed distance in pixels into alpha across a one pixel ramp: 1 at -0.5 and further
  // inside, 0.5 on the edge, 0 from 0.5 outwards.
  auto coverage = [](float d) { return std::clamp(0.5f - d, 0.f, 1.f); };
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) {
      float a;
      // Distances are taken from pixel centres, and x % 64 restarts the count so that each half is
      // drawn in its own 64 x 64 square.
      const float px = float(x % 64) + 0.5f, py = float(y) + 0.5f;
      if (x < 64) {
        const float r = 14.f, lo = 1.f + r, hi = 63.f - r;
        // Distance to the inner square from 15 to 49, zero within it; less the radius this gives a
        // rounded square from 1 to 63. In a middle row, px = 0.5 gives 14.5 - 14 = 0.5 and alpha
        // 0, while px = 1.5 gives -0.5 and alpha 1.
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
  BuildHud(world);
  GameObject* fx = world.CreateObject("Effects");
  auto* d = fx->AddComponent<ShowcaseDirector>();
  // The director gets raw pointers into this object, so the Showcase must stay at its address
  // while the world is running frames.
  d->impl = impl_.get();
  d->figures = &figures_;
  impl_->director = fx;
  impl_->sparks = Effect(world, "HitSparks", fx, ParticleKind::Sparks, {0, 1, 5}, {-20.f, 180.f, 0.f});
  impl_->explosion = Effect(world, "Explosion", fx, ParticleKind::Explosion, {0, 0.4f, 15});
  Effect(world, "Fire", fx, ParticleKind::Fire, {1.7f, 1.05f, 11.f});
  // Smoke and fire stand over the first barrel in BuildMap and are not kept in Impl, because Step
  // never replays them.
  GameObject* smoke = Effect(world, "Smoke", fx, ParticleKind::Smoke, {1.7f, 1.8f, 11.f});
  smoke->GetComponent<ParticleEmitter>()->settings.endSize = 1.8f;
}

// The objects belong to the world and can outlive the Showcase. Cutting the director loose here,
// before impl_ is freed, turns its later updates into no-ops.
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
  // ShowcaseHud finds its camera through Camera::Main(), so the tags depend on there being a main
  // camera.
  camera->tagMain = true;
  // Dusk: a low warm sun from behind the camera, blue ambient, pink haze.
  GameObject* sun = world.CreateObject("Sun");
  sun->transform().localEulerAngles = {33.4f, 32.7f, 0.f};
  auto* light = sun->AddComponent<Light>();
  light->color = {1.f, 0.78f, 0.58f};
  light->intensity = 1.f;
  RenderSettings& rs = RenderSettings::Get();
  rs.ambientColor = {0.36f, 0.34f, 0.44f};
  rs.fog = true;
  rs.fogColor = {0.62f, 0.44f, 0.42f};
  rs.fogStart = 12.f;
  // The ruins stand at z = 50 to 54 and the camera at -4.5, which puts them about 54.5 to 58.5
  // away, around the far end of the fog.
  rs.fogEnd = 58.f;
  rs.skyTopColor = {0.14f, 0.16f, 0.34f};
  rs.skyBottomColor = {0.86f, 0.52f, 0.38f};
  // The gun in hand, parented to the camera.
  const glm::vec4 gunMetal{0.27f, 0.29f, 0.32f, 1.f};
  GameObject* gun = world.CreateObject("Gun", cam);
  // Camera space: slightly right, below the centre and 0.72 ahead, well beyond the near plane at
  // 0.1.
  gun->transform().localPosition = {0.1f, -0.125f, 0.72f};
  gun->transform().localEulerAngles = {-4.f, -14.f, 0.f};
  Part(world, im, "GunBody", gun, PrimitiveKind::Box, {0.f, 0.f, 0.f}, {0.032f, 0.045f, 0.17f}, gunMetal);
  Part(world, im, "GunBarrel", gun, PrimitiveKind::Cylinder, {0.f, 0.01f, 0.13f}, {0.014f, 0.06f, 0.014f},
       {0.1f, 0.1f, 0.11f, 1.f}, {90.f, 0.f, 0.f});
  Part(world, im, "GunGrip", gun, PrimitiveKind::Box, {0.f, -0.045f, -0.05f}, {0.026f, 0.065f, 0.032f},
       {0.3f, 0.22f, 0.14f, 1.f}, {-15.f, 0.f, 0.f});
  // A rail and sight on top, a magazine below and a stock behind give it a gun's outline.
  Part(world, im, "GunRail", gun, PrimitiveKind::Box, {0.f, 0.027f, 0.01f}, {0.012f, 0.009f, 0.15f},
       {0.12f, 0.12f, 0.13f, 1.f});
  Part(world, im, "GunSight", gun, PrimitiveKind::Box, {0.f, 0.036f, 0.07f}, {0.008f, 0.014f, 0.01f},
       {0.9f, 0.55f, 0.15f, 1.f});
  Part(world, im, "GunMagazine", gun, PrimitiveKind::Box, {0.f, -0.05f, 0.03f}, {0.02f, 0.06f, 0.03f},
       {0.12f, 0.12f, 0.13f, 1.f}, {12.f, 0.f, 0.f});
  Part(world, im, "GunStock", gun, PrimitiveKind::Box, {0.f, -0.01f, -0.12f}, {0.024f, 0.04f, 0.08f},
       {0.3f, 0.22f, 0.14f, 1.f});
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
  // The road covers x from -3 to 3 and each verge runs on from 3 to 20, so they meet without
  // overlap. The lane marks begin at y = 0.007, just above the road's 0.005, which keeps the
  // surfaces from fighting in the depth buffer.
  Part(world, im, "Road", map, PrimitiveKind::Plane, {0.f, 0.005f, 24.f}, {6.f, 1.f, 70.f}, {0.36f, 0.33f, 0.3f, 1.f});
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
    // The pillars' centres lie on the wall's inner face at 5.35, so half of each stands out
    // towards the road.
    for (int i = 0; i < 9; ++i)
      Part(world, im, "Pillar", map, PrimitiveKind::Box, {side * 5.35f, 1.3f, i * 6.f}, {0.7f, 2.6f, 0.7f},
           {0.4f, 0.38f, 0.36f, 1.f});
    for (int i = 0; i < 6; ++i) {
      const float z = 4.f + i * 8.f;
      // A cylinder's y scale is half its height, so using 1.2 for both the centre and the scale
      // stands the trunk on the ground and ends it at 2.4, inside the crown.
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
                              {5.1f, 0.45f, 15.f}, {-5.f, 0.45f, 19.f},  {4.8f, 0.45f, 25.f}};
  // The turn comes from the crate's depth, so neighbours do not line up: z = 5 gives 65 degrees
  // and z = 5.6 gives 72.8.
  for (const glm::vec3& c : crates)
    Part(world, im, "Crate", map, PrimitiveKind::Box, c, {0.9f, 0.9f, 0.9f}, {0.52f, 0.4f, 0.24f, 1.f},
         {0.f, c.z * 13.f, 0.f});
  // The constructor's fire and smoke use the first barrel's x and z as plain numbers; move them
  // together.
  const glm::vec3 barrels[] = {{1.7f, 0.5f, 11.f}, {3.9f, 0.5f, 9.5f}, {-5.3f, 0.5f, 11.f}, {-3.8f, 0.5f, 27.f}};
  for (const glm::vec3& b : barrels)
    Part(world, im, "Barrel", map, PrimitiveKind::Cylinder, b, {0.6f, 0.5f, 0.6f}, {0.55f, 0.16f, 0.12f, 1.f});
  GameObject* car = Part(world, im, "Car", map, PrimitiveKind::Box, {-2.6f, 0.55f, 17.f}, {1.8f, 0.8f, 4.f},
                         {0.25f, 0.3f, 0.36f, 1.f}, {0.f, 20.f, 0.f});
  // These values are multiplied by the car body's scale of 1.8, 0.8 and 4: the top is 0.85 * 1.8 =
  // 1.53 wide, and the wheels sit 0.9 to either side.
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
  // The wall's face is at x = -5.35, so the sign hangs 0.05 in front of it.
  Part(world, im, "Sign", map, PrimitiveKind::Quad, {-5.3f, 2.f, 8.f}, {1.6f, 1.f, 1.f}, {0.8f, 0.7f, 0.2f, 1.f},
       {0.f, 90.f, 0.f});
}

void Showcase::BuildFigures(World& world) {
  Impl& im = *impl_;
  const glm::vec4 skin{0.45f, 0.58f, 0.34f, 1.f};
  const glm::vec4 shirts[] = {
      {0.6f, 0.17f, 0.14f, 1.f}, {0.24f, 0.34f, 0.52f, 1.f}, {0.5f, 0.38f, 0.22f, 1.f}, {0.42f, 0.42f, 0.4f, 1.f}};
  const glm::vec4 pants{0.2f, 0.2f, 0.26f, 1.f};
  GameObject* group = world.CreateObject("Figures");
  for (int i = 0; i < 30; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Figure%d", i);
    GameObject* root = world.CreateObject(name, group);
    const int row = i / 6, col = i % 6;
    // Five rows of six, each figure shifted at random so that the grid does not show. The draws
    // come from the shared Random sequence, so an added call here changes every later one.
    root->transform().localPosition = {-4.2f + col * 1.7f + Random::Range(-0.4f, 0.4f), 0.f,
                                       4.f + row * 5.2f + Random::Range(-1.f, 1.f)};
    // Half a turn makes the figures face the camera. ShowcaseWalker changes z in the parent's
    // space, so the few random degrees do not bend the path.
    root->transform().localEulerAngles = {0.f, 180.f + Random::Range(-10.f, 10.f), 0.f};
    const glm::vec4 shirt = shirts[i % 4];
    // Joints carry no scale, so limbs keep their own proportions.
    GameObject* spine = Joint(world, "Spine", root, {0.f, 1.f, 0.f});
    GameObject* torso =
        Part(world, im, "Torso", spine, PrimitiveKind::Box, {0.f, 0.32f, 0.f}, {0.52f, 0.62f, 0.3f}, shirt);
    Part(world, im, "Head", spine, PrimitiveKind::Sphere, {0.f, 0.84f, 0.04f}, {0.34f, 0.36f, 0.34f}, skin);
    Part(world, im, "Hips", root, PrimitiveKind::Box, {0.f, 0.93f, 0.f}, {0.46f, 0.18f, 0.28f}, pants);
    for (int side : {-1, 1}) {
      // Joint names are those of the tracks in WalkState. Hips hang from the root but shoulders
      // from the spine, so the roll carries the arms and head and leaves the legs alone.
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
    // The steps keep pace with the ground speed: 0.85 units a second plays the clip at its own
    // rate, 0.6 at about 0.71 and 1.1 at about 1.29.
    animator->speed = walker->speed / 0.85f;
    // A random starting point keeps the crowd from stepping in unison.
    animator->Play("Walk", Random::Value());
    // The root is what the HUD tag follows, and the torso is where Step places the sparks.
    figures_.push_back({root, torso, shirt});
  }
}

namespace {

constexpr glm::vec4 kWhite{1.f}, kRed{0.9f, 0.2f, 0.16f, 1.f}, kDark{0.08f, 0.09f, 0.1f, 0.75f};
constexpr glm::vec4 kGreen{0.35f, 0.8f, 0.3f, 1.f}, kCyan{0.35f, 0.8f, 0.95f, 1.f}, kGrey{0.6f, 0.62f, 0.66f, 1.f};
constexpr glm::vec4 kOutline{0.05f, 0.05f, 0.06f, 1.f};

std::shared_ptr<ui::Sprite> AtlasSprite(const char* name, Rect rect, vec4 border) {
  auto s = std::make_shared<ui::Sprite>();
  s->name = name;
  s->texture = kUiTexture;
  // The size and the pixel rectangles passed in must match what MakeUiAtlas draws; nothing checks
  // them against each other.
  s->textureSize = {128, 64};
  s->pixelRect = rect;
  s->border = border;
  s->loaded = true;
  return s;
}

// Widgets placed in design coordinates (640 x 1136, origin bottom-left) inside a
// design-sized frame centred on the canvas, as the game's views are.
class HudBuilder {
 public:
  HudBuilder(World& world, GameObject* design, std::shared_ptr<Font> font)
      : world_(world), design_(design), font_(std::move(font)) {
    // The border of 15 is the atlas panel's empty pixel plus its corner radius of 14, so
    // stretching never reaches the rounded corners.
    panel_ = AtlasSprite("showcase/panel", {0, 0, 64, 64}, vec4(15.f));
    disc_ = AtlasSprite("showcase/disc", {64, 0, 64, 64}, vec4(0.f));
  }
  // Counts images and labels; bare nodes made through Node are left out.
  int widgets = 0;

  GameObject* Node(const char* name, vec2 min, vec2 max, GameObject* parent = nullptr) {
    GameObject* o = world_.CreateObject(name, parent ? parent : design_);
    RectTransform& rt = o->AddRectTransform();
    // With anchors and pivot at the bottom-left, min is directly the position and max - min the
    // size, both in the parent's units. Without a parent the node goes into the design frame.
    rt.SetAnchors({0.f, 0.f}, {0.f, 0.f});
    rt.SetPivot({0.f, 0.f});
    rt.SetAnchoredPosition(min);
    rt.SetSizeDelta(max - min);
    return o;
  }
  ui::Image* Panel(vec2 min, vec2 max, vec4 color, GameObject* parent = nullptr) {
    return Image("Panel", min, max, color, panel_, ui::Image::Type::Sliced, parent);
  }
  ui::Image* Rect(vec2 min, vec2 max, vec4 color, GameObject* parent = nullptr) {
    return Image("Rect", min, max, color, nullptr, ui::Image::Type::Simple, parent);
  }
  ui::Image* Bar(vec2 min, vec2 max, vec4 color, float amount, GameObject* parent = nullptr) {
    ui::Image* img = Image("Fill", min, max, color, nullptr, ui::Image::Type::Filled, parent);
    img->fillMethod = ui::Image::FillMethod::Horizontal;
    img->SetFillAmount(amount);
    return img;
  }
  ui::Image* Circle(vec2 center, float radius, vec4 color, GameObject* parent = nullptr) {
    return Image("Disc", center - radius, center + radius, color, disc_, ui::Image::Type::Simple, parent);
  }
  // `at` is the left (align 0), centre (0.5) or right (1) end of the text's middle line.
  ui::Text* Label(const std::string& text, vec2 at, float size, vec4 color, float align = 0.f, float outline = 1.6f,
                  GameObject* parent = nullptr) {
    ++widgets;
    const float width = 320.f;
    // The box is 320 wide and placed so that the chosen end of the text falls on `at`: centred
    // text at x = 320 gets a box from 160 to 480.
    const vec2 min{at.x - width * align, at.y - size * 0.7f};
    GameObject* o = Node("Text", min, min + vec2(width, size * 1.4f), parent);
    auto* t = o->AddComponent<ui::Text>();
    t->SetFont(font_);
    t->SetFontSize(int(std::lround(size)));
    t->SetText(text);
    t->color = color;
    t->wrap = false;
    t->outlineColor = kOutline;
    t->outlineWidth = outline;
    t->raycastTarget = false;
    t->alignment = align < 0.25f   ? ui::TextAnchor::MiddleLeft
                   : align > 0.75f ? ui::TextAnchor::MiddleRight
                                   : ui::TextAnchor::MiddleCenter;
    return t;
  }
  ui::Image* Hole(vec2 min, vec2 max, vec4 color, vec2 holeCenterFromScreenCentre, float radius) {
    ui::Image* img = Image("Scope", min, max, color, nullptr, ui::Image::Type::Simple, nullptr);
    // Each hole has a material of its own, because centre and radius are stored in it.
    auto m = std::make_shared<ui::Material>(ui::kCircleHoleMaskShader);
    m->SetVector("_Center", vec4(holeCenterFromScreenCentre, 0.f, 0.f));
    m->SetFloat("_Radius", radius);
    img->SetMaterial(std::move(m));
    return img;
  }

 private:
  ui::Image* Image(const char* name, vec2 min, vec2 max, vec4 color, std::shared_ptr<ui::Sprite> sprite,
                   ui::Image::Type type, GameObject* parent) {
    ++widgets;
    auto* img = Node(name, min, max, parent)->AddComponent<ui::Image>();
    // Without a sprite the image stays a plain coloured rectangle, which Rect, Bar and Hole rely
    // on.
    if (sprite) img->SetSprite(std::move(sprite));
    img->type = type;
    img->color = color;
    img->raycastTarget = false;
    return img;
  }

  World& world_;
  GameObject* design_;
  std::shared_ptr<Font> font_;
  std::shared_ptr<ui::Sprite> panel_, disc_;
};

// Per figure: a health bar, a level label and a rising damage number that follow
// the figure on screen; and the ticker text that changes every frame.
struct FigureTag {
  ObjectRef root;
  ObjectRef tag;  // holds the bar and the label
  Ref<ui::Text> damage;
  int index = 0;
};

class ShowcaseHud final : public Component {
 public:
  std::vector<FigureTag> tags;
  Ref<ui::Text> ticker;
  // Tags are placed in the late pass so that they use the positions the walkers reached in this
  // frame's Update and do not trail behind.
  void LateUpdate() override {
    const Camera* camera = Camera::Main();
    ui::Canvas* canvas = ui::Canvas::Main();
    if (!camera || !canvas) return;
    const ui::CanvasSpace space = canvas->space();
    const double time = Time::time();
    for (const FigureTag& t : tags) {
      GameObject* root = t.root.get();
      GameObject* tag = t.tag.get();
      if (!root || !tag) continue;
      // The top of the head is at about 2.02 above the root, so 2.25 leaves a small gap below the
      // tag.
      const vec3 sp = camera->WorldToScreenPoint(root->transform().position() + vec3(0, 2.25f, 0));
      // sp.z is the depth before the camera. Hiding tags nearer than 0.5 also covers points behind
      // the camera and keeps the division below away from zero.
      const bool visible = sp.z > 0.5f;
      if (tag->activeSelf() != visible) tag->SetActive(visible);
      if (!visible) continue;
      // Nearer figures get bigger tags; far ones shrink to half.
      const float k = std::clamp(8.f / sp.z, 0.45f, 1.2f);
      // The scale is 1 at depth 8 and 0.8 at depth 10, and stays at 0.45 from about 17.8 onwards.
      tag->transform().localScale = vec3(k, k, 1.f);
      tag->rectTransform()->SetAnchoredPosition(space.ToCanvas({sp.x, sp.y}));
      if (ui::Text* d = t.damage.get()) {
        // Runs from 0 to 1 every 1.25 s; the index shifts the phase so that the numbers do not
        // rise together.
        const float cycle = float(std::fmod(time * 0.8 + t.index * 0.37, 1.0));
        d->gameObject()->rectTransform()->SetAnchoredPosition({24.f - 0.f, 18.f + cycle * 40.f});
        // The square keeps the number readable for longer: halfway up it still has 0.75 of its
        // opacity.
        d->color.w = 1.f - cycle * cycle;
        d->outlineColor.w = d->color.w;
      }
    }
    if (ui::Text* tk = ticker.get()) {
      char buf[64];
      // The reload time counts down from 1.5 and starts over, while the score gains ten a second:
      // at 2 s the text reads 1.0s and 1220.
      std::snprintf(buf, sizeof buf, "Reload %.1fs   Score %d", 1.5 - std::fmod(time, 1.5), 1200 + int(time * 10));
      tk->SetText(buf);
    }
  }
};

}  // namespace

void Showcase::BuildHud(World& world) {
  GameObject* root = world.CreateObject("UIRoot");
  root->AddComponent<ui::Canvas>();
  GameObject* design = world.CreateObject("Design", root);
  RectTransform& drt = design->AddRectTransform();
  drt.SetSizeDelta(kLayout);  // centred, anchors and pivot in the middle
  HudBuilder b(world, design, font_);
  auto* hud = root->AddComponent<ShowcaseHud>();
  char buf[64];

  // Tags over the figures, in a layer under the rest of the HUD.
  GameObject* tagLayer = b.Node("Tags", {0, 0}, {0, 0});
  RectTransform& lrt = *tagLayer->rectTransform();
  lrt.SetAnchors({0.f, 0.f}, {1.f, 1.f});
  lrt.SetSizeDelta({0.f, 0.f});
  // Node put the layer under the design frame; it moves to the root because the tags are
  // positioned in canvas coordinates, not in design ones. Index 0 keeps it beneath the design
  // frame.
  tagLayer->SetParent(root, false);
  tagLayer->SetSiblingIndex(0);
  for (size_t i = 0; i < figures_.size(); ++i) {
    const int n = int(i);
    GameObject* tag = b.Node("Tag", {0, 0}, {0, 0}, tagLayer);
    tag->rectTransform()->SetPivot({0.5f, 0.f});
    // Spreads health from 0.25 to 1: figure 1 gets 0.25 + 0.75 * 7 / 9 = 0.83 and a green bar,
    // figure 3 gets 0.33 and a red one.
    const float health = 0.25f + 0.75f * float((n * 7) % 10) / 9.f;
    b.Rect({-30, 0}, {30, 7}, kDark, tag);
    b.Bar({-29, 1}, {29, 6}, health > 0.4f ? kGreen : kRed, health, tag);
    std::snprintf(buf, sizeof buf, "Lv.%d", 1 + n % 9);
    b.Label(buf, {0, 16}, 18.f, kWhite, 0.5f, 1.6f, tag);
    std::snprintf(buf, sizeof buf, "-%d", 40 + (n * 53) % 160);
    ui::Text* damage = b.Label(buf, {24, 30}, 24.f, n % 5 == 0 ? kAccent : vec4(1.f, 0.35f, 0.3f, 1.f), 0.f, 1.6f, tag);
    // The stored index is the one that sets the damage number's phase in LateUpdate.
    hud->tags.push_back({figures_[i].root, tag, damage, n});
  }

  // Top bar: currencies, pause and the wave counter.
  topPanel_ = b.Panel({0, 1060}, {640, 1136}, kPanelColor)->gameObject();
  const vec4 coins[] = {{1.f, 0.8f, 0.2f, 1.f}, kCyan, kRed};
  const char* amounts[] = {"12.5K", "340", "7"};
  for (int i = 0; i < 3; ++i) {
    const float x = 24.f + i * 150.f;
    b.Panel({x, 1072}, {x + 132, 1106}, kDark);
    b.Circle({x + 16, 1089}, 15.f, coins[i]);
    b.Circle({x + 16, 1089}, 7.f, {1.f, 1.f, 1.f, 0.5f});
    b.Label(amounts[i], {x + 40, 1089}, 24.f, kWhite);
    b.Circle({x + 120, 1089}, 10.f, kAccent);
  }
  b.Panel({470, 1068}, {630, 1112}, kAccent);
  b.Label("PAUSE", {550, 1090}, 22.f, kWhite, 0.5f);
  // Kept in title_ so that TitleRect can report where it lands on screen.
  title_ = b.Label(kTitle, {320, 1028}, 34.f, kWhite, 0.5f, 2.2f)->gameObject();
  for (int i = 0; i < 5; ++i) {
    b.Circle({34.f + i * 36.f, 1036}, 14.f, i < 4 ? kRed : vec4(0.3f, 0.3f, 0.3f, 0.8f));
    b.Circle({30.f + i * 36.f, 1040}, 4.f, {1.f, 1.f, 1.f, 0.45f});
  }

  // Missions on the right.
  b.Panel({448, 640}, {630, 1000}, {0.12f, 0.13f, 0.15f, 0.8f});
  b.Label("MISSIONS", {539, 980}, 22.f, kAccent, 0.5f);
  const char* missions[] = {"Kill 50", "Win 3", "Use item", "Revive", "Headshot", "Boss", "Grenade", "Video"};
  for (int i = 0; i < 8; ++i) {
    const float y = 920.f - i * 36.f;
    b.Panel({456, y}, {622, y + 32}, {0.2f, 0.22f, 0.25f, 0.9f});
    b.Circle({472, y + 16}, 10.f, i % 2 ? kCyan : kAccent);
    b.Label(missions[i], {488, y + 22}, 16.f, kWhite);
    // The same expression feeds the bar and the text under it, so change both together: the first
    // mission shows 2/7 and a bar filled to 2/7.
    const float progress = float((i * 3 + 2) % 8) / 7.f;
    b.Rect({488, y + 5}, {588, y + 11}, {0.05f, 0.05f, 0.05f, 0.8f});
    b.Bar({488, y + 5}, {588, y + 11}, kAccent, progress);
    std::snprintf(buf, sizeof buf, "%d/7", (i * 3 + 2) % 8);
    b.Label(buf, {616, y + 9}, 14.f, kGrey, 1.f, 1.3f);
  }

  // Kill feed on the left.
  b.Panel({10, 640}, {200, 820}, {0.1f, 0.11f, 0.12f, 0.55f});
  for (int i = 0; i < 8; ++i) {
    std::snprintf(buf, sizeof buf, "Zombie %02d down +%d", (i * 7 + 3) % 30, 10 + i * 5);
    b.Label(buf, {20, 805.f - i * 21}, 15.f, i == 0 ? kAccent : kWhite, 0.f, 1.3f);
  }

  // A scope window: a dark panel with a see-through hole (centre from the screen centre).
  b.Hole({20, 860}, {180, 1000}, {0.05f, 0.06f, 0.07f, 0.85f}, vec2(100, 930) - kLayout * 0.5f, 52.f);
  // The dot marks the middle of the scope. The hole above is given the same point relative to the
  // screen centre, (100 - 320, 930 - 568) = (-220, 362).
  b.Circle({100, 930}, 3.f, kRed);

  // Buff icons with timers.
  for (int i = 0; i < 8; ++i) {
    const float x = 40.f + i * 50.f;
    b.Circle({x, 590}, 18.f, {0.1f, 0.1f, 0.12f, 0.7f});
    b.Circle({x, 590}, 12.f, i % 3 == 0 ? kAccent : i % 3 == 1 ? kCyan : kGreen);
    std::snprintf(buf, sizeof buf, "%ds", 10 - i);
    b.Label(buf, {x, 563}, 14.f, kWhite, 0.5f, 1.4f);
  }

  // Crosshair.
  const vec2 c{320, 520};
  // Each vec4 holds the left, bottom, right and top offsets from the centre; the four bars leave a
  // gap of 8 around it.
  for (const vec4& bar : {vec4(-22, -2, -8, 2), vec4(8, -2, 22, 2), vec4(-2, -22, 2, -8), vec4(-2, 8, 2, 22)})
    b.Rect(c + vec2(bar.x, bar.y), c + vec2(bar.z, bar.w), {1.f, 1.f, 1.f, 0.9f});
  b.Circle(c, 3.f, kRed);

  // Weapon bar and items at the bottom.
  b.Panel({0, 0}, {640, 150}, kPanelColor);
  const char* guns[] = {"PISTOL", "RIFLE", "SHOTGUN", "SMG"};
  for (int i = 0; i < 4; ++i) {
    const float x = 14.f + i * 112.f;
    // Index 1 plays the selected weapon, and the same test picks its highlight in the lines below.
    b.Panel({x, 14}, {x + 104, 136}, i == 1 ? vec4(0.35f, 0.27f, 0.12f, 1.f) : kDark);
    b.Rect({x + 16, 78}, {x + 88, 96}, i == 1 ? kAccent : kGrey);
    b.Rect({x + 22, 62}, {x + 36, 80}, i == 1 ? kAccent : kGrey);
    b.Label(guns[i], {x + 52, 46}, 17.f, kWhite, 0.5f);
    std::snprintf(buf, sizeof buf, "%d/%d", 30 - i * 6, 90);
    b.Label(buf, {x + 52, 25}, 15.f, i == 1 ? kAccent : kGrey, 0.5f, 1.3f);
    b.Label(std::to_string(i + 1), {x + 12, 120}, 16.f, kGrey, 0.f, 1.3f);
  }
  const char* items[] = {"3", "1", "2"};
  for (int i = 0; i < 3; ++i) {
    const vec2 at{480.f + i * 56.f, 190.f};
    b.Circle(at, 25.f, {0.1f, 0.1f, 0.12f, 0.85f});
    b.Circle(at, 17.f, i == 0 ? kGreen : i == 1 ? kRed : kGrey);
    b.Label(items[i], at + vec2(16, -20), 18.f, kWhite, 0.5f);
  }
  // Aiming pad.
  b.Circle({110, 230}, 64.f, {1.f, 1.f, 1.f, 0.12f});
  b.Circle({110, 230}, 26.f, {1.f, 1.f, 1.f, 0.3f});
  b.Label("AIM", {110, 230}, 16.f, kWhite, 0.5f, 1.4f);

  // Status ticker.
  b.Panel({150, 160}, {420, 196}, {0.1f, 0.1f, 0.12f, 0.7f});
  // The text is only a placeholder until the first LateUpdate rewrites it through this reference.
  hud->ticker = b.Label("Reload 1.5s   Score 1200", {285, 178}, 17.f, kWhite, 0.5f, 1.4f);
  // Read last, once every widget has been counted; the tags alone add four for each figure, 120 in
  // all.
  widgetCount_ = b.widgets;
}

Rect Showcase::TitleRect() const { return ui::ScreenRect(title_.get()); }
Rect Showcase::TopPanelRect() const { return ui::ScreenRect(topPanel_.get()); }

void Showcase::Attach(GlesRenderer& renderer) {
  // Textures are registered under the same names the font and the sprites carry, which is how
  // drawn widgets find their pixels.
  renderer.SetTexture(kFontTexture, fontSize_.x, fontSize_.y, fontPixels_.data(), true);
  renderer.SetTexture(kUiTexture, uiSize_.x, uiSize_.y, uiPixels_.data(), false);
  // The scene and the HUD are drawn from their components, as the game's are.
  renderer.SetFrameSource({});
  // The callback captures nothing, so the renderer holds no pointer back to this object through
  // it.
  renderer.SetUiSource([](World&, ui::DrawList& list) { list = ui::BuildDrawListAll(); });
}

// The UI part is replaced outright, while the scene part is filled by CollectScene; a caller that
// reuses a frame clears it first.
void Showcase::Collect(World& world, FrameData& frame) {
  CollectScene(world, frame);
  frame.ui = ui::BuildDrawListAll();
}

}  // namespace engine::showcase
