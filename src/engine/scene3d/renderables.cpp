/*
 * Turns JSON settings into the data the renderer reads, and runs the particle emitters. Names are
 * looked up in small constant tables; an unknown one is logged and replaced with a default.
 * Lighting and fog sit in one shared RenderSettings, which an enabled RenderSettingsComponent
 * overwrites whole. An emitter starts with Play, then each Step drops expired particles before it
 * emits, and MakeView derives places, sizes and colours from ages when particles() is read.
 * Whatever changes the throws or the clock must clear viewMade_, or readers get the old view.
 */
#include "engine/scene3d/renderables.h"

#include <algorithm>
#include <limits>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"

namespace engine {
namespace {

struct KindName {
  const char* name;
  PrimitiveKind kind;
};
// Read in both directions, so a new PrimitiveKind needs a row here: without one it cannot be
// parsed, and PrimitiveKindName calls it Box.
constexpr KindName kPrimitiveNames[] = {
    {"Box", PrimitiveKind::Box},           {"Sphere", PrimitiveKind::Sphere}, {"Capsule", PrimitiveKind::Capsule},
    {"Cylinder", PrimitiveKind::Cylinder}, {"Plane", PrimitiveKind::Plane},   {"Quad", PrimitiveKind::Quad},
};

struct BillboardShapeName {
  const char* name;
  BillboardShape shape;
};
constexpr BillboardShapeName kBillboardShapes[] = {
    {"Solid", BillboardShape::Solid},
    {"Soft", BillboardShape::Soft},
    {"Flash", BillboardShape::Flash},
};

struct ParticleKindName {
  const char* name;
  ParticleKind kind;
};
constexpr ParticleKindName kParticleNames[] = {
    {"MuzzleFlash", ParticleKind::MuzzleFlash},
    {"Sparks", ParticleKind::Sparks},
    {"Explosion", ParticleKind::Explosion},
    {"Fire", ParticleKind::Fire},
    {"Smoke", ParticleKind::Smoke},
};

vec3 Rgb(const nlohmann::json& j, std::string_view key, vec3 def) { return vec3(json::Color(j, key, vec4(def, 1.f))); }

RenderSettings& Holder() {
  static RenderSettings settings;
  return settings;
}

}  // namespace

// Matches the exact spelling, case included. On failure *out keeps its old value, so callers set
// their own fallback.
bool ParsePrimitiveKind(std::string_view name, PrimitiveKind* out) {
  for (const auto& k : kPrimitiveNames)
    if (name == k.name) {
      *out = k.kind;
      return true;
    }
  return false;
}

const char* PrimitiveKindName(PrimitiveKind kind) {
  for (const auto& k : kPrimitiveNames)
    if (k.kind == kind) return k.name;
  return "Box";
}

bool ParseBillboardShape(std::string_view name, BillboardShape* out) {
  for (const auto& k : kBillboardShapes)
    if (name == k.name) {
      *out = k.shape;
      return true;
    }
  return false;
}

bool ParseParticleKind(std::string_view name, ParticleKind* out) {
  for (const auto& k : kParticleNames)
    if (name == k.name) {
      *out = k.kind;
      return true;
    }
  return false;
}

// --- MeshRenderer ---------------------------------------------------------

void MeshRenderer::Configure(const nlohmann::json& s) {
  // The present kind's name is the default, so settings without the key leave the kind as it was.
  const std::string k = json::String(s, "kind", PrimitiveKindName(kind));
  if (!ParsePrimitiveKind(k, &kind)) {
    Log::Warn("MeshRenderer: unknown primitive kind \"" + k + "\"; Box used");
    kind = PrimitiveKind::Box;
  }
  color = json::Color(s, "color", color);
  emissive = json::Bool(s, "emissive", emissive);
  const std::string l = json::String(s, "lod", lod_ == MeshLod::Near ? "near" : lod_ == MeshLod::Far ? "far" : "any");
  if (l == "near") {
    SetLod(MeshLod::Near);
  } else if (l == "far") {
    SetLod(MeshLod::Far);
  } else {
    SetLod(MeshLod::Any);
    if (l != "any") Log::Warn("MeshRenderer: unknown lod \"" + l + "\"; drawn at every level");
  }
}

// Both decide whether a figure's level draws the mesh at all, which the scene
// collector keeps per figure while the figure's scene tree version holds.
void MeshRenderer::SetLod(MeshLod lod) {
  // Setting the same level again must not stamp the tree, since a stamp makes the collector redo
  // what it keeps for the figure.
  if (lod == lod_) return;
  lod_ = lod;
  if (GameObject* o = gameObject()) o->StampSceneTree();
}

void MeshRenderer::SetStaticRecord(std::uint64_t setId, std::uint32_t index) {
  if (setId == staticSetId_ && index == staticIndex_) return;
  staticSetId_ = setId;
  staticIndex_ = index;
  if (GameObject* o = gameObject()) o->StampSceneTree();
}

// --- Light ----------------------------------------------------------------

vec3 Light::direction() const { return transform().forward(); }

void Light::Configure(const nlohmann::json& s) {
  color = Rgb(s, "color", color);
  intensity = json::Float(s, "intensity", intensity);
}

// --- RenderSettings -------------------------------------------------------

RenderSettings& RenderSettings::Get() { return Holder(); }

// Assigns into the same object, so references obtained from Get() stay valid and see the defaults.
void RenderSettings::Reset() { Holder() = RenderSettings{}; }

void RenderSettings::Apply(const nlohmann::json& s) {
  ambientColor = Rgb(s, "ambientColor", ambientColor);
  fog = json::Bool(s, "fog", fog);
  fogColor = Rgb(s, "fogColor", fogColor);
  fogStart = json::Float(s, "fogStart", fogStart);
  fogEnd = json::Float(s, "fogEnd", fogEnd);
  skyTopColor = Rgb(s, "skyTopColor", skyTopColor);
  skyBottomColor = Rgb(s, "skyBottomColor", skyBottomColor);
}

// Fills the component's own copy, which starts from the struct's defaults and not from the live
// settings; the scene changes only at OnEnable.
void RenderSettingsComponent::Configure(const nlohmann::json& s) { settings_.Apply(s); }

// Replaces every field, including those the JSON left out, so the component enabled last decides
// the whole look.
void RenderSettingsComponent::OnEnable() { RenderSettings::Get() = settings_; }

// --- Billboard ------------------------------------------------------------

void Billboard::Configure(const nlohmann::json& s) {
  color = json::Color(s, "color", color);
  texture = json::String(s, "texture", texture);
  size = json::Vec2(s, "size", size);
  emissive = json::Bool(s, "emissive", emissive);
  const std::string name = json::String(s, "shape", "");
  // A missing shape keeps the present one; only an unknown name falls back to Solid.
  if (!name.empty() && !ParseBillboardShape(name, &shape)) {
    Log::Warn("Billboard: unknown shape \"" + name + "\"; Solid used");
    shape = BillboardShape::Solid;
  }
  additive = json::Bool(s, "additive", additive);
  rotation = json::Float(s, "rotation", rotation);
}

// --- ParticleEmitter ------------------------------------------------------

ParticleEmitter::Settings ParticleEmitter::Defaults(ParticleKind kind) {
  Settings s;
  s.kind = kind;
  switch (kind) {
    case ParticleKind::MuzzleFlash:
      s.burst = 6;
      s.duration = 0.f;
      s.lifetime = 0.06f;
      s.speed = 1.5f;
      s.spread = 25.f;
      s.gravity = 0.f;
      s.startSize = 0.25f;
      s.endSize = 0.1f;
      s.startColor = {1.f, 0.95f, 0.7f, 1.f};
      s.endColor = {1.f, 0.55f, 0.15f, 0.f};
      break;
    // Sparks is what the Settings member defaults describe, so nothing is overridden.
    case ParticleKind::Sparks: break;
    case ParticleKind::Explosion:
      s.burst = 40;
      s.duration = 0.f;
      s.lifetime = 0.8f;
      s.speed = 6.f;
      s.spread = 180.f;
      s.gravity = -2.f;
      s.startSize = 0.6f;
      s.endSize = 1.4f;
      s.startColor = {1.f, 0.7f, 0.25f, 1.f};
      s.endColor = {0.25f, 0.2f, 0.18f, 0.f};
      break;
    case ParticleKind::Fire:
      s.loop = true;
      s.rate = 30.f;
      // With no burst the first step after Play emits nothing; the rate takes over from the
      // second.
      s.burst = 0;
      s.lifetime = 0.9f;
      s.speed = 1.2f;
      s.spread = 20.f;
      s.worldUp = true;
      s.gravity = 0.5f;
      s.startSize = 0.5f;
      s.endSize = 0.15f;
      s.startColor = {1.f, 0.75f, 0.2f, 0.9f};
      s.endColor = {0.9f, 0.2f, 0.05f, 0.f};
      break;
    case ParticleKind::Smoke:
      s.loop = true;
      s.rate = 12.f;
      s.burst = 0;
      s.lifetime = 2.5f;
      s.speed = 0.8f;
      s.spread = 25.f;
      s.worldUp = true;
      s.gravity = 0.3f;
      s.startSize = 0.4f;
      s.endSize = 1.5f;
      s.startColor = {0.35f, 0.33f, 0.32f, 0.6f};
      s.endColor = {0.25f, 0.24f, 0.24f, 0.f};
      break;
  }
  return s;
}

void ParticleEmitter::Configure(const nlohmann::json& j) {
  ParticleKind kind = ParticleKind::Sparks;
  const std::string k = json::String(j, "kind", "Sparks");
  if (!ParseParticleKind(k, &kind)) {
    Log::Warn("ParticleEmitter: unknown kind \"" + k + "\"; Sparks used");
    kind = ParticleKind::Sparks;
  }
  // Starts from the kind's defaults and not from the current settings, so a second Configure drops
  // whatever the first one set and this one omits.
  Settings s = Defaults(kind);
  s.rate = json::Float(j, "rate", s.rate);
  s.burst = json::Int(j, "burst", s.burst);
  s.duration = json::Float(j, "duration", s.duration);
  s.loop = json::Bool(j, "loop", s.loop);
  s.lifetime = json::Float(j, "lifetime", s.lifetime);
  s.lifetimeJitter = json::Float(j, "lifetimeJitter", s.lifetimeJitter);
  s.speed = json::Float(j, "speed", s.speed);
  s.spread = json::Float(j, "spread", s.spread);
  s.worldUp = json::Bool(j, "worldUp", s.worldUp);
  s.gravity = json::Float(j, "gravity", s.gravity);
  // "size" is a second name for the start size, used only when "startSize" is absent.
  s.startSize = json::Float(j, "startSize", json::Float(j, "size", s.startSize));
  s.endSize = json::Float(j, "endSize", s.endSize);
  s.startColor = json::Color(j, "startColor", s.startColor);
  s.endColor = json::Color(j, "endColor", s.endColor);
  s.maxParticles = std::max(1, json::Int(j, "maxParticles", s.maxParticles));
  s.lifetime = std::max(s.lifetime, 1e-3f);
  settings = s;
}

void ParticleEmitter::OnEnable() { Play(); }

void ParticleEmitter::Update() {
  if (isAlive()) Step(gameObject()->world().deltaTime());
  // Most emitters wait for their next play (a crowd's birth dust, pooled sparks),
  // which wakes them.
  if (!isAlive()) gameObject()->world().SetFrameCallsAwake(*this, false);
}

void ParticleEmitter::Play() {
  Forget();
  // A fresh, fixed stream per play: the same effect looks the same every run.
  ++plays_;
  // Mixing in the object's index and the play count gives different emitters, and successive plays
  // of one emitter, different streams.
  rng_ = 0x9E3779B9u ^ (id().index * 0x85EBCA6Bu) ^ (plays_ * 0xC2B2AE35u);
  // Zero is a fixed point of xorshift: from it every draw would be zero.
  if (rng_ == 0) rng_ = 1;
  emitting_ = true;
  emitTime_ = 0.f;
  emitCarry_ = 0.f;
  clock_ = base_ = 0.0;
  // The burst leaves at the next step, from wherever the object is by then: effects
  // are often re-activated first and moved into place afterwards.
  burstPending_ = true;
  if (GameObject* o = gameObject()) o->world().SetFrameCallsAwake(*this, true);
}

void ParticleEmitter::Stop() {
  emitting_ = false;
  burstPending_ = false;
}

void ParticleEmitter::Clear() {
  Forget();
  emitting_ = false;
  burstPending_ = false;
}

void ParticleEmitter::Forget() {
  // dead_ has to go to zero together with the list, because count() subtracts it from the list's
  // unsigned size.
  throws_.clear();
  dead_ = 0;
  viewMade_ = false;
}

void ParticleEmitter::Emit(int count) {
  if (count <= 0) return;
  const Transform& t = transform();
  const vec3 origin = t.position();
  const vec3 axis = settings.worldUp ? vec3(0, 1, 0) : t.forward();
  // Any two axes perpendicular to the emit axis.
  const vec3 helper = std::abs(axis.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0);
  // The helper is not perpendicular to the axis in general, so this cross product needs
  // normalizing; v comes from two perpendicular unit vectors and does not.
  const vec3 u = glm::normalize(glm::cross(helper, axis));
  const vec3 v = glm::cross(axis, u);
  if (settings.spread != spreadSeen_) {
    spreadSeen_ = settings.spread;
    cosSpread_ = std::cos(glm::radians(std::clamp(settings.spread, 0.f, 180.f)));
  }
  const float cosSpread = cosSpread_;
  const float now = static_cast<float>(clock_ - base_);
  const size_t had = throws_.size();
  // With no throws left the stored death time is stale; starting from the maximum lets the minimum
  // below pick up the new ones.
  if (had == 0) firstDeath_ = std::numeric_limits<float>::max();
  const size_t most = static_cast<size_t>(std::max(settings.maxParticles, 0));
  // The cap counts every kept throw, dead ones too. With 250 kept, a cap of 256 and a count of 10,
  // six leave and the other four are dropped, not postponed.
  const size_t total = had < most ? std::min(had + static_cast<size_t>(count), most) : had;
  if (total == had) return;
  // xorshift32, small, fast and independent of the engine random source; kept in a
  // register for the burst.
  std::uint32_t r = rng_;
  auto rand01 = [&r] {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and cannot round up to 1.
    return static_cast<float>(r >> 8) * (1.f / 16777216.f);
  };
  const float speed = settings.speed, lifetime = settings.lifetime, jitter = settings.lifetimeJitter;
  float first = firstDeath_;
  for (size_t i = had; i < total; ++i) {
    // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone's cap. A
    // spread of 60 gives cosines from 0.5 to 1; 180 gives the whole sphere. Each particle takes
    // four draws in a fixed order, so adding or moving one changes the look of every effect.
    const float cosTheta = 1.f - rand01() * (1.f - cosSpread);
    const float sinTheta = std::sqrt(std::max(0.f, 1.f - cosTheta * cosTheta));
    const float phi = rand01() * glm::two_pi<float>();
    const vec3 dir = axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
    const vec3 velocity = dir * speed * (0.6f + 0.4f * rand01());
    // A lifetime of 0.4 with jitter 0.25 gives 0.3 to 0.5 seconds. The floor keeps 1 / life finite
    // when the jitter is 1 or more.
    const float life = std::max(lifetime * (1.f + jitter * (rand01() * 2.f - 1.f)), 1e-3f);
    throws_.push_back({origin, velocity, now, now + life, 1.f / life});
    first = std::min(first, now + life);
  }
  rng_ = r;
  firstDeath_ = first;
  viewMade_ = false;
}

// Also finds the earliest death among the survivors, which lets Step skip this pass until that
// time comes.
void ParticleEmitter::Expire(float now) {
  const size_t n = throws_.size();
  Throw* p = throws_.data();
  float first = std::numeric_limits<float>::max();
  if (emitting_ || burstPending_) {
    // Still emitting: the dead go at once, so one pass both finds and drops them.
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
      if (now < p[i].dies) {
        first = std::min(first, p[i].dies);
        if (kept != i) p[kept] = p[i];
        ++kept;
      }
    firstDeath_ = first;
    if (kept == 0) {
      Forget();
    } else {
      throws_.resize(kept);
      dead_ = 0;
    }
    return;
  }
  size_t dead = 0;
  for (size_t i = 0; i < n; ++i) {
    if (now >= p[i].dies)
      ++dead;
    else
      first = std::min(first, p[i].dies);
  }
  firstDeath_ = first;
  // Of 40 throws, 20 dead are merely counted, 21 trigger compaction down to 19, and 40 empty the
  // list. The count is taken afresh over the whole list each time, so dead_ is assigned and not
  // added to.
  if (dead == n) {
    Forget();
  } else if (2 * dead > n) {
    // Those whose time is up go, the rest keep their order. A burst that emits no
    // more keeps its dead in place until most are gone: they are only skipped.
    size_t kept = 0;
    while (kept < n && now < p[kept].dies) ++kept;
    // kept now stands on the first dead throw, so the search for survivors starts one past it.
    for (size_t i = kept + 1; i < n; ++i)
      if (now < p[i].dies) p[kept++] = p[i];
    throws_.resize(kept);
    dead_ = 0;
  } else {
    dead_ = dead;
  }
}

// Births, deaths and the base move by the same amount, so ages and remaining times hold. With a
// shift of 601, a throw born at 600.5 becomes born at -0.5 and is still half a second old.
void ParticleEmitter::Rebase(float shift) {
  for (Throw& p : throws_) {
    p.born -= shift;
    p.dies -= shift;
  }
  firstDeath_ -= shift;
  base_ += shift;
}

// Simulate's work, in line in Update; what a step rarely needs stays out of line.
[[gnu::always_inline]] inline void ParticleEmitter::Step(float dt) {
  // A stopped clock changes nothing: a pending burst goes on waiting and the current view stays
  // valid.
  if (dt <= 0.f) return;
  clock_ += dt;
  if (!throws_.empty()) {
    viewMade_ = false;
    const float now = static_cast<float>(clock_ - base_);
    // Expiry comes before emission, so that places freed in this step count towards the cap for
    // new particles.
    if (now >= firstDeath_) Expire(now);
    // A long-looping emitter counts from a later base now and then, so float times
    // keep their precision.
    if (now > 600.f) Rebase(now);
  } else {
    // No throw refers to the base now, so it can move up to the clock for free and new births
    // count from zero.
    base_ = clock_;
  }
  if (burstPending_) {
    burstPending_ = false;
    Emit(settings.burst);
    // A pure burst, such as Explosion, is finished here. With a rate but zero duration, emission
    // lasts one more step, and the check at the end then stops it.
    if (!settings.loop && settings.duration <= 0.f && settings.rate <= 0.f) emitting_ = false;
    return;
  }
  if (!emitting_) return;
  emitTime_ += dt;
  if (settings.rate > 0.f) {
    // The fraction carries over, so low rates are not lost to truncation. At 30 a second and steps
    // of 0.025, the carry reaches 0.75 and emits none, then 1.5, emitting one and keeping 0.5.
    emitCarry_ += settings.rate * dt;
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    if (n > 0) Emit(n);
  }
  // Checked after emitting, so the step that crosses the duration still emits for its full dt.
  if (!settings.loop && emitTime_ >= settings.duration) emitting_ = false;
}

void ParticleEmitter::Simulate(float dt) { Step(dt); }

void ParticleEmitter::MakeView() const {
  viewMade_ = true;
  const size_t n = throws_.size();
  // The size must match the loop below, which skips dead throws and fills one slot for each other:
  // 40 kept with 15 dead make 25 particles.
  view_.resize(n - dead_);
  const float now = static_cast<float>(clock_ - base_);
  // Gravity, sizes and colours are read here, so changing them alters particles already in flight
  // from the next view made; speed, spread and lifetime were fixed at the throw.
  const Settings& s = settings;
  const vec4 c0 = s.startColor, dc = s.endColor - s.startColor;
  const float s0 = s.startSize, ds = s.endSize - s.startSize;
  const float g = s.gravity, halfG = 0.5f * s.gravity;
  const Throw* th = throws_.data();
  Particle* out = view_.data();
  for (size_t i = 0, j = 0; i < n; ++i) {
    const Throw& t = th[i];
    if (dead_ && now >= t.dies) continue;  // gone, not yet let go of
    const float age = now - t.born;
    // Below one: the step before let go of every particle whose time was up.
    const float k = std::min(age * t.rate, 1.f);
    Particle& p = out[j++];
    const vec3 &o = t.origin, &v = t.velocity;
    p.age = age;
    p.lifetime = t.dies - t.born;
    p.velocity = vec3(v.x, v.y + g * age, v.z);
    // Closed-form motion under constant gravity, so the path does not depend on the step size. A
    // rise of 4 with gravity -9.8 at age 0.5 gives (4 - 2.45) * 0.5 = 0.775 above the origin.
    p.position = vec3(o.x + v.x * age, o.y + (v.y + halfG * age) * age, o.z + v.z * age);
    // k runs from 0 at birth to 1 at death: an Explosion particle halfway through its life has
    // size 0.6 + 0.8 * 0.5 = 1.
    p.size = s0 + ds * k;
    p.color = c0 + dc * k;
  }
}

}  // namespace engine
