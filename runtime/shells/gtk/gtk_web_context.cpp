/*
 * Wraps one WebKit web context and routes what it raises back to the right web view. `create`
 * builds the context, over a website data manager rooted at the data directory when there is one,
 * and connects to its download and automation signals. Web views register in a shared `Registry`
 * keyed by their `WebKitWebView`. Scheme requests, downloads and the automation session's
 * create-web-view request all find their web view there. Scheme callbacks reach the registry only
 * weakly, through a `SchemeTarget` that WebKit owns, so a request that arrives after the context
 * is gone is failed without touching freed state.
 */
#include "runtime/shells/gtk/gtk_web_context.h"

#include "runtime/shells/gtk/gtk_native_webview.h"
#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/page_body_route.h"
#include "utils/log.h"

namespace arvel::runtime::gtk {
namespace {

// What a scheme registration dispatches with; WebKit owns it for the life of the context.
struct SchemeTarget {
  // Weak, so that the registration, which WebKit keeps for the life of the context, does not keep
  // the registry alive. When the lock fails, no web view can answer the request.
  std::weak_ptr<GtkWebContext::Registry> registry;
  // Passed on to the web view, so one handler serves every scheme this context registered.
  std::string scheme;
};

// Fails a request with `G_IO_ERROR_NOT_FOUND`; the `GErrorPtr` releases the error when this
// returns.
void finish_with_error(WebKitURISchemeRequest* request, const char* text) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* target = static_cast<const SchemeTarget*>(data);
  // Null once the context, and the registry with it, has been destroyed; the request is then
  // failed below.
  const auto registry = target->registry.lock();
  GtkNativeWebview* webview =
      registry ? registry->find(webkit_uri_scheme_request_get_web_view(request)) : nullptr;
  // A view that is not in the registry also lands here, such as one already passed to
  // `remove_webview` or one added to another context.
  if (!webview) {
    finish_with_error(request, "no web view serves this request");
    return;
  }
  webview->handle_scheme_request(target->scheme, request);
}

}  // namespace

// Returns null for views never added or already removed.
GtkNativeWebview* GtkWebContext::Registry::find(WebKitWebView* view) const {
  const auto it = webviews.find(view);
  return it == webviews.end() ? nullptr : it->second;
}

std::shared_ptr<GtkWebContext> GtkWebContext::create(std::shared_ptr<EventQueue> events,
                                                     std::optional<std::string> data_directory,
                                                     bool automation) {
  assert_main_thread("GtkWebContext::create");
  // `MainThreadDeleter` lets the last `shared_ptr` be dropped on any thread while the context is
  // still destroyed on the main thread.
  return std::shared_ptr<GtkWebContext>(
      new GtkWebContext(std::move(events), std::move(data_directory), automation),
      MainThreadDeleter{});
}

GtkWebContext::GtkWebContext(std::shared_ptr<EventQueue> events,
                             std::optional<std::string> data_directory, bool automation)
    : m_events(std::move(events)),
      m_data_directory(std::move(data_directory)),
      m_automation(automation) {
  // With directory D, site data goes under D, the cache under D/cache and cookies into
  // D/cookies.sqlite. Without a directory, WebKit uses its own locations.
  if (m_data_directory) {
    const GCharPtr cache(g_build_filename(m_data_directory->c_str(), "cache", nullptr));
    auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(
        webkit_website_data_manager_new("base-data-directory", m_data_directory->c_str(),
                                        "base-cache-directory", cache.get(), nullptr));
    // Cookies are kept in memory unless given a file: the directory keeps them too.
    const GCharPtr cookies(g_build_filename(m_data_directory->c_str(), "cookies.sqlite", nullptr));
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(manager.get()), cookies.get(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    m_context = GObjectPtr<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(manager.get()));
  } else {
    m_context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new());
  }
  // Before any web process starts: large raw answers reach pages through it.
  webkit_web_context_set_web_extensions_directory(m_context.get(),
                                                  page_extension_directory().c_str());
  // The handler receives `this` and finds the download's web view through the registry.
  m_connections.emplace_back(m_context.get(), "download-started", G_CALLBACK(on_download_started),
                             this);
  if (m_automation) {
    // `automation-started` is connected only when automation is allowed, so `m_session` stays
    // empty otherwise.
    webkit_web_context_set_automation_allowed(m_context.get(), TRUE);
    m_connections.emplace_back(m_context.get(), "automation-started",
                               G_CALLBACK(on_automation_started), this);
  }
}

