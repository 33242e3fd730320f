#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "runtime/error.h"
#include "utils/entropy.h"
#include "utils/glob.h"
#include "utils/image/icon_error.h"
#include "utils/url.h"

namespace arvel {

// The framework's error kinds. Every fallible operation of the application core and of the
// command sets reports one of these; `Error::message()` is the text that reaches callers and
// web content.
namespace error {

struct Runtime { runtime::RuntimeError error; };
struct WindowLabelAlreadyExists { std::string label; };
struct WebviewLabelAlreadyExists { std::string label; };
struct CannotReparentWebviewWindow {};
struct AssetNotFound { std::string path; };
struct Json { std::string error; };  // the JSON error's text
struct Io { std::string error; };    // the I/O error's own text
struct InvalidIcon { std::string error; };
struct InvalidArgs { std::string command; std::string argument; std::string error; };
struct Setup { std::string error; };
struct PluginInitialization { std::string name; std::string text; };
struct InvalidUrl { UrlError error; };
struct JoinError { std::string error; };
struct InvalidWebviewUrl { std::string text; };
struct GlobPattern { GlobError error; };
struct InvalidWindowHandle {};
struct FailedToReceiveMessage {};
struct Menu { std::string error; };
struct BadMenuIcon { IconError error; };
struct Tray { std::string error; };
struct BadTrayIcon { IconError error; };
struct NoParent {};
struct NoExtension {};
struct NoBasename {};
struct CurrentDir { std::string error; };
struct UnknownPath {};
struct WindowNotFound {};
struct BadResourceId { std::uint32_t id; };
struct Anyhow { std::string error; };
struct WebviewNotFound {};
struct UnstableFeatureNotSupported {};
struct CannotDeserializeScope { std::string error; };
struct RawHandleError { std::string error; };
struct Csprng { entropy::EntropyError error; };
struct InvokeKey {};
struct IllegalEventName { std::string name; };
struct OneshotRecv {};

}  // namespace error

namespace error {
template <typename K, typename Kinds>
inline constexpr bool is_one_of = false;
template <typename K, typename... Kinds>
inline constexpr bool is_one_of<K, std::variant<Kinds...>> = (std::is_same_v<K, Kinds> || ...);
}  // namespace error

class Error {
 public:
  // Alternatives in the order of the kinds' numbers, so `index()` is the kind's number.
  using Kind = std::variant<
      error::Runtime, error::WindowLabelAlreadyExists, error::WebviewLabelAlreadyExists,
      error::CannotReparentWebviewWindow, error::AssetNotFound, error::Json, error::Io,
      error::InvalidIcon, error::InvalidArgs, error::Setup, error::PluginInitialization,
      error::InvalidUrl, error::JoinError, error::InvalidWebviewUrl, error::GlobPattern,
      error::InvalidWindowHandle, error::FailedToReceiveMessage, error::Menu, error::BadMenuIcon,
      error::Tray, error::BadTrayIcon, error::NoParent, error::NoExtension, error::NoBasename,
      error::CurrentDir, error::UnknownPath, error::WindowNotFound, error::BadResourceId,
      error::Anyhow, error::WebviewNotFound, error::UnstableFeatureNotSupported,
      error::CannotDeserializeScope, error::RawHandleError, error::Csprng, error::InvokeKey,
      error::IllegalEventName, error::OneshotRecv>;
  template <typename K>
  static constexpr bool is_kind = error::is_one_of<K, Kind>;

  // From one of the kinds. Constructed in place: the variant's converting constructor would weigh
  // every alternative at every use.
  template <typename K>
  requires is_kind<std::remove_cvref_t<K>> Error(K&& kind)  // NOLINT: implicit by design
      : m_kind(std::in_place_type<std::remove_cvref_t<K>>, std::forward<K>(kind)) {}
  Error(runtime::RuntimeError e) : m_kind(error::Runtime{std::move(e)}) {}  // NOLINT

  [[nodiscard]] const Kind& kind() const { return m_kind; }
  template <typename K>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<K>(m_kind);
  }
  template <typename K>
  [[nodiscard]] const K* get_if() const {
    return std::get_if<K>(&m_kind);
  }

  // The text that reaches callers and web content.
  [[nodiscard]] std::string message() const;
  // The kind's name with its text (or, for a runtime error, the runtime kind), for diagnostics:
  // `WindowNotFound`, `Setup("error encountered during setup hook: boom")`.
  [[nodiscard]] std::string debug_string() const;

 private:
  Kind m_kind;
};

template <typename T>
using Result = std::expected<T, Error>;

// Text of `UnstableFeatureNotSupported`.
inline constexpr std::string_view k_unstable_feature_text =
    "This API requires the `unstable` feature flag of the framework to be enabled";

}  // namespace arvel
