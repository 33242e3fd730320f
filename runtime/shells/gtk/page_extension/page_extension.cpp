// The web-process half of the page-body route: large raw answers reach the page in a sealed
// memory file instead of the custom-scheme stream, which the engine moves in 8 KiB pieces.
//
// For the top document of every page it defines `window.__ARVEL_BODY__(token, callback)`, which
// the invoke script takes (and deletes) before any page script runs. The UI process sends a body
// as the user message "arvel-body" (parameter: the token, the callback id the request carried;
// one descriptor: the sealed memory file) to the page of the web view that asked, and only to
// that page. Each body is handed out once, to the callback that names its token; the take
// function is out of reach of page scripts, and every new document starts with empty tables.
//
// It also carries the page's command requests: every page gets a call socket (call_socket.h)
// whose other end goes to the UI process with the page's first message, and the top document
// gets `window.__ARVEL_CALL__(url, origin, headers, body, callback)`, taken by the invoke script
// as `__ARVEL_BODY__` is. The UI process answers each request as its custom scheme would answer
// a fetch of it; the request names the document's origin, which this process takes from the
// document's URL (the page's word is only checked against it).
#include <gio/gunixfdlist.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/shells/gtk/call_socket.h"

namespace {

// Strong references to JavaScript values of one document.
struct JsRef {
  JSCValue* value = nullptr;
  explicit JsRef(JSCValue* v) : value(v) {}
  JsRef(const JsRef&) = delete;
  JsRef& operator=(const JsRef&) = delete;
  ~JsRef() {
    if (value) g_object_unref(value);
  }
};

// Bodies that arrived before their callback, and callbacks waiting for their body.
struct Document {
  std::map<std::string, JsRef> bodies;
  std::map<std::string, JsRef> waiters;
};

std::map<guint64, Document> g_documents;  // by page id; web-process main thread only

// A page's call socket and the calls waiting for their answers.
struct CallPage {
  std::unique_ptr<arvel::runtime::gtk::FrameSocket> socket;
  std::map<guint64, JsRef> waiting;  // callbacks, by call id
  guint64 next_id = 1;
};

std::map<guint64, CallPage> g_call_pages;  // by page id

void deliver(JSCValue* callback, JSCValue* buffer) {
  JSCValue* result = jsc_value_function_call(callback, JSC_TYPE_VALUE, buffer, G_TYPE_NONE);
  if (result) g_object_unref(result);
}

// `__ARVEL_BODY__(token, callback)`: calls back with the body now if it is here, else when it
// comes.
void take_body(GPtrArray* arguments, gpointer page_id) {
  if (arguments->len < 2) return;
  auto* token_value = static_cast<JSCValue*>(g_ptr_array_index(arguments, 0));
  auto* callback = static_cast<JSCValue*>(g_ptr_array_index(arguments, 1));
  if (!jsc_value_is_string(token_value) || !jsc_value_is_function(callback)) return;
  gchar* text = jsc_value_to_string(token_value);
  const std::string token = text ? text : "";
  g_free(text);
  Document& document = g_documents[GPOINTER_TO_SIZE(page_id)];
  if (const auto it = document.bodies.find(token); it != document.bodies.end()) {
    JSCValue* buffer = static_cast<JSCValue*>(g_object_ref(it->second.value));
    document.bodies.erase(it);
    deliver(callback, buffer);
    g_object_unref(buffer);
    return;
  }
  document.waiters.erase(token);
  document.waiters.emplace(token, static_cast<JSCValue*>(g_object_ref(callback)));
}

using arvel::runtime::gtk::FrameReader;
using arvel::runtime::gtk::FrameWriter;

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// An answer's body for the page: a string when the answer is JSON or text in valid UTF-8 without
// a byte-order mark (the page would decode it to the same string), else an ArrayBuffer.
JSCValue* body_value(JSCContext* context, std::string_view type, std::string_view body) {
  if ((starts_with(type, "application/json") || starts_with(type, "text/plain")) &&
      !starts_with(body, "\xEF\xBB\xBF") &&
      g_utf8_validate_len(body.data(), body.size(), nullptr)) {
    GBytes* bytes = g_bytes_new_static(body.data(), body.size());
    JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return text;
  }
  JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, body.size());
  JSCValue* buffer = jsc_value_typed_array_get_buffer(array);
  g_object_unref(array);
  if (!body.empty())
    std::memcpy(jsc_value_array_buffer_get_data(buffer, nullptr), body.data(), body.size());
  return buffer;
}

