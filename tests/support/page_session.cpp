#include "tests/support/page_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

namespace arvel::testing {

using namespace std::chrono_literals;

PageSession::PageSession(const char* binary) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display || access(k_webdriver, X_OK) != 0) return;
  // A driver that never answers, or a session the driver never finishes creating, is tried once
  // more with a new driver on a new port: on a loaded machine either can fail once although the
  // program under test starts fine on its own. A session the driver refuses is not retried.
  for (int attempt = 1; attempt <= 2 && !m_id; ++attempt) {
    m_driver.reset();  // ends the previous driver and everything it started
    m_driver = std::make_unique<Driver>(free_loopback_port());
    if (!m_driver->wait_ready(10s)) {
      m_error = "WebKitWebDriver did not start";
    } else {
      m_id = m_driver->create_session(binary, &m_error);
      if (!m_id && m_error != k_session_timed_out) return;
    }
    if (!m_id) std::cerr << "WebDriver session, attempt " << attempt << ": " << m_error << '\n';
  }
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

bool PageSession::navigate(const std::string& url) {
  const auto answer = http("POST", driver().port(), "/session/" + id() + "/url",
                           nlohmann::json({{"url", url}}).dump(), 10s);
  if (!answer || answer->status != 200) return false;
  for (int i = 0; i < 100; ++i) {
    if (run("return Boolean(window.__ARVEL_INTERNALS__ && window.__ARVEL_INTERNALS__.invoke)"
            " && document.readyState === 'complete';") == true) {
      return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

std::optional<nlohmann::json> PageSession::webdriver(const std::string& method,
                                                     const std::string& path,
                                                     const nlohmann::json& body) {
  const auto answer = http(method, driver().port(), "/session/" + id() + path,
                           method == "GET" ? "" : body.dump(), 10s);
  if (!answer || answer->status != 200) return std::nullopt;
  return nlohmann::json::parse(answer->body)["value"];
}

std::optional<nlohmann::json> PageSession::other_window_handle() {
  const auto current = webdriver("GET", "/window");
  if (!current) return std::nullopt;
  for (int i = 0; i < 100; ++i) {
    const auto handles = webdriver("GET", "/window/handles");
    if (handles && handles->size() == 2) {
      return (*handles)[0] == *current ? (*handles)[1] : (*handles)[0];
    }
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

NoPageExtension::NoPageExtension() {
  if (const char* before = std::getenv("ARVEL_PAGE_EXTENSION_DIR")) m_before = before;
  // One empty directory for every test program, left in place: a web process may look into it
  // after the session has started.
  const auto empty = std::filesystem::temp_directory_path() / "arvel-no-page-extension";
  std::filesystem::create_directories(empty);
  setenv("ARVEL_PAGE_EXTENSION_DIR", empty.c_str(), 1);
}

NoPageExtension::~NoPageExtension() {
  if (m_before) {
    setenv("ARVEL_PAGE_EXTENSION_DIR", m_before->c_str(), 1);
  } else {
    unsetenv("ARVEL_PAGE_EXTENSION_DIR");
  }
}

}  // namespace arvel::testing
