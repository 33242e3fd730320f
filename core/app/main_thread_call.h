#pragma once

#include <expected>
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
template <>
struct Flatten<void> {
  using type = void;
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
  using Out = Result<typename main_thread_detail::Flatten<R>::type>;
  if (runtime.is_main_thread()) {
    if constexpr (std::is_void_v<R>) {
      fn();
      return Out{};
    } else {
      return Out(fn());
    }
  }
  // `fn` is borrowed: the posted task runs (or is dropped) before the reply channel closes, and
  // this call waits for that.
  using Carried = std::conditional_t<std::is_void_v<R>, bool, R>;
  auto answer = runtime::detail::request<Carried>(*runtime.context(), [&](auto reply) {
    return runtime::Message(runtime::message::Task{[&fn, reply = std::move(reply)]() mutable {
      if constexpr (std::is_void_v<R>) {
        fn();
        reply.send(true);
      } else {
        reply.send(fn());
      }
    }});
  });
  if (!answer) return std::unexpected(error::FailedToReceiveMessage{});
  if constexpr (std::is_void_v<R>) {
    return Out{};
  } else {
    return Out(std::move(*answer));
  }
}

}  // namespace arvel
