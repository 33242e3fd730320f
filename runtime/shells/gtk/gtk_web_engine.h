#pragma once

#include <memory>

#include "runtime/platform/web_engine.h"
#include "runtime/shells/gtk/event_queue.h"

namespace arvel::runtime::gtk {

// WebKitGTK: web views, their web contexts, and (none of) the identified data stores.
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
  void fetch_data_store_identifiers(
      std::function<void(std::expected<std::vector<platform::DataStoreIdentifier>, std::string>)>
          done) override;
  void remove_data_store(const platform::DataStoreIdentifier& id,
                         std::function<void(std::expected<void, std::string>)> done) override;

 private:
  std::shared_ptr<EventQueue> m_events;
};

}  // namespace arvel::runtime::gtk
