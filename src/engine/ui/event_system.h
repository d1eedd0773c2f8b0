#pragma once
// The pointer event system: a WorldSystem that turns this frame's pointer input
// (screen pixels, origin bottom-left) into press, release, click and drag events on
// UI objects. A ray cast picks the topmost graphic under the pointer (later
// siblings first, canvases by sorting order) that is a ray-cast target and whose
// ray-cast filters accept the point; each event goes to the nearest object, from
// the hit upward, with a component that handles it, and to every such component on
// that object. One per World (Get); it keeps only weak handles to objects.
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/ui/focus.h"

namespace engine {

// A component that decides whether a screen point on its object's graphics (or
// its descendants' graphics) counts as a hit; refusing lets the touch fall through.
struct IRaycastFilter {
  virtual ~IRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(vec2 screenPoint) = 0;
};

namespace ui {

enum class PointerEventKind { Down, Up, Click, InitializePotentialDrag, BeginDrag, Drag, EndDrag };

struct PointerEventData {
  vec2 position{0.f};         // screen pixels, now
  vec2 delta{0.f};            // since the previous pointer event
  vec2 pressPosition{0.f};    // where the press began
  ObjectRef pointerEnter;     // the object under the pointer (the ray-cast hit)
  ObjectRef rawPointerPress;  // the hit at press time
  ObjectRef pointerPress;     // the object that took the press (or the click handler)
  ObjectRef pointerDrag;      // the object that takes drags
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  double clickTime = 0.0;  // game time of the last click
  bool used = false;       // a handler may set it; nothing else reads it
};

// Handlers: a component implements the interfaces of the events it wants.
// Accepts lets a handler decline an event kind it is not interested in right now,
// so that the event goes further up.
struct IEventHandler {
  virtual ~IEventHandler() = default;
  virtual bool Accepts(PointerEventKind kind) const {
    (void)kind;
    return true;
  }
};
struct IPointerDownHandler : virtual IEventHandler {
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler : virtual IEventHandler {
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler : virtual IEventHandler {
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventHandler {
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler : virtual IEventHandler {
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler : virtual IEventHandler {
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler : virtual IEventHandler {
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

// Whether an object has an active, enabled component that takes `kind`.
bool HandlesEvent(GameObject* obj, PointerEventKind kind);
// The nearest object from `start` upward that handles `kind`, or nullptr.
GameObject* FindEventHandler(GameObject* start, PointerEventKind kind);
// Whether a touch at the centre of `target` would reach it for `kind`: the ray cast
// there finds nothing over it that takes the touch first. Keys and buttons that stand
// for a control ask this, so a screen or mask over the control holds them back too.
// True when the World has no event system (nothing can lie over the control then).
bool TouchReaches(GameObject* target, PointerEventKind kind);
// Delivers `kind` to every handling component of `target`; false if none took it.
bool ExecuteEvent(GameObject* target, PointerEventKind kind, PointerEventData& e);

class EventSystem : public WorldSystem {
 public:
  explicit EventSystem(World& world) : world_(world), navigator_(world) {}
  // The World's event system, added on first use.
  static EventSystem& Get(World& world);
  // The World's event system, or nullptr while it has none.
  static EventSystem* Current(World& world);

  float dragThreshold = 10.f;  // pixels the pointer moves from the press before a drag begins

  void ProcessInput() override;
  // Handles one pointer event at once (ProcessInput calls it for each of the frame's events).
  void HandlePointer(PointerAction action, vec2 position);

  // The topmost accepting graphic's object under a screen point, over every canvas.
  GameObject* Raycast(vec2 screenPoint);
  bool pointerPressed() const { return pressed_; }
  const PointerEventData& pointer() const { return data_; }
  // Whether the pointer is over a UI ray-cast target right now.
  bool IsPointerOverUI();
  // Ends a press without a click (its release was lost, or the app lost focus):
  // the pressed object gets its release and a drag its end.
  void Cancel();
  // Keys and controllers on screens (engine/ui/focus.h), run after the pointer events.
  FocusNavigator& navigator() { return navigator_; }

 private:
  void Press(vec2 pos);
  void Move(vec2 pos);
  void Release(vec2 pos);

  World& world_;
  FocusNavigator navigator_;
  PointerEventData data_;
  bool pressed_ = false;
};

// A scene object that stands for the event system in templates: makes sure the
// World has one and applies {"dragThreshold": px}.
class EventSystemComponent final : public Component {
 public:
  float dragThreshold = 10.f;
  void Configure(const nlohmann::json& settings) override;
  void Awake() override;
};

}  // namespace ui
}  // namespace engine
