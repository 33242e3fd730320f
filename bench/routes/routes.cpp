// The routes floor: bare GTK 3 + WebKitGTK programs (no framework) for each route a page call or a
// body can take between the native side and a page, so that the routes can be compared with one
// another and the framework's figures read as ratios to them. One program, one page (below), run
// as `bench_routes`; it prints "RESULT <name> <value>" lines and ends.
//
// Small sequential calls (calls/s):
//   scheme   a fetch POST to a custom scheme, answered by the scheme handler
//   message  the page's script-message handler in, one script evaluation out
//   reply    the script-message handler with a reply (WebKitGTK 2.40+), the page awaits its promise
//   relay    as reply, with the handler in an isolated script world that the page reaches by a DOM
//            event (so that page scripts cannot post to it and the message names its document);
//            the reply comes back to the page by another DOM event
//   user     a function of a web-process extension (routes_extension.cpp) sends a user message
//            with a reply to the web view, which answers it
//   socket   a function of the same extension writes a frame on a socket of the page's own, whose
//            other end the UI process watches in its main loop and answers on
// Bodies of 1 MiB and 16 MiB (MB/s; the page reads one byte per 4 KiB of every body):
//   scheme   the custom-scheme answer read as an ArrayBuffer (what the bridge does today)
//   eval     one script evaluation carrying the body in base64, decoded by the page
//   reply    the handler's reply carrying the body as an ArrayBuffer
//   memfd    a user message carrying a sealed memory file descriptor to a web-process extension
//            (routes_extension.cpp), which maps it and hands the page an ArrayBuffer over it
//
// BENCH_ROUTES chooses the cases ("calls bodies", the default; "call:<route>" or "body:<route>"
// for one route); BENCH_ROUTES_EXTENSION_DIR the
// directory of the extension (default: routes_extension/ beside the program).
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/mman.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t k_max_body = 16 * 1024 * 1024;
std::vector<char> g_filler;
std::string g_cases;

constexpr const char* k_page = R"(<!doctype html><html><body><pre id="log"></pre><script>
(async () => {
  const now = () => performance.now();
  const lines = [];
  const result = (name, value) => lines.push(`RESULT ${name} ${Number(value).toFixed(2)}`);
  const handlers = window.webkit.messageHandlers;
  const pending = new Map();
  let next = 1;
  const settle = (id, value) => { const resolve = pending.get(id); pending.delete(id); resolve(value); };
  window.__routesReply = settle;
  window.__routesBody = settle;
  const message = (kind, size = 0) => new Promise((resolve) => {
    const id = next++;
    pending.set(id, resolve);
    handlers.routes.postMessage({ kind, id, size });
  });
  const decode = (text) => Uint8Array.fromBase64 ? Uint8Array.fromBase64(text).buffer
    : Uint8Array.from(atob(text), (c) => c.charCodeAt(0)).buffer;
  const calls = {
    scheme: () => fetch('routescmd://localhost/noop', { method: 'POST', body: '{}' }).then((r) => r.json()),
    message: () => message('noop'),
    reply: () => handlers.routesReply.postMessage({ kind: 'noop' }),
    relay: () => new Promise((resolve) => {
      const id = next++;
      pending.set(id, resolve);
      document.dispatchEvent(new CustomEvent('__routes_relay__', { detail: JSON.stringify({ kind: 'noop', id }) }));
    }),
    user: () => new Promise((resolve) => window.__routesCallUser('{}', resolve)),
    socket: () => new Promise((resolve) => window.__routesCallSocket('{}', resolve)),
  };
  document.addEventListener('__routes_relay_reply__', (event) => {
    const { id, value } = JSON.parse(event.detail);
    settle(id, value);
  });
  const bodies = {
    scheme: (size) => fetch(`routescmd://localhost/raw?size=${size}`, { method: 'POST' }).then((r) => r.arrayBuffer()),
    eval: (size) => message('eval', size).then(decode),
    reply: (size) => handlers.routesReply.postMessage({ kind: 'body', size }),
    memfd: (size) => message('memfd', size),
  };
  const touch = (buffer) => {
    const bytes = new Uint8Array(buffer);
    let sum = 0;
    for (let i = 0; i < bytes.length; i += 4096) sum += bytes[i];
    return sum;
  };
  const cases = (new URLSearchParams(location.search).get('cases') || 'calls bodies').split(' ');
  for (const [name, call] of Object.entries(calls)) {
    if (!cases.includes('calls') && !cases.includes(`call:${name}`)) continue;
    try {
      for (let i = 0; i < 200; i += 1) await call();
      const count = 5000;
      const start = now();
      for (let i = 0; i < count; i += 1) await call();
      result(`calls_${name}_per_s`, (count / (now() - start)) * 1000);
    } catch (error) { lines.push(`ERROR calls ${name}: ${error}`); }
  }
  for (const [name, fetchOne] of Object.entries(bodies)) {
    if (!cases.includes('bodies') && !cases.includes(`body:${name}`)) continue;
    for (const [label, size, reps] of [['1MiB', 1 << 20, 40], ['16MiB', 16 << 20, 8]]) {
      try {
        const first = await fetchOne(size);
        if (!(first instanceof ArrayBuffer) || first.byteLength !== size || touch(first) !== 97 * Math.ceil(size / 4096))
          throw new Error(`got ${first && first.byteLength} bytes`);
        const start = now();
        for (let i = 0; i < reps; i += 1) touch(await fetchOne(size));
        result(`body_${name}_${label}_MBps`, (size * reps) / ((now() - start) / 1000) / 1e6);
      } catch (error) { lines.push(`ERROR body ${name} ${label}: ${error}`); }
    }
  }
  document.getElementById('log').textContent = lines.join('\n');
  handlers.routes.postMessage({ kind: 'report', text: lines.join('\n') + '\n' });
})();
</script></body></html>)";

