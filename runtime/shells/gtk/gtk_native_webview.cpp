/*
 * Wraps one WebKit web view placed in a window's overlay content area, and turns its engine
 * signals into calls on the platform handlers. `create` constructs the object and then `build`
 * sets up scripts, settings, data manager and placement, connects signals and starts the first
 * load. Page messages arrive through an isolated-world relay, and scheme requests and the page's
 * call socket both end in `dispatch_request`, which picks a handler by scheme. The `destroy`
 * signal sets `m_destroyed`, after which every operation returns an error through `check_alive`.
 * All public operations assert that they run on the main thread.
 */
#include "runtime/shells/gtk/gtk_native_webview.h"

#include <gio/gunixfdlist.h>

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "runtime/shells/gtk/child_placement.h"
#include "runtime/shells/gtk/cookie_jar.h"
#include "runtime/shells/gtk/download_tracker.h"
#include "runtime/shells/gtk/log_target.h"
#include "runtime/shells/gtk/main_thread.h"
#include "runtime/shells/gtk/page_body_route.h"
#include "runtime/shells/gtk/uri_scheme_responder.h"
#include "utils/log.h"
#include "utils/try.h"

namespace arvel::runtime::gtk {
namespace {

// The error every guarded operation returns once the view has been destroyed, or when no view was
// ever built.
constexpr const char* k_destroyed = "the web view has been destroyed";

// The message channel pages use: `window.ipc.postMessage(text)`, in the top frame only. It hands
// the text by a synchronous DOM event to the relay below; a value that is not a string goes as
// its JSON text.
constexpr const char* k_ipc_script = R"((() => {
  const dispatch = EventTarget.prototype.dispatchEvent;
  const Message = CustomEvent;
  const stringify = JSON.stringify;
  const target = document;
  window.ipc = Object.freeze({
    postMessage: (s) => {
      const detail = typeof s === 'string' ? s : stringify(s);
      dispatch.call(target, new Message('__arvel_ipc__', { detail }));
    },
  });
})();)";

// The relay runs in a script world of its own, which the page's scripts cannot reach, and the
// message handler exists in that world only. It posts each text with the URL of its own
// document, so a message names the document that sent it: the web view's URL may already name
// the next page while the old one still runs, and frames have no relay.
constexpr const char* k_ipc_world = "arvel-ipc";
// Page scripts can dispatch this event name themselves, so the relay checks again that the detail
// is a string. It posts a two-item array that `on_script_message` unpacks in the same order.
constexpr const char* k_ipc_relay_script = R"((() => {
  const handler = window.webkit.messageHandlers.ipc;
  document.addEventListener('__arvel_ipc__', (event) => {
    if (typeof event.detail === 'string') handler.postMessage([location.href, event.detail]);
  });
})();)";

