#include "engine/scene3d/keyframes.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

void Keyframes::Add(float time, vec4 value) {
  const auto it = std::upper_bound(times.begin(), times.end(), time);
  const auto at = it - times.begin();
  times.insert(it, time);
  values.insert(values.begin() + at, value);
}

vec4 Keyframes::Sample(float time) const {
  const size_t count = times.size();
  if (count == 0) return vec4(0.f);
  const float* t = times.data();
  if (time <= t[0]) return values.front();
  if (time >= t[count - 1]) return values.back();
  size_t i = cursor;
  if (i == 0 || i >= count || !(t[i - 1] <= time && time < t[i])) {
    if (i + 1 < count && t[i] <= time && time < t[i + 1]) {
      ++i;
    } else {
      i = static_cast<size_t>(std::upper_bound(t, t + count, time) - t);
    }
    cursor = i;
  }
  const float t0 = t[i - 1], t1 = t[i];
  const float k = t1 > t0 ? (time - t0) / (t1 - t0) : 1.f;
  const vec4* v = values.data();
  return v[i - 1] + (v[i] - v[i - 1]) * k;
}

Keyframes Keyframes::Parse(const nlohmann::json& keys, int components, std::string_view what) {
  Keyframes out;
  if (!keys.is_array()) {
    Log::Warn("keyframes of " + std::string(what) + " are not a list; track ignored");
    return out;
  }
  for (const auto& key : keys) {
    bool ok = key.is_array() && key.size() == 2 && key[0].is_number();
    vec4 v(0.f);
    if (ok) {
      const auto& val = key[1];
      if (val.is_number() && components == 1) {
        v.x = val.get<float>();
      } else if (val.is_array() && static_cast<int>(val.size()) == components) {
        for (int i = 0; i < components; ++i) {
          if (!val[static_cast<size_t>(i)].is_number())
            ok = false;
          else
            v[i] = val[static_cast<size_t>(i)].get<float>();
        }
      } else {
        ok = false;
      }
    }
    if (!ok) {
      Log::Warn("keyframe " + key.dump() + " of " + std::string(what) + " is malformed; skipped");
      continue;
    }
    out.Add(key[0].get<float>(), v);
  }
  return out;
}

}  // namespace engine
