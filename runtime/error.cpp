/*
 * Turns a `RuntimeError` into text. `message` gives the readable sentence, adding the stored cause
 * for the kinds that carry one. `kind_name` gives the kind's enumerator name, and `debug_string`
 * joins the name and the cause.
 */
#include "runtime/error.h"

#include <fmt/format.h>

namespace arvel::runtime {

// For the kinds that carry a cause, `m_cause` follows a fixed prefix; for example, `Json` with
// cause "eof" gives "JSON error: eof". The other kinds ignore `m_cause`.
std::string RuntimeError::message() const {
  using enum Kind;
  switch (m_kind) {
    case CreateWebview: return "failed to create webview: " + m_cause;
    case CreateWindow: return "failed to create window";
    case InvalidWindowLabel:
      return "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`.";
    case FailedToSendMessage: return "failed to send message to the webview";
    case FailedToReceiveMessage: return "failed to receive message from webview";
    case Json: return "JSON error: " + m_cause;
    case InvalidIcon: return "invalid icon: " + m_cause;
    case FailedToGetMonitor: return "failed to get monitor";
    case FailedToGetCursorPosition: return "failed to get cursor position";
    case InvalidHeaderName: return "Invalid header name: " + m_cause;
    case InvalidHeaderValue: return "Invalid header value: " + m_cause;
    case InvalidStatusCode: return "Invalid status code: " + m_cause;
    case InvalidMethod: return "Invalid method: " + m_cause;
    case EventLoopClosed: return "the event loop has been closed";
    case InvalidProxyUrl: return "Invalid proxy url";
    case WindowNotFound: return "window not found";
    case FailedToRemoveDataStore: return "failed to remove data store";
    case WebviewRuntimeNotInstalled:
      return "Could not find the webview runtime, make sure it is installed";
    // `call_async` raises this on the main thread when the answer has not arrived by the time the
    // operation returned.
    case WouldBlockMainThread:
      return "cannot wait on the main thread for an answer the event loop gives later; make this "
             "call from another thread";
    // The cause is the shell's own failure text, which `Settle` carried over from a
    // `std::expected`, shown here with no prefix.
    case Shell:
      return m_cause;
  }
  // Reached only when `m_kind` matches none of the cases above; it gives an empty message.
  return {};
}

std::string_view RuntimeError::kind_name(Kind kind) {
  using enum Kind;
  switch (kind) {
    case CreateWebview: return "CreateWebview";
    case CreateWindow: return "CreateWindow";
    case InvalidWindowLabel: return "InvalidWindowLabel";
    case FailedToSendMessage: return "FailedToSendMessage";
    case FailedToReceiveMessage: return "FailedToReceiveMessage";
    case Json: return "Json";
    case InvalidIcon: return "InvalidIcon";
    case FailedToGetMonitor: return "FailedToGetMonitor";
    case FailedToGetCursorPosition: return "FailedToGetCursorPosition";
    case InvalidHeaderName: return "InvalidHeaderName";
    case InvalidHeaderValue: return "InvalidHeaderValue";
    case InvalidStatusCode: return "InvalidStatusCode";
    case InvalidMethod: return "InvalidMethod";
    case EventLoopClosed: return "EventLoopClosed";
    case InvalidProxyUrl: return "InvalidProxyUrl";
    case WindowNotFound: return "WindowNotFound";
    case FailedToRemoveDataStore: return "FailedToRemoveDataStore";
    case WebviewRuntimeNotInstalled: return "WebviewRuntimeNotInstalled";
    case WouldBlockMainThread:
      return "WouldBlockMainThread";
    case Shell:
      return "Shell";
  }
  // Reached only for a kind that matches no case, like the fallback in `message`.
  return "?";
}

std::string RuntimeError::debug_string() const {
  // Kinds without a cause, and a `Shell` error with empty text, print only the name, such as
  // "CreateWindow".
  if (m_cause.empty()) return std::string(kind_name(m_kind));
  // fmt's `{:?}` quotes and escapes the cause, so `Json` with cause "eof" prints `Json("eof")`.
  return fmt::format("{}({:?})", kind_name(m_kind), m_cause);
}

}  // namespace arvel::runtime
