#include "data/Util.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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

}  // namespace

std::string FormatFloat(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0.0f) return "0";
  // Seven significant digits, correctly rounded, as "d.dddddde+XX"; to_chars never
  // looks at the locale.
  char buf[32];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<double>(value)), std::chars_format::scientific, 6);
  (void)ec;  // the buffer holds any double in this form
  const std::string_view sci(buf, static_cast<size_t>(end - buf));
  const size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());

  std::string out = value < 0 ? "-" : "";
  if (exponent < 0) {
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (digits.size() <= static_cast<size_t>(exponent) + 1) {
    out += digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
  }
  return out;
}

std::string_view Trim(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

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
    // The display keeps four characters of it.
    number = FormatFloat(value);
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
