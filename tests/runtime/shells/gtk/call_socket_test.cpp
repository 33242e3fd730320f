#include "runtime/shells/gtk/call_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace arvel::runtime::gtk {
namespace {

// The frame with number `i`: sizes from empty to a few hundred bytes, content that names it.
std::string frame_text(int i) { return std::to_string(i) + std::string(i % 300, 'x'); }

std::string framed(const std::string& frame) {
  const auto size = static_cast<std::uint32_t>(frame.size());
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(size >> (8 * i));
  return out + frame;
}

struct SocketPair {
  int ends[2] = {-1, -1};
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
};

// Runs the default main context until `done` or 10 s.
template <typename Done>
void run_until(Done done) {
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
}

// Frames arrive whole and in order however the stream is cut: a writer thread sends the bytes in
// pieces of random size, so frame lengths and bodies straddle every read boundary.
TEST(FrameSocketTest, FramesArriveWholeHoweverTheStreamIsCut) {
  SocketPair pair;
  constexpr int k_count = 20000;
  std::string stream;
  for (int i = 0; i < k_count; ++i) stream += framed(frame_text(i));
  // One large frame at the end, read as a whole once its length is known.
  const std::string large(3 * 1024 * 1024 + 7, 'L');
  stream += framed(large);

  std::vector<std::string> received;
  bool closed = false;
  FrameSocket reader(
      pair.ends[1], [&](std::string frame) { received.push_back(std::move(frame)); },
      [&] { closed = true; });
  std::thread writer([&] {
    std::mt19937 random(7);
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t piece =
          std::min<std::size_t>(1 + random() % 3000, stream.size() - at);
      const ssize_t n = write(pair.ends[0], stream.data() + at, piece);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
      if (random() % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    close(pair.ends[0]);
  });
  run_until([&] { return closed; });
  writer.join();

  ASSERT_EQ(received.size(), std::size_t{k_count + 1});
  int wrong = 0;
  for (int i = 0; i < k_count; ++i) wrong += received[i] != frame_text(i);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(received.back(), large);
  EXPECT_TRUE(closed);
}

// Both ends send at once, far more than the socket holds, and each answers what it reads from
// inside its handler: neither blocks, and every answer comes back once, in order.
TEST(FrameSocketTest, TwoEndsSendingAtOnceNeverBlockAndLoseNothing) {
  SocketPair pair;
  constexpr int k_count = 10000;
  std::unique_ptr<FrameSocket> server;
  server = std::make_unique<FrameSocket>(
      pair.ends[1], [&](std::string frame) { server->send("answer " + frame); }, [] {});
  std::vector<std::string> answers;
  FrameSocket client(
      pair.ends[0], [&](std::string frame) { answers.push_back(std::move(frame)); }, [] {});
  for (int i = 0; i < k_count; ++i) ASSERT_TRUE(client.send(frame_text(i)));
  run_until([&] { return answers.size() == k_count; });

  ASSERT_EQ(answers.size(), std::size_t{k_count});
  int wrong = 0;
  for (int i = 0; i < k_count; ++i) wrong += answers[i] != "answer " + frame_text(i);
  EXPECT_EQ(wrong, 0);
}

// A peer that goes away, or a frame longer than any request can be, closes the socket once; a
// handler may end the socket that called it.
TEST(FrameSocketTest, APeerGoneOrAnOversizedFrameClosesItOnce) {
  {
    SocketPair pair;
    int closed = 0;
    FrameSocket socket(pair.ends[0], [](std::string) {}, [&] { ++closed; });
    close(pair.ends[1]);
    run_until([&] { return closed > 0; });
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(socket.is_open());
    EXPECT_FALSE(socket.send("late"));
  }
  {
    SocketPair pair;
    int closed = 0;
    std::vector<std::string> received;
    FrameSocket socket(
        pair.ends[0], [&](std::string frame) { received.push_back(std::move(frame)); },
        [&] { ++closed; });
    const std::string bytes = framed("fine") + std::string("\xff\xff\xff\xff", 4) + "rest";
    ASSERT_EQ(write(pair.ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    run_until([&] { return closed > 0; });
    EXPECT_EQ(received, std::vector<std::string>{"fine"});
    EXPECT_EQ(closed, 1);
    close(pair.ends[1]);
  }
  {
    SocketPair pair;
    std::unique_ptr<FrameSocket> socket;
    int handled = 0;
    socket = std::make_unique<FrameSocket>(
        pair.ends[0],
        [&](std::string) {
          ++handled;
          socket.reset();
        },
        [] {});
    const std::string bytes = framed("one") + framed("two");
    ASSERT_EQ(write(pair.ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    run_until([&] { return socket == nullptr; });
    EXPECT_EQ(handled, 1);
    close(pair.ends[1]);
  }
}

// The fields of a frame read back as written; a frame cut short reads as broken, not past its
// end.
TEST(FrameSocketTest, FrameFieldsReadBackAndACutFrameReadsAsBroken) {
  FrameWriter writer;
  writer.u64(0x0102030405060708);
  writer.u16(404);
  writer.u32(2);
  writer.bytes("Content-Type");
  writer.bytes(std::string("a\0b", 3));
  const std::string frame = writer.take();

  FrameReader reader(frame);
  EXPECT_EQ(reader.u64(), 0x0102030405060708u);
  EXPECT_EQ(reader.u16(), 404);
  EXPECT_EQ(reader.u32(), 2u);
  EXPECT_EQ(reader.bytes(), "Content-Type");
  EXPECT_EQ(reader.bytes(), std::string_view("a\0b", 3));
  EXPECT_TRUE(reader.ok_at_end());

  for (std::size_t cut : {std::size_t{3}, std::size_t{15}, frame.size() - 1}) {
    FrameReader short_reader(std::string_view(frame).substr(0, cut));
    short_reader.u64();
    short_reader.u16();
    short_reader.u32();
    short_reader.bytes();
    EXPECT_EQ(short_reader.bytes(), "") << cut;
    EXPECT_FALSE(short_reader.ok_at_end()) << cut;
  }
  FrameReader trailing(frame + "x");
  trailing.u64();
  trailing.u16();
  trailing.u32();
  trailing.bytes();
  trailing.bytes();
  EXPECT_FALSE(trailing.ok_at_end());
}

}  // namespace
}  // namespace arvel::runtime::gtk
