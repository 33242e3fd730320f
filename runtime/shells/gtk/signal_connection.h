#pragma once

#include <glib-object.h>

#include <utility>

#include "runtime/shells/gtk/g_object_ptr.h"

namespace arvel::runtime::gtk {

// One signal handler, disconnected when the connection is destroyed. Keeps the instance alive, so
// the handler id stays meaningful until then.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data,
                   GConnectFlags flags = GConnectFlags(0))
      : m_instance(GObjectPtr<GObject>::ref(G_OBJECT(instance))),
        m_id(g_signal_connect_data(instance, signal, callback, data, nullptr, flags)) {}
  SignalConnection(SignalConnection&& other) noexcept
      : m_instance(std::move(other.m_instance)), m_id(std::exchange(other.m_id, 0)) {}
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      m_instance = std::move(other.m_instance);
      m_id = std::exchange(other.m_id, 0);
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    // A disposed object has already dropped its handlers.
    if (m_instance && m_id != 0 && g_signal_handler_is_connected(m_instance.get(), m_id)) {
      g_signal_handler_disconnect(m_instance.get(), m_id);
    }
    m_id = 0;
    m_instance.reset();
  }

 private:
  GObjectPtr<GObject> m_instance;
  gulong m_id = 0;
};

}  // namespace arvel::runtime::gtk
