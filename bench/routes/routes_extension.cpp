// The routes floor's web-process extension: receives a body as a memory file descriptor in a user
// message, reads it and hands the page an ArrayBuffer with the bytes: `window.__routesBody(id,
// buffer)`.
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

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

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