// The relay in its isolated world: it posts each request with its document's URL and sends the
// reply back by a DOM event.
constexpr const char* k_relay_script = R"((() => {
  const handler = window.webkit.messageHandlers.routesRelay;
  document.addEventListener('__routes_relay__', (event) => {
    const { id } = JSON.parse(event.detail);
    handler.postMessage([location.href, event.detail]).then((value) => {
      document.dispatchEvent(new CustomEvent('__routes_relay_reply__',
        { detail: JSON.stringify({ id, value }) }));
    });
  });
})();)";

std::size_t member_size(JSCValue* message) {
  JSCValue* size = jsc_value_object_get_property(message, "size");
  const double value = jsc_value_to_double(size);
  g_object_unref(size);
  return value > 0 && value <= k_max_body ? static_cast<std::size_t>(value) : 0;
}

std::string member_text(JSCValue* message, const char* name) {
  JSCValue* value = jsc_value_object_get_property(message, name);
  char* text = jsc_value_to_string(value);
  std::string result = text ? text : "";
  g_free(text);
  g_object_unref(value);
  return result;
}

void answer(WebKitURISchemeRequest* request, const char* type, GBytes* bytes) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
  answer(request, "text/html", g_bytes_new_static(k_page, std::strlen(k_page)));
}

void on_command_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (g_strcmp0(path, "/raw") == 0) {
    const char* size = std::strstr(webkit_uri_scheme_request_get_uri(request), "size=");
    const std::size_t length =
        size ? std::min<std::size_t>(std::strtoul(size + 5, nullptr, 10), k_max_body) : 0;
    answer(request, "application/octet-stream", g_bytes_new_static(g_filler.data(), length));
  } else {
    answer(request, "application/json", g_bytes_new_static("null", 4));
  }
}

