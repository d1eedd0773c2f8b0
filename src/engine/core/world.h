#pragma once
// The World owns every scene object and component, the game clock, timers,
// routines, the device clock, input, resources and the engine systems, and runs
// the frame in a fixed order:
//   input and queued messages -> Start of new components -> Update (creation order)
//   -> timers, routines, then systems' AfterTimers (tweens) -> trigger detection
//   -> LateUpdate -> deferred destroys -> render.
// One World exists at a time (World::Current()); destroying it destroys everything
// it owns and runs every registered teardown hook, so singletons start clean.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/platform/input.h"
#include "engine/time/device_clock.h"
#include "engine/time/routine.h"
#include "engine/time/timers.h"

namespace engine {

class Resources;

// Engine modules that take part in the frame (physics, tweens, UI events, renderer).
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void ProcessInput() {}
  virtual void AfterTimers() {}
  virtual void DetectTriggers() {}
  virtual void Render() {}
  virtual void OnObjectDestroyed(GameObject& obj) { (void)obj; }
};

struct WorldOptions {
  std::filesystem::path assetRoot;  // resource root; empty = no resources
  std::filesystem::path dataDir;    // private data folder; empty = none
  std::uint64_t seed = 1;
  glm::ivec2 screenSize{640, 1136};
};

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World* Current();
  // Hooks run at every World teardown (singleton resets), in registration order; a name
  // registered again replaces its hook. Process-wide. Register through
  // engine::ResetAtTeardown (engine/core/teardown.h) from a start-up function.
  static void AddTeardownHook(std::string name, std::function<void()> hook);

  // --- objects ---
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Deferred to the end of the frame (or `delay` seconds later, then at a frame's end).
  void Destroy(GameObject* obj, double delay = 0);
  void Destroy(Component* comp);
  // At once, children included. Safe during iteration: loops resolve handles.
  void DestroyImmediate(GameObject* obj);
  // First active object with that name (roots in order, depth-first).
  GameObject* Find(std::string_view name) const;
  GameObject* FindIncludingInactive(std::string_view name) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  size_t objectCount() const { return liveObjects_; }
  // Objects and components released so far (by any World). A pointer resolved from a
  // handle while this stays the same still points at the same live object, so hot
  // loops may keep it instead of resolving the handle on every use.
  std::uint64_t releaseCount() const { return releases_; }

  // A component whose Update and LateUpdate would do nothing for now (a clip that has
  // ended, an emitter with nothing live) may take itself off the frame's calls; it
  // keeps its place in creation order and costs the frame nothing until woken.
  void SetFrameCallsAwake(const Component& c, bool awake);

  // Creation batches (templates): Awake/OnEnable wait until EndBatch, after settings
  // and field binding.
  void BeginCreationBatch() { ++batchDepth_; }
  void EndCreationBatch(GameObject* root);

  // --- frame ---
  void Frame(double dt);
  double time() const { return time_; }
  float deltaTime() const { return deltaTime_; }
  std::int64_t frameCount() const { return frame_; }

  Timers& timers() { return timers_; }
  Routines& routines() { return routines_; }
  DeviceClock& deviceClock() { return deviceClock_; }
  Input& input() { return input_; }
  Resources& resources() { return *resources_; }
  const std::filesystem::path& dataDir() const { return options_.dataDir; }
  void SetDataDir(std::filesystem::path dir) { options_.dataDir = std::move(dir); }
  const WorldOptions& options() const { return options_; }

  // --- systems ---
  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    systems_.push_back({std::type_index(typeid(T)), std::move(s)});
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    for (const auto& s : systems_)
      if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.system.get())) return t;
    return nullptr;
  }

  // --- messages (host bridge, scripts) ---
  // Queued; delivered at the start of the next frame to the components of the
  // active object named `objectName` that handle `method`.
  void SendMessage(std::string objectName, std::string method, std::string text);

  // --- automation dump sections the game registers ---
  using DumpFn = std::function<nlohmann::ordered_json()>;
  void RegisterDumpSection(std::string name, DumpFn fn) { dumpSections_[std::move(name)] = std::move(fn); }
  void UnregisterDumpSection(const std::string& name) { dumpSections_.erase(name); }
  const std::map<std::string, DumpFn>& dumpSections() const { return dumpSections_; }

  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Handle resolution (used by ObjectRef/Ref).
  GameObject* Resolve(Id id) const;
  Component* ResolveComp(Id id) const;

 private:
  friend class GameObject;
  friend class Component;
  struct ObjSlot {
    std::uint32_t generation = 1;
    GameObject* obj = nullptr;
  };
  struct CompSlot {
    std::uint32_t generation = 1;
    Component* comp = nullptr;
  };
  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<WorldSystem> system;
  };
  struct PendingDestroy {
    ObjectRef obj;
    double due;
    std::uint64_t seq;  // request order
  };
  struct Message {
    std::string object, method, text;
  };
  // The components one frame pass calls, in creation order: an entry per component,
  // null once released, and a bit per entry set exactly while the pass would call it
  // (Calls()), so the pass steps from one such entry to the next and checks nothing else.
  struct FrameList {
    std::vector<Component*> at;
    std::vector<std::uint64_t> awake;
    std::vector<std::uint32_t> place;  // per component slot: its entry + 1 (0: none)
    size_t gone = 0;
    void Add(Component* c, std::uint32_t slot);
    void Release(std::uint32_t slot);
    void SetAwake(std::uint32_t slot, bool on) {
      if (slot >= place.size() || place[slot] == 0) return;
      const size_t i = place[slot] - 1;
      if (on)
        awake[i / 64] |= 1ull << (i % 64);
      else
        awake[i / 64] &= ~(1ull << (i % 64));
    }
    void Compact();
  };
  template <bool kLate>
  static void RunFrameList(FrameList& list);
  void ReleaseComponentSlot(std::uint32_t slot);
  // Started, enabled, awake, not being destroyed, on an active object not being destroyed.
  static bool Calls(const Component& c) {
    return !c.frameAsleep_ && c.started_ && c.enabled_ && !c.destroying_ && c.owner_->activeInHierarchy_ &&
           !c.owner_->destroying_;
  }
  // Sets c's bits from Calls(c); every change to what it reads comes through here.
  void RefreshFrameBits(const Component& c) {
    if (!(c.frameCalls_ & Component::kCallsBoth) || !c.id_) return;
    const bool on = Calls(c);
    const std::uint32_t slot = c.id_.index - 1;
    if (c.frameCalls_ & Component::kCallsUpdate) updateList_.SetAwake(slot, on);
    if (c.frameCalls_ & Component::kCallsLateUpdate) lateList_.SetAwake(slot, on);
  }

  Id RegisterComponent(Component* c);
  void AwakeAndEnable(GameObject* obj);
  void DeliverMessages();
  void RunStarts();
  void ProcessDestroys();
  void DestroyNow(GameObject* obj);
  void DestroyComponentNow(Component* c);
  void ReleaseTree(GameObject* obj);
  void MarkDestroying(GameObject* obj);
  // A component that has not started yet waits for its Start again (it was inactive).
  void ListForStart(Component* c) {
    if (!c->started_) pendingStart_.push_back(c->id_);
  }
  static bool LaterDestroy(const PendingDestroy& a, const PendingDestroy& b);

  // Objects and components released by any World; only ever compared for equality.
  static inline std::uint64_t releases_ = 0;
  WorldOptions options_;
  std::vector<ObjSlot> objSlots_;
  std::vector<std::uint32_t> freeObjSlots_;
  std::vector<CompSlot> compSlots_;
  std::vector<std::uint32_t> freeCompSlots_;
  std::vector<GameObject*> roots_;
  FrameList updateList_;  // components that define Update
  FrameList lateList_;    // components that define LateUpdate
  std::vector<Id> pendingStart_;
  // A heap, earliest due (then earliest requested) on top: a frame looks only at
  // what is due, however many delayed destroys wait.
  std::vector<PendingDestroy> pendingDestroy_;
  std::uint64_t destroySeq_ = 0;
  std::vector<Id> pendingComponentDestroy_;
  std::vector<Message> messages_;
  std::vector<SystemEntry> systems_;
  std::map<std::string, DumpFn> dumpSections_;
  size_t liveObjects_ = 0;
  int batchDepth_ = 0;
  bool quitRequested_ = false;

  double time_ = 0;
  float deltaTime_ = 0;
  std::int64_t frame_ = 0;
  Timers timers_;
  Routines routines_;
  DeviceClock deviceClock_;
  Input input_;
  std::unique_ptr<Resources> resources_;
};

// Shorthands for game code.
inline void Destroy(GameObject* obj, double delay = 0) {
  if (obj) obj->world().Destroy(obj, delay);
}
inline void Destroy(Component* comp) {
  if (comp) comp->gameObject()->world().Destroy(comp);
}

struct Time {
  static double time() { return World::Current()->time(); }
  static float deltaTime() { return World::Current()->deltaTime(); }
  static std::int64_t frameCount() { return World::Current()->frameCount(); }
};

}  // namespace engine