// Each answer goes to the callback of its call as (status, headers, body): the headers as
// "name\nvalue\n..." (a header with a line break in it, which no HTTP answer can carry, is left
// out), the body as body_value gives it. When the socket closes, every waiting callback gets
// (0): the request failed.
void answer_call(guint64 page_id, const std::string& frame) {
  const auto page = g_call_pages.find(page_id);
  if (page == g_call_pages.end()) return;
  FrameReader reader(frame);
  const guint64 id = reader.u64();
  const guint16 status = reader.u16();
  const std::uint32_t count = reader.u32();
  std::string headers;
  std::string_view type;
  for (std::uint32_t i = 0; i < count && reader.ok(); ++i) {
    const std::string_view name = reader.bytes();
    const std::string_view value = reader.bytes();
    if (name.find_first_of("\r\n", 0, 3) != std::string_view::npos ||
        value.find_first_of("\r\n", 0, 3) != std::string_view::npos) {
      continue;
    }
    if (name.size() == 12 && g_ascii_strncasecmp(name.data(), "content-type", 12) == 0) {
      type = value;
    }
    if (!headers.empty()) headers += '\n';
    headers.append(name).append(1, '\n').append(value);
  }
  const std::string_view body = reader.bytes();
  const auto waiting = page->second.waiting.find(id);
  if (!reader.ok_at_end() || waiting == page->second.waiting.end()) return;
  JSCValue* callback = static_cast<JSCValue*>(g_object_ref(waiting->second.value));
  page->second.waiting.erase(waiting);
  JSCValue* content = body_value(jsc_value_get_context(callback), type, body);
  JSCContext* context = jsc_value_get_context(callback);
  JSCValue* result = jsc_value_function_call(callback, G_TYPE_UINT, guint{status}, G_TYPE_STRING,
                                             headers.c_str(), JSC_TYPE_VALUE, content, G_TYPE_NONE);
  if (result) g_object_unref(result);
  // What the callback threw stays in the page (it reports it); the context goes on clean.
  jsc_context_clear_exception(context);
  g_object_unref(content);
  g_object_unref(callback);
}

void fail_calls(guint64 page_id) {
  const auto page = g_call_pages.find(page_id);
  if (page == g_call_pages.end()) return;
  std::map<guint64, JsRef> waiting;
  waiting.swap(page->second.waiting);
  for (const auto& [id, callback] : waiting) {
    JSCValue* result = jsc_value_function_call(callback.value, G_TYPE_UINT, 0u, G_TYPE_NONE);
    if (result) g_object_unref(result);
    jsc_context_clear_exception(jsc_value_get_context(callback.value));
  }
}

// The text of a string value, or nothing.
bool text_of(JSCValue* value, std::string& text) {
  if (!jsc_value_is_string(value)) return false;
  gchar* chars = jsc_value_to_string(value);
  if (!chars) return false;
  text = chars;
  g_free(chars);
  return true;
}

// Appends the bytes of a string (UTF-8) or of an ArrayBuffer or Uint8Array as the frame's body;
// false for anything else.
bool write_body(FrameWriter& writer, JSCValue* value) {
  if (jsc_value_is_string(value)) {
    gchar* text = jsc_value_to_string(value);
    writer.bytes(text ? std::string_view(text) : std::string_view());
    g_free(text);
    return true;
  }
  if (jsc_value_is_typed_array(value)) {
    gsize elements = 0;
    const auto* data = static_cast<const char*>(jsc_value_typed_array_get_data(value, &elements));
    writer.bytes(std::string_view(data, jsc_value_typed_array_get_size(value)));
    return true;
  }
  if (jsc_value_is_array_buffer(value)) {
    gsize length = 0;
    const auto* data = static_cast<const char*>(jsc_value_array_buffer_get_data(value, &length));
    writer.bytes(std::string_view(data, length));
    return true;
  }
  return false;
}

