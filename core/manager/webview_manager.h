#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/app/plugin.h"
#include "core/manager/label_registry.h"
#include "core/webview/webview.h"

namespace arvel {

// A protocol the application registers for a URL scheme, served in every web view prepared after.
using UriSchemeProtocol = std::function<void(const AppHandle& app, const std::string& webview_label,
                                             runtime::platform::HttpRequest request,
                                             std::unique_ptr<runtime::platform::Responder> responder)>;

// Called for every page load of a registered web view, before the plugins' hooks.
using PageLoadHandler = std::function<void(const Webview&, const PageLoadPayload&)>;

// Label to web view, the application's URL scheme protocols and what web-view preparation needs.
// Lock order: taken alone, or after nothing but the runtime authority; the web listener table
// may be taken while this is held.
class WebviewManager : public LabelRegistry<Webview> {
 public:
  explicit WebviewManager(std::string invoke_key) : m_invoke_key(std::move(invoke_key)) {}

  [[nodiscard]] const std::string& invoke_key() const { return m_invoke_key; }

  // Registering a scheme again replaces the earlier protocol.
  void register_uri_scheme_protocol(const std::string& scheme, UriSchemeProtocol protocol);
  [[nodiscard]] std::map<std::string, UriSchemeProtocol> uri_scheme_protocols() const;
  [[nodiscard]] bool has_uri_scheme_protocol(std::string_view scheme) const;

  void set_on_page_load(PageLoadHandler handler) { m_on_page_load = std::move(handler); }
  [[nodiscard]] const PageLoadHandler& on_page_load() const { return m_on_page_load; }

 private:
  std::string m_invoke_key;
  mutable std::mutex m_protocols_mutex;
  std::map<std::string, UriSchemeProtocol> m_protocols;
  PageLoadHandler m_on_page_load;
};

}  // namespace arvel
