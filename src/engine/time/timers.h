#pragma once
// One-shot and repeating timers on the game clock. The World owns the one Timers
// instance and fires due timers once per frame, after Update. A timer may have an
// owner (object or component): when the owner is destroyed the timer is cancelled
// and its callback never runs. Handles are generation-counted; cancelling a handle
// that already fired or was cancelled is a no-op.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/time/small_fn.h"

namespace engine {

struct TimerHandle {
  std::uint32_t index = 0;  // slot + 1; 0 = none
  std::uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  bool operator==(const TimerHandle&) const = default;
};

struct TimerOwner {
  Id object;        // cancelled when this object is gone (optional)
  Id component;     // cancelled when this component is gone (optional)
  std::string tag;  // lets a component cancel its own timers by name
};

class Timers {
 public:
  static Timers* Current();

  TimerHandle Once(double delay, SmallFn fn, TimerOwner owner = {});
  // First call after `firstDelay`, then every `interval` seconds. interval must be > 0.
  TimerHandle Repeat(double firstDelay, double interval, SmallFn fn, TimerOwner owner = {});
  TimerHandle Repeat(double interval, SmallFn fn, ObjectRef owner = {}) {
    return Repeat(interval, interval, std::move(fn), TimerOwner{owner.id(), {}, {}});
  }
  TimerHandle Once(double delay, SmallFn fn, ObjectRef owner) {
    return Once(delay, std::move(fn), TimerOwner{owner.id(), {}, {}});
  }
  bool Cancel(TimerHandle h);
  bool IsActive(TimerHandle h) const;
  // Cancels every timer of a component, or only those with the given tag.
  void CancelOwned(Id component, const std::string* tag = nullptr);
  bool HasOwned(Id component, const std::string& tag) const;
  size_t activeCount() const;

  // Fires everything due at game time `now`, in due order (ties: creation order).
  void Advance(double now);
  void Clear();

  explicit Timers(double now = 0) : now_(now) {}

 private:
  struct Entry {
    std::uint32_t generation = 0;
    bool live = false;
    double start = 0;
    double firstDelay = 0;
    double interval = 0;  // 0 = one-shot
    std::uint64_t fired = 0;
    std::uint64_t order = 0;
    SmallFn fn;
    TimerOwner owner;
    double NextDue() const { return start + firstDelay + interval * static_cast<double>(fired); }
  };
  // A timer's next due time as it was when queued; stale once its slot's generation
  // moved on (cancelled or fired for good).
  struct Due {
    double due;
    std::uint64_t order;
    std::uint32_t slot;
    std::uint32_t generation;
    bool operator>(const Due& o) const { return due != o.due ? due > o.due : order > o.order; }
  };
  TimerHandle Add(double firstDelay, double interval, SmallFn fn, TimerOwner owner);
  bool OwnerAlive(const Entry& e) const;
  void Queue(std::uint32_t slot);

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  // Earliest due first, ties in creation order: a frame looks only at what is due,
  // however many timers wait (thousands under a burning crowd).
  std::vector<Due> queue_;
  size_t live_ = 0;
  double now_ = 0;
  std::uint64_t nextOrder_ = 0;
};

// Tolerance for "due" comparisons so that fixed steps of 1/60 s land exactly on
// whole-second deadlines despite rounding in the accumulated clock.
inline constexpr double kTimeEpsilon = 1e-7;

}  // namespace engine
