#pragma once

#include <exception>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/app/app_handle.h"

namespace arvel {

// Runs `work` on the main thread and returns its result: at once when called there, otherwise
// posted and waited for (the caller must hold no lock the main thread may take). An event loop
// that is gone, or drops the work unrun, gives `FailedToReceiveMessage`. `work` returns a value,
// a `Result<T>` (returned as is) or nothing.
template <typename Work>
auto run_on_main_thread_sync(const AppHandle& app, Work work) {
  using R = std::invoke_result_t<Work&>;
  using Out = std::conditional_t<std::is_void_v<R>, Result<void>,
                                 std::conditional_t<requires { typename R::error_type; }, R, Result<R>>>;
  auto call = [&work]() -> Out {
    if constexpr (std::is_void_v<R>) {
      work();
      return {};
    } else {
      return work();
    }
  };
  if (app.runtime().is_main_thread()) return call();
  auto promise = std::make_shared<std::promise<Out>>();
  auto future = promise->get_future();
  auto posted = app.run_on_main_thread([promise, call = std::move(call)]() mutable {
    try {
      promise->set_value(call());
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
  if (!posted) return Out(std::unexpected(std::move(posted.error())));
  try {
    return future.get();
  } catch (const std::future_error&) {
    return Out(std::unexpected(Error(error::FailedToReceiveMessage{})));
  }
}

}  // namespace arvel
