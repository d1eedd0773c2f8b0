#include "data/Util.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace holdout {

namespace {

const char* const kUnitNames[] = {"n",  "k",  "m",  "b",  "t",  "aa", "bb", "cc", "dd", "ee", "ff",
                                  "gg", "hh", "ii", "jj", "kk", "ll", "mm", "nn", "oo", "pp", "qq",
                                  "rr", "ss", "tt", "uu", "vv", "ww", "xx", "yy", "zz"};
constexpr int kUnitCount = sizeof kUnitNames / sizeof kUnitNames[0];

// Shortest decimal text with up to seven significant digits, "." as the point and never
// an exponent (the display cuts the text to four characters afterwards).
std::string ShortText(float value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
  std::string s = buf;
  if (s.find_first_of("eE") == std::string::npos) return s;
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(static_cast<double>(value)))));
  const int decimals = exponent < 0 ? 6 - exponent : 0;
  std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
  s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

}  // namespace

const char* GoldUnitName(int u) { return u >= 0 && u < kUnitCount ? kUnitNames[u] : nullptr; }

std::string Util::GetGoldText(float value) {
  if (std::isnan(value)) return "0";
  int u = 0;
  // The cap only matters for an infinite figure, which never gets below 999.
  while (value > 999.0f && u < 64) {
    value /= 1000.0f;
    ++u;
  }
  std::string number;
  if (value <= 0.0f) {
    number = "0";
  } else {
    number = ShortText(value);
    if (number.size() > 3) {
      number.resize(4);
      if (number[3] == '.') number.resize(3);
    }
  }
  if (u > 0 && u < kUnitCount) number += kUnitNames[u];
  return number;
}

int Util::GetRandomInt(int min, int max) {
  // An empty range (max = min - 1, a count - 1 of an empty list) gives min; so does any
  // crossed range, rather than a value outside both bounds.
  if (max < min) return min;
  if (max < INT_MAX) return engine::Random::Int(min, max + 1);
  // [min, INT_MAX]: max + 1 would overflow, so scale a raw draw onto the span directly.
  const auto span = static_cast<std::uint64_t>(static_cast<long long>(max) - min + 1);
  const auto offset = (static_cast<std::uint64_t>(engine::Random::NextU32()) * span) >> 32;
  return static_cast<int>(min + static_cast<long long>(offset));
}

float Util::GetRandomFloat(float min, float max) { return min + (max - min) * engine::Random::Value(); }

float Util::clamp(float value, float min, float max) {
  if (value <= min) return min;
  if (value >= max) return max;
  return value;
}

void Extensions::DestroyAllChilds(engine::Transform& self) {
  engine::GameObject* owner = self.gameObject();
  if (!owner) return;
  const std::vector<engine::GameObject*> children = owner->children();
  for (engine::GameObject* child : children) engine::Destroy(child);
}

}  // namespace holdout
