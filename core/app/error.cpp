/*
 * Turns an Error into text. message() visits the held kind with one lambda per alternative to
 * build the text callers see. debug_string() pairs the kind's name, looked up by variant index,
 * with that text, or with the runtime error's own debug form.
 */
#include "core/app/error.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace arvel {
namespace {

// Merges the lambdas into one callable whose call operators overload each other, so std::visit
// picks the one whose parameter matches the held alternative.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas given.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string Error::message() const {
  using namespace error;
  // Every alternative needs a matching lambda, or the visit fails to compile.
  return std::visit(
      Overloaded{
          [](const Runtime& e) { return "runtime error: " + e.error.message(); },
          [](const WindowLabelAlreadyExists& e) {
            return fmt::format("a window with label `{}` already exists", e.label);
          },
          [](const WebviewLabelAlreadyExists& e) {
            return fmt::format("a webview with label `{}` already exists", e.label);
          },
          [](const CannotReparentWebviewWindow&) -> std::string {
            // Lambdas that return a literal spell out std::string as their return type, because
            // std::visit needs every lambda to return the same type and a literal alone would give
            // const char*.
            return "cannot reparent when using a WebviewWindow";
          },
          [](const AssetNotFound& e) { return "asset not found: " + e.path; },
          [](const Json& e) { return "JSON error: " + e.error; },
          [](const Io& e) { return e.error; },
          [](const InvalidIcon& e) { return "invalid icon: " + e.error; },
          [](const InvalidArgs& e) {
            return fmt::format("invalid args `{}` for command `{}`: {}", e.argument, e.command,
                               e.error);
          },
          [](const Setup& e) { return "error encountered during setup hook: " + e.error; },
          [](const PluginInitialization& e) {
            return fmt::format("failed to initialize plugin `{}`: {}", e.name, e.text);
          },
          [](const InvalidUrl& e) { return "invalid url: " + e.error.message(); },
          [](const JoinError& e) { return e.error; },
          [](const InvalidWebviewUrl& e) { return "invalid window url: " + e.text; },
          [](const GlobPattern& e) { return "invalid glob pattern: " + e.error.message(); },
          [](const InvalidWindowHandle&) -> std::string {
            return "Unexpected `raw_window_handle` for the current platform";
          },
          [](const FailedToReceiveMessage&) -> std::string { return "failed to receive message"; },
          [](const error::Menu& e) { return "menu error: " + e.error; },
          [](const BadMenuIcon& e) { return e.error.message(); },
          [](const Tray& e) { return "tray icon error: " + e.error; },
          [](const BadTrayIcon& e) { return e.error.message(); },
          [](const NoParent&) -> std::string { return "path does not have a parent"; },
          [](const NoExtension&) -> std::string { return "path does not have an extension"; },
          [](const NoBasename&) -> std::string { return "path does not have a basename"; },
          [](const CurrentDir& e) { return "failed to read current dir: " + e.error; },
          [](const UnknownPath&) -> std::string { return "unknown path"; },
          [](const WindowNotFound&) -> std::string { return "window not found"; },
          [](const BadResourceId& e) { return fmt::format("The resource id {} is invalid.", e.id); },
          [](const Anyhow& e) { return e.error; },
          [](const WebviewNotFound&) -> std::string { return "webview not found"; },
          [](const UnstableFeatureNotSupported&) {
            // The constant is a string_view, so it is copied into a string explicitly.
            return std::string(k_unstable_feature_text);
          },
          [](const CannotDeserializeScope& e) { return "error deserializing scope: " + e.error; },
          [](const RawHandleError& e) { return e.error; },
          [](const Csprng& e) {
            // Here message is a data member of the entropy error, not a call.
            return "unable to generate random bytes from the operating system: " + e.error.message;
          },
          [](const InvokeKey&) -> std::string {
            return "bad __ARVEL_INVOKE_KEY__ value received in ipc message";
          },
          [](const IllegalEventName& e) {
            // The name is written as a JSON string, so quotes and control characters are escaped.
            return "only alphanumeric, '-', '/', ':', '_' permitted for event names: " +
                   nlohmann::json(e.name).dump(-1, ' ', false,
                                               nlohmann::json::error_handler_t::replace);
          },
          [](const OneshotRecv&) -> std::string { return "channel closed"; },
      },
      m_kind);
}

std::string Error::debug_string() const {
  // The names must stay in the same order as the alternatives of Kind, since index() picks the
  // name.
  static constexpr std::string_view k_names[] = {
      "Runtime", "WindowLabelAlreadyExists", "WebviewLabelAlreadyExists",
      "CannotReparentWebviewWindow", "AssetNotFound", "Json", "Io", "InvalidIcon", "InvalidArgs",
      "Setup", "PluginInitialization", "InvalidUrl", "JoinError", "InvalidWebviewUrl",
      "GlobPattern", "InvalidWindowHandle", "FailedToReceiveMessage", "Menu", "BadMenuIcon",
      "Tray", "BadTrayIcon", "NoParent", "NoExtension", "NoBasename", "CurrentDir", "UnknownPath",
      "WindowNotFound", "BadResourceId", "Anyhow", "WebviewNotFound",
      "UnstableFeatureNotSupported", "CannotDeserializeScope", "RawHandleError", "Csprng",
      "InvokeKey", "IllegalEventName", "OneshotRecv"};
  // Catches a kind added or removed without its name, but not two names swapped.
  static_assert(std::size(k_names) == std::variant_size_v<Kind>);
  const std::string_view name = k_names[m_kind.index()];
  // A runtime error shows the runtime error's own debug form rather than message().
  if (const auto* runtime = get_if<error::Runtime>()) {
    return fmt::format("{}({})", name, runtime->error.debug_string());
  }
  using namespace error;
  // Kinds with no fields are empty structs, so they print as the bare name: WindowNotFound.
  const bool unit = std::visit(
      [](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        return std::is_empty_v<K>;
      },
      m_kind);
  if (unit) return std::string(name);
  // The {:?} format writes the message quoted and escaped: AssetNotFound with path a.png gives
  // AssetNotFound("asset not found: a.png").
  return fmt::format("{}({:?})", name, message());
}

}  // namespace arvel
