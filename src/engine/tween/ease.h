#pragma once
// Easing curves for tweens: a normalised time in [0, 1] to an eased fraction
// (0 at 0 and 1 at 1; back and elastic overshoot in between). Pure functions.
#include <string_view>

namespace engine {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// The default for new tweens.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);
// "OutQuad", "Linear", ... as the enumerator names.
bool ParseEase(std::string_view name, Ease* out);
const char* EaseName(Ease ease);

}  // namespace engine
