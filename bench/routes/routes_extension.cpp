// The routes floor's web-process extension: receives a body as a memory file descriptor in a user
// message, reads it and hands the page an ArrayBuffer with the bytes: `window.__routesBody(id,
// buffer)`. For small calls it gives the page `__routesCallUser(text, callback)` (a user message
// with a reply) and `__routesCallSocket(text, callback)` (a frame on the page's socket).
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>

namespace {

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // the page's main frame

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), "body") != 0) return FALSE;
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!fds || !parameters) return TRUE;
  const int fd = g_unix_fd_list_get(fds, 0, nullptr);
  if (fd < 0) return TRUE;
  struct stat status {};
  fstat(fd, &status);
  const size_t size = static_cast<size_t>(status.st_size);
  // The web process forbids array buffers over memory the engine did not allocate (its primitive
  // gigacage), so the bytes are read once into a buffer of the engine's own; reading the file
  // (rather than mapping it) spares a mapping and its unmapping, which flushes every CPU's TLB.
  JSCContext* context = webkit_frame_get_js_context(webkit_web_page_get_main_frame(page));
  JSCValue* array = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
  JSCValue* buffer = jsc_value_typed_array_get_buffer(array);
  auto* data = static_cast<char*>(jsc_value_array_buffer_get_data(buffer, nullptr));
  for (size_t done = 0; done < size;) {
    const ssize_t n = pread(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  g_object_unref(array);
  JSCValue* deliver = jsc_context_get_value(context, "__routesBody");
  if (jsc_value_is_function(deliver)) {
    JSCValue* result =
        jsc_value_function_call(deliver, G_TYPE_UINT, g_variant_get_uint32(parameters),
                                JSC_TYPE_VALUE, buffer, G_TYPE_NONE);
    g_object_unref(result);
  }
  g_object_unref(deliver);
  g_object_unref(buffer);
  g_object_unref(context);
  return TRUE;
}

void call_back(JSCValue* callback, const char* text) {
  JSCValue* result = jsc_value_function_call(callback, G_TYPE_STRING, text, G_TYPE_NONE);
  if (result) g_object_unref(result);
  g_object_unref(callback);
}

// `__routesCallUser(text, callback)`: a user message with a reply to the UI process.
void call_user(GPtrArray* arguments, gpointer page) {
  auto* text = static_cast<JSCValue*>(g_ptr_array_index(arguments, 0));
  auto* callback = static_cast<JSCValue*>(g_object_ref(g_ptr_array_index(arguments, 1)));
  gchar* request = jsc_value_to_string(text);
  webkit_web_page_send_message_to_view(
      static_cast<WebKitWebPage*>(page),
      webkit_user_message_new("call", g_variant_new_take_string(request)), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        WebKitUserMessage* reply =
            webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, nullptr);
        GVariant* parameters = reply ? webkit_user_message_get_parameters(reply) : nullptr;
        call_back(static_cast<JSCValue*>(data),
                  parameters ? g_variant_get_string(parameters, nullptr) : "");
        if (reply) g_object_unref(reply);
      },
      callback);
}

// `__routesCallSocket(text, callback)`: a frame (32-bit length, bytes) on a socket of the page's
// own whose other end the UI process watches; the answer comes back the same way.
struct SocketPage {
  int fd = -1;
  std::deque<JSCValue*> waiting;
};
std::map<WebKitWebPage*, SocketPage> g_sockets;

bool read_all(int fd, void* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = read(fd, static_cast<char*>(data) + done, size - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

gboolean on_socket_answer(gint fd, GIOCondition, gpointer page) {
  std::uint32_t size = 0;
  if (!read_all(fd, &size, sizeof size)) return G_SOURCE_REMOVE;
  std::string text(size, '\0');
  if (!read_all(fd, text.data(), size)) return G_SOURCE_REMOVE;
  SocketPage& state = g_sockets[static_cast<WebKitWebPage*>(page)];
  if (state.waiting.empty()) return G_SOURCE_CONTINUE;
  JSCValue* callback = state.waiting.front();
  state.waiting.pop_front();
  call_back(callback, text.c_str());
  return G_SOURCE_CONTINUE;
}

void call_socket(GPtrArray* arguments, gpointer page) {
  SocketPage& state = g_sockets[static_cast<WebKitWebPage*>(page)];
  gchar* text = jsc_value_to_string(static_cast<JSCValue*>(g_ptr_array_index(arguments, 0)));
  std::string frame(4, '\0');
  const auto size = static_cast<std::uint32_t>(strlen(text));
  memcpy(frame.data(), &size, 4);
  frame += text;
  g_free(text);
  if (write(state.fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return;
  state.waiting.push_back(static_cast<JSCValue*>(g_object_ref(g_ptr_array_index(arguments, 1))));
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* global = jsc_context_get_global_object(context);
  for (const auto& [name, callback] : {std::pair{"__routesCallUser", G_CALLBACK(call_user)},
                                       std::pair{"__routesCallSocket", G_CALLBACK(call_socket)}}) {
    JSCValue* function =
        jsc_value_new_function_variadic(context, name, callback, page, nullptr, G_TYPE_NONE);
    jsc_value_object_set_property(global, name, function);
    g_object_unref(function);
  }
  g_object_unref(global);
  g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  g_sockets[page].fd = ends[0];
  g_unix_fd_add(ends[0], G_IO_IN, on_socket_answer, page);
  GUnixFDList* fds = g_unix_fd_list_new_from_array(&ends[1], 1);
  webkit_web_page_send_message_to_view(page,
                                       webkit_user_message_new_with_fd_list("socket", nullptr, fds),
                                       nullptr, nullptr, nullptr);
  g_object_unref(fds);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