// Scales each 0–255 channel to GDK's 0.0–1.0 range: 255 gives 1.0 and 128 gives about 0.502.
GdkRGBA to_gdk(const platform::Rgba& c) {
  return {c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
}

// `world` names an isolated script world; null is the page's own.
void add_user_script(WebKitUserContentManager* manager, const std::string& source,
                     bool main_frame_only, const char* world = nullptr) {
  // Every script is injected at document start; only the frame set depends on `main_frame_only`.
  const WebKitUserContentInjectedFrames frames = main_frame_only
                                                     ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                     : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
  // A non-null `world` selects the world-scoped constructor. The local reference is unreffed when
  // `script` leaves scope.
  const GOwned<WebKitUserScript, webkit_user_script_unref> script(
      world
          ? webkit_user_script_new_for_world(source.c_str(), frames,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                             nullptr, nullptr)
          : webkit_user_script_new(source.c_str(), frames,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

// The text of a string JS value; nothing for any other value.
std::optional<std::string> string_of(JSCValue* value) {
  // A null value, a non-string value, or a string conversion that yields null all give nothing.
  if (!value || !jsc_value_is_string(value)) return std::nullopt;
  const GCharPtr text(jsc_value_to_string(value));
  return text ? std::optional<std::string>(text.get()) : std::nullopt;
}

// Maps attributes onto WebKit settings, inverting where the names are opposite:
// `javascript_disabled` true turns JavaScript off, and `autoplay` true drops the user-gesture
// requirement. The user agent is only set when one is given, otherwise the engine's default stays.
void apply_settings(WebKitSettings* settings, const platform::WebviewAttributes& attributes) {
  if (attributes.user_agent)
    webkit_settings_set_user_agent(settings, attributes.user_agent->c_str());
  webkit_settings_set_enable_developer_extras(settings, attributes.devtools);
  webkit_settings_set_enable_javascript(settings, !attributes.javascript_disabled);
  webkit_settings_set_media_playback_requires_user_gesture(settings, !attributes.autoplay);
  webkit_settings_set_javascript_can_access_clipboard(settings, attributes.clipboard);
  webkit_settings_set_enable_back_forward_navigation_gestures(
      settings, attributes.back_forward_navigation_gestures);
  // Zoom hot keys are a page script of the framework: nothing to set here.
  // Link previews (a long press on a link) do not exist in this engine: `allowLinkPreview` off is
  // what it does anyway, on has nothing to turn on.
}

// The configuration keys WebKitGTK has no setting for, each named in one warning.
void report_unapplied(const platform::WebviewAttributes& attributes) {
  using Policy = config::BackgroundThrottlingPolicy;
  // WebKit throttles the timers and rendering of hidden pages and offers no other policy.
  if (attributes.background_throttling && *attributes.background_throttling != Policy::Throttle) {
    // Only a policy other than `Throttle` reaches here; the names table is indexed by the enum's
    // value.
    log::warn(k_log_target,
              "backgroundThrottling: WebKitGTK always throttles hidden pages; \"{}\" is not "
              "applied",
              config::k_background_throttling_names[static_cast<std::size_t>(
                  *attributes.background_throttling)]);
  }
  // Both warnings are issued each time a web view is built with these keys set.
  if (attributes.additional_browser_args) {
    log::warn(k_log_target,
              "additionalBrowserArgs: WebKitGTK takes no browser arguments; \"{}\" is ignored",
              *attributes.additional_browser_args);
  }
}

void apply_proxy(WebKitWebsiteDataManager* manager, const platform::ProxyEndpoint& proxy) {
  const char* scheme = proxy.kind == platform::ProxyEndpoint::Kind::Http ? "http" : "socks5";
  const std::string uri = proxy.port.empty()
                              ? fmt::format("{}://{}", scheme, proxy.host)
                              : fmt::format("{}://{}:{}", scheme, proxy.host, proxy.port);
  const GOwned<WebKitNetworkProxySettings, webkit_network_proxy_settings_free> settings(
      webkit_network_proxy_settings_new(uri.c_str(), nullptr));
  webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                         settings.get());
}

// Yields an empty string when the decision has no action or the action no request. It is only
// called for navigation and new-window decisions, which are navigation policy decisions.
std::string decision_url(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  return request ? to_string(webkit_uri_request_get_uri(request)) : std::string();
}

}  // namespace

// Refuses a destroyed window before anything is made. `build` runs only after the shared pointer
// exists, because it registers `this` with the context and with signal handlers.
std::expected<std::shared_ptr<GtkNativeWebview>, std::string> GtkNativeWebview::create(
    GtkNativeWindow& window, std::shared_ptr<GtkWebContext> context,
    platform::WebviewAttributes attributes, platform::WebviewHandlers handlers, bool as_child) {
  assert_main_thread("GtkNativeWebview::create");
  if (window.is_destroyed()) return std::unexpected(std::string("the window has been destroyed"));
  std::shared_ptr<GtkNativeWebview> webview(
      new GtkNativeWebview(std::move(context), std::move(handlers)), MainThreadDeleter{});
  webview->build(window, std::move(attributes), as_child);
  return webview;
}

// Only stores the context and handlers; the view itself is made in `build`.
GtkNativeWebview::GtkNativeWebview(std::shared_ptr<GtkWebContext> context,
                                   platform::WebviewHandlers handlers)
    : m_context(std::move(context)), m_handlers(std::move(handlers)) {}

// Drag-drop and signal connections go first, so no callback can reach the object while it is being
// torn down. The widget is only destroyed here if its `destroy` signal has not already run.
GtkNativeWebview::~GtkNativeWebview() {
  m_drag_drop.reset();
  m_connections.clear();
  if (m_view) {
    m_context->remove_webview(m_view.get());
    // Dropping the web view takes it out of its window and ends its page.
    if (!m_destroyed) gtk_widget_destroy(GTK_WIDGET(m_view.get()));
  }
}

// The protocol map is moved out of `attributes` first, because the scheme loop further on reads
// `m_protocols` and `attributes` is consumed piecemeal.
void GtkNativeWebview::build(GtkNativeWindow& window, platform::WebviewAttributes attributes,
                             bool as_child) {
  m_protocols = std::move(attributes.custom_protocols);
  m_content_manager =
      GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The relay first, so that it listens before any script of the page can post.
  add_user_script(m_content_manager.get(), k_ipc_relay_script, true, k_ipc_world);
  // The page-world half of the channel comes next, then the caller's initialization scripts in the
  // order given.
  add_user_script(m_content_manager.get(), k_ipc_script, true);
  for (const auto& script : attributes.initialization_scripts) {
    add_user_script(m_content_manager.get(), script.source, script.for_main_frame_only);
  }

  auto settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  apply_settings(settings.get(), attributes);
  report_unapplied(attributes);

  // An incognito web view gets an ephemeral data manager of its own.
  m_view = GObjectPtr<WebKitWebView>::ref_sink(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", m_context->context(), "user-content-manager",
      m_content_manager.get(), "settings", settings.get(), "is-ephemeral",
      attributes.incognito ? TRUE : FALSE, "is-controlled-by-automation",
      attributes.controlled_by_automation ? TRUE : FALSE, nullptr)));
  // The context maps this view to `this` until the destructor removes it.
  WebKitWebView* view = m_view.get();
  m_context->add_webview(view, this);
  if (attributes.controlled_by_automation) m_context->set_automation_webview(view);

  // Each custom scheme is made known to the context before the first load, which happens at the
  // end of `build`.
  for (const auto& [scheme, handler] : m_protocols) m_context->ensure_scheme(scheme);
  if (attributes.proxy)
    apply_proxy(webkit_web_view_get_website_data_manager(view), *attributes.proxy);
  // `transparent` wins over `background_color`. With neither set, the engine's own background
  // stays, since `set_background_color` is not called.
  if (attributes.transparent) {
    set_background_color(platform::Rgba{0, 0, 0, 0});
  } else if (attributes.background_color) {
    set_background_color(attributes.background_color);
  }

  // Signals are connected before the first load, so the start of that load is reported too.
  connect_signals(attributes.controlled_by_automation);
  // The drag-drop controller exists only when the attribute is on and a handler is given.
  if (attributes.drag_drop && m_handlers.drag_drop) {
    m_drag_drop = std::make_unique<DragDropController>(GTK_WIDGET(view), m_handlers.drag_drop);
  }

  // When `as_child` is false the default placement is kept. A child converts its physical bounds
  // with the window's scale: at scale 2, bounds at (200,100) sized 800×600 become logical (100,50)
  // sized 400×300. Missing bounds give an empty `Rect`.
  ChildPlacement placement;
  if (as_child) {
    placement.fill = false;
    const double window_scale = window.scale_factor();
    const Rect bounds = attributes.bounds.value_or(Rect{});
    placement.position = bounds.position.to_logical(window_scale);
    placement.size = bounds.size.to_logical(window_scale);
  }
  // `m_placement` keeps the placement that `bounds` and `set_bounds` read and change later.
  m_placement = ChildPlacement::attach(GTK_WIDGET(view), placement);
  // Web views are overlays of the content area, so several can stack in one window and `reparent`
  // can move them between windows.
  gtk_overlay_add_overlay(window.content_area(), GTK_WIDGET(view));
  gtk_widget_set_visible(GTK_WIDGET(view), attributes.visible ? TRUE : FALSE);
  if (attributes.focus) gtk_widget_grab_focus(GTK_WIDGET(view));

  // An empty URL loads about:blank.
  webkit_web_view_load_uri(view, attributes.url.empty() ? "about:blank" : attributes.url.c_str());
}

