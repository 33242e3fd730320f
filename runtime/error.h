#pragma once

#include <string>
#include <string_view>

namespace arvel::runtime {

// The desktop runtime's own error kinds. The framework wraps each in its `Runtime` kind.
class RuntimeError {
 public:
  enum class Kind {
    CreateWebview,
    CreateWindow,
    InvalidWindowLabel,
    FailedToSendMessage,
    FailedToReceiveMessage,
    Json,
    InvalidIcon,
    FailedToGetMonitor,
    FailedToGetCursorPosition,
    InvalidHeaderName,
    InvalidHeaderValue,
    InvalidStatusCode,
    InvalidMethod,
    EventLoopClosed,
    InvalidProxyUrl,
    WindowNotFound,
    FailedToRemoveDataStore,
    WebviewRuntimeNotInstalled,
  };

  // `cause` is the underlying error's text, for the kinds whose text ends with one.
  explicit RuntimeError(Kind kind, std::string cause = {})
      : m_kind(kind), m_cause(std::move(cause)) {}

  [[nodiscard]] Kind kind() const { return m_kind; }
  [[nodiscard]] const std::string& cause() const { return m_cause; }
  [[nodiscard]] std::string message() const;
  // The kind's name and its cause, as written in diagnostics: `CreateWebview("...")`.
  [[nodiscard]] std::string debug_string() const;
  [[nodiscard]] static std::string_view kind_name(Kind kind);

  friend bool operator==(const RuntimeError&, const RuntimeError&) = default;

 private:
  Kind m_kind;
  std::string m_cause;
};

}  // namespace arvel::runtime
