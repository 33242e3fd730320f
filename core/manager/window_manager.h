#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/manager/label_registry.h"
#include "core/window/window.h"
#include "utils/image/image.h"

namespace arvel {

// Label to window, and the icon of windows that set none. Lock order: taken alone, never held
// while calling the runtime.
class WindowManager : public LabelRegistry<Window> {
 public:
  explicit WindowManager(std::optional<Image> default_icon) : m_default_icon(std::move(default_icon)) {}
  [[nodiscard]] const std::optional<Image>& default_icon() const { return m_default_icon; }

 private:
  std::optional<Image> m_default_icon;
};

}  // namespace arvel
