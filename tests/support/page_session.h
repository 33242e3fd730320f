#pragma once

// One WebDriver session on a real program, for end-to-end tests that run page JavaScript.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/webdriver_client.h"

namespace arvel::testing {

class PageSession {
 public:
  // Starts WebKitWebDriver and a session that runs `binary`. Without a display or a driver the
  // session is skipped; a session that does not start keeps the driver's reason.
  explicit PageSession(const char* binary);
  ~PageSession();
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;

  [[nodiscard]] bool skipped() const { return !m_driver; }
  [[nodiscard]] bool ready() const { return m_id.has_value(); }
  [[nodiscard]] const std::string& error() const { return m_error; }
  [[nodiscard]] Driver& driver() { return *m_driver; }
  [[nodiscard]] const std::string& id() const { return *m_id; }
  // Forgets the session without ending it, for a program that has already ended.
  void abandon() { m_id.reset(); }

  // Runs `script` in the page; a returned promise is awaited. Null (and a test failure) when the
  // driver gives no value.
  nlohmann::json run(const std::string& script);
  // Runs `script` and ignores what comes back: the page may be gone before the driver answers.
  void run_detached(const std::string& script);
  // Invokes `command` ("plugin:window|title") with `args` from the page: ["ok", answer] or
  // ["error", the rejection].
  nlohmann::json invoke(const std::string& command,
                        const nlohmann::json& args = nlohmann::json::object());
  // Loads `url` in the main window through the driver and waits until the page has its bridge
  // and has loaded; false when the driver refuses or the page never gets there.
  bool navigate(const std::string& url);
  // A WebDriver command of this session (`path` below "/session/<id>"): its value, nothing when
  // it failed.
  std::optional<nlohmann::json> webdriver(const std::string& method, const std::string& path,
                                          const nlohmann::json& body = nlohmann::json::object());
  // Waits up to 5 s for the session to have two browsing contexts (a second window's page) and
  // returns the handle of the one that is not current; nothing when there never were two.
  std::optional<nlohmann::json> other_window_handle();

 private:
  std::unique_ptr<Driver> m_driver;
  std::optional<std::string> m_id;
  std::string m_error;
};

// While it lives, a program that a new session starts runs without the shell's web-process
// extension (ARVEL_PAGE_EXTENSION_DIR names an empty directory): its pages send every command
// request by fetch to the "ipc" scheme, and large answers come in the scheme's stream, as on a
// shell that has no extension.
class NoPageExtension {
 public:
  NoPageExtension();
  ~NoPageExtension();
  NoPageExtension(const NoPageExtension&) = delete;
  NoPageExtension& operator=(const NoPageExtension&) = delete;

 private:
  std::optional<std::string> m_before;
};

// Skips the running test without a display or a driver, and fails it when the session did not
// start.
#define ARVEL_REQUIRE_SESSION(session)                                        \
  do {                                                                        \
    if ((session).skipped()) GTEST_SKIP() << "no DISPLAY or no WebKitWebDriver"; \
    ASSERT_TRUE((session).ready()) << "no session: " << (session).error();    \
  } while (false)

// A test suite that shares one session of type `S` (a PageSession) on one program. The suite
// starts it from its own SetUpTestSuite with `start(program)`; every test requires it.
template <typename S = PageSession>
class PageSuite : public ::testing::Test {
 protected:
  static void start(const char* program) { s_page = std::make_unique<S>(program); }
  // Starts it on a program without the web-process extension (NoPageExtension).
  static void start_without_page_extension(const char* program) {
    const NoPageExtension without;
    start(program);
  }
  static void TearDownTestSuite() { s_page.reset(); }
  void SetUp() override {
    ASSERT_NE(s_page, nullptr) << "the suite started no session";
    ARVEL_REQUIRE_SESSION(*s_page);
  }
  static S& page() { return *s_page; }
  // Runs `script` in the page; a returned promise is awaited.
  static nlohmann::json run(const std::string& script) { return s_page->run(script); }
  static bool navigate(const std::string& url) { return s_page->navigate(url); }
  static std::optional<nlohmann::json> webdriver(
      const std::string& method, const std::string& path,
      const nlohmann::json& body = nlohmann::json::object()) {
    return s_page->webdriver(method, path, body);
  }

  static inline std::unique_ptr<S> s_page;
};

}  // namespace arvel::testing
