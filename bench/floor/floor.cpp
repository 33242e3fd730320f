// The floor: a bare GTK 3 + WebKitGTK program doing the benchmarks' jobs with no framework, so
// that the framework's figures can be read as ratios to it.
//
//   bench_floor cold        loads floor://localhost/index.html, answered with the same 500
//                           "asset not found: index.html" (text/plain) that Mendrix's empty asset
//                           store gives, and reports the time since BENCH_T0_NS and VmRSS once the
//                           load has finished.
//   bench_floor page <dir>  serves <dir> at floor://localhost/ (the benchmark page) and answers
//                           the page's requests to floorcmd://localhost/<name>: config, noop, raw,
//                           json, stream, channel, emit, mark, wait, open_views, report.
//
// BENCH_FLOOR_BODY chooses how an answer's body is handed to the engine (for the large-body
// investigation): "static" (default: one memory stream over the bytes, no copy), "copy" (the bytes
// copied into a new GBytes first), "chunks" (a memory stream of 64 KiB pieces), "unsized" (as
// "static", with the length not given to the engine).
//
// BENCH_FLOOR_CALL=headers makes the round-trip calls carry what the command bridge's requests
// carry (a JSON body and the four request headers, read by the scheme handler; four answer
// headers, one read by the page), so the rest of the framework's round-trip cost can be told apart
// from the cost of the headers and the body.
#include <gtk/gtk.h>
#include <time.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The largest answer a page asks for: 16 MiB.
constexpr std::size_t k_filler_size = 16 * 1024 * 1024;

struct Waiter {
  std::string name;
  unsigned count;
  WebKitURISchemeRequest* request;
};

struct Floor {
  std::string page_dir;
  std::string bench_case;
  std::string body_mode;
  bool call_headers = false;
  std::vector<WebKitWebView*> views;
  std::map<std::string, unsigned> counters;
  std::vector<Waiter> waiters;
  std::map<unsigned, GBytes*> parked;
  unsigned next_parked = 1;
  std::vector<char> filler;  // k_filler_size 'a' bytes in page mode, never reallocated
  bool reported = false;
};

Floor g_floor;

double ms_since_launch() {
  const char* t0 = std::getenv("BENCH_T0_NS");
  if (!t0) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec * 1'000'000'000LL + now.tv_nsec - std::atoll(t0)) / 1e6;
}

double resident_mib() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  double kib = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atof(line + 6);
  }
  std::fclose(status);
  return kib / 1024.0;
}

