#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/window/window.h"
#include "utils/image/image.h"

namespace arvel {

// Label to window. Lock order: taken alone, never held while calling the runtime.
class WindowManager {
 public:
  explicit WindowManager(std::optional<Image> default_icon) : m_default_icon(std::move(default_icon)) {}

  [[nodiscard]] std::optional<Window> get(const std::string& label) const;
  [[nodiscard]] bool contains(const std::string& label) const;
  // Inserts or replaces the entry under the window's label.
  void insert(const Window& window);
  // Removes the entry; false when there was none.
  bool remove(const std::string& label);
  [[nodiscard]] std::vector<Window> all() const;
  [[nodiscard]] const std::optional<Image>& default_icon() const { return m_default_icon; }

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, Window> m_windows;
  std::optional<Image> m_default_icon;
};

}  // namespace arvel