GtkWebContext::~GtkWebContext() = default;

void GtkWebContext::ensure_scheme(const std::string& scheme) {
  assert_main_thread("GtkWebContext::ensure_scheme");
  // `insert` reports false for a scheme already registered, so a repeated call returns here and
  // WebKit is never asked to register the same scheme twice.
  if (!m_schemes.insert(scheme).second) return;
  // Each registration gets its own `SchemeTarget` holding a weak registry and the scheme name. The
  // lambda is WebKit's destroy notify for it.
  webkit_web_context_register_uri_scheme(
      m_context.get(), scheme.c_str(), on_scheme_request, new SchemeTarget{m_registry, scheme},
      [](gpointer data) { delete static_cast<SchemeTarget*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void GtkWebContext::add_webview(WebKitWebView* view, GtkNativeWebview* webview) {
  // Overwrites any earlier entry for the same WebKit view.
  m_registry->webviews[view] = webview;
}

void GtkWebContext::remove_webview(WebKitWebView* view) {
  m_registry->webviews.erase(view);
  // Clearing the automation view lets `set_automation_webview` accept the next view offered.
  if (m_registry->automation_view == view) m_registry->automation_view = nullptr;
}

void GtkWebContext::set_automation_webview(WebKitWebView* view) {
  // The first one made is the program's main web view; later ones do not replace it.
  if (!m_registry->automation_view) m_registry->automation_view = view;
}

bool GtkWebContext::is_automation_webview(WebKitWebView* view) const {
  // A null view never matches, even while no automation view is set.
  return view && m_registry->automation_view == view;
}

void GtkWebContext::on_download_started(WebKitWebContext*, WebKitDownload* download,
                                        gpointer self) {
  auto* context = static_cast<GtkWebContext*>(self);
  // A download with no web view, or with one not in the registry, gets no handling here.
  if (GtkNativeWebview* webview =
          context->m_registry->find(webkit_download_get_web_view(download))) {
    webview->handle_download(download);
  }
}

void GtkWebContext::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                          gpointer self) {
  auto* context = static_cast<GtkWebContext*>(self);
  log::debug(k_log_target, "automation session {} started",
             to_string(webkit_automation_session_get_id(session)));
  const GOwned<WebKitApplicationInfo, webkit_application_info_unref> info(
      webkit_application_info_new());
  // `g_get_prgname` returns null when no program name was set, hence the fixed fallback.
  webkit_application_info_set_name(info.get(), g_get_prgname() ? g_get_prgname() : "arvel");
  webkit_application_info_set_version(info.get(), 0, 1, 0);
  webkit_automation_session_set_application_info(session, info.get());

  // Holding a reference keeps the session alive alongside the context. Both session signals get
  // the context as their data, as the context signals do.
  context->m_session = GObjectPtr<WebKitAutomationSession>::ref(session);
  context->m_connections.emplace_back(session, "create-web-view", G_CALLBACK(on_create_web_view),
                                      context);
  context->m_connections.emplace_back(session, "will-close", G_CALLBACK(on_session_will_close),
                                      context);
}

WebKitWebView* GtkWebContext::on_create_web_view(WebKitAutomationSession*, gpointer self) {
  // The session drives the web view made for it; it gets no other.
  return static_cast<GtkWebContext*>(self)->m_registry->automation_view;
}

void GtkWebContext::on_session_will_close(WebKitAutomationSession*, gpointer self) {
  // The session is over: the program ends cleanly.
  static_cast<GtkWebContext*>(self)->m_events->request_exit(0);
}

}  // namespace arvel::runtime::gtk