void evaluate(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The body in a sealed memory file: the receiver can rely on its size.
int sealed_body(std::size_t size) {
  const int fd = memfd_create("routes-body", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, g_filler.data() + written, size - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  JSCValue* message = webkit_javascript_result_get_js_value(result);
  const std::string kind = member_text(message, "kind");
  const std::string id = member_text(message, "id");
  if (kind == "noop") {
    evaluate(view, "window.__routesReply(" + id + ", null)");
  } else if (kind == "eval") {
    char* encoded =
        g_base64_encode(reinterpret_cast<const guchar*>(g_filler.data()), member_size(message));
    evaluate(view, "window.__routesReply(" + id + ", '" + encoded + "')");
    g_free(encoded);
  } else if (kind == "memfd") {
    const int fd = sealed_body(member_size(message));
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    WebKitUserMessage* body = webkit_user_message_new_with_fd_list(
        "body", g_variant_new_uint32(static_cast<guint32>(std::stoul(id))), fds);
    webkit_web_view_send_message_to_page(view, body, nullptr, nullptr, nullptr);
    g_object_unref(fds);
  } else if (kind == "report") {
    std::fputs(member_text(message, "text").c_str(), stdout);
    std::fflush(stdout);
    gtk_main_quit();
  }
}

gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer) {
  const std::string kind = member_text(message, "kind");
  if (kind == "body") {
    const std::size_t size = member_size(message);
    JSCValue* buffer = jsc_value_new_array_buffer(jsc_value_get_context(message), g_filler.data(),
                                                  size, nullptr, nullptr);
    webkit_script_message_reply_return_value(reply, buffer);
    g_object_unref(buffer);
  } else {
    JSCValue* null = jsc_value_new_null(jsc_value_get_context(message));
    webkit_script_message_reply_return_value(reply, null);
    g_object_unref(null);
  }
  return TRUE;
}

gboolean on_socket_request(gint fd, GIOCondition, gpointer) {
  std::uint32_t size = 0;
  if (read(fd, &size, sizeof size) != sizeof size) return G_SOURCE_REMOVE;
  std::string request(size, '\0');
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = read(fd, request.data() + done, size - done);
    if (n <= 0) return G_SOURCE_REMOVE;
    done += static_cast<std::size_t>(n);
  }
  const char answer[] = "\x04\0\0\0null";
  return write(fd, answer, 8) == 8 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, "call") == 0) {
    webkit_user_message_send_reply(message,
                                   webkit_user_message_new("reply", g_variant_new_string("null")));
    return TRUE;
  }
  if (g_strcmp0(name, "socket") == 0) {
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    const int fd = fds ? g_unix_fd_list_get(fds, 0, nullptr) : -1;
    if (fd >= 0) g_unix_fd_add(fd, G_IO_IN, on_socket_request, nullptr);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  g_filler.assign(k_max_body, 'a');
  const char* cases = std::getenv("BENCH_ROUTES");
  g_cases = cases ? cases : "calls bodies";
  const char* extension_dir = std::getenv("BENCH_ROUTES_EXTENSION_DIR");
  gchar* program_dir = g_path_get_dirname(argv[0]);
  gchar* default_dir = g_build_filename(program_dir, "routes_extension", nullptr);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_web_extensions_directory(context,
                                                  extension_dir ? extension_dir : default_dir);
  g_free(default_dir);
  g_free(program_dir);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_web_context_register_uri_scheme(context, "routes", on_page_request, nullptr, nullptr);
  webkit_web_context_register_uri_scheme(context, "routescmd", on_command_request, nullptr,
                                         nullptr);
  for (const char* scheme : {"routes", "routescmd"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                     "user-content-manager", content, nullptr));
  g_signal_connect(content, "script-message-received::routes", G_CALLBACK(on_message), view);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), nullptr);
  g_signal_connect(content, "script-message-with-reply-received::routesReply",
                   G_CALLBACK(on_message_with_reply), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "routes");
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "routesReply",
                                                                         nullptr);
  g_signal_connect(content, "script-message-with-reply-received::routesRelay",
                   G_CALLBACK(on_message_with_reply), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "routesRelay",
                                                                         "routes-relay");
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      k_relay_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, "routes-relay", nullptr, nullptr);
  webkit_user_content_manager_add_script(content, relay);
  webkit_user_script_unref(relay);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  gchar* escaped = g_uri_escape_string(g_cases.c_str(), nullptr, FALSE);
  const std::string uri = std::string("routes://localhost/index.html?cases=") + escaped;
  g_free(escaped);
  webkit_web_view_load_uri(view, uri.c_str());
  gtk_main();
  return 0;
}
