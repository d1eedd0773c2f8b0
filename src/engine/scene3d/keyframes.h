#pragma once
// Keyframed values shared by the animator's pose tracks and the clip player:
// times in seconds, up to four floats per key, linear between keys and held
// beyond the ends. Plain data; parsing reports malformed keys and skips them.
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
};

}  // namespace engine