// Every connection passes `this` as user data and is stored in `m_connections`, which the
// destructor clears before the view goes.
void GtkNativeWebview::connect_signals(bool controlled_by_automation) {
  auto connect = [this](gpointer instance, const char* signal, GCallback callback) {
    m_connections.emplace_back(instance, signal, callback, this);
  };
  WebKitWebView* view = m_view.get();
  connect(view, "destroy", G_CALLBACK(on_destroy));
  // The handler is connected before the name is registered, so no message is missed.
  connect(m_content_manager.get(), "script-message-received::ipc", G_CALLBACK(on_script_message));
  // The "ipc" handler exists in the isolated world only, so only the relay script can post to it.
  webkit_user_content_manager_register_script_message_handler_in_world(m_content_manager.get(),
                                                                       "ipc", k_ipc_world);
  connect(view, "user-message-received", G_CALLBACK(on_user_message));
  connect(view, "decide-policy", G_CALLBACK(on_decide_policy));
  connect(view, "load-changed", G_CALLBACK(on_load_changed));
  connect(view, "notify::title", G_CALLBACK(on_title_changed));
  // `close` is watched only on views driven by automation.
  if (controlled_by_automation) connect(view, "close", G_CALLBACK(on_close));
}

// The guard every operation uses: destroyed, or never built, gives `k_destroyed`.
std::expected<void, std::string> GtkNativeWebview::check_alive() const {
  if (m_destroyed || !m_view) return std::unexpected(std::string(k_destroyed));
  return {};
}

