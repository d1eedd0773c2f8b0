/*
 * Stores keyframed tracks, samples them, bakes several into one table and reads them from JSON.
 * Parse feeds each well-formed key to Add, which keeps the two parallel vectors in time order.
 * Keyframes::Sample relies on that order to find the interval around a time, remembering it in
 * cursor. Bake calls that Sample for each row, after which BakedTracks::Sample needs only two
 * neighbouring rows.
 */
#include "engine/scene3d/keyframes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {

void Keyframes::Add(float time, vec4 value) {
  // upper_bound puts a key after those of equal time, so two keys at one time between the ends
  // make a jump: values lead up to the first and go on from the second.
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
  // An interval i runs from key i - 1 to key i. The cursor may be stale after an Add, so it is
  // checked before use. With keys at 0, 1 and 2, cursor 1 and time 1.25, the next interval fits, i
  // becomes 2 and k is 0.25.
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

BakedTracks BakedTracks::Bake(const Keyframes* const* tracks, const int* components, size_t count, float length) {
  BakedTracks b;
  b.length = std::max(0.f, length);
  for (size_t i = 0; i < count; ++i) b.width += components[i];
  // The small subtraction keeps a product a hair above a whole number from costing an extra row. A
  // length of 0.51 gives 61.2, so 62 steps and 63 rows; zero length still gets two equal rows.
  const int steps = std::max(1, static_cast<int>(std::ceil(b.length * kRate - 1e-3f)));
  b.rows = steps + 1;
  b.rowsPerSecond = b.length > 0.f ? static_cast<float>(steps) / b.length : 0.f;
  b.values.resize(static_cast<size_t>(b.rows) * static_cast<size_t>(b.width));
  float* row = b.values.data();
  for (int r = 0; r < b.rows; ++r) {
    // The last row is the length itself, not a step short of it by rounding.
    const float t = r == steps ? b.length : b.length * static_cast<float>(r) / static_cast<float>(steps);
    for (size_t i = 0; i < count; ++i) {
      const vec4 v = tracks[i]->Sample(t);
      for (int c = 0; c < components[i]; ++c) *row++ = v[c];
    }
  }
  return b;
}

void BakedTracks::Sample(float time, float* out) const {
  if (width == 0) return;
  const float *a, *b;
  const float k = Rows(time, &a, &b);
  for (int i = 0; i < width; ++i) out[i] = a[i] + (b[i] - a[i]) * k;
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
      // A bare number serves only one-component tracks; a list must have exactly the track's
      // component count, which may not exceed the four floats of v.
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
