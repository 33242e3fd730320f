#pragma once

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Logging facade: records with a level, a target and a message go to one process-wide sink.
// The program installs none, so records are dropped without being formatted.
namespace arvel::log {

enum class Level { Error = 1, Warn, Info, Debug, Trace };

[[nodiscard]] std::string_view level_name(Level level);

struct Record {
  Level level;
  std::string target;
  std::string message;
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(const Record& record) = 0;
};

// Installs `sink` (nothing to drop records); returns the previous one.
std::shared_ptr<Sink> set_sink(std::shared_ptr<Sink> sink);

// Whether a sink is installed; callers use it to skip formatting.
[[nodiscard]] bool enabled();

void write(Level level, std::string_view target, std::string message);

template <typename... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled()) write(Level::Error, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled()) write(Level::Warn, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled()) write(Level::Info, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled()) write(Level::Debug, target, fmt::format(format, std::forward<Args>(args)...));
}

// A sink that keeps every record, for tests. `install` makes it the process sink; `uninstall`
// puts the previous sink back.
class CapturingSink : public Sink, public std::enable_shared_from_this<CapturingSink> {
 public:
  static std::shared_ptr<CapturingSink> install();
  ~CapturingSink() override = default;

  void write(const Record& record) override;
  void uninstall();
  [[nodiscard]] std::vector<Record> records() const;
  // Whether some record has `level` and a message starting with `prefix`.
  [[nodiscard]] bool contains(Level level, std::string_view prefix) const;

 private:
  CapturingSink() = default;
  mutable std::mutex m_mutex;
  std::vector<Record> m_records;
  std::shared_ptr<Sink> m_previous;
};

}  // namespace arvel::log
