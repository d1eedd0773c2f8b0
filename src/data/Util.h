// Small shared helpers: the display texts of floats and of gold-like figures, random
// numbers drawn from the engine's one seedable source, a clamp, trimming text and
// emptying a scene object. Stateless; the random helpers must only be called while
// the engine's source exists.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Transform;
}

namespace holdout {

// Magnitude suffixes; a figure's suffix is the name for how often it was divided by 1000.
enum class GoldUnit : int {
  n,
  k,
  m,
  b,
  t,
  aa,
  bb,
  cc,
  dd,
  ee,
  ff,
  gg,
  hh,
  ii,
  jj,
  kk,
  ll,
  mm,
  nn,
  oo,
  pp,
  qq,
  rr,
  ss,
  tt,
  uu,
  vv,
  ww,
  xx,
  yy,
  zz,
};

// The name of GoldUnit u, or none (nullptr) outside 0..30.
const char* GoldUnitName(int u);

// How every float is shown: the shortest text with at most seven significant digits,
// rounded, "." as the decimal point whatever the locale, never an exponent
// (0.1f -> "0.1", 1234567.8f -> "1234568", 1e-7f -> "0.0000001", 2.5e9f -> "2500000000").
// Negative zero shows as "0"; not-a-number and the infinities as "nan", "inf", "-inf".
std::string FormatFloat(float value);

// `text` without the ASCII white space (space, tab, line breaks, form feed, vertical
// tab) at either end.
std::string_view Trim(std::string_view text);

class Util {
 public:
  // Short display text: 1234 -> "1.23k", 999001 -> "0.99m"; digits are cut, never rounded.
  static std::string GetGoldText(float value);
  // Uniform integer in [min, max], both ends included; min when max < min.
  static int GetRandomInt(int min, int max);
  // min + (max - min) * r with r uniform in [0, 1].
  static float GetRandomFloat(float min, float max);
  // min when value <= min (tested first), else max when value >= max, else value.
  static float clamp(float value, float min, float max);
};

class Extensions {
 public:
  // Destroys the scene object of every child of `self`, in child order; the destroys
  // take effect at the end of the frame, like any other.
  static void DestroyAllChilds(engine::Transform& self);
};

}  // namespace holdout
