/*
 * Implements the platform web engine on WebKitGTK: it reports the library version, makes web
 * contexts and web views, and manages data stores, each a directory under a root set with
 * `set_data_store_root`. Contexts made for a data directory are remembered weakly under that
 * directory, which is how `remove_data_store` tells a store still in use from one it may delete.
 * Each data-store operation reports through its `done` callback before the method returns.
 */
#include "runtime/shells/gtk/gtk_web_engine.h"

#include <webkit2/webkit2.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "runtime/platform/data_store.h"
#include "runtime/shells/gtk/gtk_native_webview.h"
#include "runtime/shells/gtk/gtk_native_window.h"
#include "runtime/shells/gtk/gtk_web_context.h"
#include "runtime/shells/gtk/main_thread.h"

namespace arvel::runtime::gtk {

std::optional<std::string> GtkWebEngine::version() {
  // Major, minor and micro joined by dots; on this engine the optional is never empty.
  return fmt::format("{}.{}.{}", webkit_get_major_version(), webkit_get_minor_version(),
                     webkit_get_micro_version());
}

std::shared_ptr<platform::NativeWebContext> GtkWebEngine::create_web_context(
    const std::optional<std::string>& data_directory, bool automation) {
  assert_main_thread("GtkWebEngine::create_web_context");
  auto context = GtkWebContext::create(m_events, data_directory, automation);
  // Contexts without a data directory are not tracked, since no store can be tied to them.
  if (data_directory) {
    // Entries whose contexts are gone are dropped first, so the map does not keep growing. A
    // directory that is used again simply replaces its entry.
    std::erase_if(m_contexts, [](const auto& entry) { return entry.second.expired(); });
    m_contexts[*data_directory] = context;
  }
  return context;
}

std::expected<std::shared_ptr<platform::NativeWebview>, RuntimeError> GtkWebEngine::create_webview(
    platform::NativeWindow& window, platform::NativeWebContext& context,
    platform::WebviewAttributes attributes, platform::WebviewHandlers handlers, bool as_child) {
  assert_main_thread("GtkWebEngine::create_webview");
  // Both casts fail for objects from another shell, which are rejected here.
  auto* gtk_window = dynamic_cast<GtkNativeWindow*>(&window);
  auto* gtk_context = dynamic_cast<GtkWebContext*>(&context);
  if (!gtk_window || !gtk_context) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWebview,
                                        "the window or web context is not of this shell"));
  }
  // The web view keeps its context alive; `create_web_context` made it shared.
  auto webview = GtkNativeWebview::create(*gtk_window, gtk_context->shared_from_this(),
                                          std::move(attributes), std::move(handlers), as_child);
  if (!webview) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWebview, webview.error()));
  }
  // Converts the concrete web view to the platform interface type.
  return std::shared_ptr<platform::NativeWebview>(std::move(*webview));
}

void GtkWebEngine::set_data_store_root(std::string directory) {
  assert_main_thread("GtkWebEngine::set_data_store_root");
  m_data_store_root = std::move(directory);
}

std::optional<std::string> GtkWebEngine::data_store_directory(
    const platform::DataStoreIdentifier& id) const {
  // With no root there are no stores, so there is no path to give.
  if (!m_data_store_root) return std::nullopt;
  // The name is made of hexadecimal digits and dashes only: it cannot leave the root.
  return (std::filesystem::path(*m_data_store_root) / platform::data_store_name(id)).string();
}

void GtkWebEngine::fetch_data_store_identifiers(
    std::function<void(std::expected<std::vector<platform::DataStoreIdentifier>, std::string>)>
        done) {
  assert_main_thread("GtkWebEngine::fetch_data_store_identifiers");
  std::vector<platform::DataStoreIdentifier> ids;
  std::error_code error;
  // A missing root, or a root that is not a directory, yields an empty list rather than an error.
  if (!m_data_store_root || !std::filesystem::is_directory(*m_data_store_root, error)) {
    done(std::move(ids));  // no store made yet
    return;
  }
  // Iteration errors are stored in `error`, which also ends the loop; they are reported after it.
  for (const auto& entry : std::filesystem::directory_iterator(*m_data_store_root, error)) {
    if (!entry.is_directory(error)) continue;
    // Only subdirectories whose names parse as store identifiers are listed; everything else is
    // skipped.
    if (auto id = platform::parse_data_store_name(entry.path().filename().string())) {
      ids.push_back(*id);
    }
  }
  if (error) {
    done(std::unexpected(fmt::format("cannot read {}: {}", *m_data_store_root, error.message())));
    return;
  }
  // Sorted, so the result does not depend on the order in which the directory lists its entries.
  std::ranges::sort(ids);
  done(std::move(ids));
}

void GtkWebEngine::remove_data_store(const platform::DataStoreIdentifier& id,
                                     std::function<void(std::expected<void, std::string>)> done) {
  assert_main_thread("GtkWebEngine::remove_data_store");
  const auto directory = data_store_directory(id);
  const std::string name = platform::data_store_name(id);
  std::error_code error;
  // A store never made, or any store asked for before a root is set, is reported as unknown.
  if (!directory || !std::filesystem::is_directory(*directory, error)) {
    done(std::unexpected(fmt::format("no data store has the identifier {}", name)));
    return;
  }
  // A live context on this directory means a web view may still use it. An expired entry does not
  // block removal.
  if (auto it = m_contexts.find(*directory); it != m_contexts.end() && !it->second.expired()) {
    done(std::unexpected(fmt::format("the data store {} is in use by a web view", name)));
    return;
  }
  // Deletes the whole directory tree of the store.
  std::filesystem::remove_all(*directory, error);
  if (error) {
    done(std::unexpected(fmt::format("cannot remove {}: {}", *directory, error.message())));
    return;
  }
  done({});
}

}  // namespace arvel::runtime::gtk
