// The web-process half of the page-body route: large raw answers reach the page in a sealed
// memory file instead of the custom-scheme stream, which the engine moves in 8 KiB pieces.
//
// For the top document of every page it defines `window.__ARVEL_BODY__(token, callback)`, which
// the invoke script takes (and deletes) before any page script runs. The UI process sends a body
// as the user message "arvel-body" (parameter: the token, the callback id the request carried;
// one descriptor: the sealed memory file) to the page of the web view that asked, and only to
// that page. Each body is handed out once, to the callback that names its token; the take
// function is out of reach of page scripts, and every new document starts with empty tables.
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <map>
#include <string>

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

// A new top document: its tables start empty and it gets the take function.
void on_window_object_cleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  const guint64 id = webkit_web_page_get_id(page);
  g_documents.erase(id);
  JSCContext* context = webkit_frame_get_js_context(frame);
  JSCValue* function = jsc_value_new_function_variadic(
      context, "__ARVEL_BODY__", G_CALLBACK(take_body), GSIZE_TO_POINTER(id), nullptr, G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  jsc_value_object_define_property_data(
      global, "__ARVEL_BODY__", static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE),
      function);
  g_object_unref(global);
  g_object_unref(function);
  g_object_unref(context);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_user_message), nullptr);
  // The shell sends bodies this way only to pages that said they can take them.
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new("arvel-page-extension", nullptr), nullptr, nullptr, nullptr);
  g_object_weak_ref(
      G_OBJECT(page), [](gpointer id, GObject*) { g_documents.erase(GPOINTER_TO_SIZE(id)); },
      GSIZE_TO_POINTER(webkit_web_page_get_id(page)));
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
