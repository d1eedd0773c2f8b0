#pragma once
// Base class of every behaviour attached to a GameObject. The object owns its
// components; the World calls the lifecycle hooks in its fixed frame order. Keep
// references to other components as Ref<T> handles, never raw pointers across
// frames. Timers, invokes and routines started here end with the component.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/handle.h"
#include "engine/time/routine.h"
#include "engine/time/timers.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
class Binder;
class ComponentRegistry;

// One address per component type in the program (an inline variable has one instance
// per binary): lookups of a final type compare it instead of walking RTTI.
using TypeKey = const void*;
namespace detail {
template <class T>
inline char typeKeyTag = 0;  // not const, so no linker folds two types' tags into one
}
template <class T>
constexpr TypeKey TypeKeyOf() {
  return &detail::typeKeyTag<std::remove_cv_t<T>>;
}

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
  // The key of its exact type, set when it is attached.
  TypeKey typeKey() const { return typeKey_; }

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

  // Which of OnEnable and OnDisable a type defines: switching an object on or off calls
  // only those (a mesh or a sprite has neither).
  enum SwitchHook : std::uint8_t { kHooksEnable = 1, kHooksDisable = 2, kHooksBoth = 3 };
  template <class T>
  static constexpr std::uint8_t SwitchHooksOf() {
    std::uint8_t hooks = 0;
    if constexpr (requires { &T::OnEnable; }) {
      if constexpr (!std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>) hooks |= kHooksEnable;
    } else {
      hooks |= kHooksEnable;
    }
    if constexpr (requires { &T::OnDisable; }) {
      if constexpr (!std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>) hooks |= kHooksDisable;
    } else {
      hooks |= kHooksDisable;
    }
    return hooks;
  }

  // What the frame's walks look for, declared by a type (and its subclasses) as
  // `static constexpr std::uint8_t kKinds`: the scene collection's renderables and the
  // UI walk's components. An object keeps the union of its components' kinds, and a
  // count of scene-kind components in its subtree, so walks pass over the rest.
  enum Kind : std::uint8_t {
    kKindMesh = 1,
    kKindStaticBatch = 2,
    kKindBillboard = 4,
    kKindParticles = 8,
    kKindLight = 16,
    kKindLodGroup = 32,
    kKindUi = 64,
  };
  static constexpr std::uint8_t kSceneKinds =
      kKindMesh | kKindStaticBatch | kKindBillboard | kKindParticles | kKindLight | kKindLodGroup;
  template <class T>
  static constexpr std::uint8_t KindsOf() {
    if constexpr (requires { T::kKinds; })
      return T::kKinds;
    else
      return 0;
  }
  std::uint8_t kinds() const { return kinds_; }

  // Everything fixed by a component's exact type.
  struct TypeTraits {
    TypeKey key = nullptr;
    unsigned frameCalls = kCallsBoth;
    std::uint8_t kinds = 0;
    std::uint8_t switchHooks = kHooksBoth;
  };
  template <class T>
  static constexpr TypeTraits TraitsOf() {
    return {TypeKeyOf<T>(), FrameCallsOf<T>(), KindsOf<T>(), SwitchHooksOf<T>()};
  }

  // `c` as a T, or nullptr: a key compare for final types, a cast for the rest.
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
      return c->typeKey_ == TypeKeyOf<T>() ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }

 private:
  friend class GameObject;
  friend class World;
  friend class ComponentRegistry;
  void SetTraits(const TypeTraits& t) {
    typeKey_ = t.key;
    frameCalls_ = t.frameCalls;
    kinds_ = t.kinds;
    switchHooks_ = t.switchHooks;
  }

  GameObject* owner_ = nullptr;
  TypeKey typeKey_ = nullptr;
  unsigned frameCalls_ = kCallsBoth;
  Id id_;
  std::string typeName_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroying_ = false;
  bool frameAsleep_ = false;  // took itself off the frame's calls (World::SetFrameCallsAwake)
  std::uint8_t kinds_ = 0;
  std::uint8_t switchHooks_ = kHooksBoth;
};

}  // namespace engine
