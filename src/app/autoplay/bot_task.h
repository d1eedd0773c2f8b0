#pragma once
// The bot's plan is written as coroutines that wait frame by frame, so a sequence of
// taps and waits reads as one function. A Task starts when first resumed or awaited;
// awaiting a Task runs it to its end and then resumes the awaiter. The one frame
// wait, NextFrame, hands the suspended coroutine to a FrameGate, which the bot
// resumes once per frame before the frame runs.
#include <coroutine>
#include <exception>
#include <utility>

namespace holdout::autoplay {

class Task {
 public:
  struct promise_type {
    std::coroutine_handle<> continuation = std::noop_coroutine();
    std::exception_ptr error;

    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        return h.promise().continuation;
      }
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };

  Task() = default;
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (h_) h_.destroy();
  }

  bool done() const { return !h_ || h_.done(); }
  // Runs the task up to its first wait (only for a task nobody awaits).
  void Start() {
    if (h_ && !h_.done()) h_.resume();
  }
  // An error that ended the task, rethrown to whoever drives it.
  void RethrowIfFailed() const {
    if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
  }

  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiter) noexcept {
    h_.promise().continuation = awaiter;
    return h_;
  }
  void await_resume() const { RethrowIfFailed(); }

 private:
  explicit Task(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> h_;
};

// Where the coroutine waiting for the next frame is parked.
class FrameGate {
 public:
  struct Awaiter {
    FrameGate* gate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { gate->parked_ = h; }
    void await_resume() const noexcept {}
  };
  Awaiter NextFrame() { return {this}; }
  // Resumes the parked coroutine; false when none was parked.
  bool Resume() {
    if (!parked_) return false;
    std::exchange(parked_, {}).resume();
    return true;
  }

 private:
  std::coroutine_handle<> parked_;
};

}  // namespace holdout::autoplay
