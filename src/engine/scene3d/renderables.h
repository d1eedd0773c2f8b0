#pragma once
// What the renderer draws, described as components: primitive meshes, the
// directional light, scene-wide lighting and fog (RenderSettings), billboards and
// particle emitters. These hold data only (particles also simulate themselves on
// the game clock so that every run is the same); the renderer reads them and must
// never change them. They live and die with their objects like any component.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/scene3d/color_target.h"

namespace engine {

// Unit primitives in the object's local space, scaled by its transform:
// Box 1x1x1 centred; Sphere diameter 1; Capsule and Cylinder radius 0.5, height 2
// along local Y; Plane 1x1 in XZ facing +Y; Quad 1x1 in XY facing -Z.
enum class PrimitiveKind { Box, Sphere, Capsule, Cylinder, Plane, Quad };

// Which of a LodGroup's levels draws a mesh: Any (both; the coarse level still leaves
// it out when it is tiny on screen), Near (the detailed figure only) or Far (the
// coarse stand-in only). Outside a LodGroup, Far meshes are never drawn.
enum class MeshLod : std::uint8_t { Any, Near, Far };

bool ParsePrimitiveKind(std::string_view name, PrimitiveKind* out);
const char* PrimitiveKindName(PrimitiveKind kind);

class MeshRenderer final : public Component, public IColorTarget {
 public:
  static constexpr std::uint8_t kKinds = kKindMesh;
  PrimitiveKind kind = PrimitiveKind::Box;
  vec4 color{1.f, 1.f, 1.f, 1.f};
  // Drawn at full colour, unaffected by light and fog (muzzle glow, markers).
  bool emissive = false;
  // The figure's level it is drawn at (engine/scene3d/lod_group.h).
  MeshLod lod() const { return lod_; }
  void SetLod(MeshLod lod);

  vec4 GetColor() override { return color; }
  void SetColor(vec4 c) override { color = c; }
  vec4* ColorStorage() override { return &color; }
  // {"kind": "Box", "color": [r,g,b,a] | "#RRGGBB", "emissive": false, "lod": "near" | "far"}
  void Configure(const nlohmann::json& settings) override;

  // Set by the StaticBatch that recorded this mesh (0: none): the set's id and the
  // record's index in it.
  std::uint64_t staticSetId() const { return staticSetId_; }
  std::uint32_t staticIndex() const { return staticIndex_; }
  void SetStaticRecord(std::uint64_t setId, std::uint32_t index);

 private:
  MeshLod lod_ = MeshLod::Any;
  std::uint64_t staticSetId_ = 0;
  std::uint32_t staticIndex_ = 0;
};

class Light final : public Component {
 public:
  static constexpr std::uint8_t kKinds = kKindLight;
  // Shines along the object's forward axis.
  vec3 color{1.f, 0.96f, 0.9f};
  float intensity = 1.f;

  vec3 direction() const;
  // {"color": [r,g,b], "intensity": 1}
  void Configure(const nlohmann::json& settings) override;
};

// Scene-wide lighting, fog and sky. One per World; reset at World teardown.
struct RenderSettings {
  vec3 ambientColor{0.35f, 0.32f, 0.38f};
  bool fog = true;
  vec3 fogColor{0.42f, 0.36f, 0.40f};
  float fogStart = 20.f;
  float fogEnd = 120.f;
  vec3 skyTopColor{0.16f, 0.18f, 0.30f};
  vec3 skyBottomColor{0.78f, 0.48f, 0.36f};

  static RenderSettings& Get();
  static void Reset();
  // Keys as the field names: "ambientColor", "fog", "fogColor", "fogStart", ...
  void Apply(const nlohmann::json& settings);
};

// Lets a map template set the scene's RenderSettings when it becomes active.
class RenderSettingsComponent final : public Component {
 public:
  void Configure(const nlohmann::json& settings) override;
  void OnEnable() override;

 private:
  RenderSettings settings_;
};

// How an untextured billboard is drawn: the plain rectangle, a round soft blob, or a
// bright core with rays (flashes, glints, lamp glows).
enum class BillboardShape { Solid, Soft, Flash };

bool ParseBillboardShape(std::string_view name, BillboardShape* out);

class Billboard final : public Component, public IColorTarget {
 public:
  static constexpr std::uint8_t kKinds = kKindBillboard;
  vec4 color{1.f, 1.f, 1.f, 1.f};
  std::string texture;  // resource path of an image; empty = drawn as `shape`
  vec2 size{1.f, 1.f};  // world units, before the object's scale
  bool emissive = true;
  BillboardShape shape = BillboardShape::Solid;
  bool additive = false;  // adds light (glows, flashes) instead of covering
  float rotation = 0.f;   // degrees around the view axis

