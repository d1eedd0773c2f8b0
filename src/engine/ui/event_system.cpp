/*
 * Turns pointer actions into UI events in three steps: Raycast finds the topmost graphic,
 * FindEventHandler climbs from it to the nearest object that takes the event kind, and
 * ExecuteEvent calls that object's components. Press, Move and Release carry one gesture through
 * the shared data_, which handlers receive by reference. Press chooses the press and drag targets
 * and keeps them as weak handles, since a handler may destroy an object in mid-gesture. Keyboard
 * and controller navigation runs last in ProcessInput and sends its clicks through the same
 * functions.
 */
#include "engine/ui/event_system.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/resources/json_util.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"

namespace engine::ui {
namespace {

template <class I>
bool Deliver(Component* c, PointerEventKind kind, PointerEventData& e, void (I::*fn)(PointerEventData&)) {
  // A cross-cast from Component to the handler interface; it gives null when the component does
  // not implement that event.
  auto* h = dynamic_cast<I*>(c);
  if (!h || !h->Accepts(kind)) return false;
  (h->*fn)(e);
  return true;
}

template <class I>
bool Takes(Component* c, PointerEventKind kind) {
  auto* h = dynamic_cast<I*>(c);
  return h && h->Accepts(kind);
}

bool ComponentTakes(Component* c, PointerEventKind kind) {
  switch (kind) {
    case PointerEventKind::Down: return Takes<IPointerDownHandler>(c, kind);
    case PointerEventKind::Up: return Takes<IPointerUpHandler>(c, kind);
    case PointerEventKind::Click: return Takes<IPointerClickHandler>(c, kind);
    case PointerEventKind::InitializePotentialDrag: return Takes<IInitializePotentialDragHandler>(c, kind);
    case PointerEventKind::BeginDrag: return Takes<IBeginDragHandler>(c, kind);
    case PointerEventKind::Drag: return Takes<IDragHandler>(c, kind);
    case PointerEventKind::EndDrag: return Takes<IEndDragHandler>(c, kind);
  }
  return false;
}

// Null counts as unusable, which lets ExecuteEvent pass in a handle whose component is gone.
bool Usable(const Component* c) { return c && c->isActiveAndEnabled(); }

// Presses and clicks on a switched-off button stop there, unheard by its object's other handlers.
bool Blocked(GameObject* obj, PointerEventKind kind) {
  // Drag kinds are not held back, so a drag that starts on a switched-off button can still reach a
  // scrolling parent.
  if (kind != PointerEventKind::Down && kind != PointerEventKind::Up && kind != PointerEventKind::Click) return false;
  for (const auto& c : obj->components())
    if (auto* b = dynamic_cast<Button*>(c.get()); b && Usable(b) && !b->interactable()) return true;
  return false;
}

// One refusal anywhere from the hit object up to and including the canvas root rejects the point;
// filters that are disabled have no say.
bool FiltersAccept(GameObject& hit, GameObject* root, vec2 p) {
  for (GameObject* o = &hit; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      auto* f = dynamic_cast<IRaycastFilter*>(c.get());
      if (f && Usable(c.get()) && !f->IsRaycastLocationValid(p)) return false;
    }
    if (o == root) break;
  }
  return true;
}

}  // namespace

bool HandlesEvent(GameObject* obj, PointerEventKind kind) {
  if (!obj || !obj->activeInHierarchy()) return false;
  // Counting a blocked object as a handler stops FindEventHandler here; otherwise the press would
  // climb to a parent. ExecuteEvent then swallows the event and reports it as taken.
  if (Blocked(obj, kind)) return true;
  for (const auto& c : obj->components())
    if (Usable(c.get()) && ComponentTakes(c.get(), kind)) return true;
  return false;
}

GameObject* FindEventHandler(GameObject* start, PointerEventKind kind) {
  for (GameObject* o = start; o; o = o->parent())
    if (HandlesEvent(o, kind)) return o;
  return nullptr;
}

bool TouchReaches(GameObject* target, PointerEventKind kind) {
  if (!target || !target->activeInHierarchy()) return false;
  EventSystem* events = EventSystem::Current(target->world());
  if (!events) return true;
  // A child of the target that handles the kind itself makes this false, because the search upward
  // from the hit ends at the child.
  return FindEventHandler(events->Raycast(ScreenCenter(target)), kind) == target;
}

