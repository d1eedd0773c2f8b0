/*
 * Keeps scene objects and components in slot tables addressed by generation-checked ids, and steps
 * them through a frame. CreateObject and RegisterComponent hand out slots; a new component waits
 * in pendingStart_ until RunStarts sets its bit in the frame lists, which RunFrameList then walks.
 * Queued destroys are carried out late in Frame by ProcessDestroys, which runs hooks first, then
 * frees slots and bumps generations so that old ids stop resolving. Because hooks can destroy or
 * create almost anything, the loops here re-resolve ids, swap queues out before walking them, or
 * go by index.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/resources/resources.h"
#include "engine/core/slots.h"

namespace engine {
namespace {

// Set by the World constructor and cleared as the last act of its destructor, so handles still
// resolve while teardown hooks run.
World* g_current = nullptr;

// A function-local static is built on first use, so hooks can be registered from other static
// initializers whatever order those run in.
std::vector<std::pair<std::string, std::function<void()>>>& TeardownHooks() {
  static std::vector<std::pair<std::string, std::function<void()>>> hooks;
  return hooks;
}

}  // namespace

GameObject* ResolveObject(Id id) { return g_current ? g_current->Resolve(id) : nullptr; }
Component* ResolveComponent(Id id) { return g_current ? g_current->ResolveComp(id) : nullptr; }
Id IdOf(const GameObject* obj) { return obj ? obj->id() : Id{}; }
Id IdOf(const Component* comp) { return comp ? comp->id() : Id{}; }

World* World::Current() { return g_current; }

void World::AddTeardownHook(std::string name, std::function<void()> hook) {
  for (auto& [n, h] : TeardownHooks())
    if (n == name) {
      // Replaced in place, so the hook keeps its original position in the running order.
      h = std::move(hook);
      return;
    }
  TeardownHooks().emplace_back(std::move(name), std::move(hook));
}

// resources_ reads the member options_, not the moved-from parameter; this relies on options_
// being declared before resources_ in the class.
World::World(WorldOptions options)
    : options_(std::move(options)), resources_(std::make_unique<Resources>(options_.assetRoot)) {
  assert(!g_current && "only one World may exist at a time");
  g_current = this;
  Random::Seed(options_.seed);
  input_.SetScreenSize(options_.screenSize);
}

World::~World() {
  // Objects first, while the systems they talk to in OnDestroy still exist.
  std::vector<ObjectRef> roots(roots_.begin(), roots_.end());
  // Walks handles copied from roots_, because DestroyNow erases from roots_ and an OnDestroy hook
  // may take down another root first.
  for (ObjectRef& r : roots)
    if (GameObject* o = r.get()) DestroyNow(o);
  routines_.Clear();
  timers_.Clear();
  systems_.clear();
  resources_.reset();
  for (auto& [name, hook] : TeardownHooks()) hook();
  g_current = nullptr;
}

// An id holds slot + 1 and the slot's generation. An object in slot 4 at generation 1 has index 5;
// releasing it moves the slot to generation 2, so the old id gives null even after the slot is
// reused.
GameObject* World::Resolve(Id id) const {
  if (!id || id.index > objSlots_.size()) return nullptr;
  const ObjSlot& s = objSlots_[id.index - 1];
  return s.generation == id.generation ? s.obj : nullptr;
}

Component* World::ResolveComp(Id id) const {
  if (!id || id.index > compSlots_.size()) return nullptr;
  const CompSlot& s = compSlots_[id.index - 1];
  return s.generation == id.generation ? s.comp : nullptr;
}

GameObject* World::CreateObject(std::string name, GameObject* parent) {
  const std::uint32_t slot = AcquireSlot(objSlots_, freeObjSlots_);
  auto* obj = new GameObject(this, std::move(name));
  objSlots_[slot].obj = obj;
  obj->id_ = Id{slot + 1, objSlots_[slot].generation};
  ++liveObjects_;
  // Listed as a root first, so SetParent always starts from an object that has a place in the
  // hierarchy.
  roots_.push_back(obj);
  if (parent) obj->SetParent(parent, false);
  return obj;
}

Id World::RegisterComponent(Component* c) {
  const std::uint32_t slot = AcquireSlot(compSlots_, freeCompSlots_);
  compSlots_[slot].comp = c;
  const Id id{slot + 1, compSlots_[slot].generation};
  if (c->frameCalls_ & Component::kCallsUpdate) updateList_.Add(c, slot);
  if (c->frameCalls_ & Component::kCallsLateUpdate) lateList_.Add(c, slot);
  pendingStart_.push_back(id);
  return id;
}

// Entries are only appended, which is what keeps creation order. A new word of bits is needed at
// each multiple of 64: for i = 64 one word covers 0 to 63, so a second is pushed.
void World::FrameList::Add(Component* c, std::uint32_t slot) {
  if (place.size() <= slot) place.resize(slot + 1, 0);
  const size_t i = at.size();
  at.push_back(c);
  if (awake.size() * 64 <= i) awake.push_back(0);  // off: nothing has started yet
  place[slot] = static_cast<std::uint32_t>(i + 1);
}

void World::FrameList::Release(std::uint32_t slot) {
  if (slot >= place.size() || place[slot] == 0) return;
  const size_t i = place[slot] - 1;
  // The entry is nulled, not erased, so the indices a running pass relies on do not shift.
  at[i] = nullptr;
  awake[i / 64] &= ~(1ull << (i % 64));
  place[slot] = 0;
  ++gone;
}

// Moves entries, so it must not run during a pass; ProcessDestroys calls it between LateUpdate and
// render. With 100 entries, 49 gone gives 98 < 100 and nothing happens, while 50 gone compacts.
void World::FrameList::Compact() {
  // Once half of what it holds is gone, so it does not grow without bound.
  if (at.size() <= 64 || gone * 2 < at.size()) return;
  std::vector<Component*> kept;
  std::vector<std::uint64_t> bits((at.size() - gone + 63) / 64, 0);
  kept.reserve(at.size() - gone);
  for (size_t i = 0; i < at.size(); ++i) {
    Component* c = at[i];
    if (!c) continue;
    const size_t k = kept.size();
    if (awake[i / 64] >> (i % 64) & 1) bits[k / 64] |= 1ull << (k % 64);
    // The component's place must follow it to its new index, or later SetAwake and Release calls
    // would touch another component's entry.
    place[c->id_.index - 1] = static_cast<std::uint32_t>(k + 1);
    kept.push_back(c);
  }
  at.swap(kept);
  awake.swap(bits);
  gone = 0;
}

template <bool kLate>
void World::RunFrameList(FrameList& list) {
  // Entries made during the pass wait for the next frame. Calls may switch, release or
  // add entries: after each one its word is read afresh from the next entry on, and a
  // set bit is a call. Only the place, the count and the list live across a call.
  const size_t count = list.at.size();
  for (size_t w = 0; w * 64 < count; ++w) {
    std::uint64_t bits = list.awake[w];
    while (bits) {
      const size_t bit = static_cast<size_t>(std::countr_zero(bits));
      const size_t i = w * 64 + bit;
      // Entries added during the pass can share the last word with older ones, so the word bound
      // alone would not keep them out.
      if (i >= count) return;
      Component* c = list.at[i];
      assert(Calls(*c));
      if constexpr (kLate)
        c->LateUpdate();
      else
        c->Update();
      // The mask drops this bit and those below it: for bit 3 it keeps bits 4 and up, and for bit
      // 63 it is zero, which ends the word.
      bits = list.awake[w] & (~1ull << bit);
    }
  }
}

void World::SetFrameCallsAwake(const Component& c, bool awake) {
  // Ignores a component that has no id yet or whose id no longer resolves to it, since its slot
  // may belong to another by now.
  if (!c.id_ || ResolveComp(c.id_) != &c) return;
  const_cast<Component&>(c).frameAsleep_ = !awake;
  RefreshFrameBits(c);
}

void World::ReleaseComponentSlot(std::uint32_t slot) {
  CompSlot& s = compSlots_[slot];
  s.comp = nullptr;
  ++s.generation;
  freeCompSlots_.push_back(slot);
  updateList_.Release(slot);
  lateList_.Release(slot);
}

// Batches nest: only the call that brings the depth back to zero activates, and it does so for the
// root passed to that call.
void World::EndCreationBatch(GameObject* root) {
  assert(batchDepth_ > 0);
  if (--batchDepth_ == 0 && root && root->activeInHierarchy()) AwakeAndEnable(root);
}

void World::AwakeAndEnable(GameObject* root) { root->PropagateActivation(true); }

void World::Destroy(GameObject* obj, double delay) {
  if (!obj || obj->destroying_) return;
  // A negative delay counts as zero. The same object may be queued twice; the later entry finds
  // its handle dead and does nothing.
  pendingDestroy_.push_back({ObjectRef(obj), time_ + std::max(0.0, delay), destroySeq_++});
  std::push_heap(pendingDestroy_.begin(), pendingDestroy_.end(), LaterDestroy);
}

void World::Destroy(Component* comp) {
  if (!comp || comp->destroying_) return;
  pendingComponentDestroy_.push_back(comp->id());
}

void World::DestroyImmediate(GameObject* obj) {
  if (obj && !obj->destroying_) DestroyNow(obj);
}

GameObject* World::Find(std::string_view name) const {
  for (GameObject* r : roots_)
    if (GameObject* f = r->FindInDescendants(name, false)) return f;
  return nullptr;
}

GameObject* World::FindIncludingInactive(std::string_view name) const {
  for (GameObject* r : roots_)
    if (GameObject* f = r->FindInDescendants(name, true)) return f;
  return nullptr;
}

void World::SendMessage(std::string objectName, std::string method, std::string text) {
  messages_.push_back({std::move(objectName), std::move(method), std::move(text)});
}

void World::DeliverMessages() {
  std::vector<Message> batch;
  // Swapped out first, so a message sent by a handler waits for the next frame instead of
  // extending this loop.
  batch.swap(messages_);
  for (const Message& m : batch) {
    GameObject* target = Find(m.object);
    if (!target) {
      Log::Warn("message \"" + m.method + "\" dropped: no active object \"" + m.object + "\"");
      continue;
    }
    bool handled = false;
    // Held as handles, because a handler may destroy components of the target, or the target
    // itself.
    std::vector<Ref<Component>> comps;
    for (const auto& c : target->components()) comps.emplace_back(c.get());
    for (auto& r : comps)
      if (Component* c = r.get(); c && c->isActiveAndEnabled()) handled |= c->OnMessage(m.method, m.text);
    if (!handled) Log::Warn("message \"" + m.method + "\" to \"" + m.object + "\" has no receiver");
  }
}

void World::RunStarts() {
  std::vector<Id> pending;
  pending.swap(pendingStart_);
  std::vector<Id> keep;
  for (Id id : pending) {
    Component* c = ResolveComp(id);
    // A component can be listed more than once, through registration and ListForStart; started_
    // makes the extra entries harmless.
    if (!c || c->started_) continue;
    // Inactive or disabled: listed again when its object is activated or it is
    // enabled, so hidden screens cost nothing here frame after frame.
    if (!c->isActiveAndEnabled()) continue;
    if (!c->awoken_) {
      keep.push_back(id);
      continue;
    }
    // Set before Start runs, so a component switched off and on inside its own Start is not listed
    // for another one.
    c->started_ = true;
    RefreshFrameBits(*c);
    c->Start();
  }
  // Components created during Start wait for the next frame, after the kept ones.
  keep.insert(keep.end(), pendingStart_.begin(), pendingStart_.end());
  pendingStart_.swap(keep);
}

void World::Frame(double dt) {
  time_ += dt;
  deltaTime_ = static_cast<float>(dt);
  ++frame_;

  // 1. input and queued messages
  input_.BeginFrame(dt);
  // By index, since a system may add another while running and the vector may then reallocate.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->ProcessInput();
  DeliverMessages();
  // 2. Start
  RunStarts();
  // 3. Update, in creation order
  RunFrameList<false>(updateList_);
  // 4. timers, routines, tweens
  timers_.Advance(time_);
  routines_.Advance(time_, frame_);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->AfterTimers();
  // 5. triggers
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->DetectTriggers();
  // 6. LateUpdate
  RunFrameList<true>(lateList_);
  // 7. deferred destroys
  ProcessDestroys();
  // 8. render
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->Render();
}

bool World::LaterDestroy(const PendingDestroy& a, const PendingDestroy& b) {
  // The standard heap puts the greatest element on top, so "later" stands in for "less" and the
  // earliest due comes out first.
  return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}

void World::ProcessDestroys() {
  std::vector<Id> comps;
  comps.swap(pendingComponentDestroy_);
  for (Id id : comps)
    if (Component* c = ResolveComp(id)) DestroyComponentNow(c);

  // Everything due now, in the order it was asked for; destroys that OnDestroy hooks
  // ask for wait for the next frame.
  std::vector<PendingDestroy> batch;
  while (!pendingDestroy_.empty() && pendingDestroy_.front().due <= time_ + kTimeEpsilon) {
    std::pop_heap(pendingDestroy_.begin(), pendingDestroy_.end(), LaterDestroy);
    batch.push_back(pendingDestroy_.back());
    pendingDestroy_.pop_back();
  }
  // The heap yields by due time, not by request. If request 0 is due at 5.0 and request 1 at 4.9,
  // a frame reaching 5.0 pops 1 then 0, and this puts 0 back in front.
  std::sort(batch.begin(), batch.end(), [](const PendingDestroy& a, const PendingDestroy& b) { return a.seq < b.seq; });
  for (PendingDestroy& p : batch) {
    GameObject* o = p.obj.get();
    if (o && !o->destroying_) DestroyNow(o);
  }

  updateList_.Compact();
  lateList_.Compact();
}

void World::MarkDestroying(GameObject* obj) {
  // Set on each object of the subtree, because Calls looks only at a component's direct owner, not
  // further up.
  obj->destroying_ = true;
  for (const auto& c : obj->components_) RefreshFrameBits(*c);
  for (GameObject* c : obj->children_) MarkDestroying(c);
}

// Works in phases: OnDisable over the subtree, mark it as going, OnDestroy and system notices,
// then unlink and free. Ids are collected up front, parents before children, and resolved again in
// each phase because hooks may destroy parts of the tree.
void World::DestroyNow(GameObject* obj) {
  const bool wasActive = obj->activeInHierarchy();
  // Disable and destroy hooks run while the whole subtree still exists.
  std::vector<GameObject*> order;
  std::function<void(GameObject*)> collect = [&](GameObject* o) {
    order.push_back(o);
    for (GameObject* c : o->children_) collect(c);
  };
  collect(obj);
  std::vector<Id> ids;
  for (GameObject* o : order) ids.push_back(o->id_);
  for (Id id : ids) {
    GameObject* o = Resolve(id);
    if (!o || o->destroying_) continue;
    if (wasActive && o->activeInHierarchy())
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->awoken_ && c->enabled_ && !c->destroying_) c->OnDisable();
      }
  }
  GameObject* live = Resolve(ids.front());
  // An OnDisable hook may already have destroyed the root, or begun to; that call then finishes
  // the job.
  if (!live || live->destroying_) return;
  MarkDestroying(live);
  for (Id id : ids) {
    GameObject* o = Resolve(id);
    if (!o) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      // Already being torn down by DestroyComponentNow, so OnDestroy must not run a second time.
      if (c->destroying_) continue;
      c->destroying_ = true;
      RefreshFrameBits(*c);
      if (c->awoken_) c->OnDestroy();
    }
    // Told while the object and its components still exist and its id still resolves.
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i].system->OnObjectDestroyed(*o);
    routines_.StopOwnedByObject(o->id_);
    for (const auto& c : o->components_) routines_.StopOwnedBy(c->id_);
  }
  live = Resolve(ids.front());
  if (!live) return;
  auto& list = live->parent_ ? live->parent_->children_ : roots_;
  if (auto at = std::find(list.begin(), list.end(), live); at != list.end()) list.erase(at);
  if (live->parent_ && live->parent_->rect_) live->parent_->rect_->MarkDirty();
  if (live->parent_ && live->sceneInTree_) live->parent_->AddSceneCount(-std::int64_t(live->sceneInTree_));
  live->parent_ = nullptr;
  ReleaseTree(live);
}

// Children go before their parent. Slots are released before the delete, because that needs the
// component ids and leaves no frame list entry pointing at freed memory.
void World::ReleaseTree(GameObject* obj) {
  for (GameObject* c : obj->children_) {
    c->parent_ = nullptr;
    ReleaseTree(c);
  }
  obj->children_.clear();
  for (const auto& c : obj->components_) ReleaseComponentSlot(c->id_.index - 1);
  ObjSlot& s = objSlots_[obj->id_.index - 1];
  s.obj = nullptr;
  ++s.generation;
  freeObjSlots_.push_back(obj->id_.index - 1);
  --liveObjects_;
  ++releases_;
  delete obj;
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroying_) return;
  GameObject* o = c->owner_;
  if (c->awoken_ && c->enabled_ && o->activeInHierarchy()) c->OnDisable();
  c->destroying_ = true;
  RefreshFrameBits(*c);
  if (c->awoken_) c->OnDestroy();
  routines_.StopOwnedBy(c->id_);
  timers_.CancelOwned(c->id_);
  // Looked up only after the hooks, which may have added or removed components and shifted the
  // list.
  auto it = std::find_if(o->components_.begin(), o->components_.end(),
                         [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
  if (it == o->components_.end()) return;
  ReleaseComponentSlot(c->id_.index - 1);
  ++releases_;
  // Taken out of the list before the erase, so the component stays alive through Detached and is
  // deleted when this function returns.
  std::unique_ptr<Component> owned = std::move(*it);
  o->components_.erase(it);
  o->Detached(*owned);
}

}  // namespace engine
