// Routines: coroutines that a component starts and that wait seconds of game time.
//
//   Routine ShowBanner() { RequestBanner(); co_await WaitSeconds{35}; }
//   ... StartRoutine(ShowBanner());
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's libc++ (LLVM 14) still has them under their experimental names.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
#include <exception>
#include <utility>

namespace gr {

struct GameTime;

class Routine {
 public:
  struct promise_type {
    const GameTime* time = nullptr;
    double wakeAt = 0.0;  // game time (scaled seconds since start) at which to resume
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Destroy(); }

  bool Done() const { return !handle_ || handle_.done(); }
  /// Resumes the routine if its wait is over at game time `now`.
  void Tick(const GameTime& time, double now);
  void Begin(const GameTime& time);

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

/// co_await WaitSeconds{s}: resume once `s` seconds of game time have passed.
struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

/// co_await NextFrame{}: resume at the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace gr
