#include "core/app/task_runtime.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include <algorithm>
#include <thread>

#include "utils/guard_user_call.h"

namespace arvel::task_runtime {
namespace {

asio::thread_pool& pool() {
  // Created on first use and kept for the life of the process: command bodies may still be
  // running while the process ends.
  static auto* instance =
      new asio::thread_pool(std::max(2u, std::thread::hardware_concurrency()));
  return *instance;
}

}  // namespace

void post(std::function<void()> task) {
  // A task that throws would end the pool's thread and the process with it.
  asio::post(pool(), [task = std::move(task)] {
    (void)guard_user_call("a task on the task runtime", task);
  });
}

}  // namespace arvel::task_runtime
