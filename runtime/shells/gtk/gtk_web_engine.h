#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/platform/web_engine.h"
#include "runtime/shells/gtk/event_queue.h"

namespace arvel::runtime::gtk {

class GtkWebContext;

// WebKitGTK: web views, their web contexts, and the identified data stores: one website data
// directory each under the stores' root.
class GtkWebEngine final : public platform::WebEngine {
 public:
  explicit GtkWebEngine(std::shared_ptr<EventQueue> events) : m_events(std::move(events)) {}

  [[nodiscard]] std::optional<std::string> version() override;
  [[nodiscard]] std::shared_ptr<platform::NativeWebContext> create_web_context(
      const std::optional<std::string>& data_directory, bool automation) override;
  [[nodiscard]] std::expected<std::shared_ptr<platform::NativeWebview>, RuntimeError>
  create_webview(platform::NativeWindow& window, platform::NativeWebContext& context,
                 platform::WebviewAttributes attributes, platform::WebviewHandlers handlers,
                 bool as_child) override;
  void set_data_store_root(std::string directory) override;
  [[nodiscard]] std::optional<std::string> data_store_directory(
      const platform::DataStoreIdentifier& id) const override;
  void fetch_data_store_identifiers(
      std::function<void(std::expected<std::vector<platform::DataStoreIdentifier>, std::string>)>
          done) override;
  void remove_data_store(const platform::DataStoreIdentifier& id,
                         std::function<void(std::expected<void, std::string>)> done) override;

 private:
  std::shared_ptr<EventQueue> m_events;
  std::optional<std::string> m_data_store_root;
  // The contexts made, by data directory: a store whose context lives is in use.
  std::map<std::string, std::weak_ptr<GtkWebContext>> m_contexts;
};

}  // namespace arvel::runtime::gtk
