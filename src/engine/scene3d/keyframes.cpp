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
  if (times.empty()) return vec4(0.f);
  if (time <= times.front()) return values.front();
  if (time >= times.back()) return values.back();
  size_t i = cursor;
  if (i == 0 || i >= times.size() || !(times[i - 1] <= time && time < times[i])) {
    if (i + 1 < times.size() && times[i] <= time && time < times[i + 1]) {
      ++i;
    } else {
      const auto it = std::upper_bound(times.begin(), times.end(), time);
      i = static_cast<size_t>(it - times.begin());
    }
    cursor = i;
  }
  const float t0 = times[i - 1], t1 = times[i];
  const float k = t1 > t0 ? (time - t0) / (t1 - t0) : 1.f;
  return values[i - 1] + (values[i] - values[i - 1]) * k;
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
