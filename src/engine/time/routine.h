#pragma once
// Resumable routines (C++20 coroutines) run by the World on the game clock, after
// Update. A routine belongs to a component: it ends when that component or its
// object is destroyed, or when the object becomes inactive. Starting a routine runs
// it at once up to its first wait. Inside a routine, `co_await WaitForSeconds{s}`,
// `co_await WaitFrames{n}` or `co_await NextFrame{}`; `co_return` ends it.
// Do not keep references to the component's data across a wait unless the routine
// is owned by that component (it then never resumes after the component is gone).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/core/handle.h"

namespace engine {

struct WaitForSeconds {
  double seconds = 0;
};
struct WaitFrames {
  int frames = 1;
};
struct NextFrame {};

class Routine {
 public:
  struct promise_type {
    double wakeTime = 0;
    std::int64_t wakeFrame = 0;
    bool waitingTime = false;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    std::suspend_always await_transform(WaitForSeconds w);
    std::suspend_always await_transform(WaitFrames w);
    std::suspend_always await_transform(NextFrame) { return await_transform(WaitFrames{1}); }
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  std::coroutine_handle<promise_type> release() {
    auto h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> handle_;
};

struct RoutineHandle {
  std::uint32_t index = 0;  // slot + 1; 0 = none
  std::uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Routines {
 public:
  ~Routines();
  RoutineHandle Start(Routine routine, Id ownerComponent, Id ownerObject);
  bool Stop(RoutineHandle h);
  void StopOwnedBy(Id component);
  void StopOwnedByObject(Id object);
  bool IsRunning(RoutineHandle h) const;
  size_t runningCount() const;
  // No routine held at all (not even one stopping): owner scans can be skipped.
  bool empty() const { return held_ == 0; }

  // Resumes every routine whose wait is over, at game time `now` and frame `frame`.
  void Advance(double now, std::int64_t frame);
  void Clear();

 private:
  struct Entry {
    std::uint32_t generation = 0;
    std::coroutine_handle<Routine::promise_type> handle;
    Id component, object;
    bool running = false;  // inside resume(); destruction waits until it suspends
    bool stopRequested = false;
  };
  void Resume(std::uint32_t slot);
  void Free(std::uint32_t slot);
  bool OwnerAlive(const Entry& e) const;

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  size_t held_ = 0;  // entries with a handle
};

}  // namespace engine
