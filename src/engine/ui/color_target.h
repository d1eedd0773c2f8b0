#pragma once
// A component whose colour an animation or a tween can read and write (UI
// graphics implement it). The colour belongs to the component; callers hold the
// component through a Ref and must not keep the interface pointer across frames.
#include "engine/core/math.h"

namespace engine {

struct IColorTarget {
  virtual ~IColorTarget() = default;
  virtual vec4 GetColor() const = 0;
  virtual void SetColor(const vec4&) = 0;
};

}  // namespace engine