// Answers `request` with `bytes` (taken over) as the body; `bridge_headers` adds the answer
// headers the command bridge sends.
void answer(WebKitURISchemeRequest* request, int status, const char* type, GBytes* bytes,
            bool bridge_headers = false) {
  const gsize size = g_bytes_get_size(bytes);
  GInputStream* stream;
  if (g_floor.body_mode == "copy") {
    GBytes* copy = g_bytes_new(g_bytes_get_data(bytes, nullptr), size);
    stream = g_memory_input_stream_new_from_bytes(copy);
    g_bytes_unref(copy);
  } else if (g_floor.body_mode == "chunks") {
    stream = g_memory_input_stream_new();
    for (gsize offset = 0; offset < size; offset += 64 * 1024) {
      GBytes* piece = g_bytes_new_from_bytes(bytes, offset, MIN(64 * 1024, size - offset));
      g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream), piece);
      g_bytes_unref(piece);
    }
  } else {
    stream = g_memory_input_stream_new_from_bytes(bytes);
  }
  const gint64 length = g_floor.body_mode == "unsized" ? -1 : static_cast<gint64>(size);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  if (bridge_headers) {
    soup_message_headers_append(headers, "Arvel-Response", "ok");
    soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Arvel-Response");
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void answer_text(WebKitURISchemeRequest* request, int status, const char* type,
                 const std::string& text) {
  answer(request, status, type, g_bytes_new(text.data(), text.size()));
}

// The body of a request as text.
std::string request_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char buffer[64 * 1024];
  gssize n;
  while ((n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0) {
    body.append(buffer, static_cast<std::size_t>(n));
  }
  g_object_unref(stream);
  return body;
}

// The value of `name` in the query of `uri`, as a number.
unsigned query_number(const char* uri, const char* name) {
  const std::string key = std::string(name) + "=";
  const char* query = std::strchr(uri, '?');
  for (const char* at = query; at; at = std::strchr(at + 1, '&')) {
    if (std::strncmp(at + 1, key.c_str(), key.size()) == 0) {
      return static_cast<unsigned>(std::strtoul(at + 1 + key.size(), nullptr, 10));
    }
  }
  return 0;
}

std::string query_text(const char* uri, const char* name) {
  const std::string key = std::string(name) + "=";
  const char* query = std::strchr(uri, '?');
  for (const char* at = query; at; at = std::strchr(at + 1, '&')) {
    if (std::strncmp(at + 1, key.c_str(), key.size()) == 0) {
      const char* start = at + 1 + key.size();
      return std::string(start, std::strcspn(start, "&"));
    }
  }
  return {};
}

GBytes* filler(unsigned size) {
  return g_bytes_new_static(g_floor.filler.data(), std::min<std::size_t>(size, k_filler_size));
}

void evaluate(WebKitWebView* view, const std::string& script) {
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void report(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  gtk_main_quit();
}

// ---- floor:// (pages) ----

void on_page_request(WebKitURISchemeRequest* request, gpointer) {
  if (g_floor.page_dir.empty()) {
    answer_text(request, 500, "text/plain", "asset not found: index.html");
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string file = g_floor.page_dir + (path && *path ? path : "/index.html");
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) {
    answer_text(request, 404, "text/plain", "not found");
    return;
  }
  const char* type = g_str_has_suffix(file.c_str(), ".js") ? "text/javascript" : "text/html";
  answer(request, 200, type, g_bytes_new_take(contents, length));
}

// ---- floorcmd:// (the page's calls) ----

void open_views(unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(webkit_web_context_get_default()));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(view, "floor://localhost/index.html?role=listener");
    g_floor.views.push_back(view);
  }
}

void settle_waiters() {
  std::erase_if(g_floor.waiters, [](const Waiter& waiter) {
    if (g_floor.counters[waiter.name] < waiter.count) return false;
    answer_text(waiter.request, 200, "application/json", "null");
    g_object_unref(waiter.request);
    return true;
  });
}

void stream(WebKitWebView* view, unsigned count, unsigned size) {
  for (unsigned i = 0; i < count; ++i) {
    if (size == 0) {
      evaluate(view, "window.__floorChannel({ message: {\"i\":" + std::to_string(i) +
                         "}, index: " + std::to_string(i) + " })");
    } else {
      // A large message is parked and the page fetches it.
      const unsigned id = g_floor.next_parked++;
      g_floor.parked[id] = g_bytes_new(g_floor.filler.data(), size);
      evaluate(view, "fetch('floorcmd://localhost/channel?id=" + std::to_string(id) +
                         "', { method: 'POST' }).then((r) => r.arrayBuffer()).then((b) => "
                         "window.__floorChannel({ message: b, index: " +
                         std::to_string(i) + " }))");
    }
  }
  evaluate(view, "window.__floorChannel({ end: true, index: " + std::to_string(count) + " })");
}

