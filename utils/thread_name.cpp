/*
 * Records a thread's full name and stack size in thread-local variables, and gives the system a
 * copy of the name cut to 15 bytes. run_on_named_thread packs the name, size and body into a
 * ThreadStart on the caller's stack. It then starts a pthread whose entry sets both values before
 * running the body, and joins that thread.
 */
#include "utils/thread_name.h"

#include <pthread.h>

#include <cstring>

namespace arvel {
namespace {

thread_local std::string t_name;
thread_local std::size_t t_stack_size = 0;

struct ThreadStart {
  std::string name;
  std::size_t stack_size;
  std::function<void()> body;
};

void* thread_entry(void* arg) {
  auto* start = static_cast<ThreadStart*>(arg);
  set_current_thread_name(start->name);
  t_stack_size = start->stack_size;
  start->body();
  return nullptr;
}

}  // namespace

std::string current_thread_name() { return t_name; }

void set_current_thread_name(std::string_view name) {
  t_name = std::string(name);
  // The kernel keeps 15 bytes and a terminator.
  const std::string os_name(name.substr(0, 15));
  pthread_setname_np(pthread_self(), os_name.c_str());
}

std::size_t current_thread_stack_size() { return t_stack_size; }

std::expected<void, ThreadSpawnError> run_on_named_thread(std::string_view name,
                                                          std::size_t stack_size,
                                                          std::function<void()> body) {
  // Lives on this stack; the join below keeps it alive for the whole run of the new thread.
  ThreadStart start{std::string(name), stack_size, std::move(body)};
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) {
    return std::unexpected(ThreadSpawnError{std::strerror(rc)});
  }
  // If the size is rejected, pthread_create is skipped and this code becomes the error text.
  int rc = pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attr, &thread_entry, &start);
  pthread_attr_destroy(&attr);
  if (rc != 0) return std::unexpected(ThreadSpawnError{std::strerror(rc)});
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace arvel
