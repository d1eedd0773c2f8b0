#pragma once
// Keyframed values shared by the animator's pose tracks and the clip player:
// times in seconds, up to four floats per key, linear between keys and held
// beyond the ends. Plain data; parsing reports malformed keys and skips them.
#include <algorithm>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"

namespace engine {

struct Keyframes {
  std::vector<float> times;  // ascending
  std::vector<vec4> values;

  bool empty() const { return times.empty(); }
  void Add(float time, vec4 value);  // keeps times ascending
  vec4 Sample(float time) const;
  // The key interval the last sample fell in: the next one usually falls there too.
  mutable size_t cursor = 1;
  float endTime() const { return times.empty() ? 0.f : times.back(); }

  // [[time, [x, y, ...]], ...] or [[time, number], ...]; `what` names the track in warnings.
  static Keyframes Parse(const nlohmann::json& keys, int components, std::string_view what);

  bool operator==(const Keyframes& o) const { return times == o.times && values == o.values; }
};

// Tracks sampled once at a fixed rate over [0, length], each row holding every
// track's values side by side, so sampling is one lerp between two rows with no key
// search. Keys that fall between rows have their corner cut by at most a row's step.
struct BakedTracks {
  static constexpr float kRate =
      120.f;  // rows a second, at least: twice the frame rate keeps cut corners under a degree

  float length = 0.f;
  float rowsPerSecond = 0.f;  // exactly (rows - 1) / length
  int rows = 0;
  int width = 0;  // floats a row
  std::vector<float> values;

  // `tracks[i]` contributes its first `components[i]` floats to each row, in order.
  static BakedTracks Bake(const Keyframes* const* tracks, const int* components, size_t count, float length);
  // The row values at `time`, clamped to [0, length], into out[width].
  void Sample(float time, float* out) const;
  // The two rows around `time` and how far it is from the first to the second, for
  // callers that lerp straight into their own storage.
  float Rows(float time, const float** first, const float** second) const {
    if (rows == 0 || width == 0) {
      *first = *second = nullptr;
      return 0.f;
    }
    const float at = std::clamp(time, 0.f, length) * rowsPerSecond;
    const int last = rows - 1;
    const int r = std::min(static_cast<int>(at), last);
    const float* a = values.data() + static_cast<size_t>(r) * static_cast<size_t>(width);
    *first = a;
    *second = r < last ? a + width : a;
    return r < last ? at - static_cast<float>(r) : 0.f;
  }
};

}  // namespace engine
