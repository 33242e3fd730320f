/*
 * Turns a builder's label, URL, attributes and handlers into a pending web view. It checks the
 * label, chooses the URL and origin, assembles the initialization scripts, installs the URI-scheme
 * protocols and the IPC channel, creates the data directory, and wraps every handler the
 * application gave. The wrapped handlers look the web view up by label at call time, since it is
 * registered only later, in `attach_webview`. Exceptions from application handlers are caught and
 * logged and replaced by a fallback answer. `attach_webview` wraps the created web view, forwards
 * its events, registers it and announces it.
 */
#include "core/webview/webview_builder.h"

#include <sys/stat.h>

#include <exception>
#include <filesystem>
#include <system_error>

#include "core/event/builtin_events.h"
#include "core/ipc/ipc_protocol.h"
#include "core/manager/app_manager.h"
#include "core/manager/webview_manager.h"
#include "core/protocol/webview_url.h"
#include "core/scripts/script_assembly.h"
#include "utils/guard_user_call.h"
#include "utils/log.h"
#include "utils/try.h"

namespace arvel {
namespace {

using runtime::platform::HttpRequest;
using runtime::platform::HttpResponse;
using runtime::platform::Responder;

constexpr std::string_view k_target = "arvel::webview";

// Runs a handler the application gave; an exception it throws is logged and gives `fallback`, so
// that it never reaches the web view's own (C) callback frames.
template <typename R, typename F>
R run_handler(std::string_view handler, R fallback, F&& call) {
  try {
    // Any exception, standard or not, is logged with the handler's name and answered with
    // `fallback`; only a standard one has a message to log.
    return std::forward<F>(call)();
  } catch (const std::exception& e) {
    log::error(k_target, "the {} handler failed: {}", handler, e.what());
  } catch (...) {
    log::error(k_target, "the {} handler failed", handler);
  }
  return fallback;
}

// Creates a missing data directory with its parents (mode 0777 before the umask).
Result<void> ensure_data_directory(const std::string& path) {
  // When `status` reports no error the path counts as present, whatever its type; otherwise
  // creation is attempted and its failure becomes an Io error.
  std::error_code ec;
  (void)std::filesystem::status(path, ec);
  if (!ec) return {};
  std::filesystem::create_directories(path, ec);
  if (ec) return std::unexpected(error::Io{ec.message()});
  return {};
}

}  // namespace

WebviewBuilder::WebviewBuilder(std::string label, config::WebviewUrl url)
    : m_label(std::move(label)), m_url(std::move(url)) {}

WebviewBuilder WebviewBuilder::from_config(const config::WindowConfig& config) {
  WebviewBuilder builder(config.label, config.url);
  builder.m_attributes = runtime::WebviewAttributes::from_config(config);
  return builder;
}

WebviewBuilder& WebviewBuilder::on_navigation(std::function<bool(const Url&)> handler) {
  m_navigation_handler = std::move(handler);
  return *this;
}

WebviewBuilder& WebviewBuilder::on_page_load(
    std::function<void(const Webview&, const PageLoadPayload&)> handler) {
  m_page_load_handler = std::move(handler);
  return *this;
}

WebviewBuilder& WebviewBuilder::on_web_resource_request(WebResourceRequestHandler handler) {
  m_web_resource_request_handler = std::move(handler);
  return *this;
}

WebviewBuilder& WebviewBuilder::on_new_window(NewWindowHandler handler) {
  m_new_window_handler = std::move(handler);
  return *this;
}

WebviewBuilder& WebviewBuilder::on_download(DownloadHandler handler) {
  m_download_handler = std::move(handler);
  return *this;
}

WebviewBuilder& WebviewBuilder::on_document_title_changed(DocumentTitleChangedHandler handler) {
  m_document_title_changed_handler = std::move(handler);
  return *this;
}

WebviewBuilder& WebviewBuilder::auto_resize() {
  m_attributes.auto_resize = true;
  return *this;
}

WebviewBuilder& WebviewBuilder::bounds(runtime::Rect bounds) {
  m_attributes.bounds = bounds;
  return *this;
}

Result<runtime::PendingWebview> WebviewBuilder::into_pending_webview(
    const AppHandle& app, const std::string& window_label) {
  AppManager& manager = app.manager();
  // The pending web view is created before the label check, so attribute errors are reported
  // first; a label already registered then fails with WebviewLabelAlreadyExists.
  auto created = ARVEL_TRY(runtime::PendingWebview::create(m_attributes, m_label));
  runtime::PendingWebview pending = std::move(created);
  if (manager.webviews().contains(m_label)) {
    return std::unexpected(error::WebviewLabelAlreadyExists{m_label});
  }

  // The URL the web view loads, and the origin its app-content answers allow.
  auto url = ARVEL_TRY(protocol::choose_webview_url(m_url, protocol::base_url(manager.config())));
  pending.attributes.url = url.as_str();
  const std::string origin = protocol::window_origin(url);

  // The page scripts: the bridge first, then the plugins', then the web view's own.
  scripts::AssemblyInput input;
  input.window_label = window_label;
  input.webview_label = m_label;
  input.invoke_script = manager.invoke_script();
  input.freeze_prototype = manager.config().app.security.freeze_prototype;
  input.pattern = {{"pattern", "brownfield"}};
  input.use_https_scheme = pending.attributes.use_https_scheme;
  input.invoke_key = manager.webviews().invoke_key();
  input.plugin_scripts = manager.plugins().initialization_scripts();
  input.plugin_global_api_scripts = manager.plugin_global_api_scripts();
  // The web view's own scripts are moved out of the attributes and written back as the assembled
  // list, so the attribute holds every script afterwards.
  input.webview_scripts = std::move(pending.attributes.initialization_scripts);
  input.zoom_hotkeys_enabled = pending.attributes.zoom_hotkeys_enabled;
  auto scripts = scripts::assemble_initialization_scripts(input);
  // An assembly failure carries the JSON serialization text and becomes a Json error.
  if (!scripts) return std::unexpected(error::Json{std::move(scripts.error())});
  pending.attributes.initialization_scripts = std::move(*scripts);

  // Protocols: the application's own, then app content and IPC unless the application took
  // those schemes.
  for (auto& [scheme, protocol] : manager.webviews().uri_scheme_protocols()) {
    // Each application protocol is wrapped so that a thrown exception is logged rather than
    // propagated; the `true` fallback is discarded.
    pending.uri_scheme_protocols[scheme] = [app, protocol](const std::string& label,
                                                           HttpRequest request,
                                                           std::unique_ptr<Responder> responder) {
      // A responder the protocol dropped unanswered ends the request with an error.
      run_handler("URI scheme protocol", true, [&] {
        protocol(app, label, std::move(request), std::move(responder));
        return true;
      });
    };
  }
  // Installed only when the application registered no protocol for this scheme.
  if (!pending.uri_scheme_protocols.contains("arvel")) {
    const auto manager_ptr = app.manager_ptr();
    // Captures the manager pointer, the origin and the web-resource handler, which is moved out of
    // the builder; without a handler, null is passed to `serve_app_content`.
    pending.uri_scheme_protocols["arvel"] =
        [manager_ptr, origin, handler = std::move(m_web_resource_request_handler)](
            const std::string&, HttpRequest request, std::unique_ptr<Responder> responder) {
          responder->respond(protocol::serve_app_content(request, manager_ptr->assets(),
                                                         manager_ptr->config(), origin,
                                                         handler ? &handler : nullptr));
        };
  }
  // The command bridge: the "ipc" scheme and the message channel.
  if (!pending.uri_scheme_protocols.contains("ipc")) {
    pending.uri_scheme_protocols["ipc"] = ipc_protocol_handler(app);
  }
  // The message channel is installed whoever owns the "ipc" scheme.
  pending.ipc_handler = message_channel_handler(app);

  // A data directory is created only when one is given, and a creation failure aborts the build.
  if (pending.attributes.data_directory) {
    if (auto made = ensure_data_directory(*pending.attributes.data_directory); !made) {
      return std::unexpected(made.error());
    }
  }

  // Navigation gate: the creator's handler, then (once the web view is registered) every
  // plugin's hook.
  const std::string label = m_label;
  pending.navigation_handler = [app, label, creator = m_navigation_handler](const Url& url) {
    // A creator that refuses ends the check; a web view that is not registered yet is allowed
    // without asking the plugins.
    if (creator && !creator(url)) return false;
    auto webview = app.get_webview(label);
    if (!webview) return true;
    return app.manager().plugins().on_navigation(*webview, url);
  };
  // Page-load hook: the application's handler, the plugins', then the creator's.
  pending.on_page_load_handler = [app, label, creator = m_page_load_handler](
                                     const Url& url, runtime::platform::PageLoadEvent event) {
    auto webview = app.get_webview(label);
    // Events for an unregistered web view are dropped, so none of the handlers sees them.
    if (!webview) return;
    const PageLoadPayload payload{url, event};
    // Each is guarded on its own, so that one that throws does not keep the event from the rest.
    if (const auto& handler = app.manager().webviews().on_page_load()) {
      (void)guard_user_call("the application's page-load handler",
                            [&] { handler(*webview, payload); });
    }
    app.manager().plugins().on_page_load(*webview, payload);
    if (creator) {
      (void)guard_user_call("the web view's page-load handler",
                            [&] { creator(*webview, payload); });
    }
  };
  // The application's handlers, each given the registered web view (the new-window handler
  // needs none).
  if (m_new_window_handler) {
    pending.new_window_handler = [handler = m_new_window_handler](const Url& url) {
      const NewWindowResponse answer =
          run_handler("new-window", NewWindowResponse::deny(), [&] { return handler(url); });
      switch (answer.kind) {
        case NewWindowResponse::Kind::Allow:
          return runtime::NewWindowResponse{runtime::NewWindowResponse::Kind::Allow};
        case NewWindowResponse::Kind::Create:
          // Create needs a window; without one it falls through to the deny below.
          if (answer.window) {
            return runtime::NewWindowResponse{runtime::NewWindowResponse::Kind::Create,
                                              answer.window->id()};
          }
          break;
        case NewWindowResponse::Kind::Deny:
          break;
      }
      return runtime::NewWindowResponse{runtime::NewWindowResponse::Kind::Deny};
    };
  }
  if (m_download_handler) {
    pending.download_handler = [app, label,
                                handler = m_download_handler](runtime::DownloadEvent event) {
      auto webview = app.get_webview(label);
      // A download for an unregistered web view, or one whose handler throws, is answered with
      // false.
      if (!webview) return false;
      return run_handler("download", false, [&] { return handler(*webview, std::move(event)); });
    };
  }
  if (m_document_title_changed_handler) {
    pending.document_title_changed_handler =
        [app, label, handler = m_document_title_changed_handler](const std::string& title) {
          auto webview = app.get_webview(label);
          if (!webview) return;
          // The boolean only fits the shape of `run_handler`, and the result is dropped.
          run_handler("document-title-changed", true, [&] {
            handler(*webview, title);
            return true;
          });
        };
  }
  return pending;
}

Webview attach_webview(const Window& window, runtime::DetachedWebview detached,
                       bool use_https_scheme) {
  Webview webview(window, std::move(detached), use_https_scheme);
  // Events are forwarded before the web view is registered; then the plugins are told about it,
  // and then webview-created is emitted.
  forward_webview_events(webview);
  AppManager& manager = window.app_handle().manager();
  manager.webviews().insert(webview);
  manager.plugins().webview_created(webview);
  // A failed announcement is only logged; the web view stays registered and is still returned.
  if (auto announced = announce_webview_created(manager, webview.label()); !announced) {
    log::error("arvel::manager", "failed to emit webview-created: {}", announced.error().message());
  }
  return webview;
}

}  // namespace arvel
