#pragma once
// Layout data of a UI object: anchors, pivot, anchored position and size, in
// layout units. Owned by its GameObject; the UI module computes rectangles from it
// and clears `dirty` after laying out. Setters mark the layout dirty.
#include "engine/core/math.h"

namespace engine {

class RectTransform {
 public:
  vec2 anchorMin{0.5f, 0.5f};
  vec2 anchorMax{0.5f, 0.5f};
  vec2 pivot{0.5f, 0.5f};
  vec2 anchoredPosition{0.f, 0.f};
  vec2 sizeDelta{100.f, 100.f};

  void SetAnchoredPosition(vec2 p) {
    anchoredPosition = p;
    MarkDirty();
  }
  void SetSizeDelta(vec2 s) {
    sizeDelta = s;
    MarkDirty();
  }
  void SetAnchors(vec2 min, vec2 max) {
    anchorMin = min;
    anchorMax = max;
    MarkDirty();
  }
  void SetPivot(vec2 p) {
    pivot = p;
    MarkDirty();
  }

  // Rectangle in the parent's layout space, computed from a parent rectangle.
  Rect ComputeRect(const Rect& parent) const {
    const float x0 = parent.x + parent.width * anchorMin.x;
    const float x1 = parent.x + parent.width * anchorMax.x;
    const float y0 = parent.y + parent.height * anchorMin.y;
    const float y1 = parent.y + parent.height * anchorMax.y;
    const float w = (x1 - x0) + sizeDelta.x;
    const float h = (y1 - y0) + sizeDelta.y;
    const float px = x0 + (x1 - x0) * pivot.x + anchoredPosition.x;
    const float py = y0 + (y1 - y0) * pivot.y + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
  }

  void MarkDirty() {
    dirty = true;
    ++version;
  }
  bool dirty = true;
  unsigned version = 0;
};

}  // namespace engine
