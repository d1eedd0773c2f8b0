// Small shared helpers: the short display text of gold-like figures, random numbers
// drawn from the engine's one seedable source, a clamp, and emptying a scene object.
// Stateless; the random helpers must only be called while the engine's source exists.
#pragma once

#include <string>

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