// The widget's integer scale factor, at least 1; `set_bounds` converts physical bounds with it.
double GtkNativeWebview::scale() const {
  return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_view.get())));
}

// Reads the engine's request and wraps it, with the page-body route, in a responder that answers
// it. The same dispatch then serves it as it serves socket calls.
void GtkNativeWebview::handle_scheme_request(const std::string& scheme,
                                             WebKitURISchemeRequest* request) {
  platform::HttpRequest read = read_scheme_request(request);
  auto route = page_body_route(read, m_view.get());
  dispatch_request(scheme, std::move(read),
                   std::make_unique<UriSchemeResponder>(request, std::move(route)));
}

void GtkNativeWebview::dispatch_request(std::string_view scheme, platform::HttpRequest request,
                                        std::unique_ptr<platform::Responder> responder) {
  // A scheme with no entry, or an entry with an empty handler, gets a 404 with no headers and no
  // body.
  const auto it = m_protocols.find(std::string(scheme));
  if (it == m_protocols.end() || !it->second) {
    responder->respond(platform::HttpResponse{.status = 404, .headers = {}, .body = {}});
    return;
  }
  it->second(std::move(request), std::move(responder));
}

void GtkNativeWebview::handle_download(WebKitDownload* download) {
  // No tracker is attached when neither download handler is set.
  if (!m_handlers.download_started && !m_handlers.download_completed) return;
  DownloadTracker::attach(download, m_handlers.download_started, m_handlers.download_completed);
}

