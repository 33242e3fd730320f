#pragma once

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The call socket: a stream socket between the UI process and the page extension in a web
// process, one per page, that carries the page's command requests and their answers without the
// engine's loader. Built into both processes; GLib only.
namespace arvel::runtime::gtk {

// A request frame holds: call id (u64), URL, the document's origin, the header count (u32), each
// header's name and value, and the body; an answer frame: call id (u64), status (u16), the header
// count, each header's name and value, and the body. Integers are little-endian; texts and bodies
// are a u32 length and their bytes.
// The status of an answer that declines the request, which the page then sends by fetch; no HTTP
// status is 1.
inline constexpr std::uint16_t k_call_declined = 1;

class FrameWriter {
 public:
  void u16(std::uint16_t value) { put(value, 2); }
  void u32(std::uint32_t value) { put(value, 4); }
  void u64(std::uint64_t value) { put(value, 8); }
  void bytes(std::string_view bytes) {
    u32(static_cast<std::uint32_t>(bytes.size()));
    m_frame.append(bytes);
  }
  void reserve(std::size_t size) { m_frame.reserve(size); }
  [[nodiscard]] std::string take() { return std::move(m_frame); }

 private:
  void put(std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) m_frame.push_back(static_cast<char>(value >> (8 * i)));
  }
  std::string m_frame;
};

// Reads a frame's fields back. Every read stays inside the frame: a frame that ends early reads
// as zeros and empty texts from there on, and `ok()` turns false.
class FrameReader {
 public:
  explicit FrameReader(std::string_view frame) : m_rest(frame) {}
  std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
  std::uint64_t u64() { return get(8); }
  std::string_view bytes() {
    const std::uint32_t size = u32();
    if (!m_ok || size > m_rest.size()) return fail();
    const std::string_view field = m_rest.substr(0, size);
    m_rest.remove_prefix(size);
    return field;
  }
  [[nodiscard]] bool ok() const { return m_ok; }
  // Whether every read so far stayed inside the frame and nothing is left over.
  [[nodiscard]] bool ok_at_end() const { return m_ok && m_rest.empty(); }

 private:
  std::uint64_t get(int size) {
    if (!m_ok || m_rest.size() < static_cast<std::size_t>(size)) {
      fail();
      return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(m_rest[i])} << (8 * i);
    }
    m_rest.remove_prefix(static_cast<std::size_t>(size));
    return value;
  }
  std::string_view fail() {
    m_ok = false;
    m_rest = {};
    return {};
  }
  std::string_view m_rest;
  bool m_ok = true;
};

// Frames (a 32-bit little-endian length, then that many bytes) in both directions over a
// non-blocking socket watched by the thread-default main context: reads are taken as they come,
// writes are queued and flushed as the socket takes them, so neither process ever blocks on the
// other. Used on the thread whose main context it watches.
class FrameSocket {
 public:
  using FrameHandler = std::function<void(std::string frame)>;
  using ClosedHandler = std::function<void()>;

  // Larger frames close the socket: no request or answer comes near it.
  static constexpr std::size_t k_max_frame = std::size_t{1} << 31;

  // Takes `fd`. `on_frame` gets each whole frame; `on_closed` runs once, when the peer goes away
  // or the stream is broken. Either may destroy this object.
  FrameSocket(int fd, FrameHandler on_frame, ClosedHandler on_closed);
  ~FrameSocket();
  FrameSocket(const FrameSocket&) = delete;
  FrameSocket& operator=(const FrameSocket&) = delete;

  // Queues one frame; false once the socket is closed.
  bool send(std::string frame);
  [[nodiscard]] bool is_open() const { return m_fd >= 0; }

 private:
  static gboolean on_readable(gint fd, GIOCondition condition, gpointer self);
  static gboolean on_writable(gint fd, GIOCondition condition, gpointer self);
  void read_frames();
  bool flush();
  void close_socket();

  int m_fd = -1;
  guint m_read_source = 0;
  guint m_write_source = 0;
  FrameHandler m_on_frame;
  ClosedHandler m_on_closed;
  std::vector<char> m_in;  // received bytes: those not yet handed out are [start, end)
  std::size_t m_in_start = 0;
  std::size_t m_in_end = 0;
  std::deque<std::string> m_out;
  std::size_t m_out_start = 0;  // bytes of m_out.front() already written
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace arvel::runtime::gtk
