/*
 * Holds started coroutines in reusable slots and resumes each one when its wait is over. A
 * co_await goes through await_transform, which stores a wake time or a wake frame in the promise;
 * Advance compares that with the current time or frame and calls Resume. Routines owns the
 * coroutine frames once Start has released them from Routine. Free raises the slot's generation,
 * so a handle to its earlier routine no longer matches.
 */
#include "engine/time/routine.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/time/timers.h"
#include "engine/core/slots.h"

namespace engine {

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
  World* world = World::Current();
  waitingTime = true;
  wakeTime = (world ? world->time() : 0.0) + (w.seconds > 0 ? w.seconds : 0.0);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitFrames w) {
  World* world = World::Current();
  waitingTime = false;
  // A count of zero or less waits one frame: WaitFrames{0} at frame 10 wakes at frame 11.
  wakeFrame = (world ? world->frameCount() : 0) + (w.frames > 0 ? w.frames : 1);
  return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

Routines::~Routines() { Clear(); }

RoutineHandle Routines::Start(Routine routine, Id ownerComponent, Id ownerObject) {
  auto h = routine.release();
  if (!h) return {};
  const std::uint32_t slot = AcquireSlot(entries_, free_);
  Entry& e = entries_[slot];
  e.handle = h;
  ++held_;
  e.component = ownerComponent;
  e.object = ownerObject;
  e.running = false;
  e.stopRequested = false;
  // Built before Resume, which may finish the routine and free the slot; the caller then gets a
  // handle whose generation is already out of date.
  const RoutineHandle handle{slot + 1, e.generation};
  Resume(slot);  // runs up to its first wait at once
  return handle;
}

void Routines::Resume(std::uint32_t slot) {
  entries_[slot].running = true;
  auto h = entries_[slot].handle;
  h.resume();
  // entries_ may have grown during resume(); index again.
  Entry& e = entries_[slot];
  e.running = false;
  if (e.stopRequested || h.done()) Free(slot);
}

void Routines::Free(std::uint32_t slot) {
  Entry& e = entries_[slot];
  if (!e.handle) return;
  auto h = e.handle;
  // The slot is fully released before destroy, because destroying the frame runs its locals'
  // destructors, and these may call back into this object.
  e.handle = {};
  --held_;
  ++e.generation;
  e.stopRequested = false;
  free_.push_back(slot);
  h.destroy();
}

bool Routines::Stop(RoutineHandle h) {
  if (!h || h.index > entries_.size()) return false;
  Entry& e = entries_[h.index - 1];
  if (!e.handle || e.generation != h.generation) return false;
  // A coroutine may be destroyed only while suspended, so one that stops itself is marked and
  // Resume frees it.
  if (e.running) {
    e.stopRequested = true;
  } else {
    Free(h.index - 1);
  }
  return true;
}

void Routines::StopOwnedBy(Id component) {
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.handle && e.component == component) Stop({i + 1, e.generation});
  }
}

void Routines::StopOwnedByObject(Id object) {
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.handle && e.object == object) Stop({i + 1, e.generation});
  }
}

bool Routines::IsRunning(RoutineHandle h) const {
  if (!h || h.index > entries_.size()) return false;
  const Entry& e = entries_[h.index - 1];
  return e.handle && e.generation == h.generation && !e.stopRequested;
}

size_t Routines::runningCount() const {
  size_t n = 0;
  for (const Entry& e : entries_) n += (e.handle && !e.stopRequested) ? 1 : 0;
  return n;
}

// An unset id is not tested, so a routine with neither owner runs until it ends or is stopped.
bool Routines::OwnerAlive(const Entry& e) const {
  if (e.component) {
    Component* c = ResolveComponent(e.component);
    if (!c || !c->gameObject()->activeInHierarchy()) return false;
  }
  if (e.object) {
    GameObject* o = ResolveObject(e.object);
    if (!o || !o->activeInHierarchy()) return false;
  }
  return true;
}

void Routines::Advance(double now, std::int64_t frame) {
  const size_t count = entries_.size();  // routines started during this pass wait for the next
  for (std::uint32_t i = 0; i < count; ++i) {
    Entry& e = entries_[i];
    if (!e.handle || e.running) continue;
    // Checked before the wait, so a routine whose owner is inactive ends on this pass even if it
    // is not yet due.
    if (!OwnerAlive(e)) {
      Free(i);
      continue;
    }
    const auto& p = e.handle.promise();
    const bool due = p.waitingTime ? (p.wakeTime <= now + kTimeEpsilon) : (p.wakeFrame <= frame);
    if (due) Resume(i);
  }
}

void Routines::Clear() {
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].handle) {
      entries_[i].handle.destroy();
      entries_[i].handle = {};
    }
  }
  entries_.clear();
  free_.clear();
  held_ = 0;
}

}  // namespace engine
