#include "engine/scene3d/renderables.h"

#include <algorithm>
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
  const std::string k = json::String(s, "kind", PrimitiveKindName(kind));
  if (!ParsePrimitiveKind(k, &kind)) {
    Log::Warn("MeshRenderer: unknown primitive kind \"" + k + "\"; Box used");
    kind = PrimitiveKind::Box;
  }
  color = json::Color(s, "color", color);
  emissive = json::Bool(s, "emissive", emissive);
  const std::string l = json::String(s, "lod", lod == MeshLod::Near ? "near" : lod == MeshLod::Far ? "far" : "any");
  if (l == "near") {
    lod = MeshLod::Near;
  } else if (l == "far") {
    lod = MeshLod::Far;
  } else {
    lod = MeshLod::Any;
    if (l != "any") Log::Warn("MeshRenderer: unknown lod \"" + l + "\"; drawn at every level");
  }
}

// --- Light ----------------------------------------------------------------

vec3 Light::direction() const { return transform().forward(); }

void Light::Configure(const nlohmann::json& s) {
  color = Rgb(s, "color", color);
  intensity = json::Float(s, "intensity", intensity);
}

// --- RenderSettings -------------------------------------------------------

RenderSettings& RenderSettings::Get() { return Holder(); }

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

void RenderSettingsComponent::Configure(const nlohmann::json& s) { settings_.Apply(s); }

void RenderSettingsComponent::OnEnable() { RenderSettings::Get() = settings_; }

// --- Billboard ------------------------------------------------------------

void Billboard::Configure(const nlohmann::json& s) {
  color = json::Color(s, "color", color);
  texture = json::String(s, "texture", texture);
  size = json::Vec2(s, "size", size);
  emissive = json::Bool(s, "emissive", emissive);
  const std::string name = json::String(s, "shape", "");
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
  s.startSize = json::Float(j, "startSize", json::Float(j, "size", s.startSize));
  s.endSize = json::Float(j, "endSize", s.endSize);
  s.startColor = json::Color(j, "startColor", s.startColor);
  s.endColor = json::Color(j, "endColor", s.endColor);
  s.maxParticles = std::max(1, json::Int(j, "maxParticles", s.maxParticles));
  s.lifetime = std::max(s.lifetime, 1e-3f);
  settings = s;
}

void ParticleEmitter::OnEnable() { Play(); }

void ParticleEmitter::Update() { Simulate(gameObject()->world().deltaTime()); }

void ParticleEmitter::Play() {
  particles_.clear();
  // A fresh, fixed stream per play: the same effect looks the same every run.
  ++plays_;
  rng_ = 0x9E3779B9u ^ (id().index * 0x85EBCA6Bu) ^ (plays_ * 0xC2B2AE35u);
  if (rng_ == 0) rng_ = 1;
  emitting_ = true;
  emitTime_ = 0.f;
  emitCarry_ = 0.f;
  // The burst leaves at the next step, from wherever the object is by then: effects
  // are often re-activated first and moved into place afterwards.
  burstPending_ = true;
}

void ParticleEmitter::Stop() {
  emitting_ = false;
  burstPending_ = false;
}

void ParticleEmitter::Clear() {
  particles_.clear();
  emitting_ = false;
  burstPending_ = false;
}

float ParticleEmitter::Rand01() {
  // xorshift32: small, fast and independent of the engine random source.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) * (1.f / 16777216.f);
}

void ParticleEmitter::Emit(int count) {
  if (count <= 0) return;
  const Transform& t = transform();
  const vec3 origin = t.position();
  const vec3 axis = settings.worldUp ? vec3(0, 1, 0) : t.forward();
  // Any two axes perpendicular to the emit axis.
  const vec3 helper = std::abs(axis.y) < 0.9f ? vec3(0, 1, 0) : vec3(1, 0, 0);
  const vec3 u = glm::normalize(glm::cross(helper, axis));
  const vec3 v = glm::cross(axis, u);
  const float cosSpread = std::cos(glm::radians(std::clamp(settings.spread, 0.f, 180.f)));
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < settings.maxParticles; ++i) {
    const float cosTheta = 1.f - Rand01() * (1.f - cosSpread);
    const float sinTheta = std::sqrt(std::max(0.f, 1.f - cosTheta * cosTheta));
    const float phi = Rand01() * glm::two_pi<float>();
    const vec3 dir = axis * cosTheta + (u * std::cos(phi) + v * std::sin(phi)) * sinTheta;
    Particle p;
    p.position = origin;
    p.velocity = dir * settings.speed * (0.6f + 0.4f * Rand01());
    p.lifetime = settings.lifetime * (1.f + settings.lifetimeJitter * (Rand01() * 2.f - 1.f));
    p.lifetime = std::max(p.lifetime, 1e-3f);
    p.size = settings.startSize;
    p.color = settings.startColor;
    particles_.push_back(p);
  }
}

void ParticleEmitter::Simulate(float dt) {
  if (dt <= 0.f) return;
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y += settings.gravity * dt;
    p.position += p.velocity * dt;
    const float k = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    p.size = settings.startSize + (settings.endSize - settings.startSize) * k;
    p.color = settings.startColor + (settings.endColor - settings.startColor) * k;
  }
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
      particles_.end());
  if (burstPending_) {
    burstPending_ = false;
    Emit(settings.burst);
    if (!settings.loop && settings.duration <= 0.f && settings.rate <= 0.f) emitting_ = false;
    return;
  }
  if (!emitting_) return;
  emitTime_ += dt;
  if (settings.rate > 0.f) {
    emitCarry_ += settings.rate * dt;
    const int n = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(n);
    Emit(n);
  }
  if (!settings.loop && emitTime_ >= settings.duration) emitting_ = false;
}

}  // namespace engine
