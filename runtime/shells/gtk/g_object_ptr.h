#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <string>
#include <utility>

// Owners for GLib resources, so that no logic code releases one by hand.
namespace arvel::runtime::gtk {

// Holds one strong reference to a GObject.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  GObjectPtr(const GObjectPtr& other) : m_ptr(other.m_ptr) {
    if (m_ptr) g_object_ref(m_ptr);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(m_ptr, other.m_ptr);
    return *this;
  }
  ~GObjectPtr() { reset(); }

  // Takes over a reference the caller owns (a "transfer full" result).
  [[nodiscard]] static GObjectPtr adopt(T* ptr) {
    GObjectPtr p;
    p.m_ptr = ptr;
    return p;
  }
  // Adds a reference of its own (to a "transfer none" result).
  [[nodiscard]] static GObjectPtr ref(T* ptr) {
    GObjectPtr p;
    p.m_ptr = ptr;
    if (ptr) g_object_ref(ptr);
    return p;
  }
  // Sinks a floating reference (new widgets) or adds one.
  [[nodiscard]] static GObjectPtr ref_sink(T* ptr) {
    GObjectPtr p;
    p.m_ptr = ptr;
    if (ptr) g_object_ref_sink(ptr);
    return p;
  }

  void reset() {
    if (T* p = std::exchange(m_ptr, nullptr)) g_object_unref(p);
  }
  [[nodiscard]] T* get() const { return m_ptr; }
  [[nodiscard]] T* operator->() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }

 private:
  T* m_ptr = nullptr;
};

// Watches a GObject without keeping it alive; `lock` gives a strong reference while it lives.
template <typename T>
class GWeakPtr {
 public:
  explicit GWeakPtr(T* ptr = nullptr) { g_weak_ref_init(&m_ref, ptr); }
  GWeakPtr(const GWeakPtr&) = delete;
  GWeakPtr& operator=(const GWeakPtr&) = delete;
  ~GWeakPtr() { g_weak_ref_clear(&m_ref); }

  [[nodiscard]] GObjectPtr<T> lock() const {
    return GObjectPtr<T>::adopt(static_cast<T*>(g_weak_ref_get(const_cast<GWeakRef*>(&m_ref))));
  }

 private:
  GWeakRef m_ref;
};

// Owns a boxed or plain GLib value released by `Free` (`GOwned<GUri, g_uri_unref>`).
template <auto Free>
struct FreeWith {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
template <typename T, auto Free>
using GOwned = std::unique_ptr<T, FreeWith<Free>>;

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
// A string GLib allocated.
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct GStrvDeleter {
  void operator()(gchar** p) const { g_strfreev(p); }
};
using GStrvPtr = std::unique_ptr<gchar*, GStrvDeleter>;

struct GErrorDeleter {
  void operator()(GError* p) const { g_error_free(p); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

struct GBytesDeleter {
  void operator()(GBytes* p) const { g_bytes_unref(p); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

// The text of a GError, or `fallback` when there is none.
[[nodiscard]] inline std::string error_text(const GError* error,
                                            const char* fallback = "unknown error") {
  return error && error->message ? std::string(error->message) : std::string(fallback);
}

// A C string GLib handed out, or "" for none.
[[nodiscard]] inline std::string to_string(const char* text) {
  return text ? std::string(text) : std::string();
}

}  // namespace arvel::runtime::gtk