  vec4 GetColor() override { return color; }
  void SetColor(vec4 c) override { color = c; }
  vec4* ColorStorage() override { return &color; }
  // {"color": ..., "texture": "FX/flare", "size": [w, h], "emissive": true,
  //  "shape": "Solid" | "Soft" | "Flash", "additive": false, "rotation": 0}
  void Configure(const nlohmann::json& settings) override;
};

enum class ParticleKind { MuzzleFlash, Sparks, Explosion, Fire, Smoke };

bool ParseParticleKind(std::string_view name, ParticleKind* out);

struct Particle {
  vec3 position{0.f};  // world space
  vec3 velocity{0.f};
  float age = 0.f;
  float lifetime = 1.f;
  float size = 0.1f;  // current, world units
  vec4 color{1.f};    // current
};

// Emits simple particles from its object into world space. Restarts whenever the
// object becomes active (so deactivating and reactivating replays an effect); the
// burst leaves on the next step, from where the object is then. The simulation runs
// in Update on the game clock with its own seeded random stream, so it never
// disturbs the engine random source and replays identically.
//
// A particle is kept as where and when it left and how it was thrown; everything
// else (place under gravity, size, colour) is a function of its age, worked out only
// when particles() is read (by the renderer, once a drawn frame). A step only ages
// the emitter, lets go of the particles whose time is up and emits.
class ParticleEmitter final : public Component {
 public:
  static constexpr std::uint8_t kKinds = kKindParticles;
  struct Settings {
    ParticleKind kind = ParticleKind::Sparks;
    float rate = 0.f;              // particles per second while emitting
    int burst = 10;                // particles at play
    float duration = 0.2f;         // seconds of emission after play
    bool loop = false;             // emit for ever (duration ignored)
    float lifetime = 0.4f;         // seconds
    float lifetimeJitter = 0.25f;  // fraction of lifetime
    float speed = 4.f;
    float spread = 60.f;    // cone half-angle around the emit axis, degrees
    bool worldUp = false;   // emit axis: world +Y (flames, smoke) instead of local forward
    float gravity = -9.8f;  // world Y acceleration
    float startSize = 0.08f;
    float endSize = 0.02f;
    vec4 startColor{1.f, 0.85f, 0.4f, 1.f};
    vec4 endColor{1.f, 0.3f, 0.1f, 0.f};
    int maxParticles = 256;
  };

  // Defaults that suit each kind; Configure starts from these.
  static Settings Defaults(ParticleKind kind);

  Settings settings;

  void Play();
  void Stop();  // no new particles; live ones finish
  void Clear();
  bool isEmitting() const { return emitting_; }
  bool isAlive() const { return emitting_ || burstPending_ || count() != 0; }
  size_t count() const { return throws_.size() - dead_; }
  // The live particles as they stand now, oldest first.
  const std::vector<Particle>& particles() const {
    if (!viewMade_) MakeView();
    return view_;
  }
  // Advances the simulation; Update calls it with the frame time.
  void Simulate(float dt);

  // {"kind": "Sparks", then any Settings field by name, colours as colours}
  void Configure(const nlohmann::json& settings) override;
  void OnEnable() override;
  void Update() override;

 private:
  void Emit(int count);
  void Step(float dt);
  // Lets go of the particles whose time is up at `now`.
  void Expire(float now);
  void Rebase(float shift);
  void Forget();  // every particle
  void MakeView() const;

  // Per particle: where it left (world), its first velocity, when it left and when its
  // time is up (seconds on the emitter's clock since `base_`), and one over its lifetime.
  struct Throw {
    vec3 origin, velocity;
    float born, dies, rate;
  };
  std::vector<Throw> throws_;
  float firstDeath_ = 0.f;  // the earliest death still to come
  size_t dead_ = 0;         // of those kept, how many have gone (at the end of the last step)
  double clock_ = 0.0;      // seconds since play
  double base_ = 0.0;       // what births and deaths count from, moved on now and then
  mutable std::vector<Particle> view_;
  mutable bool viewMade_ = false;
  bool emitting_ = false;
  bool burstPending_ = false;
  float emitTime_ = 0.f;
  float emitCarry_ = 0.f;
  std::uint32_t rng_ = 1;
  float spreadSeen_ = -1.f, cosSpread_ = 1.f;  // the cone's cosine, made again when spread changes
  std::uint32_t plays_ = 0;
};

}  // namespace engine
