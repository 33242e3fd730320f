#include "tests/support/webdriver_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

namespace arvel::testing {
namespace {
using namespace std::chrono_literals;
using Json = nlohmann::json;
}  // namespace

// Undoes HTTP/1.1 chunked transfer coding.
static std::string dechunk(const std::string& body) {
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

Driver::Driver(int port) : m_port(port) {
  m_pid = fork();
  if (m_pid == 0) {
    // A process group of its own holds the driver and every program it starts, so that the end of
    // the test can end them all: a program the driver started for a session it never finished
    // creating outlives the driver, and would keep the test's output open for ever.
    setpgid(0, 0);
    setenv("ARVEL_WEBVIEW_AUTOMATION", "true", 1);
    const std::string port_arg = "--port=" + std::to_string(port);
    execl(k_webdriver, k_webdriver, port_arg.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (m_pid > 0) setpgid(m_pid, m_pid);  // also here: the child may not have run yet
}

Driver::~Driver() {
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  bool ended = false;
  for (int i = 0; i < 50 && !ended; ++i) {
    ended = waitpid(m_pid, nullptr, WNOHANG) == m_pid;
    if (!ended) std::this_thread::sleep_for(20ms);
  }
  // Whatever is left of the group (the driver, a program it started, that program's web
  // processes) ends now.
  kill(-m_pid, SIGKILL);
  if (!ended) waitpid(m_pid, nullptr, 0);
}

bool Driver::wait_ready(std::chrono::milliseconds timeout) const {
  for (auto deadline = std::chrono::steady_clock::now() + timeout;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
    const auto status = http("GET", m_port, "/status", "", 2s);
    if (status && status->status == 200) return true;
  }
  return false;
}

std::optional<std::string> Driver::create_session(const std::string& binary,
                                                  std::string* error) const {
  const Json capabilities = {
      {"capabilities",
       {{"alwaysMatch",
         {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", Json::array()}}}}}}}};
  // With automation off the driver would wait for ever: the client timeout ends that.
  const auto created = http("POST", m_port, "/session", capabilities.dump(), 20s);
  if (!created || created->status != 200) {
    if (error) *error = created ? created->body : k_session_timed_out;
    return std::nullopt;
  }
  return Json::parse(created->body)["value"]["sessionId"].get<std::string>();
}

std::optional<Json> Driver::execute(const std::string& session, const std::string& script) const {
  const Json request = {{"script", script}, {"args", Json::array()}};
  const auto executed =
      http("POST", m_port, "/session/" + session + "/execute/sync", request.dump(), 10s);
  if (!executed || executed->status != 200) return std::nullopt;
  return Json::parse(executed->body)["value"];
}

bool Driver::click(const std::string& session, const std::string& selector) const {
  const Json query = {{"using", "css selector"}, {"value", selector}};
  const auto found = http("POST", m_port, "/session/" + session + "/element", query.dump(), 10s);
  if (!found || found->status != 200) return false;
  // The element reference's key is fixed by the W3C WebDriver standard.
  const Json element = Json::parse(found->body)["value"];
  const auto id = element.find("element-6066-11e4-a52e-4f735466cecf");
  if (id == element.end() || !id->is_string()) return false;
  const auto clicked =
      http("POST", m_port, "/session/" + session + "/element/" + id->get<std::string>() + "/click",
           "{}", 10s);
  return clicked && clicked->status == 200;
}

bool Driver::delete_session(const std::string& session) const {
  const auto deleted = http("DELETE", m_port, "/session/" + session, "", 10s);
  return deleted && deleted->status == 200;
}

}  // namespace arvel::testing
