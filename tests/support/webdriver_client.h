#pragma once

// A minimal W3C WebDriver client over loopback for end-to-end tests: plain HTTP/1.1 requests with
// client timeouts, and the WebKitWebDriver process, always ended with the test.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace arvel::testing {

inline constexpr const char* k_webdriver = "/usr/bin/WebKitWebDriver";
// The error of a session the driver did not create within the client's time limit.
inline constexpr const char* k_session_timed_out = "session creation timed out";

struct HttpAnswer {
  int status = 0;
  std::string body;
};

// One HTTP request over loopback with `Connection: close`; nothing when it fails or times out.
std::optional<HttpAnswer> http(const std::string& method, int port, const std::string& path,
                               const std::string& body, std::chrono::milliseconds timeout);

int free_loopback_port();

// The driver process, started with ARVEL_WEBVIEW_AUTOMATION=true in its environment (the program
// it starts inherits it), and always ended when destroyed.
class Driver {
 public:
  explicit Driver(int port);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  [[nodiscard]] bool started() const { return m_pid > 0; }
  [[nodiscard]] int port() const { return m_port; }
  // Waits until the driver answers /status.
  [[nodiscard]] bool wait_ready(std::chrono::milliseconds timeout) const;
  // Creates a session that starts `binary`; its id, or nothing (the body goes to `error`).
  [[nodiscard]] std::optional<std::string> create_session(const std::string& binary,
                                                          std::string* error = nullptr) const;
  // Runs `script` with execute/sync and returns the value, or nothing.
  [[nodiscard]] std::optional<nlohmann::json> execute(const std::string& session,
                                                      const std::string& script) const;
  // Clicks the first element that matches the CSS `selector` as a user would (the page sees a
  // user gesture); false when there is no such element or the click fails.
  bool click(const std::string& session, const std::string& selector) const;
  bool delete_session(const std::string& session) const;

 private:
  pid_t m_pid = -1;
  int m_port;
};

}  // namespace arvel::testing
