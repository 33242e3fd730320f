#pragma once

#include <functional>
#include <future>
#include <type_traits>

namespace arvel::task_runtime {

// Runs `task` on the default multi-threaded task runtime, created on first use.
void post(std::function<void()> task);

// Runs `task` there and returns a handle to its result.
template <typename F>
[[nodiscard]] auto spawn(F&& task) -> std::future<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  auto packaged = std::make_shared<std::packaged_task<R()>>(std::forward<F>(task));
  auto future = packaged->get_future();
  post([packaged] { (*packaged)(); });
  return future;
}

}  // namespace arvel::task_runtime
