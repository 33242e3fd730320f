// Drives a program built on the GTK shell through WebKitWebDriver: the driver starts the program
// with automation on, the session runs page JavaScript in the shell's web view, and deleting the
// session ends the program.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

constexpr const char* k_driver = "/usr/bin/WebKitWebDriver";

struct HttpAnswer {
  int status = 0;
  std::string body;
};

// Undoes HTTP/1.1 chunked transfer coding.
std::string dechunk(const std::string& body) {
  std::string out;
  std::size_t at = 0;
  while (at < body.size()) {
    const std::size_t line_end = body.find("\r\n", at);
    if (line_end == std::string::npos) break;
    const std::size_t size = std::stoul(body.substr(at, line_end - at), nullptr, 16);
    if (size == 0) break;
    out += body.substr(line_end + 2, size);
    at = line_end + 2 + size + 2;
  }
  return out;
}

// One HTTP request over loopback with `Connection: close`; nothing when it fails or times out.
std::optional<HttpAnswer> http(const std::string& method, int port, const std::string& path,
                               const std::string& body, std::chrono::milliseconds timeout) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  timeval tv{};
  tv.tv_sec = 0;
  tv.tv_usec = 100'000;  // recv wakes up regularly to check the deadline
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return std::nullopt;

  const std::string request = method + " " + path +
                              " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nContent-Type: application/json; charset=utf-8\r\n"
                              "Content-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    return std::nullopt;
  }
  std::string raw;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[8192];
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      raw.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) break;
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return std::nullopt;
  }
  const std::size_t head_end = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.", 0) != 0 || head_end == std::string::npos) return std::nullopt;
  HttpAnswer answer;
  answer.status = std::stoi(raw.substr(9, 3));
  const std::string head = raw.substr(0, head_end);
  answer.body = raw.substr(head_end + 4);
  if (head.find("Transfer-Encoding: chunked") != std::string::npos ||
      head.find("transfer-encoding: chunked") != std::string::npos) {
    answer.body = dechunk(answer.body);
  }
  return answer;
}

int free_loopback_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The driver process, always ended when the test ends.
class Driver {
 public:
  explicit Driver(int port) {
    m_pid = fork();
    if (m_pid == 0) {
      // The program the driver starts inherits this environment.
      setenv("ARVEL_WEBVIEW_AUTOMATION", "true", 1);
      const std::string port_arg = "--port=" + std::to_string(port);
      execl(k_driver, k_driver, port_arg.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Driver() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
      std::this_thread::sleep_for(20ms);
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  [[nodiscard]] bool started() const { return m_pid > 0; }

 private:
  pid_t m_pid = -1;
};

TEST(GtkWebDriverTest, SessionRunsPageScriptInTheShellsWebview) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no DISPLAY";
  if (access(k_driver, X_OK) != 0) GTEST_SKIP() << "WebKitWebDriver is not installed";

  const int port = free_loopback_port();
  Driver driver(port);
  ASSERT_TRUE(driver.started());

  bool ready = false;
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       !ready && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
    const auto status = http("GET", port, "/status", "", 2s);
    ready = status && status->status == 200;
  }
  ASSERT_TRUE(ready) << "the driver never answered on port " << port;

  const Json capabilities = {
      {"capabilities",
       {{"alwaysMatch",
         {{"webkitgtk:browserOptions",
           {{"binary", ARVEL_GTK_WEBDRIVER_APP}, {"args", Json::array()}}}}}}}};
  // With automation off the driver would wait for ever: the client timeout ends that.
  const auto created = http("POST", port, "/session", capabilities.dump(), 20s);
  ASSERT_TRUE(created.has_value()) << "session creation timed out";
  ASSERT_EQ(created->status, 200) << created->body;
  const std::string session = Json::parse(created->body)["value"]["sessionId"].get<std::string>();
  ASSERT_FALSE(session.empty());

  const Json script = {
      {"script",
       "return fetch('ipc://localhost/echo', {method: 'POST', body: 'driver'})"
       ".then(r => r.text())"
       ".then(t => [document.title, document.getElementById('greeting').textContent,"
       " typeof window.ipc.postMessage, location.href, t]);"},
      {"args", Json::array()}};
  const auto executed =
      http("POST", port, "/session/" + session + "/execute/sync", script.dump(), 10s);
  ASSERT_TRUE(executed.has_value()) << "execute/sync timed out";
  ASSERT_EQ(executed->status, 200) << executed->body;
  EXPECT_EQ(Json::parse(executed->body)["value"],
            Json::array({"arvel webdriver", "hello from the arvel scheme", "function",
                         "arvel://localhost/", "echo:driver"}));

  const auto deleted = http("DELETE", port, "/session/" + session, "", 10s);
  ASSERT_TRUE(deleted.has_value()) << "session deletion timed out";
  EXPECT_EQ(deleted->status, 200) << deleted->body;
}

}  // namespace