void GtkNativeWebview::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                         gpointer self) {
  auto* webview = static_cast<GtkNativeWebview*>(self);
  if (!webview->m_handlers.ipc || webview->m_destroyed) return;
  // [URL of the posting document, text], as the relay posts it.
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  // Anything but an array is dropped. Both items must be strings, otherwise the message is
  // ignored.
  if (!jsc_value_is_array(value)) return;
  const auto url = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(value, 0));
  const auto text = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property_at_index(value, 1));
  auto document_url = string_of(url.get());
  const auto body = string_of(text.get());
  if (!document_url || !body) return;
  // The message reaches the handler as a POST whose URI is the posting document's URL and whose
  // body is the text's bytes.
  platform::HttpRequest request;
  request.method = "POST";
  request.uri = std::move(*document_url);
  request.body.assign(body->begin(), body->end());
  webview->m_handlers.ipc(std::move(request));
}

gboolean GtkNativeWebview::on_user_message(WebKitWebView* view, WebKitUserMessage* message,
                                           gpointer self) {
  // Other user messages return FALSE, which leaves them unhandled here.
  if (g_strcmp0(webkit_user_message_get_name(message), k_page_extension_ready) != 0) return FALSE;
  mark_page_extension(view);
  // The message carries the page's call socket: a new page (after the web process ended, say)
  // sends a new one.
  auto* webview = static_cast<GtkNativeWebview*>(self);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  // Exactly one descriptor is expected; any other count gives -1. The message is still treated as
  // handled, and the existing route stays.
  const int fd =
      fds && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr) : -1;
  if (fd < 0 || webview->m_destroyed) return TRUE;
  // Assigning a new route drops the previous one, so only the latest page's socket is served.
  webview->m_calls = CallRoute::open(
      fd, view,
      [webview](platform::HttpRequest request, std::unique_ptr<platform::Responder> responder) {
        const std::string_view uri = request.uri;
        webview->dispatch_request(uri.substr(0, uri.find(':')), std::move(request),
                                  std::move(responder));
      });
  return TRUE;
}

gboolean GtkNativeWebview::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer self) {
  auto* webview = static_cast<GtkNativeWebview*>(self);
  // A handler that returns true lets WebKit proceed (FALSE); false ignores the navigation and
  // marks the decision handled.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && webview->m_handlers.navigation) {
    if (webview->m_handlers.navigation(decision_url(decision))) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && webview->m_handlers.new_window) {
    const std::string url = decision_url(decision);
    const platform::NewWindowResponse response = webview->m_handlers.new_window(url);
    switch (response.kind) {
      case platform::NewWindowResponse::Kind::Allow:
        return FALSE;  // WebKit's own handling
      case platform::NewWindowResponse::Kind::Deny:
        webkit_policy_decision_ignore(decision);
        return TRUE;
      case platform::NewWindowResponse::Kind::Existing:
        // The page opens in the web view named for it instead of a new one.
        webkit_policy_decision_ignore(decision);
        // The load's result is discarded; the original request has already been ignored either
        // way.
        if (response.existing) (void)response.existing->load_url(url);
        return TRUE;
    }
  }
  // Response decisions, and navigation or new-window decisions with no handler, get WebKit's
  // default handling.
  return FALSE;
}

void GtkNativeWebview::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* webview = static_cast<GtkNativeWebview*>(self);
  if (!webview->m_handlers.page_load) return;
  // Only started and finished are reported, each with the view's URI at that moment; other load
  // events are skipped.
  if (event == WEBKIT_LOAD_STARTED) {
    webview->m_handlers.page_load(platform::PageLoadEvent::Started,
                                  to_string(webkit_web_view_get_uri(view)));
  } else if (event == WEBKIT_LOAD_FINISHED) {
    webview->m_handlers.page_load(platform::PageLoadEvent::Finished,
                                  to_string(webkit_web_view_get_uri(view)));
  }
}

void GtkNativeWebview::on_title_changed(GObject*, GParamSpec*, gpointer self) {
  auto* webview = static_cast<GtkNativeWebview*>(self);
  if (!webview->m_handlers.document_title_changed || webview->m_destroyed) return;
  webview->m_handlers.document_title_changed(
      to_string(webkit_web_view_get_title(webview->m_view.get())));
}

