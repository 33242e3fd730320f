#pragma once

#include <expected>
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
    // A call on the main thread whose answer the event loop gives on a later turn: waiting would
    // stop the loop that has to answer.
    WouldBlockMainThread,
    // A failure the shell reported in its own words; the text is the cause as it is.
    Shell,
  };

  // `cause` is the underlying error's text, for the kinds whose text ends with one.
  explicit RuntimeError(Kind kind, std::string cause = {})
      : m_kind(kind), m_cause(std::move(cause)) {}

  // The shell's own failure text, passed on unchanged.
  [[nodiscard]] static RuntimeError shell(std::string text) {
    return RuntimeError(Kind::Shell, std::move(text));
  }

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

template <typename T>
using RuntimeResult = std::expected<T, RuntimeError>;

}  // namespace arvel::runtime