bool ExecuteEvent(GameObject* target, PointerEventKind kind, PointerEventData& e) {
  if (!target || !target->activeInHierarchy()) return false;
  if (Blocked(target, kind)) return true;
  // Handlers may add or remove components: collect handles first.
  std::vector<Ref<Component>> comps;
  for (const auto& c : target->components()) comps.emplace_back(c.get());
  bool any = false;
  for (const Ref<Component>& r : comps) {
    Component* c = r.get();
    // Checked just before each delivery, because an earlier handler in this loop may have
    // destroyed or disabled the component.
    if (!Usable(c)) continue;
    bool took = false;
    switch (kind) {
      case PointerEventKind::Down: took = Deliver(c, kind, e, &IPointerDownHandler::OnPointerDown); break;
      case PointerEventKind::Up: took = Deliver(c, kind, e, &IPointerUpHandler::OnPointerUp); break;
      case PointerEventKind::Click: took = Deliver(c, kind, e, &IPointerClickHandler::OnPointerClick); break;
      case PointerEventKind::InitializePotentialDrag:
        took = Deliver(c, kind, e, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
        break;
      case PointerEventKind::BeginDrag: took = Deliver(c, kind, e, &IBeginDragHandler::OnBeginDrag); break;
      case PointerEventKind::Drag: took = Deliver(c, kind, e, &IDragHandler::OnDrag); break;
      case PointerEventKind::EndDrag: took = Deliver(c, kind, e, &IEndDragHandler::OnEndDrag); break;
    }
    any = any || took;
  }
  return any;
}

// ---- EventSystem -------------------------------------------------------------

EventSystem& EventSystem::Get(World& world) {
  if (EventSystem* es = world.GetSystem<EventSystem>()) return *es;
  return world.AddSystem<EventSystem>(world);
}

EventSystem* EventSystem::Current(World& world) { return world.GetSystem<EventSystem>(); }

void EventSystem::ProcessInput() {
  for (engine::AppEvent a : world_.input().appEvents())
    if (a == engine::AppEvent::FocusLost || a == engine::AppEvent::Background) Cancel();
  // The loop runs over its own copy, so it does not depend on the input's list while handlers run.
  const std::vector<PointerEvent> events = world_.input().pointerEvents();
  for (const PointerEvent& e : events) HandlePointer(e.action, e.position);
  navigator_.Process();
}

void EventSystem::Cancel() {
  if (!pressed_) return;
  // Cleared before any handler runs, so a handler that calls Cancel again returns at once instead
  // of sending a second Up.
  pressed_ = false;
  if (GameObject* press = data_.pointerPress.get()) ExecuteEvent(press, PointerEventKind::Up, data_);
  if (data_.dragging)
    if (GameObject* d = data_.pointerDrag.get()) ExecuteEvent(d, PointerEventKind::EndDrag, data_);
  data_.dragging = false;
  data_.eligibleForClick = false;
  data_.pointerPress.reset();
  data_.rawPointerPress.reset();
  data_.pointerDrag.reset();
}

void EventSystem::HandlePointer(PointerAction action, vec2 position) {
  switch (action) {
    case PointerAction::Down: Press(position); break;
    case PointerAction::Move: Move(position); break;
    case PointerAction::Up: Release(position); break;
  }
}

GameObject* EventSystem::Raycast(vec2 p) {
  const std::vector<Canvas*> canvases = Canvas::Roots();
  // Goes from the last canvas to the first and stops at the first one with a hit, so canvases
  // beneath it are not walked.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    GameObject* root = (*it)->gameObject();
    GameObject* hit = nullptr;
    // Later in draw order is on top, so the last accepted graphic wins.
    WalkCanvas(root, false, [&](GameObject& o, const NodeFrame& f) {
      const Graphic* g = f.graphic;
      if (g && g->raycastTarget && g->HitTest(p, f) && FiltersAccept(o, root, p)) hit = &o;
      return true;
    });
    if (hit) return hit;
  }
  return nullptr;
}

bool EventSystem::IsPointerOverUI() { return Raycast(world_.input().pointerPosition()) != nullptr; }

void EventSystem::Press(vec2 pos) {
  if (pressed_) Cancel();  // the release of the old press was lost
  // The click count and time outlive the reset, because Release needs them to recognise a repeated
  // click.
  const int clicks = data_.clickCount;
  const double clickTime = data_.clickTime;
  data_ = PointerEventData{};
  data_.clickCount = clicks;
  data_.clickTime = clickTime;
  data_.position = data_.pressPosition = pos;
  data_.eligibleForClick = true;
  GameObject* hit = Raycast(pos);
  data_.pointerEnter = data_.rawPointerPress = hit;
  pressed_ = true;

  GameObject* press = FindEventHandler(hit, PointerEventKind::Down);
  if (press) {
    ExecuteEvent(press, PointerEventKind::Down, data_);
  } else {
    // With no taker for Down, the click handler, or failing that the Up handler, becomes the press
    // target without receiving a Down. Release needs this target to send Up and to match the
    // click.
    press = FindEventHandler(hit, PointerEventKind::Click);
    if (!press) press = FindEventHandler(hit, PointerEventKind::Up);
  }
  data_.pointerPress = press;

  GameObject* drag = nullptr;
  // The nearest object that takes any one of the three drag kinds becomes the target for them all,
  // even if it handles only EndDrag.
  for (GameObject* o = hit; o && !drag; o = o->parent())
    for (PointerEventKind k : {PointerEventKind::BeginDrag, PointerEventKind::Drag, PointerEventKind::EndDrag})
      if (HandlesEvent(o, k)) {
        drag = o;
        break;
      }
  data_.pointerDrag = drag;
  if (drag) ExecuteEvent(drag, PointerEventKind::InitializePotentialDrag, data_);
}