void GtkNativeWebview::on_close(WebKitWebView* view, gpointer self) {
  // The automation session closed its browsing context: the program ends cleanly.
  auto* webview = static_cast<GtkNativeWebview*>(self);
  // Only the context's automation view ends the program; another view's close signal does nothing
  // here.
  if (webview->m_context->is_automation_webview(view))
    webview->m_context->events()->request_exit(0);
}

// After this, every guarded operation fails with `k_destroyed`, and the destructor no longer
// destroys the widget. The page's call route is closed at once.
void GtkNativeWebview::on_destroy(GtkWidget*, gpointer self) {
  auto* webview = static_cast<GtkNativeWebview*>(self);
  webview->m_destroyed = true;
  webview->m_calls.reset();
}

// Operations.

std::expected<void, std::string> GtkNativeWebview::evaluate_script(const std::string& script) {
  assert_main_thread("GtkNativeWebview::evaluate_script");
  if (auto alive = check_alive(); !alive) return alive;
  // Runs in the page's own world, without waiting for completion. The call returns success as soon
  // as the script is queued, and a script error is only logged.
  webkit_web_view_evaluate_javascript(
      m_view.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* raw_error = nullptr;
        // The script's value is not used.
        const auto value = GObjectPtr<JSCValue>::adopt(webkit_web_view_evaluate_javascript_finish(
            WEBKIT_WEB_VIEW(source), result, &raw_error));
        if (const GErrorPtr error(raw_error); error) {
          log::error(k_log_target, "failed to evaluate script: {}", error_text(error.get()));
        }
      },
      nullptr);
  return {};
}

std::expected<void, std::string> GtkNativeWebview::evaluate_scripts(
    std::vector<std::string> scripts) {
  // A single script runs unwrapped. An empty list evaluates an empty string.
  if (scripts.size() == 1) return evaluate_script(scripts.front());
  // One evaluation: one message to the web process and one entry into the engine for the lot.
  // Each script runs in a `try` of its own, so one that throws leaves the next ones running; the
  // line breaks keep a trailing line comment from swallowing the `catch`.
  std::size_t length = 0;
  // The wrapper adds 41 bytes per script ("try {\n" plus the catch line), so 48 each is enough
  // that `joined` never grows while appending.
  for (const auto& script : scripts) length += script.size() + 48;
  std::string joined;
  joined.reserve(length);
  for (const auto& script : scripts) {
    joined += "try {\n";
    joined += script;
    joined += "\n} catch (e) { console.error(e); }\n";
  }
  return evaluate_script(joined);
}

// The cookie manager of this view's own data manager, which is ephemeral for an incognito view.
WebKitCookieManager* GtkNativeWebview::cookie_manager() const {
  return webkit_website_data_manager_get_cookie_manager(
      webkit_web_view_get_website_data_manager(m_view.get()));
}

