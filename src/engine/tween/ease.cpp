/*
 * Maps each Ease to its name and its tweeny curve through one constant table. Evaluate finds a row
 * by enumerator and runs its curve, while ParseEase and EaseName use the same rows to turn text
 * into an enumerator and back. There is no changing state, so calls may come in any order.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <iterator>

#include <tweeny/easing.h>

namespace engine {
namespace {

using E = tweeny::easing;

struct Entry {
  Ease ease;
  const char* name;
  float (*fn)(float);
};

// Fixes the start at 0 and the end at 1, which gives every curve class the plain float(float)
// signature that Entry::fn can point to.
template <class Curve>
float Run(float t) {
  return Curve::run(t, 0.f, 1.f);
}

// Rows are found by comparing values, not by index, so their order is free. An enumerator without
// a row would evaluate as linear and be named "Linear".
const Entry kEases[] = {
    {Ease::Linear, "Linear", Run<E::linearEasing>},
    {Ease::InQuad, "InQuad", Run<E::quadraticInEasing>},
    {Ease::OutQuad, "OutQuad", Run<E::quadraticOutEasing>},
    {Ease::InOutQuad, "InOutQuad", Run<E::quadraticInOutEasing>},
    {Ease::InCubic, "InCubic", Run<E::cubicInEasing>},
    {Ease::OutCubic, "OutCubic", Run<E::cubicOutEasing>},
    {Ease::InOutCubic, "InOutCubic", Run<E::cubicInOutEasing>},
    {Ease::InQuart, "InQuart", Run<E::quarticInEasing>},
    {Ease::OutQuart, "OutQuart", Run<E::quarticOutEasing>},
    {Ease::InOutQuart, "InOutQuart", Run<E::quarticInOutEasing>},
    {Ease::InQuint, "InQuint", Run<E::quinticInEasing>},
    {Ease::OutQuint, "OutQuint", Run<E::quinticOutEasing>},
    {Ease::InOutQuint, "InOutQuint", Run<E::quinticInOutEasing>},
    {Ease::InSine, "InSine", Run<E::sinusoidalInEasing>},
    {Ease::OutSine, "OutSine", Run<E::sinusoidalOutEasing>},
    {Ease::InOutSine, "InOutSine", Run<E::sinusoidalInOutEasing>},
    {Ease::InExpo, "InExpo", Run<E::exponentialInEasing>},
    {Ease::OutExpo, "OutExpo", Run<E::exponentialOutEasing>},
    {Ease::InOutExpo, "InOutExpo", Run<E::exponentialInOutEasing>},
    {Ease::InCirc, "InCirc", Run<E::circularInEasing>},
    {Ease::OutCirc, "OutCirc", Run<E::circularOutEasing>},
    {Ease::InOutCirc, "InOutCirc", Run<E::circularInOutEasing>},
    {Ease::InBack, "InBack", Run<E::backInEasing>},
    {Ease::OutBack, "OutBack", Run<E::backOutEasing>},
    {Ease::InOutBack, "InOutBack", Run<E::backInOutEasing>},
    {Ease::InElastic, "InElastic", Run<E::elasticInEasing>},
    {Ease::OutElastic, "OutElastic", Run<E::elasticOutEasing>},
    {Ease::InOutElastic, "InOutElastic", Run<E::elasticInOutEasing>},
    {Ease::InBounce, "InBounce", Run<E::bounceInEasing>},
    {Ease::OutBounce, "OutBounce", Run<E::bounceOutEasing>},
    {Ease::InOutBounce, "InOutBounce", Run<E::bounceInOutEasing>},
};

}  // namespace

float Evaluate(Ease ease, float t) {
  // The ends are exact whatever the curve's arithmetic does there.
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  for (const Entry& e : kEases)
    if (e.ease == ease) return e.fn(t);
  return t;
}

// The match is exact and case-sensitive: "outquad" fails. On failure *out keeps its old value, so
// a caller can preset a default.
bool ParseEase(std::string_view name, Ease* out) {
  for (const Entry& e : kEases)
    if (name == e.name) {
      *out = e.ease;
      return true;
    }
  return false;
}

// Returns a string literal, which the caller must not free.
const char* EaseName(Ease ease) {
  for (const Entry& e : kEases)
    if (e.ease == ease) return e.name;
  return "Linear";
}

}  // namespace engine