void EventSystem::Move(vec2 pos) {
  data_.delta = pos - data_.position;
  data_.position = pos;
  // Without a press, only position and delta follow the pointer; no ray cast is made and
  // pointerEnter keeps its old value.
  if (!pressed_) return;
  data_.pointerEnter = Raycast(pos);
  GameObject* drag = data_.pointerDrag.get();
  if (!drag) return;
  // Measured in a straight line from where the press began, not per event. With a threshold of 10,
  // a press at (100, 100) moved to (106, 108) has gone exactly 10 pixels and starts the drag.
  if (!data_.dragging && glm::length(pos - data_.pressPosition) >= dragThreshold) {
    data_.dragging = true;
    // A drag is never also a click.
    data_.eligibleForClick = false;
    ExecuteEvent(drag, PointerEventKind::BeginDrag, data_);
    GameObject* press = data_.pointerPress.get();
    // A button inside a dragged list gets its Up now, and clearing the handle keeps Release from
    // sending another. When one object is both press and drag target, its Up waits for the
    // release.
    if (press && press != drag) {
      ExecuteEvent(press, PointerEventKind::Up, data_);
      data_.pointerPress.reset();
      data_.rawPointerPress.reset();
    }
  }
  // The move that starts a drag sends BeginDrag and then Drag. The handle is read again because
  // those handlers may have destroyed the object.
  if (data_.dragging)
    if (GameObject* d = data_.pointerDrag.get()) ExecuteEvent(d, PointerEventKind::Drag, data_);
}

void EventSystem::Release(vec2 pos) {
  if (!pressed_) {
    data_.position = pos;
    return;
  }
  // A release away from the last position moves there first, so a jump can drag.
  if (pos != data_.position) Move(pos);
  // Any movement was already reported by Move, so the Up, Click and EndDrag handlers see a delta
  // of zero.
  data_.delta = vec2(0.f);
  GameObject* hit = Raycast(pos);
  data_.pointerEnter = hit;
  GameObject* press = data_.pointerPress.get();
  if (press) ExecuteEvent(press, PointerEventKind::Up, data_);
  GameObject* clickTarget = FindEventHandler(hit, PointerEventKind::Click);
  press = data_.pointerPress.get();  // the up handler may have destroyed it
  // A click needs the same object at press and release, and no drag in between, even if the
  // pointer came back to it.
  if (press && press == clickTarget && data_.eligibleForClick) {
    const double now = world_.time();
    // Counts clicks less than 0.3 apart in world time, each measured from the one before. After a
    // click at 5.0, one at 5.2 makes the count 2, and one at 5.6 starts again at 1. The object
    // clicked is not compared.
    data_.clickCount = (now - data_.clickTime < 0.3) ? data_.clickCount + 1 : 1;
    data_.clickTime = now;
    ExecuteEvent(press, PointerEventKind::Click, data_);
  }
  // EndDrag comes after Up and Click, and data_.dragging is still true while those handlers run.
  if (data_.dragging)
    if (GameObject* d = data_.pointerDrag.get()) ExecuteEvent(d, PointerEventKind::EndDrag, data_);
  pressed_ = false;
  data_.dragging = false;
  data_.eligibleForClick = false;
  data_.pointerPress.reset();
  data_.rawPointerPress.reset();
  data_.pointerDrag.reset();
}

// ---- EventSystemComponent ----------------------------------------------------

void EventSystemComponent::Configure(const nlohmann::json& s) {
  dragThreshold = json::Float(s, "dragThreshold", dragThreshold);
}

// Copies the threshold once, so Configure must run before Awake for its value to count. With
// several of these components in a World, the last to awake sets the threshold.
void EventSystemComponent::Awake() { EventSystem::Get(gameObject()->world()).dragThreshold = dragThreshold; }

}  // namespace engine::ui
