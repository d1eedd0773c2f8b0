#pragma once
// Small value types shared by the UI module: the 2D affine placement of a UI
// object, alignment anchors, padding, and the preferred-size query that layout
// groups and size fitters ask widgets. Plain values; nothing here owns objects.
#include <string_view>

#include "engine/core/math.h"

namespace engine::ui {

// p' = x * p.x + y * p.y + t.
struct Affine2 {
  vec2 x{1.f, 0.f};
  vec2 y{0.f, 1.f};
  vec2 t{0.f, 0.f};

  vec2 Apply(vec2 p) const { return x * p.x + y * p.y + t; }
  vec2 ApplyVector(vec2 v) const { return x * v.x + y * v.y; }
  Affine2 operator*(const Affine2& o) const { return {ApplyVector(o.x), ApplyVector(o.y), Apply(o.t)}; }
  // The identity for a degenerate (zero-scale) placement, so hit tests simply miss.
  Affine2 Inverse() const;
  static Affine2 Translate(vec2 d) { return {{1.f, 0.f}, {0.f, 1.f}, d}; }
  static Affine2 Scale(float sx, float sy) { return {{sx, 0.f}, {0.f, sy}, {0.f, 0.f}}; }
  bool Degenerate() const;
};

// Axis-aligned bounds of a rectangle after a placement.
Rect TransformRect(const Affine2& m, const Rect& r);
Rect Intersect(const Rect& a, const Rect& b);

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
// "MiddleCenter" etc.; `def` for unknown names.
TextAnchor ParseAnchor(std::string_view name, TextAnchor def);
const char* AnchorName(TextAnchor a);
// 0, 0.5 or 1 along x (left to right) and y (bottom to top).
vec2 AnchorFraction(TextAnchor a);

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  float horizontal() const { return left + right; }
  float vertical() const { return top + bottom; }
};

// Widgets that know the size they would like (text, images with a sprite, groups).
struct ILayoutElement {
  virtual ~ILayoutElement() = default;
  virtual vec2 PreferredSize() = 0;  // layout units
  // The height it would like at a given width (wrapped text grows downward).
  virtual float PreferredHeightForWidth(float width) {
    (void)width;
    return PreferredSize().y;
  }
};

}  // namespace engine::ui
