#pragma once
// The screen-space canvas and UI layout. The object carrying a Canvas is the UI
// root: its subtree is laid out in layout units (640 x 1136 by default) and mapped
// to screen pixels by the scale rule below, the design area centred on the screen.
// Rectangles come from each RectTransform and its parent's rectangle, then the
// object's Transform scale, Z rotation and local position (an extra offset, normally
// zero) about its pivot. Layout groups and size fitters re-run only when something
// they depend on changed. Callers must use RectTransform setters (or MarkDirty)
// when they change rect fields they want layout groups to notice.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/ext/vector_int2.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/ui_types.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Graphic;

// Base of the UI components the layout walk looks for on every object; the role
// spares it a type test per component and kind.
class UiComponent : public Component {
 public:
  static constexpr std::uint8_t kKinds = kKindUi;
  enum Role : unsigned { kNone = 0, kGraphic = 1, kLayoutGroup = 2, kSizeFitter = 4, kClipMask = 8 };
  virtual unsigned uiRole() const { return kNone; }
};

// How layout units meet pixels for one canvas.
struct CanvasSpace {
  vec2 design{640.f, 1136.f};
  glm::ivec2 screen{640, 1136};
  float scale = 1.f;  // screen pixels per layout unit
  vec2 offset{0.f};   // pixel position of the design area's bottom-left corner

  // Canvas layout units (origin at the design area's bottom-left) <-> pixels.
  vec2 ToScreen(vec2 p) const { return offset + p * scale; }
  vec2 ToCanvas(vec2 px) const { return (px - offset) / scale; }
  // The root's own rectangle: the whole screen in layout units, about its centre.
  Rect RootLocal() const;
  static CanvasSpace For(vec2 design, glm::ivec2 screen);
};

// The narrower side fits: screen width / design width when the screen is narrower
// than the design, otherwise screen height / design height.
float ScaleRatio(vec2 design, glm::ivec2 screen);

// While a canvas exists, the World's dump has a section "ui": DumpCanvas of the UI root.
class Canvas final : public Component {
 public:
  vec2 referenceResolution{640.f, 1136.f};
  int sortingOrder = 0;  // among canvases: higher draws on top and takes touches first

  Canvas() { ++epoch_; }
  ~Canvas() override { ++epoch_; }

  float scaleRatio() const { return space().scale; }
  CanvasSpace space() const;

  void Configure(const nlohmann::json& settings) override;
  void Awake() override;
  void OnDestroy() override;

  // Active canvases of the current World that have no canvas above them,
  // lowest sortingOrder first (ties: creation order).
  static std::vector<Canvas*> Roots();
  // The UI root: the lowest of Roots(), or nullptr.
  static Canvas* Main();
  // Forgets every canvas; run at World teardown (RegisterUiModule).
  static void ResetList();
  // Changes whenever a canvas is made or destroyed.
  static std::uint64_t Epoch() { return epoch_; }

 private:
  static std::uint64_t epoch_;
};

// A clipping rectangle for the object's descendants (scroll view ports).
class RectMask2D final : public UiComponent {
 public:
  unsigned uiRole() const override { return kClipMask; }
};

// One object as the layout walk sees it.
struct NodeFrame {
  Rect local;        // own rectangle in its own frame (pivot at the origin), layout units
  Affine2 toCanvas;  // own frame -> canvas layout units
  Affine2 toScreen;  // own frame -> screen pixels
  bool clipped = false;
  Rect clip;                   // screen pixels, when clipped
  Graphic* graphic = nullptr;  // the object's first enabled graphic, if any
};

// Depth-first in draw order. The visitor returns false to skip the children.
// `runLayout` lets layout groups and fitters place children first. Objects under
// the canvas without a RectTransform get one that stretches over the parent.
using NodeVisitor = std::function<bool(GameObject&, const NodeFrame&)>;
void WalkCanvas(GameObject* root, bool includeInactive, const NodeVisitor& visit, bool runLayout = true);

// The object's RectTransform; an object without one gets one that stretches over
// its parent (a UI object written without a "rect" block fills its parent).
RectTransform& EnsureRect(GameObject& obj);

// The canvas an object is drawn by (nearest ancestor with a Canvas), or nullptr.
Canvas* CanvasOf(const GameObject* obj);
// The object the layout of `obj` is rooted at: its canvas's object, or its topmost ancestor.
GameObject* LayoutRootOf(GameObject* obj);
CanvasSpace SpaceOf(GameObject* obj);

// Frame of one object (runs pending layout on its ancestors). false when obj is null.
// The last few chains asked for are kept and checked against their values.
bool FrameOf(GameObject* obj, NodeFrame* out);
// Drops the kept chains; run at World teardown (RegisterUiModule).
void ForgetFrames();
// Bounds in canvas layout units (origin at the design area's bottom-left, y up).
Rect LayoutRect(GameObject* obj);
// Bounds in screen pixels (origin bottom-left, y up).
Rect ScreenRect(GameObject* obj);
vec2 ScreenCenter(GameObject* obj);
// A screen point in the object's own frame (layout units, pivot at the origin).
vec2 ScreenToLocal(GameObject* obj, vec2 screenPoint);
// The pivot's position relative to the parent's pivot, in the parent's layout units
// (anchored layout plus the Transform offset); setting it moves the anchored position.
vec2 LocalPosition(GameObject* obj);
void SetLocalPosition(GameObject* obj, vec2 position);
// The pivot in screen pixels (where an overlay canvas places the object in the world),
// and moving an object so that its pivot lands on a screen point (a label over a 3D
// object, at the camera's world-to-screen point).
vec2 PivotScreenPosition(GameObject* obj);
void SetPivotScreenPosition(GameObject* obj, vec2 screenPoint);
// Re-parents a UI object so that it stays where it is on the screen: its anchored
// position (and size, for stretched anchors) is recomputed under the new parent.
void SetParentKeepLayout(GameObject* obj, GameObject* parent);

}  // namespace engine::ui
