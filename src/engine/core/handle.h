#pragma once
// Weak, generation-counted handles to scene objects and components. A handle is
// two integers; it never owns anything and reads as none once its target has been
// destroyed (the slot's generation moves on). Zero means none. Resolve a handle
// each time you need the target; do not cache the pointer it returns across frames.
#include <cstdint>
#include <functional>

namespace engine {

class GameObject;
class Component;

struct Id {
  std::uint32_t index = 0;  // slot + 1; 0 = none
  std::uint32_t generation = 0;
  bool operator==(const Id&) const = default;
  explicit operator bool() const { return index != 0; }
};

// Resolution goes through the current World; defined in world.cpp.
GameObject* ResolveObject(Id id);
Component* ResolveComponent(Id id);
Id IdOf(const GameObject* obj);
Id IdOf(const Component* comp);

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* obj) : id_(obj ? IdOf(obj) : Id{}) {}  // NOLINT: implicit by design
  GameObject* get() const { return id_ ? ResolveObject(id_) : nullptr; }
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return id_ == o.id_; }
  Id id() const { return id_; }
  void reset() { id_ = {}; }

 private:
  Id id_;
};

// Ref<T> is assigned only from a T*, so the static_cast in get() is sound.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* comp) : id_(comp ? IdOf(static_cast<const Component*>(comp)) : Id{}) {}  // NOLINT
  T* get() const { return id_ ? static_cast<T*>(ResolveComponent(id_)) : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  Id id() const { return id_; }
  void reset() { id_ = {}; }

 private:
  Id id_;
};

}  // namespace engine
