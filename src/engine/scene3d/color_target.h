#pragma once
// A graphic whose colour (rgba, alpha included) animation clips and tweens may
// drive. Implemented by components that draw with a colour (mesh renderers,
// billboards, UI graphics); found on an object with GetComponent<IColorTarget>().
// Implementers must be Components; the interface holds no state of its own.
#include "engine/core/math.h"

namespace engine {

class IColorTarget {
 public:
  virtual ~IColorTarget() = default;
  virtual vec4 GetColor() = 0;
  virtual void SetColor(vec4 color) = 0;
  // The colour's own storage, for writers that set it every frame (clips), when
  // setting it has no effect beyond the value; null: go through SetColor.
  virtual vec4* ColorStorage() { return nullptr; }
};

}  // namespace engine
