#include "engine/ui/focus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/resources/json_util.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_dump.h"
#include "engine/ui/widgets.h"

namespace engine::ui {
namespace {

// A control that fills most of the screen is a backdrop (a dimmer that closes its
// dialog), not something to move the focus onto.
constexpr float kBackdropShare = 0.8f;

bool IsUnder(const GameObject* obj, const GameObject* ancestor) {
  for (const GameObject* o = obj; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

Slider* SliderOf(GameObject* obj) {
  Slider* s = obj ? obj->GetComponent<Slider>() : nullptr;
  return s && s->isActiveAndEnabled() && s->interactable() ? s : nullptr;
}

std::vector<Ref<FocusScope>>& Scopes() {
  static std::vector<Ref<FocusScope>> all;
  return all;
}

// The sibling indices from `root` down to `obj`: comparing two such paths orders
// objects as the canvas walk visits them (an ancestor before its descendants).
std::vector<int> WalkPath(const GameObject* obj, const GameObject* root) {
  std::vector<int> path;
  for (const GameObject* o = obj; o && o != root; o = o->parent()) path.push_back(o->GetSiblingIndex());
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

void FocusScope::Configure(const nlohmann::json& s) {
  navigate = json::Bool(s, "navigate", navigate);
  back = json::String(s, "back", back);
  keepBack = json::Bool(s, "keepBack", keepBack);
}

void FocusScope::Awake() { Scopes().push_back(Ref<FocusScope>(this)); }

void FocusScope::OnDestroy() {
  auto& all = Scopes();
  all.erase(std::remove_if(all.begin(), all.end(), [this](const Ref<FocusScope>& r) { return !r || r.get() == this; }),
            all.end());
}

const std::vector<Ref<FocusScope>>& FocusScope::All() { return Scopes(); }

void FocusScope::ResetList() { Scopes().clear(); }

GameObject* FocusNavigator::TopScope(bool* navigate) {
  *navigate = true;
  Canvas* canvas = Canvas::Main();
  if (!canvas) return nullptr;
  GameObject* root = canvas->gameObject();
  // The shown scope the canvas walk would reach last is drawn over the others.
  GameObject* top = nullptr;
  std::vector<int> topPath;
  for (const Ref<FocusScope>& r : FocusScope::All()) {
    FocusScope* scope = r.get();
    if (!scope || !scope->isActiveAndEnabled()) continue;
    GameObject* obj = scope->gameObject();
    if (!IsUnder(obj, root)) continue;
    std::vector<int> path = WalkPath(obj, root);
    if (top && path < topPath) continue;
    top = obj;
    topPath = std::move(path);
    *navigate = scope->navigate;
  }
  return top;
}

std::vector<GameObject*> FocusNavigator::Controls() {
  std::vector<GameObject*> found;
  Canvas* canvas = Canvas::Main();
  EventSystem* events = EventSystem::Current(world_);
  if (!canvas || !events) return found;
  bool navigate = true;
  GameObject* scope = TopScope(&navigate);
  if (!navigate) return found;
  const glm::ivec2 screen = world_.input().screenSize();
  const float screenArea = float(screen.x) * float(screen.y);
  const Rect screenRect{0.f, 0.f, float(screen.x), float(screen.y)};
  struct Seen {
    GameObject* obj;
    vec2 centre;
  };
  std::vector<Seen> seen;
  GameObject* frame = frame_.get();
  WalkCanvas(canvas->gameObject(), false, [&](GameObject& o, const NodeFrame&) {
    if (&o == frame) return false;
    const bool slider = SliderOf(&o) != nullptr;
    if (!slider && !HandlesEvent(&o, PointerEventKind::Click)) return true;
    if (auto* b = o.GetComponent<Button>(); b && !b->interactable()) return true;
    if (scope && !IsUnder(&o, scope)) return true;
    const Rect r = ScreenRect(&o);
    if (r.width <= 0.f || r.height <= 0.f || r.width * r.height > kBackdropShare * screenArea) return true;
    if (!screenRect.Contains(r.center())) return true;
    seen.push_back({&o, r.center()});
    return !slider;
  });
  for (const Seen& s : seen)
    if (Reachable(s.obj, scope)) found.push_back(s.obj);
  // Reading order: rows from the top (centres within a few pixels share a row), then left to right.
  std::stable_sort(found.begin(), found.end(), [](GameObject* a, GameObject* b) {
    const vec2 ca = ScreenCenter(a), cb = ScreenCenter(b);
    if (std::abs(ca.y - cb.y) > 4.f) return ca.y > cb.y;
    return ca.x < cb.x;
  });
  return found;
}

bool FocusNavigator::Reachable(GameObject* control, GameObject* scope) {
  EventSystem* events = EventSystem::Current(world_);
  if (!control || !events || !control->activeInHierarchy()) return false;
  if (scope && !IsUnder(control, scope)) return false;
  // A touch at its centre lands on it, not on something drawn over it.
  GameObject* hit = events->Raycast(ScreenCenter(control));
  return SliderOf(control) ? IsUnder(hit, control) : FindEventHandler(hit, PointerEventKind::Click) == control;
}

void FocusNavigator::Move(vec2 direction) {
  const std::vector<GameObject*> controls = Controls();
  GameObject* current = focused_.get();
  if (controls.empty()) {
    focused_.reset();
    return;
  }
  if (!current || std::find(controls.begin(), controls.end(), current) == controls.end()) {
    focused_ = controls.front();
    return;
  }
  if (direction.x != 0.f)
    if (Slider* s = SliderOf(current)) {
      s->SetValue(s->value() + direction.x * (s->maxValue - s->minValue) / kSliderSteps);
      return;
    }
  // The nearest control on that side, a sideways offset counting double so the
  // focus keeps to its row or column.
  const vec2 from = ScreenCenter(current);
  GameObject* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (GameObject* c : controls) {
    if (c == current) continue;
    const vec2 d = ScreenCenter(c) - from;
    const float along = d.x * direction.x + d.y * direction.y;
    if (along <= 1.f) continue;
    const float across = std::abs(d.x * direction.y - d.y * direction.x);
    const float score = along + 2.f * across;
    if (score < bestScore) {
      bestScore = score;
      best = c;
    }
  }
  if (best) focused_ = best;
}

void FocusNavigator::Confirm(GameObject* target) {
  GameObject* handler = FindEventHandler(target, PointerEventKind::Click);
  if (!handler) return;
  PointerEventData e;
  e.position = e.pressPosition = ScreenCenter(target);
  e.pointerEnter = e.rawPointerPress = target;
  e.pointerPress = handler;
  e.clickCount = 1;
  e.clickTime = world_.time();
  ExecuteEvent(handler, PointerEventKind::Click, e);
}

void FocusNavigator::PlaceFrame(bool visible) {
  GameObject* frame = frame_.get();
  GameObject* target = focused_.get();
  Canvas* canvas = Canvas::Main();
  if (!visible || !target || !canvas) {
    if (frame && frame->activeSelf()) frame->SetActive(false);
    return;
  }
  GameObject* root = canvas->gameObject();
  if (!frame || frame->parent() != root) {
    frame = world_.CreateObject(kFrameName, root);
    EnsureRect(*frame);
    auto* image = frame->AddComponent<Image>();
    image->Configure({{"sprite", kFrameSprite}, {"imageType", "Sliced"}, {"border", {24, 24, 24, 24}}});
    image->raycastTarget = false;
    frame_ = frame;
  }
  if (!frame->activeSelf()) frame->SetActive(true);
  // Views move to the front when they open; the frame stays over all of them.
  if (root->children().back() != frame) frame->SetAsLastSibling();
  const Rect r = ScreenRect(target);
  const float scale = std::max(canvas->scaleRatio(), 1e-3f);
  RectTransform& rt = EnsureRect(*frame);
  rt.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt.SetPivot({0.5f, 0.5f});
  rt.SetSizeDelta(vec2{r.width, r.height} / scale + vec2(2.f * kFramePadding));
  SetPivotScreenPosition(frame, r.center());
}

void FocusNavigator::Process() {
  Input& input = world_.input();
  bool navigate = true;
  GameObject* scope = TopScope(&navigate);
  if (scope && input.GetKeyDown(Key::Back))
    if (auto* s = scope->GetComponent<FocusScope>()) {
      GameObject* back = s->back.empty() ? nullptr : FindByPath(scope, s->back);
      if (back && back->activeInHierarchy()) {
        // The screen's back control takes the key; nothing further sees it this frame.
        input.ConsumeKey(Key::Back);
        Confirm(back);
      } else if (s->keepBack) {
        input.ConsumeKey(Key::Back);
      }
    }
  if (!navigate) {
    if (GameObject* f = focused_.get(); f && !f->activeInHierarchy()) focused_.reset();
    PlaceFrame(false);
    return;
  }
  const bool keys = input.lastDevice() != InputDevice::Pointer;
  // Closed, or covered by a screen opened over it: the focus moves on (below).
  if (keys && !Reachable(focused_.get(), scope)) focused_.reset();
  struct Step {
    Action action;
    vec2 direction;
  };
  constexpr Step kSteps[] = {{Action::FocusUp, {0, 1}},
                             {Action::FocusDown, {0, -1}},
                             {Action::FocusLeft, {-1, 0}},
                             {Action::FocusRight, {1, 0}}};
  for (const Step& s : kSteps)
    if (input.GetActionDown(s.action)) Move(s.direction);
  // A player on keys finds the first control of a screen focused as it opens (and
  // when the focused one's screen closed).
  if (keys && !focused_.get()) Move({0, 0});
  GameObject* current = focused_.get();
  if (input.GetActionDown(Action::Confirm)) {
    if (current && Reachable(current, scope))
      Confirm(current);
    else
      Move({0, 0});
  }
  current = focused_.get();
  PlaceFrame(keys && current && current->activeInHierarchy());
}

}  // namespace engine::ui