std::string GtkNativeWebview::page_host() const {
  const char* uri = webkit_web_view_get_uri(m_view.get());
  if (!uri) return {};
  const GOwned<GUri, g_uri_unref> parsed(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
  return parsed ? to_string(g_uri_get_host(parsed.get())) : std::string();
}

void GtkNativeWebview::cookies_for_url(const std::string& url, platform::CookiesDone done) {
  assert_main_thread("GtkNativeWebview::cookies_for_url");
  // Failure is reported through `done`, called at once, because these operations have no return
  // value.
  if (auto alive = check_alive(); !alive) return done(std::unexpected(std::move(alive).error()));
  cookie_jar::for_url(cookie_manager(), url, std::move(done));
}

void GtkNativeWebview::cookies(platform::CookiesDone done) {
  assert_main_thread("GtkNativeWebview::cookies");
  if (auto alive = check_alive(); !alive) return done(std::unexpected(std::move(alive).error()));
  cookie_jar::all(cookie_manager(), std::move(done));
}

void GtkNativeWebview::set_cookie(const platform::Cookie& cookie, platform::CookieChangeDone done) {
  assert_main_thread("GtkNativeWebview::set_cookie");
  if (auto alive = check_alive(); !alive) return done(std::move(alive));
  cookie_jar::add(cookie_manager(), cookie, page_host(), std::move(done));
}

void GtkNativeWebview::delete_cookie(const platform::Cookie& cookie,
                                     platform::CookieChangeDone done) {
  assert_main_thread("GtkNativeWebview::delete_cookie");
  if (auto alive = check_alive(); !alive) return done(std::move(alive));
  cookie_jar::remove(cookie_manager(), cookie, page_host(), std::move(done));
}

std::expected<void, std::string> GtkNativeWebview::load_url(const std::string& url) {
  assert_main_thread("GtkNativeWebview::load_url");
  if (auto alive = check_alive(); !alive) return alive;
  webkit_web_view_load_uri(m_view.get(), url.c_str());
  return {};
}

std::expected<void, std::string> GtkNativeWebview::reload() {
  assert_main_thread("GtkNativeWebview::reload");
  if (auto alive = check_alive(); !alive) return alive;
  webkit_web_view_reload(m_view.get());
  return {};
}

std::expected<void, std::string> GtkNativeWebview::print() {
  assert_main_thread("GtkNativeWebview::print");
  if (auto alive = check_alive(); !alive) return alive;
  // The dialog is modal and runs a loop of its own until it is answered, so it opens from an idle
  // callback: the message that asked for it has been handled by then, and the view's reference
  // keeps it alive meanwhile.
  using ViewRef = GObjectPtr<WebKitWebView>;
  // The idle source holds its own reference to the view. Its destroy notify deletes that reference
  // after the callback has run or the source has been removed.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        WebKitWebView* web_view = static_cast<ViewRef*>(data)->get();
        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(web_view));
        // A web view closed meanwhile has left its window: there is no page to print.
        if (GTK_IS_WINDOW(toplevel)) {
          const auto operation =
              GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(web_view));
          webkit_print_operation_run_dialog(operation.get(), GTK_WINDOW(toplevel));
        }
        return G_SOURCE_REMOVE;
      },
      new ViewRef(ViewRef::ref(m_view.get())),
      [](gpointer data) { delete static_cast<ViewRef*>(data); });
  return {};
}

std::expected<void, std::string> GtkNativeWebview::set_visible(bool visible) {
  assert_main_thread("GtkNativeWebview::set_visible");
  if (auto alive = check_alive(); !alive) return alive;
  gtk_widget_set_visible(GTK_WIDGET(m_view.get()), visible ? TRUE : FALSE);
  return {};
}

std::expected<Rect, std::string> GtkNativeWebview::bounds() {
  assert_main_thread("GtkNativeWebview::bounds");
  ARVEL_TRY(check_alive());
  // A placed view reports its stored logical placement, not its current allocation.
  if (!m_placement->fill) return Rect{Position{m_placement->position}, Size{m_placement->size}};
  // A web view that fills the content area has the area's size.
  LogicalSize size{static_cast<double>(gtk_widget_get_allocated_width(GTK_WIDGET(m_view.get()))),
                   static_cast<double>(gtk_widget_get_allocated_height(GTK_WIDGET(m_view.get())))};
  // A filling view starts from its allocation, but uses the window's content size whenever it sits
  // in a window, at the origin.
  if (const GtkNativeWindow* window = GtkNativeWindow::containing(GTK_WIDGET(m_view.get()))) {
    size = window->content_size();
  }
  return Rect{Position{LogicalPosition{}}, Size{size}};
}