void on_command_request(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  std::string name = webkit_uri_scheme_request_get_path(request);
  if (!name.empty() && name[0] == '/') name.erase(0, 1);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (name == "noop" && g_floor.call_headers) {
    // Read as the bridge reads a request: its headers and its body.
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    std::size_t seen = 0;
    for (const char* header : {"Content-Type", "Arvel-Callback", "Arvel-Error", "Arvel-Invoke-Key"}) {
      if (headers && soup_message_headers_get_one(headers, header)) ++seen;
    }
    const std::string body = request_body(request);
    if (seen != 4 || body.empty()) {
      answer_text(request, 400, "text/plain", "the bridge's headers or body are missing");
      return;
    }
    answer(request, 200, "application/json", g_bytes_new_static("null", 4), true);
  } else if (name == "noop") {
    answer(request, 200, "application/json", g_bytes_new_static("null", 4));
  } else if (name == "raw") {
    answer(request, 200, "application/octet-stream", filler(query_number(uri, "size")));
  } else if (name == "json") {
    const unsigned size = std::clamp<unsigned>(query_number(uri, "size"), 2, k_filler_size);
    GBytes* bytes = filler(size);
    // The same bytes as a JSON string: the first and the last become quotes.
    std::string text(static_cast<const char*>(g_bytes_get_data(bytes, nullptr)), size);
    g_bytes_unref(bytes);
    text.front() = '"';
    text.back() = '"';
    answer_text(request, 200, "application/json", text);
  } else if (name == "config") {
    answer_text(request, 200, "application/json", "{\"case\":\"" + g_floor.bench_case + "\"}");
  } else if (name == "stream") {
    const unsigned size = std::min<unsigned>(query_number(uri, "size"), k_filler_size);
    stream(view, query_number(uri, "count"), size);
    answer(request, 200, "application/json", g_bytes_new_static("null", 4));
  } else if (name == "channel") {
    const auto it = g_floor.parked.find(query_number(uri, "id"));
    if (it == g_floor.parked.end()) {
      answer_text(request, 404, "text/plain", "data not found");
      return;
    }
    GBytes* bytes = it->second;
    g_floor.parked.erase(it);
    answer(request, 200, "application/octet-stream", bytes);
  } else if (name == "emit") {
    const std::string script = "window.__floorDispatch(" + request_body(request) + ")";
    for (WebKitWebView* target : g_floor.views) evaluate(target, script);
    answer(request, 200, "application/json", g_bytes_new_static("null", 4));
  } else if (name == "mark") {
    ++g_floor.counters[query_text(uri, "name")];
    answer(request, 200, "application/json", g_bytes_new_static("null", 4));
    settle_waiters();
  } else if (name == "wait") {
    g_floor.waiters.push_back(Waiter{query_text(uri, "name"), query_number(uri, "count"),
                                     WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))});
    settle_waiters();
  } else if (name == "open_views") {
    open_views(query_number(uri, "count"));
    answer(request, 200, "application/json", g_bytes_new_static("null", 4));
  } else if (name == "report") {
    answer(request, 200, "application/json", g_bytes_new_static("null", 4));
    report(request_body(request));
  } else {
    answer_text(request, 404, "text/plain", "unknown command " + name);
  }
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED || g_floor.reported) return;
  g_floor.reported = true;
  char text[128];
  std::snprintf(text, sizeof text, "RESULT cold_start_ms %.1f\nRESULT cold_rss_mib %.1f\n",
                ms_since_launch(), resident_mib());
  report(text);
}

}  // namespace

int main(int argc, char** argv) {
  const bool cold = argc >= 2 && std::strcmp(argv[1], "cold") == 0;
  if (!cold && !(argc >= 3 && std::strcmp(argv[1], "page") == 0)) {
    std::fputs("usage: bench_floor cold | bench_floor page <dir>\n", stderr);
    return 2;
  }
  gtk_init(&argc, &argv);
  if (!cold) {
    g_floor.page_dir = argv[2];
    g_floor.filler.assign(k_filler_size, 'a');
  }
  const char* bench_case = std::getenv("BENCH_CASE");
  g_floor.bench_case = bench_case ? bench_case : "roundtrip";
  const char* body_mode = std::getenv("BENCH_FLOOR_BODY");
  g_floor.body_mode = body_mode ? body_mode : "static";
  const char* call_mode = std::getenv("BENCH_FLOOR_CALL");
  g_floor.call_headers = call_mode && std::strcmp(call_mode, "headers") == 0;

  WebKitWebContext* context = webkit_web_context_get_default();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const char* scheme : {"floor", "floorcmd"}) {
    webkit_web_context_register_uri_scheme(
        context, scheme, std::strcmp(scheme, "floor") == 0 ? on_page_request : on_command_request,
        nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  if (cold) g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_floor.views.push_back(view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, g_floor.call_headers ? "floor://localhost/index.html?call=headers"
                                                      : "floor://localhost/index.html");
  gtk_main();
  return 0;
}
