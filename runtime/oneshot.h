#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

// A one-shot channel: the sender sends at most one value; the receiver waits for it, and learns
// when the sender went away without sending (the channel is then closed).
namespace arvel::runtime::oneshot {

namespace detail {
template <typename T>
struct State {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<T> value;
  bool closed = false;
};
}  // namespace detail

template <typename T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<detail::State<T>> state) : m_state(std::move(state)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      close();
      m_state = std::move(other.m_state);
    }
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(); }

  // Sends the value; later sends do nothing.
  void send(T value) {
    if (!m_state) return;
    {
      std::lock_guard lock(m_state->mutex);
      if (!m_state->value && !m_state->closed) m_state->value.emplace(std::move(value));
      m_state->closed = true;
    }
    m_state->ready.notify_all();
    m_state.reset();
  }

 private:
  void close() {
    if (!m_state) return;
    {
      std::lock_guard lock(m_state->mutex);
      m_state->closed = true;
    }
    m_state->ready.notify_all();
    m_state.reset();
  }
  std::shared_ptr<detail::State<T>> m_state;
};

template <typename T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::State<T>> state) : m_state(std::move(state)) {}

  // Waits with no time limit; nothing when the sender went away without sending.
  [[nodiscard]] std::optional<T> recv() {
    std::unique_lock lock(m_state->mutex);
    m_state->ready.wait(lock, [&] { return m_state->closed; });
    return std::exchange(m_state->value, std::nullopt);
  }

  // Whether `recv` would return at once: a value was sent or the sender went away.
  [[nodiscard]] bool ready() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->closed;
  }

  // The value when it has been sent, without waiting.
  [[nodiscard]] std::optional<T> try_recv() {
    std::lock_guard lock(m_state->mutex);
    return std::exchange(m_state->value, std::nullopt);
  }

 private:
  std::shared_ptr<detail::State<T>> m_state;
};

template <typename T>
[[nodiscard]] std::pair<Sender<T>, Receiver<T>> channel() {
  auto state = std::make_shared<detail::State<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace arvel::runtime::oneshot
