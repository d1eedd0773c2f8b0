#pragma once
// Scene objects: a name, an activity flag, a Transform (and, for UI objects, a
// RectTransform), ordered children and owned components. The World owns every
// GameObject; game code holds ObjectRef handles across frames and uses the raw
// pointer only within the call that resolved it. Destruction is deferred to the
// end of the frame (Destroy); the object stays usable until then.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/layers.h"
#include "engine/core/rect_transform.h"
#include "engine/core/transform.h"

namespace engine {

class World;

class GameObject {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Id id() const { return id_; }
  World& world() const { return *world_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // Its layer (engine/core/layers.h); new objects are on the default one. A value out
  // of range is ignored.
  int layer() const { return layer_; }
  // Counts the layer changes of every object: what is sorted by layer is kept while it stays.
  static std::uint64_t layerChanges() { return layerChanges_; }
  void SetLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount || layer == layer_) return;
    layer_ = static_cast<std::uint8_t>(layer);
    ++layerChanges_;
  }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  RectTransform* rectTransform() { return rect_.get(); }
  const RectTransform* rectTransform() const { return rect_.get(); }
  RectTransform& AddRectTransform();

  GameObject* parent() const { return parent_; }
  // Re-parents; worldPositionStays keeps the world placement, otherwise the local one.
  // A null parent makes the object a root. Refuses cycles.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  size_t childCount() const { return children_.size(); }
  GameObject* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<GameObject*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // Direct child by name, or a path "a/b/c" of children; inactive objects included.
  GameObject* FindChild(std::string_view nameOrPath) const;
  // First object of that name in this subtree (depth-first, this one included).
  GameObject* FindInDescendants(std::string_view name, bool includeInactive = true);
  bool IsChildOf(const GameObject* ancestor) const;
  // "Root/Child/Leaf".
  std::string path() const;

  bool isDestroying() const { return destroying_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    raw->SetTraits(Component::TraitsOf<T>());
    Attach(std::move(owned), std::type_index(typeid(T)));
    return raw;
  }
  // By registered type name; nullptr (and a logged error) for an unknown type.
  Component* AddComponentByName(std::string_view typeName);

  // The first component, not being destroyed, that is a T. A final T is found by its
  // type's key, any other (a base class, an interface) by dynamic_cast.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroying_)
        if (auto* t = Component::As<T>(c.get())) return t;
    return nullptr;
  }
  // The union of its components' kinds (Component::Kind); a superset once one is being
  // destroyed, exact again once it is gone.
  std::uint8_t componentKinds() const { return kinds_; }
  // Components of a scene kind on this object and its descendants; 0: nothing in the
  // subtree can draw in 3D.
  std::uint32_t sceneComponentsInTree() const { return sceneInTree_; }
  // Changes (to a value no object has had) whenever the scene components in this
  // subtree may have changed as a set or in walk order: one added or removed, a subtree
  // holding some moved in, out or among its siblings. What is kept about the subtree's
  // renderables stays good while it holds; their fields and activity are not covered.
  std::uint64_t sceneTreeVersion() const { return sceneVersion_; }
  // A new scene tree version here and on every ancestor: for a renderable whose
  // settings decide whether a walk draws it at all.
  void StampSceneTree();
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    std::vector<T*> all;
    CollectInChildren<T>(all, includeInactive, true);
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> all;
    CollectInChildren<T>(all, includeInactive, false);
    return all;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Asks the caches for what reading its activity and placement touches, ahead of a walk
  // over a list of objects.
  void PrefetchPlacement() const {
    __builtin_prefetch(&activeInHierarchy_);
    __builtin_prefetch(&parent_);
    transform_.Prefetch();
  }

 private:
  friend class World;
  friend class Component;
  GameObject(World* world, std::string name);

  void Attach(std::unique_ptr<Component> component, std::type_index type);
  // Keeps kinds_ and the scene counts up the parent chain once `gone` has left the list.
  void Detached(const Component& gone);
  void AddSceneCount(std::int64_t delta);
  void PropagateActivation(bool nowActive);
  // Recomputes the cached activity of this object and its descendants.
  void RefreshHierarchyActive();
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) {
    if (!includeInactive && !activeInHierarchy()) return;
    for (const auto& c : components_)
      if (!c->destroying_)
        if (auto* t = Component::As<T>(c.get())) {
          out.push_back(t);
          if (firstOnly) return;
        }
    for (GameObject* child : children_) {
      child->CollectInChildren<T>(out, includeInactive, firstOnly);
      if (firstOnly && !out.empty()) return;
    }
  }

  World* world_;
  Id id_;
  std::string name_;
  bool activeSelf_ = true;
  std::uint8_t layer_ = kDefaultLayer;
  static inline std::uint64_t layerChanges_ = 0;
  bool activeInHierarchy_ = true;  // activeSelf_ here and on every ancestor, kept current
  bool destroying_ = false;
  std::uint8_t kinds_ = 0;
  std::uint32_t sceneInTree_ = 0;
  static inline std::uint64_t sceneEdits_ = 0;  // only grows, so versions never repeat
  std::uint64_t sceneVersion_ = 0;
  Transform transform_;
  std::unique_ptr<RectTransform> rect_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
