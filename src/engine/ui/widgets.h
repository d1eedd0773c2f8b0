#pragma once
// Interactive widgets: Button (click callbacks, disabled look), Slider (a value
// 0..1 driving its fill rectangle) and ScrollRect (dragged content with elastic or
// clamped ends and inertia). They take pointer events from the EventSystem and
// keep only weak handles to the objects they move; callbacks run on the main
// thread inside event delivery or LateUpdate and may change the scene.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

// A list of callbacks; listeners added while it runs wait for the next Invoke.
template <class... Args>
class Callbacks {
 public:
  int AddListener(std::function<void(Args...)> fn) {
    list_.push_back({++next_, std::move(fn)});
    return next_;
  }
  void RemoveListener(int id) {
    std::erase_if(list_, [id](const auto& e) { return e.first == id; });
  }
  void RemoveAllListeners() { list_.clear(); }
  size_t listenerCount() const { return list_.size(); }
  void Invoke(Args... args) {
    const auto copy = list_;
    for (const auto& [id, fn] : copy)
      if (fn) fn(args...);
  }

 private:
  std::vector<std::pair<int, std::function<void(Args...)>>> list_;
  int next_ = 0;
};

// Base of widgets that can be switched off. A non-interactable widget keeps
// catching presses and clicks on its object (they do not reach other handlers
// there, nor its parents) and shows the disabled tint on its target graphic.
class Selectable : public Component {
 public:
  explicit Selectable(bool interactable = true) : interactable_(interactable) {}
  vec4 normalColor{1.f};
  vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
  vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g) {
    target_ = g;
    ApplyTint();
  }

  void Configure(const nlohmann::json& settings) override;
  void Awake() override;
  void OnDisable() override;

 protected:
  void SetPressed(bool p) {
    pressed_ = p;
    ApplyTint();
  }
  void ApplyTint();

 private:
  bool interactable_ = true;
  bool pressed_ = false;
  Ref<Graphic> target_;
  std::string targetName_;
};

class Button final : public Selectable,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
 public:
  Callbacks<> onClick;

  // Template bindings: {"onClick": [{"target": "ViewName", "method": "SwitchGun", "arg": "1"}]}
  // deliver the method, when clicked, to the named object's components through
  // OnMessage (no target: the nearest ancestor with a component that handles it).
  void Configure(const nlohmann::json& settings) override;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  bool Accepts(PointerEventKind kind) const override {
    return kind == PointerEventKind::Down || kind == PointerEventKind::Up || kind == PointerEventKind::Click;
  }
  // Clicks as a tap would, if interactable and active.
  void Press();

 private:
  struct Binding {
    std::string target, method, arg;
  };
  void RunBindings();
  std::vector<Binding> bindings_;
};

class Slider final : public Selectable,
                     public IPointerDownHandler,
                     public IInitializePotentialDragHandler,
                     public IDragHandler {
 public:
  Slider() : Selectable(false) {}
  ObjectRef fillRect;  // the rectangle whose anchorMax.x follows the value
  float minValue = 0.f, maxValue = 1.f;
  Callbacks<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);  // clamped; callbacks run when it changes
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;

  void Configure(const nlohmann::json& settings) override;
  void Awake() override;

  // Only an interactable slider takes the pointer; a display bar lets it pass.
  bool Accepts(PointerEventKind kind) const override;
  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  void UpdateVisuals();
  void SetFromPointer(vec2 screenPoint);
  float value_ = 0.f;
  std::string fillName_ = "Fill";
};

class ScrollRect final : public Component,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  ObjectRef content;   // moved by its anchored position
  ObjectRef viewport;  // none: this object
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;  // seconds to settle back inside the bounds
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept per second of coasting
  vec2 velocity{0.f};               // layout units per second
  Callbacks<vec2> onValueChanged;   // the normalized position, whenever the content moves

  bool dragging() const { return dragging_; }
  // 0 = content's left (bottom) edge at the view's, 1 = right (top) edge at the view's.
  vec2 normalizedPosition();
  void SetNormalizedPosition(vec2 p);
  void StopMovement() { velocity = vec2(0.f); }

  void Configure(const nlohmann::json& settings) override;
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  struct Bounds {
    Rect view, content;  // in the content's parent frame
  };
  bool GetBounds(Bounds* out);
  vec2 Offset(const Bounds& b, vec2 delta) const;
  vec2 LocalPointer(vec2 screenPoint);
  void SetContentPosition(vec2 pos);
  GameObject* viewObject() const;

  std::string contentName_, viewportName_;
  bool dragging_ = false;
  vec2 pointerStart_{0.f}, contentStart_{0.f}, prevPosition_{0.f};
  bool hasPrev_ = false;
};

}  // namespace engine::ui
