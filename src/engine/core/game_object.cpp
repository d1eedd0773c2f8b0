/*
 * Keeps the object tree and carries activation through it in two passes. RefreshHierarchyActive
 * first settles the cached active flags of the whole subtree, then PropagateActivation runs the
 * hooks, which therefore see the final state. While the world is in a batch, the hook pass is not
 * started from here. Hooks may destroy, move or switch objects, so the state is checked again
 * after they run. Changes to scene components also update a count and a version on the object and
 * its ancestors.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World* world, std::string name) : world_(world), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

void GameObject::RefreshHierarchyActive() {
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  // Descendants depend on this object only through this flag, so when it is unchanged the whole
  // subtree can be left alone.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  for (const auto& c : components_) world_->RefreshFrameBits(*c);
  for (GameObject* c : children_) c->RefreshHierarchyActive();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  const bool before = activeInHierarchy();
  activeSelf_ = active;
  RefreshHierarchyActive();
  const bool after = activeInHierarchy();
  // Under an inactive parent the object's own flag changes but its effective state does not, so no
  // hook runs.
  if (before != after && world_->batchDepth_ == 0) PropagateActivation(after);
}

void GameObject::PropagateActivation(bool nowActive) {
  if (destroying_) return;
  const Id self = id_;
  // Held apart from `this`: a hook may destroy this object at once. While nothing has
  // been released since `releases`, every pointer held here is still the object it was.
  World* const world = world_;
  const std::uint64_t releases = world->releaseCount();
  auto gone = [&] { return world->releaseCount() != releases && !world->Resolve(self); };
  // The world is looked at again only after a hook has run.
  if (nowActive) {
    // Walked by index with the size read each time, because a hook may add components and move the
    // vector's storage.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->destroying_) continue;
      // Awake runs once, at the first activation, and comes before the enabled test, so a disabled
      // component is awoken too.
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        if (gone() || !activeInHierarchy()) return;  // a hook changed the world under us
      }
      if (!c->enabled_) continue;
      // Listed before the hook test, so a type without OnEnable is still listed for Start.
      world->ListForStart(c);
      if (!(c->switchHooks_ & Component::kHooksEnable)) continue;
      c->OnEnable();
      if (gone() || !activeInHierarchy()) return;
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->destroying_ || !c->awoken_ || !c->enabled_ || !(c->switchHooks_ & Component::kHooksDisable)) continue;
      c->OnDisable();
      if (gone() || activeInHierarchy()) return;  // a hook destroyed or re-activated us
    }
    Routines& routines = world->routines();
    if (!routines.empty()) {
      routines.StopOwnedByObject(id_);
      for (const auto& c : components_) routines.StopOwnedBy(c->id_);
    }
  }
  // The children as they were: hooks below may re-parent or destroy them. Most objects
  // have a handful, kept on the stack (each level of the recursion its own); once
  // anything has been released they are found again by handle.
  struct Kid {
    GameObject* object;
    std::uint32_t index, generation;  // its Id, left unset until written
  };
  constexpr size_t kInlineKids = 8;
  Kid inlineKids[kInlineKids];  // only the first n are written
  std::vector<Kid> moreKids;
  const size_t n = children_.size();
  Kid* kids = inlineKids;
  if (n > kInlineKids) {
    moreKids.resize(n);
    kids = moreKids.data();
  }
  for (size_t i = 0; i < n; ++i) {
    GameObject* child = children_[i];
    kids[i] = {child, child->id_.index, child->id_.generation};
  }
  // Counted afresh here: releases made by this object's own hooks do not matter, since the child
  // pointers were read after them.
  const std::uint64_t kidsReleases = world->releaseCount();
  // From here on `this` is only compared, never read, since a child's hook may destroy the parent.
  // The loop works on locals alone.
  for (size_t i = 0; i < n; ++i) {
    GameObject* child =
        world->releaseCount() == kidsReleases ? kids[i].object : world->Resolve(Id{kids[i].index, kids[i].generation});
    // Skipped when a hook already moved it elsewhere, or switched the tree back.
    if (child && child->parent_ == this && child->activeSelf_ && child->activeInHierarchy() == nowActive)
      child->PropagateActivation(nowActive);
  }
}

RectTransform& GameObject::AddRectTransform() {
  if (!rect_) rect_ = std::make_unique<RectTransform>();
  return *rect_;
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == ancestor) return true;
  return false;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf does not count an object as its own child, so newParent == this needs its own test.
  if (newParent == this || (newParent && newParent->IsChildOf(this))) {
    assert(!"SetParent would make a cycle");
    Log::Error("SetParent refused: \"" + name_ + "\" cannot become a child of its own descendant");
    return;
  }
  const bool wasActive = activeInHierarchy();
  vec3 worldPos{}, worldScale{};
  quat worldRot{};
  // The world pose has to be read while the old parent is still linked; afterwards the same local
  // values would give a different pose.
  if (worldPositionStays) {
    worldPos = transform_.position();
    worldRot = transform_.rotation();
    worldScale = transform_.lossyScale();
  }
  auto& oldList = parent_ ? parent_->children_ : world_->roots_;
  oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
  // The subtree's count moves with it: with 3 scene components inside, each old ancestor loses 3
  // and each new one gains 3. The object's own count does not change.
  const std::uint32_t scene = sceneInTree_;
  if (scene && parent_) parent_->AddSceneCount(-std::int64_t(scene));
  parent_ = newParent;
  (newParent ? newParent->children_ : world_->roots_).push_back(this);
  if (scene && parent_) parent_->AddSceneCount(scene);
  RefreshHierarchyActive();
  if (worldPositionStays) {
    transform_.SetPosition(worldPos);
    transform_.SetRotation(worldRot);
    // Local scale is the world scale divided by the parent's: 6 under a parent of 2 gives 3. An
    // axis where the parent's scale is 0 keeps the world value, which avoids dividing by zero.
    const vec3 parentScale = newParent ? newParent->transform_.lossyScale() : vec3(1.f);
    transform_.localScale = vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                 parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                                 parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
  }
  if (rect_) rect_->MarkDirty();
  const bool nowActive = activeInHierarchy();
  // Moving between an active and an inactive parent runs the same hooks as SetActive would.
  if (wasActive != nowActive && world_->batchDepth_ == 0) PropagateActivation(nowActive);
}

int GameObject::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : world_->roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void GameObject::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : world_->roots_;
  // One pass over the siblings between the old place and the new: a pooled object
  // brought to the front of hundreds of siblings moves every frame.
  const auto at = std::find(list.begin(), list.end(), this);
  bool moved = true;
  if (at != list.end()) {
    const auto to = list.begin() + std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (at < to) {
      // Moving A to index 2 in A B C D gives B C A D; the siblings in between shift one place
      // forward.
      std::rotate(at, at + 1, to + 1);
    } else if (to < at) {
      // The other direction: moving D to index 1 in A B C D gives A D B C.
      std::rotate(to, at, at + 1);
    } else {
      moved = false;
    }
  } else {
    list.insert(list.begin() + std::clamp(index, 0, static_cast<int>(list.size())), this);
  }
  if (parent_ && parent_->rect_) parent_->rect_->MarkDirty();
  // Reordering leaves the counts as they are, so only the versions are renewed, and only when this
  // subtree holds scene components.
  if (moved && parent_ && sceneInTree_) parent_->StampSceneTree();
}

// The huge index is clamped to the last place in the list.
void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Follows the path one name at a time, taking the first child that matches, inactive ones
// included. It does not go back: if the first "a" has no "b", then "a/b" gives null even when a
// second "a" has one. An empty path gives null as well.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* c : cur->children_)
      if (!c->destroying_ && c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<GameObject*>(cur);
}

GameObject* GameObject::FindInDescendants(std::string_view name, bool includeInactive) {
  // An object being destroyed hides its whole subtree. Without includeInactive an object switched
  // off does too, but the state of the parents above the starting object is not considered.
  if (destroying_ || (!includeInactive && !activeSelf_)) return nullptr;
  if (name_ == name) return this;
  for (GameObject* c : children_)
    if (GameObject* f = c->FindInDescendants(name, includeInactive)) return f;
  return nullptr;
}

std::string GameObject::path() const { return parent_ ? parent_->path() + "/" + name_ : name_; }

void GameObject::AddSceneCount(std::int64_t delta) {
  const std::uint64_t version = ++sceneEdits_;
  for (GameObject* o = this; o; o = o->parent_) {
    // Added as signed 64-bit, so a negative delta works on the unsigned count: 5 with -2 gives 3.
    o->sceneInTree_ = std::uint32_t(std::int64_t(o->sceneInTree_) + delta);
    o->sceneVersion_ = version;
  }
}

void GameObject::StampSceneTree() {
  const std::uint64_t version = ++sceneEdits_;
  for (GameObject* o = this; o; o = o->parent_) o->sceneVersion_ = version;
}

void GameObject::Detached(const Component& gone) {
  // The kinds are a union, and another component may share the bit, so they are rebuilt from those
  // that remain. The departing component must already be out of components_, or its bits would
  // come back.
  kinds_ = 0;
  for (const auto& c : components_) kinds_ |= c->kinds_;
  if (gone.kinds_ & Component::kSceneKinds) AddSceneCount(-1);
}

void GameObject::Attach(std::unique_ptr<Component> component, std::type_index type) {
  Component* c = component.get();
  c->owner_ = this;
  kinds_ |= c->kinds_;
  if (c->kinds_ & Component::kSceneKinds) AddSceneCount(1);
  if (c->typeName_.empty()) c->typeName_ = ComponentRegistry::NameOf(type);
  // Owner, id and place in the list are all set before Awake, so the hook can already start timers
  // or look the component up.
  c->id_ = world_->RegisterComponent(c);
  components_.push_back(std::move(component));
  // In a batch or on an inactive object, Awake is left for a later activation.
  if (world_->batchDepth_ == 0 && activeInHierarchy()) {
    c->awoken_ = true;
    c->Awake();
    // Tested again because Awake may have disabled the component or switched its object off.
    if (c->enabled_ && !c->destroying_ && activeInHierarchy()) c->OnEnable();
  }
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
  auto c = ComponentRegistry::Create(typeName);
  if (!c) {
    Log::Error("unknown component type \"" + std::string(typeName) + "\" on \"" + name_ + "\"");
    return nullptr;
  }
  Component* raw = c.get();
  // Set before Attach, which looks a name up by type only when this one is empty.
  raw->typeName_ = std::string(typeName);
  Attach(std::move(c), std::type_index(typeid(*raw)));
  return raw;
}

}  // namespace engine