std::expected<void, std::string> GtkNativeWebview::set_bounds(const Rect& bounds) {
  assert_main_thread("GtkNativeWebview::set_bounds");
  if (auto alive = check_alive(); !alive) return alive;
  // Uses the view's own scale, where `build` uses the window's.
  const double factor = scale();
  // From here on the view is placed rather than filling, and `bounds` returns the stored
  // rectangle.
  m_placement->fill = false;
  m_placement->position = bounds.position.to_logical(factor);
  m_placement->size = bounds.size.to_logical(factor);
  // The content area lays its children out again and asks for the new placement.
  gtk_widget_queue_resize(GTK_WIDGET(m_view.get()));
  return {};
}

std::expected<void, std::string> GtkNativeWebview::focus() {
  assert_main_thread("GtkNativeWebview::focus");
  if (auto alive = check_alive(); !alive) return alive;
  gtk_widget_grab_focus(GTK_WIDGET(m_view.get()));
  return {};
}

std::expected<void, std::string> GtkNativeWebview::set_zoom(double scale_factor) {
  assert_main_thread("GtkNativeWebview::set_zoom");
  if (auto alive = check_alive(); !alive) return alive;
  // NaN, infinities, zero and negatives are rejected; 1.5, for example, sets 150%.
  if (!std::isfinite(scale_factor) || scale_factor <= 0) {
    return std::unexpected(fmt::format("invalid zoom level {}", scale_factor));
  }
  webkit_web_view_set_zoom_level(m_view.get(), scale_factor);
  return {};
}

void GtkNativeWebview::set_background_color(std::optional<platform::Rgba> color) {
  assert_main_thread("GtkNativeWebview::set_background_color");
  // With no result to return, a destroyed view is silently skipped.
  if (!check_alive()) return;
  // Without a color, the background is opaque white.
  const GdkRGBA rgba = to_gdk(color.value_or(platform::Rgba{255, 255, 255, 255}));
  webkit_web_view_set_background_color(m_view.get(), &rgba);
}

std::expected<void, std::string> GtkNativeWebview::clear_all_browsing_data() {
  assert_main_thread("GtkNativeWebview::clear_all_browsing_data");
  if (auto alive = check_alive(); !alive) return alive;
  // Clears every data type; a time span of 0 covers all stored data. The result is only known
  // later, in the callback.
  webkit_website_data_manager_clear(
      webkit_web_view_get_website_data_manager(m_view.get()), WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* raw_error = nullptr;
        const bool cleared = webkit_website_data_manager_clear_finish(
            WEBKIT_WEBSITE_DATA_MANAGER(source), result, &raw_error);
        const GErrorPtr error(raw_error);
        // A failure is only logged, because the caller has already been told of success.
        if (!cleared) {
          log::error(k_log_target, "failed to clear webview browsing data: {}",
                     error_text(error.get()));
        }
      },
      nullptr);
  return {};
}

std::expected<std::string, std::string> GtkNativeWebview::url() {
  assert_main_thread("GtkNativeWebview::url");
  ARVEL_TRY(check_alive());
  return to_string(webkit_web_view_get_uri(m_view.get()));
}

std::expected<void, std::string> GtkNativeWebview::reparent(platform::NativeWindow& window) {
  assert_main_thread("GtkNativeWebview::reparent");
  if (auto alive = check_alive(); !alive) return alive;
  // A window that is not a GTK window gets the same error as a destroyed one.
  auto* target = dynamic_cast<GtkNativeWindow*>(&window);
  if (!target || target->is_destroyed()) {
    return std::unexpected(std::string("the target window has been destroyed"));
  }
  GtkWidget* widget = GTK_WIDGET(m_view.get());
  GtkWidget* area = GTK_WIDGET(target->content_area());
  GtkWidget* parent = gtk_widget_get_parent(widget);
  // Already in the target's content area: nothing to do.
  if (parent == area) return {};
  // `m_view` holds a reference, so the widget survives being out of any container.
  if (parent) gtk_container_remove(GTK_CONTAINER(parent), widget);
  gtk_overlay_add_overlay(target->content_area(), widget);
  return {};
}

}  // namespace arvel::runtime::gtk
