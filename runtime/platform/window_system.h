#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/error.h"
#include "runtime/platform/native_window.h"
#include "runtime/platform/types.h"

namespace arvel::runtime::platform {

// Windows and what they are placed on: monitors and the pointer. Main thread only.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  [[nodiscard]] virtual std::expected<std::shared_ptr<NativeWindow>, RuntimeError> create_window(
      const WindowAttributes& attributes) = 0;

  [[nodiscard]] virtual std::optional<Monitor> primary_monitor() = 0;
  [[nodiscard]] virtual std::vector<Monitor> available_monitors() = 0;
  // The pointer's position on the desktop, physical pixels.
  [[nodiscard]] virtual std::expected<PhysicalPosition<double>, RuntimeError> cursor_position() = 0;
};

}  // namespace arvel::runtime::platform
