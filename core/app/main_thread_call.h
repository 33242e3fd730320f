#pragma once

#include <type_traits>
#include <utility>

#include "core/app/error.h"
#include "runtime/dispatch.h"

namespace arvel {

namespace main_thread_detail {

template <typename T>
struct Flatten {
  using type = T;
};
template <typename T>
struct Flatten<Result<T>> {
  using type = T;
};

}  // namespace main_thread_detail

// Runs `fn` on the main thread and returns what it returned: at once when called there; from any
// other thread the call is posted to the event loop and the caller waits for the answer (it must
// hold no lock the main thread may take). A `Result` returned by `fn` is passed through as it is.
// When the loop is gone (nothing runs the call) the answer is `FailedToReceiveMessage`.
template <typename F>
auto call_on_main_thread(const runtime::RuntimeHandle& runtime, F&& fn)
    -> Result<typename main_thread_detail::Flatten<std::invoke_result_t<F&>>::type> {
  using R = std::invoke_result_t<F&>;
  // `fn` is borrowed: the call runs (or is dropped) before the answer comes, and this waits.
  auto answer = runtime.call([&fn](runtime::ShellAccess&) { return fn(); });
  if (!answer) return std::unexpected(error::FailedToReceiveMessage{});
  if constexpr (std::is_void_v<R>) {
    return {};
  } else {
    return std::move(*answer);
  }
}

}  // namespace arvel
