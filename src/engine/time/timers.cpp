/*
 * Runs callbacks at their due times, once or repeatedly. Each timer lives in a slot of entries_,
 * while queue_ is a heap of Due items with the earliest in front, each naming a slot and the
 * generation it was queued for. Cancel frees the slot and raises its generation but usually leaves
 * the queue item, which Advance then skips as stale. Delays count from now_, the time of the last
 * Advance.
 */
#include "engine/time/timers.h"

#include <algorithm>
#include <cassert>

#include "engine/core/world.h"
#include "engine/core/slots.h"

namespace engine {

Timers* Timers::Current() {
  World* w = World::Current();
  return w ? &w->timers() : nullptr;
}

TimerHandle Timers::Add(double firstDelay, double interval, SmallFn fn, TimerOwner owner) {
  const std::uint32_t slot = AcquireSlot(entries_, free_);
  Entry& e = entries_[slot];
  e.live = true;
  e.start = now_;
  e.firstDelay = std::max(0.0, firstDelay);
  e.interval = interval;
  e.fired = 0;
  e.order = nextOrder_++;
  e.fn = std::move(fn);
  e.owner = std::move(owner);
  ++live_;
  Queue(slot);
  return {slot + 1, e.generation};
}

void Timers::Queue(std::uint32_t slot) {
  const Entry& e = entries_[slot];
  queue_.push_back({e.NextDue(), e.order, slot, e.generation});
  std::push_heap(queue_.begin(), queue_.end(), std::greater<>{});
}

TimerHandle Timers::Once(double delay, SmallFn fn, TimerOwner owner) {
  return Add(delay, 0, std::move(fn), std::move(owner));
}

TimerHandle Timers::Repeat(double firstDelay, double interval, SmallFn fn, TimerOwner owner) {
  assert(interval > 0 && "a repeating timer needs a positive interval");
  // With asserts compiled out, an interval of zero would make Advance treat the timer as a single
  // shot, so it becomes 0.001.
  if (interval <= 0) interval = 1e-3;
  return Add(firstDelay, interval, std::move(fn), std::move(owner));
}

bool Timers::Cancel(TimerHandle h) {
  if (!h || h.index > entries_.size()) return false;
  Entry& e = entries_[h.index - 1];
  if (!e.live || e.generation != h.generation) return false;
  // Cleared first, as destroying the callback runs its captures' destructors: a Cancel of the same
  // handle from there returns false.
  e.live = false;
  e.fn = nullptr;
  ++e.generation;
  free_.push_back(h.index - 1);
  --live_;
  // Cancelled timers leave stale entries behind; drop them before they outnumber the live.
  if (queue_.size() > 2 * live_ + 64) {
    // With 10 live timers this runs once the queue holds more than 84 items. A reused slot is live
    // again, so the generation has to match too. Erasing breaks the heap order, hence make_heap.
    std::erase_if(queue_, [this](const Due& d) {
      const Entry& q = entries_[d.slot];
      return !q.live || q.generation != d.generation;
    });
    std::make_heap(queue_.begin(), queue_.end(), std::greater<>{});
  }
  return true;
}

bool Timers::IsActive(TimerHandle h) const {
  if (!h || h.index > entries_.size()) return false;
  const Entry& e = entries_[h.index - 1];
  return e.live && e.generation == h.generation && OwnerAlive(e);
}

void Timers::CancelOwned(Id component, const std::string* tag) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.live && e.owner.component == component && (!tag || e.owner.tag == *tag))
      Cancel({static_cast<std::uint32_t>(i + 1), e.generation});
  }
}

bool Timers::HasOwned(Id component, const std::string& tag) const {
  for (const Entry& e : entries_)
    if (e.live && e.owner.component == component && e.owner.tag == tag) return true;
  return false;
}

size_t Timers::activeCount() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [this](const Entry& e) { return e.live && OwnerAlive(e); }));
}

// Tests only that the owners still exist, so unlike a routine, a timer is not dropped because its
// object is inactive.
bool Timers::OwnerAlive(const Entry& e) const {
  if (e.owner.object && !ResolveObject(e.owner.object)) return false;
  if (e.owner.component && !ResolveComponent(e.owner.component)) return false;
  return true;
}

void Timers::Advance(double now) {
  now_ = now;
  // Callbacks may add or cancel timers: each pass takes the earliest still queued.
  while (!queue_.empty() && queue_.front().due <= now + kTimeEpsilon) {
    std::pop_heap(queue_.begin(), queue_.end(), std::greater<>{});
    const Due d = queue_.back();
    queue_.pop_back();
    Entry& e = entries_[d.slot];
    if (!e.live || e.generation != d.generation) continue;
    const TimerHandle h{d.slot + 1, e.generation};
    if (!OwnerAlive(e)) {
      Cancel(h);
      continue;
    }
    // Held here while it runs: the callback may cancel its own timer.
    SmallFn fn = std::move(e.fn);
    const bool repeats = e.interval > 0;
    if (repeats) {
      ++e.fired;
      // Queued before the call, so if the next due time is also within now, the timer fires again
      // in this same Advance.
      Queue(d.slot);
    } else {
      // Freed before the call, so the callback sees its own handle as inactive and may add a timer
      // that reuses the slot.
      Cancel(h);
    }
    if (!fn) continue;
    fn();
    // A repeating timer still standing gets its callback back (entries_ may have grown).
    if (repeats) {
      Entry& after = entries_[d.slot];
      if (after.live && after.generation == h.generation) after.fn = std::move(fn);
    }
  }
}

void Timers::Clear() {
  entries_.clear();
  free_.clear();
  queue_.clear();
  live_ = 0;
}

}  // namespace engine
