/*
 * Reads typed settings out of a JSON object, with a default chosen by the caller. The keyed
 * readers share one path: Get finds the value, the reader checks its JSON type before converting
 * it, and Bad logs a value of the wrong kind before the default is returned. ParseColor works on a
 * bare value and answers with a bool, so its caller decides whether to log.
 */
#include "engine/resources/json_util.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine::json {
namespace {

// A value that is not an object counts as one without the key, so the default is used without a
// warning. The pointer refers into j and lasts only as long as that value does.
const nlohmann::json* Get(const nlohmann::json& j, std::string_view key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(std::string(key));
  return it == j.end() ? nullptr : &*it;
}

void Bad(std::string_view key, const nlohmann::json& v) {
  Log::Warn("setting \"" + std::string(key) + "\" has an unusable value " + v.dump() + "; default used");
}

// The length must be exactly N. On failure out may be partly written: [1, 2, "x"] fills two floats
// before returning false, which is why callers pass a scratch array.
template <int N>
bool Floats(const nlohmann::json& v, float* out) {
  if (!v.is_array() || v.size() != N) return false;
  for (int i = 0; i < N; ++i) {
    if (!v[static_cast<size_t>(i)].is_number()) return false;
    out[i] = v[static_cast<size_t>(i)].get<float>();
  }
  return true;
}

}  // namespace

vec2 Vec2(const nlohmann::json& j, std::string_view key, vec2 def) {
  const auto* v = Get(j, key);
  if (!v) return def;
  float f[2];
  if (!Floats<2>(*v, f)) {
    Bad(key, *v);
    return def;
  }
  return {f[0], f[1]};
}

vec3 Vec3(const nlohmann::json& j, std::string_view key, vec3 def) {
  const auto* v = Get(j, key);
  if (!v) return def;
  float f[3];
  if (!Floats<3>(*v, f)) {
    Bad(key, *v);
    return def;
  }
  return {f[0], f[1], f[2]};
}

bool ParseColor(const nlohmann::json& v, vec4* out) {
  float f[4];
  if (Floats<4>(v, f)) {
    *out = {f[0], f[1], f[2], f[3]};
    return true;
  }
  if (Floats<3>(v, f)) {
    *out = {f[0], f[1], f[2], 1.f};
    return true;
  }
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    // The length includes the '#'. "#FF8000" gives n = 0xFF8000, so red is 255/255, green 128/255,
    // blue 0 and alpha 1.
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      char* end = nullptr;
      const unsigned long n = std::strtoul(s.c_str() + 1, &end, 16);
      // strtoul stops at the first character that is not a hex digit, so "#12345G" leaves end on
      // the G and is refused.
      if (*end != '\0') return false;
      if (s.size() == 7) {
        *out = {((n >> 16) & 255) / 255.f, ((n >> 8) & 255) / 255.f, (n & 255) / 255.f, 1.f};
      } else {
        *out = {((n >> 24) & 255) / 255.f, ((n >> 16) & 255) / 255.f, ((n >> 8) & 255) / 255.f, (n & 255) / 255.f};
      }
      return true;
    }
  }
  return false;
}

vec4 Color(const nlohmann::json& j, std::string_view key, vec4 def) {
  const auto* v = Get(j, key);
  if (!v) return def;
  vec4 c;
  if (!ParseColor(*v, &c)) {
    Bad(key, *v);
    return def;
  }
  return c;
}

float Float(const nlohmann::json& j, std::string_view key, float def) {
  const auto* v = Get(j, key);
  if (!v) return def;
  if (!v->is_number()) {
    Bad(key, *v);
    return def;
  }
  return v->get<float>();
}

int Int(const nlohmann::json& j, std::string_view key, int def) {
  const auto* v = Get(j, key);
  if (!v) return def;
  // A number written with a fraction, even 3.0, is stored as floating point and gets the default.
  if (!v->is_number_integer()) {
    Bad(key, *v);
    return def;
  }
  return v->get<int>();
}

bool Bool(const nlohmann::json& j, std::string_view key, bool def) {
  const auto* v = Get(j, key);
  if (!v) return def;
  if (!v->is_boolean()) {
    Bad(key, *v);
    return def;
  }
  return v->get<bool>();
}

std::string String(const nlohmann::json& j, std::string_view key, std::string def) {
  const auto* v = Get(j, key);
  if (!v) return def;
  if (!v->is_string()) {
    Bad(key, *v);
    return def;
  }
  return v->get<std::string>();
}

}  // namespace engine::json