// A document's call function knows its page and the document's origin, taken from the
// document's URL when the document was made: the page's URL moves on to the next document as
// soon as a navigation starts, while this document's scripts still run.
struct CallTarget {
  guint64 page_id;
  std::string origin;  // empty: the document has no origin of its own to name
};

// The origin (WHATWG URL) of a hierarchical URL with a host, "scheme://host[:port]"; empty for
// any other.
std::string origin_of(const char* url) {
  if (!url) return {};
  GUri* uri = g_uri_parse(url, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  std::string origin;
  const char* host = g_uri_get_host(uri);
  if (host && *host && g_strcmp0(g_uri_get_scheme(uri), "file") != 0) {
    origin = std::string(g_uri_get_scheme(uri)) + "://" + host;
    if (g_uri_get_port(uri) != -1) origin += ":" + std::to_string(g_uri_get_port(uri));
  }
  g_uri_unref(uri);
  return origin;
}

// `__ARVEL_CALL__(url, origin, headers, body, callback)`: sends one command request and answers
// true, or answers false (the caller then fetches) when this document cannot send it: no socket,
// or the origin the invoke script read is not the one of the document's URL (a sandboxed or
// opaque document, whose requests the engine sends with another origin). `headers` is
// "name\nvalue\n...".
gboolean send_call(GPtrArray* arguments, gpointer data) {
  const auto* target = static_cast<const CallTarget*>(data);
  if (arguments->len < 5 || target->origin.empty()) return FALSE;
  const auto argument = [&](guint i) {
    return static_cast<JSCValue*>(g_ptr_array_index(arguments, i));
  };
  const auto page = g_call_pages.find(target->page_id);
  if (page == g_call_pages.end() || !page->second.socket || !page->second.socket->is_open() ||
      !jsc_value_is_function(argument(4))) {
    return FALSE;
  }
  std::string url;
  std::string origin;
  std::string headers;
  if (!text_of(argument(0), url) || !text_of(argument(1), origin) || origin != target->origin ||
      !text_of(argument(2), headers)) {
    return FALSE;
  }
  std::vector<std::string_view> fields;
  for (std::string_view rest = headers; !headers.empty();) {
    const std::size_t end = rest.find('\n');
    fields.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  if (fields.size() % 2 != 0) return FALSE;

  const guint64 id = page->second.next_id++;
  FrameWriter writer;
  writer.u64(id);
  writer.bytes(url);
  writer.bytes(origin);
  writer.u32(static_cast<std::uint32_t>(fields.size() / 2));
  for (const std::string_view field : fields) writer.bytes(field);
  if (!write_body(writer, argument(3))) return FALSE;
  if (!page->second.socket->send(writer.take())) return FALSE;
  page->second.waiting.emplace(id, static_cast<JSCValue*>(g_object_ref(argument(4))));
  return TRUE;
}

// The page's call socket; its other end goes to the UI process with `message`.
void open_call_socket(WebKitWebPage* page, WebKitUserMessage** message) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    *message = webkit_user_message_new("arvel-page-extension", nullptr);
    return;
  }
  const guint64 id = webkit_web_page_get_id(page);
  CallPage& state = g_call_pages[id];
  state.socket = std::make_unique<arvel::runtime::gtk::FrameSocket>(
      ends[0], [id](std::string frame) { answer_call(id, frame); }, [id] { fail_calls(id); });
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&ends[1], 1);  // takes the descriptor
  *message = webkit_user_message_new_with_fd_list("arvel-page-extension", nullptr, fds);
  g_object_unref(fds);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the page's main frame
