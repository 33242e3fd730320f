/*
 * Implements the framed socket over a non-blocking fd watched by GLib sources. Incoming bytes
 * collect in a reusable buffer and are split into length-prefixed frames. Outgoing frames are
 * queued as separate header and body strings, written at once when the queue was empty and
 * otherwise by a G_IO_OUT watch. A shared alive flag lets both the read and write paths notice
 * that a handler destroyed the object. close_socket alone drops the sources, closes the fd and
 * reports the close.
 */
#include "runtime/shells/gtk/call_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace arvel::runtime::gtk {
namespace {

constexpr std::size_t k_read_chunk = 64 * 1024;

std::uint32_t read_length(const char* bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
         std::uint32_t{b[3]} << 24;
}

}  // namespace

FrameSocket::FrameSocket(int fd, FrameHandler on_frame, ClosedHandler on_closed)
    : m_fd(fd), m_on_frame(std::move(on_frame)), m_on_closed(std::move(on_closed)) {
  // Non-blocking mode makes reads and writes return EAGAIN instead of stalling the main context.
  // Close-on-exec keeps child processes from inheriting the socket.
  fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
  fcntl(m_fd, F_SETFD, FD_CLOEXEC);
  m_read_source = g_unix_fd_add(m_fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                on_readable, this);
}

FrameSocket::~FrameSocket() {
  *m_alive = false;
  if (m_read_source) g_source_remove(m_read_source);
  if (m_write_source) g_source_remove(m_write_source);
  if (m_fd >= 0) close(m_fd);
}

bool FrameSocket::send(std::string frame) {
  if (m_fd < 0) return false;
  const auto size = static_cast<std::uint32_t>(frame.size());
  std::string header(4, '\0');
  for (int i = 0; i < 4; ++i) header[i] = static_cast<char>(size >> (8 * i));
  const bool idle = m_out.empty();
  m_out.push_back(std::move(header));
  m_out.push_back(std::move(frame));
  if (!idle) return true;  // the write watch flushes it after what is queued
  if (!flush()) {
    close_socket();
    return false;
  }
  // Bytes the socket did not take yet wait for a write watch. The id check keeps a second watch
  // from being added for the same fd.
  if (!m_out.empty() && m_write_source == 0) {
    m_write_source = g_unix_fd_add(m_fd, G_IO_OUT, on_writable, this);
  }
  return true;
}

// Writes what the socket takes now; false when the stream is broken.
bool FrameSocket::flush() {
  while (!m_out.empty()) {
    // Each writev gathers up to eight queued pieces, and the first piece is offset by what an
    // earlier partial write already sent.
    iovec pieces[8];
    int count = 0;
    std::size_t start = m_out_start;
    for (const std::string& piece : m_out) {
      if (count == 8) break;
      pieces[count++] = {const_cast<char*>(piece.data()) + start, piece.size() - start};
      start = 0;
    }
    const ssize_t n = writev(m_fd, pieces, count);
    // A full socket buffer or an interrupted call leaves the rest queued and counts as success.
    // Any other error means the stream is broken.
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    auto written = static_cast<std::size_t>(n);
    // Advances past the written bytes. For example, 10 bytes written against a 4-byte header and a
    // 20-byte frame pop the header and leave m_out_start at 6.
    while (written > 0 && !m_out.empty()) {
      const std::size_t left = m_out.front().size() - m_out_start;
      if (written < left) {
        m_out_start += written;
        break;
      }
      written -= left;
      m_out.pop_front();
      m_out_start = 0;
    }
    // Drop empty frames at the head too.
    while (!m_out.empty() && m_out_start == m_out.front().size()) {
      m_out.pop_front();
      m_out_start = 0;
    }
  }
  return true;
}

gboolean FrameSocket::on_writable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<FrameSocket*>(data);
  if (!self->flush()) {
    self->m_write_source = 0;
    self->close_socket();
    return G_SOURCE_REMOVE;
  }
  if (!self->m_out.empty()) return G_SOURCE_CONTINUE;
  self->m_write_source = 0;
  return G_SOURCE_REMOVE;
}

gboolean FrameSocket::on_readable(gint, GIOCondition, gpointer data) {
  auto* self = static_cast<FrameSocket*>(data);
  const std::shared_ptr<bool> alive = self->m_alive;
  self->read_frames();
  // The watch stays while the socket is open. It also stays when a handler destroyed the object,
  // because the destructor already removed the source by its id.
  if (!*alive || self->m_fd >= 0) return G_SOURCE_CONTINUE;
  return G_SOURCE_REMOVE;  // closed: close_socket cleared the id
}

void FrameSocket::read_frames() {
  const std::shared_ptr<bool> alive = m_alive;
  for (;;) {
    // Read what is there, a whole frame's worth at once when a large one is on its way. The
    // buffer keeps its size between reads, so that it is not cleared for every read.
    std::size_t want = k_read_chunk;
    const std::size_t buffered = m_in_end - m_in_start;
    if (buffered >= 4) {
      // Once a length prefix is buffered, one read asks for the whole frame. For example, a 1 MiB
      // frame with 100 bytes buffered asks for 1 MiB + 4 - 100 bytes.
      const std::size_t frame = 4 + std::size_t{read_length(m_in.data() + m_in_start)};
      if (frame > buffered + want) want = frame - buffered;
    }
    if (m_in.size() < m_in_end + want) m_in.resize(m_in_end + want);
    const ssize_t n = read(m_fd, m_in.data() + m_in_end, want);
    // End of stream or a real error closes the socket. EAGAIN and EINTR leave n negative, so the
    // loop ends after the frames already buffered are handed out.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      close_socket();
      return;
    }
    if (n > 0) m_in_end += static_cast<std::size_t>(n);
    // Hand out every whole frame; a handler may end this object.
    while (m_in_end - m_in_start >= 4) {
      const std::size_t length = read_length(m_in.data() + m_in_start);
      if (length > k_max_frame) {
        close_socket();
        return;
      }
      if (m_in_end - m_in_start - 4 < length) break;
      std::string frame(m_in.data() + m_in_start + 4, length);
      m_in_start += 4 + length;
      m_on_frame(std::move(frame));
      // The handler may have destroyed this object or closed the socket. The local copy of the
      // flag is the only way to tell without touching members.
      if (!*alive || m_fd < 0) return;
    }
    if (m_in_start == m_in_end) {
      m_in_start = m_in_end = 0;
      // A large frame's buffer is not kept.
      if (m_in.size() > 4 * k_read_chunk) std::vector<char>(k_read_chunk).swap(m_in);
    } else if (m_in_start > k_read_chunk) {
      // Unread bytes move to the front once more than one chunk has been consumed, so the buffer
      // does not keep growing.
      std::copy(m_in.begin() + static_cast<std::ptrdiff_t>(m_in_start),
                m_in.begin() + static_cast<std::ptrdiff_t>(m_in_end), m_in.begin());
      m_in_end -= m_in_start;
      m_in_start = 0;
    }
    if (n < 0) return;  // drained
  }
}

void FrameSocket::close_socket() {
  // The fd check makes repeated closes, including ones made from inside a handler, run on_closed
  // only once.
  if (m_fd < 0) return;
  if (m_read_source) g_source_remove(m_read_source);
  if (m_write_source) g_source_remove(m_write_source);
  m_read_source = m_write_source = 0;
  close(m_fd);
  m_fd = -1;
  m_out.clear();
  if (m_on_closed) m_on_closed();
}

}  // namespace arvel::runtime::gtk
