/*
 * Holds what the web views sharing one data directory have in common: the directory, whether
 * automation is allowed, and one cookie jar they all read and write.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/platform/native_webview.h"
#include "runtime/shells/headless/headless_cookie_jar.h"

namespace arvel::runtime::headless {

// The website data of the web views that share one data directory: here, their cookies.
class HeadlessWebContext final : public platform::NativeWebContext,
                                 public std::enable_shared_from_this<HeadlessWebContext> {
 public:
  HeadlessWebContext(std::optional<std::string> data_directory, bool automation)
      : m_data_directory(std::move(data_directory)), m_automation(automation) {}

  [[nodiscard]] const std::optional<std::string>& data_directory() const override {
    return m_data_directory;
  }
  [[nodiscard]] bool automation_allowed() const override { return m_automation; }

  // Returns a mutable reference, so a cookie change made through one web view holding this context
  // is seen by every other.
  [[nodiscard]] HeadlessCookieJar& cookies() { return m_cookies; }

 private:
  std::optional<std::string> m_data_directory;
  bool m_automation;
  HeadlessCookieJar m_cookies;
};

}  // namespace arvel::runtime::headless
