#pragma once
#include <type_traits>
// Base class of every behaviour attached to a GameObject. The object owns its
// components; the World calls the lifecycle hooks in its fixed frame order. Keep
// references to other components as Ref<T> handles, never raw pointers across
// frames. Timers, invokes and routines started here end with the component.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/handle.h"
#include "engine/time/routine.h"
#include "engine/time/timers.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Binder;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  Id id() const { return id_; }
  const std::string& typeName() const { return typeName_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  // Destroy has been asked for: it takes part in nothing from then on.
  bool isDestroying() const { return destroying_; }

  // Lifecycle, in the World's frame order.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& other) { (void)other; }
  // A queued host or script message; return true when this component handles `method`.
  virtual bool OnMessage(std::string_view method, std::string_view text) {
    (void)method;
    (void)text;
    return false;
  }

  // Templates: settings from JSON, then widget/object fields bound by name, both
  // before Awake.
  virtual void Configure(const nlohmann::json& settings) { (void)settings; }
  virtual void Bind(Binder& binder) { (void)binder; }

  // Timed calls on the game clock, cancelled with the component.
  TimerHandle Invoke(std::string name, double delay, std::function<void()> fn);
  TimerHandle InvokeRepeating(std::string name, double delay, double rate, std::function<void()> fn);
  void CancelInvoke();
  void CancelInvoke(const std::string& name);
  bool IsInvoking(const std::string& name) const;

  // Resumable routines; they end when this component or its object is destroyed or
  // the object is deactivated.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopAllCoroutines();

  // Which of Update and LateUpdate a component type defines, worked out from the type
  // when it is added (AddComponent<T>, registered types): the frame calls only those.
  enum FrameCall : unsigned { kCallsUpdate = 1, kCallsLateUpdate = 2, kCallsBoth = 3 };
  template <class T>
  static constexpr unsigned FrameCallsOf() {
    unsigned calls = 0;
    if constexpr (requires { &T::Update; }) {
      if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) calls |= kCallsUpdate;
    } else {
      calls |= kCallsUpdate;  // not visible from here: assume it is defined
    }
    if constexpr (requires { &T::LateUpdate; }) {
      if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) calls |= kCallsLateUpdate;
    } else {
      calls |= kCallsLateUpdate;
    }
    return calls;
  }
  void SetFrameCalls(unsigned calls) { frameCalls_ = calls; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  unsigned frameCalls_ = kCallsBoth;
  Id id_;
  std::string typeName_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroying_ = false;
};

}  // namespace engine
