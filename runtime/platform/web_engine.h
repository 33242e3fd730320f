#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/platform/native_webview.h"
#include "runtime/platform/native_window.h"
#include "runtime/platform/types.h"

namespace arvel::runtime::platform {

// The web engine: web views, the web contexts that hold their website data, and the data
// stores. Main thread only.
class WebEngine {
 public:
  virtual ~WebEngine() = default;

  // The engine's version, when it is installed.
  [[nodiscard]] virtual std::optional<std::string> version() = 0;

  // A web context holds the website data of the web views that share a data directory.
  [[nodiscard]] virtual std::shared_ptr<NativeWebContext> create_web_context(
      const std::optional<std::string>& data_directory, bool automation) = 0;
  // Builds a web view into `window`: as its content (filling the content area) or, when
  // `as_child`, as a child at `attributes.bounds`.
  [[nodiscard]] virtual std::expected<std::shared_ptr<NativeWebview>, RuntimeError> create_webview(
      NativeWindow& window, NativeWebContext& context, WebviewAttributes attributes,
      WebviewHandlers handlers, bool as_child) = 0;

  // Website data stores by identifier. Each has a directory of its own under `directory`
  // (data_store.h names it), which a web context of that directory uses. Set at start-up, before
  // any web view is made.
  virtual void set_data_store_root(std::string directory) = 0;
  // The data directory of store `id`; nothing while no root is set.
  [[nodiscard]] virtual std::optional<std::string> data_store_directory(
      const DataStoreIdentifier& id) const = 0;
  // The stores that exist, and removal of one that no web view uses. The callbacks run on the
  // main thread, possibly later. A failure carries the shell's text.
  virtual void fetch_data_store_identifiers(
      std::function<void(std::expected<std::vector<DataStoreIdentifier>, std::string>)> done) = 0;
  virtual void remove_data_store(const DataStoreIdentifier& id,
                                 std::function<void(std::expected<void, std::string>)> done) = 0;
};

}  // namespace arvel::runtime::platform