JSCContext* main_frame_context(WebKitWebPage* page) {
  return webkit_frame_get_js_context(webkit_web_page_get_main_frame(page));
}
#pragma GCC diagnostic pop

// The memory file's bytes in a new ArrayBuffer of `context`. The web process allows no buffer
// over memory the engine did not allocate, so the bytes are read once into one of its own;
// reading the file rather than mapping it spares the unmapping, which flushes every CPU's TLB.
JSCValue* buffer_from(JSCContext* context, int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || status.st_size < 0) return nullptr;
  const auto size = static_cast<std::size_t>(status.st_size);
  JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
  JSCValue* buffer = jsc_value_typed_array_get_buffer(array);
  g_object_unref(array);
  auto* data = static_cast<char*>(jsc_value_array_buffer_get_data(buffer, nullptr));
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = pread(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) {
      // A sealed file cannot shrink: a short read is a fault, and no bytes go to the page.
      g_object_unref(buffer);
      return nullptr;
    }
    done += static_cast<std::size_t>(n);
  }
  return buffer;
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), "arvel-body") != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING) || !fds ||
      g_unix_fd_list_get_length(fds) != 1) {
    return TRUE;
  }
  const std::string token = g_variant_get_string(parameters, nullptr);
  const int fd = g_unix_fd_list_get(fds, 0, nullptr);
  if (fd < 0) return TRUE;
  JSCContext* context = main_frame_context(page);
  JSCValue* buffer = buffer_from(context, fd);
  close(fd);
  g_object_unref(context);
  if (!buffer) return TRUE;
  Document& document = g_documents[webkit_web_page_get_id(page)];
  if (const auto it = document.waiters.find(token); it != document.waiters.end()) {
    JSCValue* callback = static_cast<JSCValue*>(g_object_ref(it->second.value));
    document.waiters.erase(it);
    deliver(callback, buffer);
    g_object_unref(callback);
  } else {
    document.bodies.erase(token);
    document.bodies.emplace(token, static_cast<JSCValue*>(g_object_ref(buffer)));
  }
  g_object_unref(buffer);
  return TRUE;
}

// A new top document: its tables start empty and it gets the take and call functions.
void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  const guint64 id = webkit_web_page_get_id(page);
  g_documents.erase(id);
  // The calls of the documents before are no one's now: their answers are dropped when they
  // come, and their callbacks no longer hold those documents alive.
  if (const auto calls = g_call_pages.find(id); calls != g_call_pages.end()) {
    calls->second.waiting.clear();
  }
  JSCContext* context = webkit_frame_get_js_context(frame);
  JSCValue* function = jsc_value_new_function_variadic(
      context, "__ARVEL_BODY__", G_CALLBACK(take_body), GSIZE_TO_POINTER(id), nullptr, G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(
      global, "__ARVEL_BODY__", static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE),
      function);
  JSCValue* call = jsc_value_new_function_variadic(
      context, "__ARVEL_CALL__", G_CALLBACK(send_call),
      new CallTarget{id, origin_of(webkit_frame_get_uri(frame))},
      [](gpointer data) { delete static_cast<CallTarget*>(data); }, G_TYPE_BOOLEAN);
  jsc_value_object_define_property_data(
      global, "__ARVEL_CALL__", static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE),
      call);
  g_object_unref(call);
  g_object_unref(global);
  g_object_unref(function);
  g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
  // The shell sends bodies this way only to pages that said they can take them; the message
  // carries the page's call socket.
  WebKitUserMessage* ready = nullptr;
  open_call_socket(page, &ready);
  webkit_web_page_send_message_to_view(page, ready, nullptr, nullptr, nullptr);
  g_object_weak_ref(
      G_OBJECT(page),
      [](gpointer id, GObject*) {
        g_documents.erase(GPOINTER_TO_SIZE(id));
        g_call_pages.erase(GPOINTER_TO_SIZE(id));
      },
      GSIZE_TO_POINTER(webkit_web_page_get_id(page)));
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
