/*
 * Runs coroutines on game time: each awaiter stores a wake time in the promise, and Tick resumes
 * the routine once that time is reached.
 */
#include "platform/routine.hpp"

#include "platform/game_time.hpp"

namespace gr {

void Routine::Begin(const GameTime& time) {
  if (!handle_) return;
  handle_.promise().time = &time;
  handle_.promise().wakeAt = time.time;
  handle_.resume();
}

void Routine::Tick(const GameTime& time, double now) {
  if (Done()) return;
  handle_.promise().time = &time;
  if (now + 1e-9 >= handle_.promise().wakeAt) handle_.resume();
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  auto& p = h.promise();
  p.wakeAt = (p.time ? p.time->time : 0.0) + seconds;
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  auto& p = h.promise();
  // The current time is already due, so the next Tick resumes it.
  p.wakeAt = p.time ? p.time->time : 0.0;
}

}  // namespace gr
