/*
 * Implements press tints, click dispatch, value bars and drag scrolling. Configure reads settings
 * and object names, Awake turns the names into weak handles, and later calls go through those
 * handles, because callbacks may destroy objects in between. Buttons tint on down and up but act
 * on the click; sliders map a pointer position to a value along the fill's parent. Scroll views
 * work in the content's parent frame, so bounds, pointer and anchored position can be added
 * directly: drag events place the content, and LateUpdate measures its speed and coasts on after
 * release.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/ui/canvas.h"

namespace engine::ui {
namespace {

// A path of children ("Viewport/Content") or, failing that, a descendant's name.
GameObject* FindUnder(GameObject* self, const std::string& nameOrPath) {
  if (!self || nameOrPath.empty()) return nullptr;
  if (GameObject* o = self->FindChild(nameOrPath)) return o;
  return self->FindInDescendants(nameOrPath);
}

bool NamedLike(const GameObject* o, const std::string& name) {
  return o->name() == name || o->name() == name + "(Clone)";
}

}  // namespace

// ---- Selectable --------------------------------------------------------------

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  // A held press is dropped too, so switching the widget on again shows the normal color and not a
  // stale pressed one.
  if (!on) pressed_ = false;
  ApplyTint();
}

// A resolved target wins. If a name was configured but not resolved, the result is null and not
// the widget's own graphic. A Slider has no such fallback either: it starts non-interactable, so
// its own graphic would take the disabled tint.
Graphic* Selectable::targetGraphic() const {
  if (Graphic* g = target_.get()) return g;
  if (!targetName_.empty() || dynamic_cast<const Slider*>(this)) return nullptr;
  return gameObject() ? gameObject()->GetComponent<Graphic>() : nullptr;
}

// Each read passes the current member as the fallback, so absent keys keep earlier values. The
// target stays a name until Awake looks it up.
void Selectable::Configure(const nlohmann::json& s) {
  interactable_ = json::Bool(s, "interactable", interactable_);
  normalColor = json::Color(s, "normalColor", normalColor);
  pressedColor = json::Color(s, "pressedColor", pressedColor);
  disabledColor = json::Color(s, "disabledColor", disabledColor);
  targetName_ = json::String(s, "targetGraphic", targetName_);
}

void Selectable::Awake() {
  if (!targetName_.empty())
    if (GameObject* o = FindUnder(gameObject(), targetName_)) target_ = o->GetComponent<Graphic>();
  ApplyTint();
}

void Selectable::OnDisable() {
  // The matching pointer up may not arrive while disabled, so the press ends here; otherwise the
  // widget could come back looking pressed.
  pressed_ = false;
  ApplyTint();
}

void Selectable::ApplyTint() {
  if (!gameObject()) return;
  // Disabled outranks pressed, and pressed outranks normal.
  if (Graphic* g = targetGraphic()) g->SetTint(!interactable_ ? disabledColor : pressed_ ? pressedColor : normalColor);
}

// ---- Button ------------------------------------------------------------------

void Button::Configure(const nlohmann::json& s) {
  Selectable::Configure(s);
  if (auto it = s.find("onClick"); it != s.end()) {
    // A single object is wrapped in an array so both forms share the loop. Entries are appended to
    // bindings_, not replaced.
    const nlohmann::json list = it->is_array() ? *it : nlohmann::json::array({*it});
    for (const auto& b : list) {
      Binding bind{json::String(b, "target"), json::String(b, "method"), json::String(b, "arg")};
      if (bind.method.empty()) {
        Log::Warn("button \"onClick\" entry without a \"method\" ignored");
        continue;
      }
      bindings_.push_back(std::move(bind));
    }
  }
}

void Button::OnPointerDown(PointerEventData&) {
  if (interactable()) SetPressed(true);
}

void Button::OnPointerUp(PointerEventData&) { SetPressed(false); }

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!interactable() || !isActiveAndEnabled()) return;
  // A listener may destroy this button. The weak handle then tests false and the template
  // bindings, which run after the listeners, are skipped.
  const Ref<Button> self(this);
  onClick.Invoke();
  if (self) RunBindings();
}

void Button::RunBindings() {
  // A copy, so a handler that configures the button again cannot invalidate the loop.
  const std::vector<Binding> bindings = bindings_;
  for (const Binding& b : bindings) {
    GameObject* self = gameObject();
    if (!self) return;
    std::vector<GameObject*> targets;
    // Without a target, the candidates are the button's own object and its ancestors, nearest
    // first. With one, a matching ancestor is tried before the whole world, so a button in one of
    // two open copies of a view reaches its own copy.
    if (b.target.empty()) {
      for (GameObject* o = self; o; o = o->parent()) targets.push_back(o);
    } else {
      GameObject* t = nullptr;
      for (GameObject* o = self; o && !t; o = o->parent())
        if (NamedLike(o, b.target)) t = o;
      if (!t) t = self->world().Find(b.target);
      if (!t) t = self->world().Find(b.target + "(Clone)");
      if (t) targets.push_back(t);
    }
    bool handled = false;
    for (GameObject* t : targets) {
      // Weak handles, because a handler may destroy components that have not had their turn.
      std::vector<Ref<Component>> comps;
      for (const auto& c : t->components()) comps.emplace_back(c.get());
      for (const Ref<Component>& r : comps)
        if (Component* c = r.get(); c && c->isActiveAndEnabled() && c->OnMessage(b.method, b.arg)) handled = true;
      // Tested after the object's whole component list: several components of one object may
      // handle the message, but objects farther up no longer get it.
      if (handled) break;
    }
    if (!handled)
      Log::Warn("button \"" + self->path() + "\": nothing handles \"" + b.method + "\"" +
                (b.target.empty() ? std::string() : " on \"" + b.target + "\""));
  }
}

// ---- Slider ------------------------------------------------------------------

float Slider::normalizedValue() const {
  // An empty or reversed range gives 0, which also avoids a division by zero. With limits 10 and
  // 30, a value of 15 gives 0.25.
  return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.f;
}

void Slider::SetValueWithoutNotify(float v) {
  // std::clamp requires its low bound not to exceed the high one, hence the min and max around
  // limits that may be reversed.
  value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  const float before = value_;
  SetValueWithoutNotify(v);
  // Compares the clamped result: setting 1.5 on a 0..1 slider already at 1 notifies nobody.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::Configure(const nlohmann::json& s) {
  // A slider is a display bar unless a template asks for a control.
  Selectable::Configure(s);
  minValue = json::Float(s, "minValue", minValue);
  maxValue = json::Float(s, "maxValue", maxValue);
  fillName_ = json::String(s, "fillRect", fillName_);
  // Clamped only after both limits are read; against the default range a value of 50 would be cut
  // to 1 even with a maxValue of 100.
  value_ = std::clamp(json::Float(s, "value", value_), std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::Awake() {
  Selectable::Awake();
  if (!fillRect)
    if (GameObject* f = FindUnder(gameObject(), fillName_)) fillRect = f;
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  // The fill may be added after the slider when a screen is built by code.
  if (!fillRect && gameObject())
    if (GameObject* found = FindUnder(gameObject(), fillName_)) fillRect = found;
  GameObject* f = fillRect.get();
  if (!f) return;
  RectTransform& rt = EnsureRect(*f);
  const float t = normalizedValue();
  // The fill grows by moving its right anchor: a normalized value of 0.25 ends it at a quarter of
  // the parent's width. The vertical anchors are kept, and an unchanged value skips the call.
  if (rt.anchorMin.x != 0.f || rt.anchorMax.x != t) rt.SetAnchors({0.f, rt.anchorMin.y}, {t, rt.anchorMax.y});
}

bool Slider::Accepts(PointerEventKind kind) const {
  return interactable() && (kind == PointerEventKind::Down || kind == PointerEventKind::InitializePotentialDrag ||
                            kind == PointerEventKind::Drag);
}

void Slider::OnPointerDown(PointerEventData& e) { SetFromPointer(e.position); }
void Slider::OnInitializePotentialDrag(PointerEventData&) {}
void Slider::OnDrag(PointerEventData& e) { SetFromPointer(e.position); }

void Slider::SetFromPointer(vec2 screenPoint) {
  GameObject* f = fillRect.get();
  // Measured along the fill's parent, since the fill's own width changes with the value and would
  // shift the scale under the pointer.
  GameObject* area = f && f->parent() ? f->parent() : gameObject();
  NodeFrame frame;
  if (!FrameOf(area, &frame) || frame.local.width <= 0.f) return;
  const vec2 local = frame.toScreen.Inverse().Apply(screenPoint);
  // With the area's local x at -100 and a width of 200, a pointer at local 50 gives 0.75; points
  // outside stop at 0 or 1.
  const float t = std::clamp((local.x - frame.local.x) / frame.local.width, 0.f, 1.f);
  SetValue(minValue + t * (maxValue - minValue));
}

// ---- ScrollRect --------------------------------------------------------------

namespace {

constexpr const char* kMovement[] = {"Unrestricted", "Elastic", "Clamped"};

// Damps an overpull so that it approaches viewSize as a limit, keeping its sign: 100 past the edge
// of a 400 view gives about 48.
float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0.f) return 0.f;
  return (1.f - 1.f / (std::abs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize *
         (overStretching < 0.f ? -1.f : 1.f);
}

// One step of a critically damped spring, with a polynomial in place of the exponential.
// `velocity` is read and written, so the caller must carry it from frame to frame. The floor on
// smoothTime keeps omega finite.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // A step that would pass the target ends on it, so the content does not swing around its edge.
  if ((target - current > 0.f) == (out > target)) {
    out = target;
    velocity = dt > 0.f ? (out - target) / dt : 0.f;
  }
  return out;
}

}  // namespace

GameObject* ScrollRect::viewObject() const {
  GameObject* v = viewport.get();
  return v ? v : gameObject();
}

void ScrollRect::Configure(const nlohmann::json& s) {
  contentName_ = json::String(s, "content", contentName_);
  viewportName_ = json::String(s, "viewport", viewportName_);
  horizontal = json::Bool(s, "horizontal", horizontal);
  vertical = json::Bool(s, "vertical", vertical);
  const std::string mt = json::String(s, "movementType");
  // An absent or unknown name matches nothing and leaves movementType as it was. The index is
  // cast, so kMovement must keep the enum's order.
  for (int i = 0; i < 3; ++i)
    if (mt == kMovement[i]) movementType = static_cast<MovementType>(i);
  elasticity = json::Float(s, "elasticity", elasticity);
  inertia = json::Bool(s, "inertia", inertia);
  decelerationRate = json::Float(s, "decelerationRate", decelerationRate);
}

void ScrollRect::Awake() {
  // Handles set by code before waking take precedence over the configured names.
  if (!content) {
    GameObject* c = FindUnder(gameObject(), contentName_.empty() ? "Content" : contentName_);
    if (c) content = c;
  }
  if (!viewport) {
    GameObject* v = FindUnder(gameObject(), viewportName_.empty() ? "Viewport" : viewportName_);
    if (v) viewport = v;
  }
}

void ScrollRect::Start() {
  if (!content) Log::Warn("scroll view \"" + gameObject()->path() + "\" has no content");
}

// Gives both rectangles in the content's parent frame. It fails without content, a parent, a rect
// transform or either frame; callers then do nothing or report zero.
bool ScrollRect::GetBounds(Bounds* out) {
  GameObject* c = content.get();
  if (!c || !c->parent() || !c->rectTransform()) return false;
  NodeFrame parent, view;
  if (!FrameOf(c->parent(), &parent) || !FrameOf(viewObject(), &view)) return false;
  Rect r = c->rectTransform()->ComputeRect(parent.local);
  r.x += c->transform().localPosition.x;
  r.y += c->transform().localPosition.y;
  out->content = r;
  // The right operand applies first: view to canvas, then canvas to the content's parent. The
  // viewport therefore need not be that parent.
  out->view = TransformRect(parent.toCanvas.Inverse() * view.toCanvas, view.local);
  return true;
}

// The correction that brings the content, once moved by `delta`, back over the view; an axis
// within bounds or switched off gets 0. For a view of 0..400 and content of 0..1000, a delta of 30
// exposes the left edge and gives -30.
vec2 ScrollRect::Offset(const Bounds& b, vec2 delta) const {
  vec2 offset{0.f};
  if (movementType == MovementType::Unrestricted) return offset;
  Rect c = b.content;
  c.x += delta.x;
  c.y += delta.y;
  // Content smaller than the view is held as if it were as large as the view.
  const RectTransform* rt = content.get() ? content.get()->rectTransform() : nullptr;
  const vec2 pivot = rt ? rt->pivot : vec2(0.5f);
  if (c.width < b.view.width) {
    c.x -= (b.view.width - c.width) * pivot.x;
    c.width = b.view.width;
  }
  // The missing size is shared out by the pivot: with pivot y 1 the rectangle grows downward only,
  // so short content rests against the view's top.
  if (c.height < b.view.height) {
    c.y -= (b.view.height - c.height) * pivot.y;
    c.height = b.view.height;
  }
  // The content is now at least as large as the view, so at most one edge per axis can be exposed.
  if (horizontal) {
    if (c.x > b.view.x)
      offset.x = b.view.x - c.x;
    else if (c.xMax() < b.view.xMax())
      offset.x = b.view.xMax() - c.xMax();
  }
  if (vertical) {
    if (c.yMax() < b.view.yMax())
      offset.y = b.view.yMax() - c.yMax();
    else if (c.y > b.view.y)
      offset.y = b.view.y - c.y;
  }
  return offset;
}

vec2 ScrollRect::LocalPointer(vec2 screenPoint) {
  GameObject* c = content.get();
  return c && c->parent() ? ScreenToLocal(c->parent(), screenPoint) : vec2(0.f);
}

void ScrollRect::SetContentPosition(vec2 pos) {
  GameObject* c = content.get();
  if (!c) return;
  RectTransform& rt = EnsureRect(*c);
  // A locked axis keeps its position whatever the caller computed, and a move that changes nothing
  // raises no callback.
  if (!horizontal) pos.x = rt.anchoredPosition.x;
  if (!vertical) pos.y = rt.anchoredPosition.y;
  if (pos == rt.anchoredPosition) return;
  rt.SetAnchoredPosition(pos);
  onValueChanged.Invoke(normalizedPosition());
}

vec2 ScrollRect::normalizedPosition() {
  Bounds b;
  if (!GetBounds(&b)) return vec2(0.f);
  auto axis = [](float viewMin, float viewSize, float contentMin, float contentSize) {
    if (contentSize <= viewSize + 1e-4f) return viewMin > contentMin ? 1.f : 0.f;
    // With the view at 0, 400 wide, and content at -150, 1000 wide, this is 150 / 600 = 0.25.
    return (viewMin - contentMin) / (contentSize - viewSize);
  };
  return {axis(b.view.x, b.view.width, b.content.x, b.content.width),
          axis(b.view.y, b.view.height, b.content.y, b.content.height)};
}

void ScrollRect::SetNormalizedPosition(vec2 p) {
  Bounds b;
  GameObject* c = content.get();
  if (!c || !GetBounds(&b)) return;
  vec2 pos = EnsureRect(*c).anchoredPosition;
  const float hx = b.content.width - b.view.width, hy = b.content.height - b.view.height;
  // The inverse of normalizedPosition: wanted edge minus present edge, added to the anchored
  // position. With the view at 0, 600 to spare and p.x 0.25, the left edge goes to -150. Velocity
  // is cleared so coasting does not carry the content off again.
  pos.x += (b.view.x - p.x * hx) - b.content.x;
  pos.y += (b.view.y - p.y * hy) - b.content.y;
  velocity = vec2(0.f);
  SetContentPosition(pos);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = vec2(0.f); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  GameObject* c = content.get();
  if (!c || !isActiveAndEnabled()) return;
  // Pointer and content starts are stored together, so OnDrag works from the whole gesture and
  // adds up no per-event error.
  pointerStart_ = LocalPointer(e.position);
  contentStart_ = EnsureRect(*c).anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  GameObject* c = content.get();
  if (!dragging_ || !c) return;
  Bounds b;
  if (!GetBounds(&b)) return;
  const vec2 current = EnsureRect(*c).anchoredPosition;
  vec2 pos = contentStart_ + (LocalPointer(e.position) - pointerStart_);
  // `pos` counts from the start of the drag, while `b` describes the content where it is now,
  // hence the difference from `current`.
  const vec2 offset = Offset(b, pos - current);
  pos += offset;
  if (movementType == MovementType::Elastic) {
    // The full correction is already in `pos`; subtracting the damped part lets the content hang
    // over. An offset of -100 on a 400 view leaves it about 48 past the edge.
    if (offset.x != 0.f) pos.x -= RubberDelta(offset.x, b.view.width);
    if (offset.y != 0.f) pos.y -= RubberDelta(offset.y, b.view.height);
  }
  SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::LateUpdate() {
  GameObject* c = content.get();
  if (!c) return;
  const float dt = gameObject()->world().deltaTime();
  Bounds b;
  if (dt <= 0.f || !GetBounds(&b)) return;
  RectTransform& rt = EnsureRect(*c);
  const vec2 offset = Offset(b, vec2(0.f));
  if (!dragging_ && (offset != vec2(0.f) || velocity != vec2(0.f))) {
    vec2 pos = rt.anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && offset[axis] != 0.f) {
        float speed = velocity[axis];
        pos[axis] = SmoothDamp(pos[axis], pos[axis] + offset[axis], speed, elasticity, dt);
        if (std::abs(speed) < 1.f) speed = 0.f;
        velocity[axis] = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the loss independent of frame rate: at 0.135, a speed of
        // 1000 is 135 after one second.
        velocity[axis] *= std::pow(decelerationRate, dt);
        if (std::abs(velocity[axis]) < 1.f) velocity[axis] = 0.f;
        pos[axis] += velocity[axis] * dt;
      } else {
        velocity[axis] = 0.f;
      }
    }
    // Coasting may cross an edge within this very step, so the new position is checked before it
    // is applied.
    if (movementType == MovementType::Clamped) pos += Offset(b, pos - rt.anchoredPosition);
    SetContentPosition(pos);
  }
  // Without hasPrev_, the first frame would measure speed from a zero prevPosition_.
  if (dragging_ && inertia && hasPrev_) {
    const vec2 now = (rt.anchoredPosition - prevPosition_) / dt;
    // Blended to smooth out jerky frames: at 60 frames per second each frame contributes about a
    // sixth, so release speed reflects the last several.
    velocity = glm::mix(velocity, now, std::min(1.f, dt * 10.f));
  }
  if (!horizontal) velocity.x = 0.f;
  if (!vertical) velocity.y = 0.f;
  prevPosition_ = rt.anchoredPosition;
  hasPrev_ = true;
}

}  // namespace engine::ui
