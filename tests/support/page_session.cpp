#include "tests/support/page_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace arvel::testing {

using namespace std::chrono_literals;

PageSession::PageSession(const char* binary) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || access(k_webdriver, X_OK) != 0) return;
  m_driver = std::make_unique<Driver>(free_loopback_port());
  if (!m_driver->wait_ready(10s)) {
    m_error = "WebKitWebDriver did not start";
    return;
  }
  m_id = m_driver->create_session(binary, &m_error);
}

PageSession::~PageSession() {
  if (m_id) m_driver->delete_session(*m_id);
}

nlohmann::json PageSession::run(const std::string& script) {
  auto value = m_driver->execute(*m_id, script);
  EXPECT_TRUE(value) << script;
  return value ? *value : nlohmann::json();
}

void PageSession::run_detached(const std::string& script) {
  (void)m_driver->execute(*m_id, script);
}

nlohmann::json PageSession::invoke(const std::string& command, const nlohmann::json& args) {
  return run("return window.__ARVEL_INTERNALS__.invoke(" + nlohmann::json(command).dump() + ", " +
             args.dump() +
             ").then((answer) => ['ok', answer === undefined ? null : answer], "
             "(error) => ['error', error]);");
}

}  // namespace arvel::testing
