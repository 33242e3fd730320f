#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "utils/fatal.h"

namespace arvel {

// The readable name of a type, for diagnostics ("arvel::Env").
template <typename T>
std::string type_name() {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(T).name();
  std::free(demangled);
  return name;
}

// One shared value per type, managed by the application and read from any thread.
class StateManager {
 public:
  // Stores `value` unless a value of that type is already managed (the new one is then dropped);
  // true when stored.
  template <typename T>
  bool manage(T value) {
    return manage_shared(std::make_shared<T>(std::move(value)));
  }
  // The same for a value made in place (a type that cannot move, such as one holding a mutex).
  template <typename T>
  bool manage_shared(std::shared_ptr<T> value) {
    std::lock_guard lock(m_mutex);
    return m_values.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // The managed value of type `T`, or null.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> try_get() const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(std::type_index(typeid(T)));
    if (it == m_values.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

  // The managed value of type `T`; reading a type that was never managed is a programming error.
  template <typename T>
  [[nodiscard]] std::shared_ptr<T> state() const {
    auto value = try_get<T>();
    if (!value) fatal("state() called before manage() for " + type_name<T>());
    return value;
  }

 private:
  mutable std::mutex m_mutex;
  std::unordered_map<std::type_index, std::shared_ptr<void>> m_values;
};

// The process's command-line arguments and the running executable's path, taken when the
// application is built.
struct Env {
  std::vector<std::string> args;
  std::filesystem::path executable{};  // empty when it cannot be read

  // Reads /proc/self/cmdline, the arguments the process was started with, and /proc/self/exe.
  [[nodiscard]] static Env from_process();
};

}  // namespace arvel
