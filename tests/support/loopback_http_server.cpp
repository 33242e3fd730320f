/*
 * Binds a loopback TCP socket without choosing a port, so the system picks a free one, reads that
 * port back with getsockname and starts a thread running `serve`. `serve` waits for connections in
 * 100 ms polls so it sees `m_stop` soon; the destructor sets it, joins the thread, then closes the
 * listener. Each connection's request head is read until a blank line, 64 KiB, 2 s of silence or
 * the peer closing, and then the same page is sent and the connection closed.
 */
#include "tests/support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace arvel::testing {

LoopbackHttpServer::LoopbackHttpServer(std::string html) : m_html(std::move(html)) {
  m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // On any setup failure the port stays 0 and no thread is started, so the destructor has nothing
  // to join.
  if (m_listener < 0) return;
  const int on = 1;
  setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(m_listener, 16) != 0 ||
      getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;
  }
  // The port is stored before the thread starts, so `port()` and `url()` are ready when the
  // constructor returns.
  m_port = ntohs(address.sin_port);
  m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  m_stop = true;
  if (m_thread.joinable()) m_thread.join();
  if (m_listener >= 0) close(m_listener);
}

std::string LoopbackHttpServer::url() const {
  return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

void LoopbackHttpServer::serve() {
  while (!m_stop) {
    pollfd waiting{m_listener, POLLIN, 0};
    // The short timeout bounds how long the destructor waits for this loop to notice `m_stop`.
    if (poll(&waiting, 1, 100) <= 0) continue;
    const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // Reads the request head; the body of a GET is empty.
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
      pollfd readable{client, POLLIN, 0};
      if (poll(&readable, 1, 2000) <= 0) break;
      const ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
        "Content-Length: " +
        std::to_string(m_html.size()) + "\r\nConnection: close\r\n\r\n" + m_html;
    (void)send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
    // The count rises even when the head was cut short or the send failed.
    ++m_requests;
    close(client);
  }
}

}  // namespace arvel::testing
