// Work run beside the main thread: on a thread of its own natively, and in the browser build,
// which has no threads, when its result is asked for.
#pragma once

#include <future>
#include <utility>

namespace gr {

template <class F, class... Args>
auto RunAside(F&& f, Args&&... args) {
#ifdef __EMSCRIPTEN__
  constexpr std::launch how = std::launch::deferred;
#else
  constexpr std::launch how = std::launch::async;
#endif
  return std::async(how, std::forward<F>(f), std::forward<Args>(args)...);
}

}  // namespace gr
