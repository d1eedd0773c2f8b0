#pragma once
// A move-only void() callable that keeps captures up to kInline bytes in place.
// Timers are made and fired by the hundred a second (every shot queues two);
// std::function would put most of their captures on the heap and copy them again
// to fire them.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

class SmallFn {
 public:
  static constexpr std::size_t kInline = 48;

  SmallFn() = default;
  SmallFn(std::nullptr_t) {}  // NOLINT
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, SmallFn> && std::is_invocable_r_v<void, D&>>>
  SmallFn(F&& f) {  // NOLINT: stands in for std::function at call sites
    if constexpr (std::is_constructible_v<bool, const D&>) {
      if (!static_cast<bool>(f)) return;  // an empty std::function or null pointer stays empty
    }
    if constexpr (Fits<D>()) {
      ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
      ops_ = &kLocal<D>;
    } else {
      ::new (static_cast<void*>(buf_)) D*(new D(std::forward<F>(f)));
      ops_ = &kHeap<D>;
    }
  }
  SmallFn(SmallFn&& o) noexcept { Take(o); }
  SmallFn& operator=(SmallFn&& o) noexcept {
    if (this != &o) {
      Reset();
      Take(o);
    }
    return *this;
  }
  SmallFn& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  SmallFn(const SmallFn&) = delete;
  SmallFn& operator=(const SmallFn&) = delete;
  ~SmallFn() { Reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  void operator()() { ops_->call(buf_); }

 private:
  struct Ops {
    void (*call)(void*);
    void (*move)(void* from, void* to);  // leaves `from` destroyed
    void (*destroy)(void*);
  };
  template <class D>
  static constexpr bool Fits() {
    return sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;
  }
  template <class D>
  static constexpr Ops kLocal{[](void* p) { (*static_cast<D*>(p))(); },
                              [](void* from, void* to) {
                                ::new (to) D(std::move(*static_cast<D*>(from)));
                                static_cast<D*>(from)->~D();
                              },
                              [](void* p) { static_cast<D*>(p)->~D(); }};
  template <class D>
  static constexpr Ops kHeap{[](void* p) { (**static_cast<D**>(p))(); },
                             [](void* from, void* to) { ::new (to) D*(*static_cast<D**>(from)); },
                             [](void* p) { delete *static_cast<D**>(p); }};

  void Take(SmallFn& o) noexcept {
    if (!o.ops_) return;
    o.ops_->move(o.buf_, buf_);
    ops_ = o.ops_;
    o.ops_ = nullptr;
  }
  void Reset() {
    if (!ops_) return;
    const Ops* ops = ops_;
    ops_ = nullptr;
    ops->destroy(buf_);
  }

  alignas(std::max_align_t) unsigned char buf_[kInline];
  const Ops* ops_ = nullptr;
};

}  // namespace engine
