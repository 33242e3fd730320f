#pragma once

// A small HTTP/1.1 server on 127.0.0.1 that answers every GET with one fixed HTML page: a page of
// another origin for end-to-end tests.
#include <atomic>
#include <string>
#include <thread>

namespace arvel::testing {

class LoopbackHttpServer {
 public:
  // Listens on a free loopback port; `port()` is 0 when that failed.
  explicit LoopbackHttpServer(std::string html);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  [[nodiscard]] int port() const { return m_port; }
  // "http://127.0.0.1:<port>/".
  [[nodiscard]] std::string url() const;
  // How many requests it answered.
  [[nodiscard]] int requests() const { return m_requests.load(); }

 private:
  void serve();

  std::string m_html;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_requests{0};
  std::thread m_thread;
};

}  // namespace arvel::testing
