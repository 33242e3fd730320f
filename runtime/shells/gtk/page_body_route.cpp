/*
 * Decides when an HTTP answer may skip the custom-scheme stream and sends its body to the page as
 * a sealed memory file in a WebKit user message instead. mark_page_extension must have tagged the
 * web view first. page_body_route then checks the request's callback id, and send_page_body moves
 * a large enough 200 octet-stream body out of the response on the main thread, leaving headers
 * that tell the page which token to collect. page_extension_directory picks the directory the web
 * process loads the extension from.
 */
#include "runtime/shells/gtk/page_body_route.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "runtime/shells/gtk/main_thread.h"
#include "utils/ascii.h"

namespace arvel::runtime::gtk {
namespace {

constexpr const char* k_extension_data = "arvel-page-extension";

// Only ASCII digits count, and the unsigned char cast keeps std::isdigit defined for bytes above
// 127; "123" passes, while "" and "12345678901" fail.
bool is_token(std::string_view text) {
  return !text.empty() && text.size() <= 10 && std::ranges::all_of(text, [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// The bytes in a new memory file, sealed so that the receiver can trust its size and content.
int sealed_memory_file(const std::vector<std::uint8_t>& bytes) {
  const int fd = memfd_create("arvel-body", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  std::size_t written = 0;
  // A write may take fewer bytes than asked, so the loop resumes where it stopped; a zero or
  // failed write closes the file and returns -1. An empty body skips the loop and yields an empty
  // sealed file.
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      close(fd);
      return -1;
    }
    written += static_cast<std::size_t>(n);
  }
  // After these seals the file's size and content cannot change and the set of seals is fixed;
  // sealing works only because MFD_ALLOW_SEALING was given at creation.
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void set_header(platform::HttpResponse& response, std::string_view name, std::string value) {
  // Every header matching the name case-insensitively is removed first, so the response ends up
  // with exactly one.
  std::erase_if(response.headers,
                [&](const auto& header) { return equal_ignoring_ascii_case(header.first, name); });
  response.headers.emplace_back(name, std::move(value));
}

}  // namespace

std::optional<PageBodyRoute> page_body_route(const platform::HttpRequest& request,
                                             WebKitWebView* view) {
  // mark_page_extension stores a non-null pointer, so a null here means the view's page never
  // reported the extension.
  if (!view || !g_object_get_data(G_OBJECT(view), k_extension_data)) return std::nullopt;
  const auto token = request.header("Arvel-Callback");
  if (!token || !is_token(*token)) return std::nullopt;
  // The route holds its own reference, so the view outlives the request even if it is closed
  // meanwhile.
  return PageBodyRoute{GObjectPtr<WebKitWebView>::ref(view), std::string(*token)};
}

void mark_page_extension(WebKitWebView* view) {
  g_object_set_data(G_OBJECT(view), k_extension_data, GINT_TO_POINTER(1));
}

void send_page_body(const PageBodyRoute& route, platform::HttpResponse& response) {
  assert_main_thread("send_page_body");
  const auto type = response.header("Content-Type");
  // Anything other than a 200 with exactly "application/octet-stream", no parameters, and at least
  // k_page_body_threshold bytes is left untouched.
  if (response.status != 200 || !type || *type != "application/octet-stream" ||
      response.body.size() < k_page_body_threshold) {
    return;
  }
  const int fd = sealed_memory_file(response.body);
  if (fd < 0) return;
  // The list takes ownership of the descriptor, so it is never closed here.
  auto fds = GObjectPtr<GUnixFDList>::adopt(g_unix_fd_list_new_from_array(&fd, 1));  // takes fd
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      "arvel-body", g_variant_new_string(route.token.c_str()), fds.get());
  // The message goes to this web view's page only; nothing answers it.
  webkit_web_view_send_message_to_page(route.view.get(), message, nullptr, nullptr, nullptr);
  // The body is emptied only after the message holding its copy has been handed to WebKit.
  response.body = {};
  set_header(response, k_page_body_header, route.token);
  // The page reads the header across origins.
  std::string exposed(response.header("Access-Control-Expose-Headers").value_or(""));
  // An existing "X-Id" becomes "X-Id, Arvel-Page-Body"; a missing header becomes
  // "Arvel-Page-Body".
  exposed += exposed.empty() ? k_page_body_header : std::string(", ") + k_page_body_header;
  set_header(response, "Access-Control-Expose-Headers", std::move(exposed));
}

std::string page_extension_directory() {
  namespace fs = std::filesystem;
  // A variable that is set but empty is ignored.
  if (const char* dir = std::getenv("ARVEL_PAGE_EXTENSION_DIR"); dir && *dir) return dir;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    // A program of this build tree takes the extension built in it.
    const fs::path build_root = fs::weakly_canonical(ARVEL_BUILD_ROOT, error);
    // mismatch compares whole path components, so "<root>/out/app" lies under "<root>" but
    // "<root>2/app" does not.
    const auto [end, ignored] = std::ranges::mismatch(build_root, program);
    if (!error && end == build_root.end() && fs::is_directory(ARVEL_PAGE_EXTENSION_BUILD_DIR)) {
      return ARVEL_PAGE_EXTENSION_BUILD_DIR;
    }
    // An installed application carries its own copy, <prefix>/lib/<program>/web-extensions, so
    // that its package is whole and two applications' packages never hold the same file.
    const fs::path own =
        program.parent_path().parent_path() / "lib" / program.filename() / "web-extensions";
    if (fs::is_directory(own, error)) return own.string();
  }
  // Also reached when /proc/self/exe cannot be read.
  return ARVEL_PAGE_EXTENSION_INSTALL_DIR;
}

}  // namespace arvel::runtime::gtk
