#pragma once

// Commands declared once: a plugin names each command, how it runs, its parameters (argument
// keys and types) and its body; decoding, the failure texts and the answer follow from that.
//
//   CommandSet commands;
//   commands.add("set_title", Execution::Task,
//                params(param::window(), param::value<std::string>("title")),
//                [](const Window& window, std::string title) -> Result<void> { ... });
//
// A body returns a value (serialized to JSON), `RawResponse` (bytes), `void` (null), or
// `std::expected<T, E>` whose error (an `Error`, a text, an `InvokeError` or a JSON value) rejects
// the request. A body that takes the resolver (`param::resolver()`) and returns `Deferred` answers
// by itself. A body that throws is answered with the exception's text.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/app/app_handle.h"
#include "core/ipc/channel.h"
#include "core/ipc/command_description.h"
#include "core/ipc/invoke.h"
#include "core/ipc/ts_type.h"
#include "core/window/window.h"
#include "utils/json/decode.h"
#include "utils/try.h"

namespace arvel {

// What one argument decoder sees.
struct CommandItem {
  std::string_view name;  // the command name, "set_title"
  std::string_view key;   // the argument key, "eventId"
  const InvokeMessage& message;
  const std::optional<std::vector<acl::ResolvedCommand>>& acl;
};

// Returned by a body that answers through its resolver itself.
struct Deferred {};

// How a command runs: at once on the thread that delivered the request, or as a task on the
// application's task runtime (its answer then comes from a worker thread).
enum class Execution { Inline, Task };

namespace param {

// A value from the payload member named `key`; `std::optional<T>` makes it optional (a missing
// member or null gives no value).
template <typename T>
struct Value {
  std::string_view key;
};
struct WebviewParam {};
struct WindowParam {};
struct AppParam {};
// Managed state of type T, read from the state store; `key` names it in the failure text.
template <typename T>
struct State {
  std::string_view key;
};
// The raw request: payload and headers (`const InvokeMessage&`).
struct RequestParam {};
// A `Channel` from the payload member named `key`.
struct ChannelParam {
  std::string_view key;
};
// The grants that let the request through (`const std::optional<std::vector<ResolvedCommand>>&`).
struct AclParam {};
struct ResolverParam {};

template <typename T>
[[nodiscard]] constexpr Value<T> value(std::string_view key) {
  return {key};
}
[[nodiscard]] constexpr WebviewParam webview() { return {}; }
[[nodiscard]] constexpr WindowParam window() { return {}; }
[[nodiscard]] constexpr AppParam app() { return {}; }
template <typename T>
[[nodiscard]] constexpr State<T> state(std::string_view key) {
  return {key};
}
[[nodiscard]] constexpr RequestParam request() { return {}; }
[[nodiscard]] constexpr ChannelParam channel(std::string_view key) { return {key}; }
[[nodiscard]] constexpr AclParam acl() { return {}; }
[[nodiscard]] constexpr ResolverParam resolver() { return {}; }

}  // namespace param

template <typename... Params>
[[nodiscard]] constexpr std::tuple<Params...> params(Params... p) {
  return {p...};
}

// ---- Argument decoding ----

namespace command_detail {

using Failure = InvokeError;

// "invalid args `key` for command `name`: cause".
[[nodiscard]] InvokeError invalid_args(const CommandItem& item, std::string cause);
// The member for a value argument, after the checks that come before decoding; null when the
// payload has no such member (or it is JSON null and `optional`).
[[nodiscard]] std::expected<const json::Value*, InvokeError> find_member(const CommandItem& item,
                                                                         bool optional);
[[nodiscard]] InvokeError state_not_managed(const CommandItem& item);
[[nodiscard]] std::expected<Channel, InvokeError> decode_channel(const CommandItem& item);

template <typename T>
struct IsExpected : std::false_type {};
template <typename T, typename E>
struct IsExpected<std::expected<T, E>> : std::true_type {};

}  // namespace command_detail

template <typename T>
[[nodiscard]] std::expected<T, InvokeError> decode_arg(const param::Value<T>&,
                                                       const CommandItem& item) {
  constexpr bool optional = json::is_optional_v<T>;
  auto member = ARVEL_TRY(command_detail::find_member(item, optional));
  if (member == nullptr) {
    if constexpr (optional) {
      return T{};
    } else {
      return std::unexpected(command_detail::invalid_args(
          item, "command " + std::string(item.name) + " missing required key " +
                    std::string(item.key)));
    }
  }
  auto decoded = json::decode<T>(*member);
  if (!decoded) return std::unexpected(command_detail::invalid_args(item, decoded.error().message()));
  return std::move(*decoded);
}

[[nodiscard]] inline std::expected<Webview, InvokeError> decode_arg(param::WebviewParam,
                                                                    const CommandItem& item) {
  return item.message.webview;
}
[[nodiscard]] inline std::expected<Window, InvokeError> decode_arg(param::WindowParam,
                                                                   const CommandItem& item) {
  return item.message.webview.window();
}
[[nodiscard]] inline std::expected<AppHandle, InvokeError> decode_arg(param::AppParam,
                                                                      const CommandItem& item) {
  return item.message.app();
}
template <typename T>
[[nodiscard]] std::expected<std::shared_ptr<T>, InvokeError> decode_arg(const param::State<T>&,
                                                                        const CommandItem& item) {
  if (auto value = item.message.app().template try_state<T>()) return value;
  return std::unexpected(command_detail::state_not_managed(item));
}
[[nodiscard]] inline std::expected<std::reference_wrapper<const InvokeMessage>, InvokeError>
decode_arg(param::RequestParam, const CommandItem& item) {
  return std::cref(item.message);
}
[[nodiscard]] inline std::expected<Channel, InvokeError> decode_arg(param::ChannelParam,
                                                                    const CommandItem& item) {
  return command_detail::decode_channel(item);
}
[[nodiscard]] inline std::expected<
    std::reference_wrapper<const std::optional<std::vector<acl::ResolvedCommand>>>, InvokeError>
decode_arg(param::AclParam, const CommandItem& item) {
  return std::cref(item.acl);
}

// ---- Answers ----

namespace command_detail {

template <typename E>
[[nodiscard]] InvokeError to_invoke_error(E&& error) {
  using D = std::decay_t<E>;
  if constexpr (std::is_same_v<D, InvokeError>) {
    return std::forward<E>(error);
  } else if constexpr (std::is_same_v<D, Error>) {
    return InvokeError::from_error(error);
  } else if constexpr (std::is_convertible_v<E, std::string>) {
    return InvokeError::from_text(std::string(std::forward<E>(error)));
  } else {
    return InvokeError{json::Value(std::forward<E>(error))};
  }
}

template <typename T>
void answer_value(const InvokeResolver& resolver, T&& value) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, Deferred>) {
    // The body answers through its resolver.
  } else if constexpr (std::is_same_v<D, RawResponse>) {
    resolver.resolve_raw(std::forward<T>(value).bytes);
  } else if constexpr (std::is_same_v<D, InvokeResponseBody>) {
    resolver.resolve_body(std::forward<T>(value));
  } else if constexpr (std::is_same_v<D, json::Value>) {
    resolver.resolve(value);
  } else {
    json::Value json;
    try {
      json = std::forward<T>(value);
    } catch (const nlohmann::json::exception& e) {
      resolver.reject(e.what());
      return;
    }
    resolver.resolve(json);
  }
}

template <typename R>
void answer(const InvokeResolver& resolver, R&& result) {
  using D = std::decay_t<R>;
  if constexpr (IsExpected<D>::value) {
    if (!result) {
      resolver.reject_error(to_invoke_error(std::forward<R>(result).error()));
    } else if constexpr (std::is_void_v<typename D::value_type>) {
      resolver.resolve(json::Value(nullptr));
    } else {
      answer_value(resolver, *std::forward<R>(result));
    }
  } else {
    answer_value(resolver, std::forward<R>(result));
  }
}

// What a declared parameter hands its body.
template <typename P>
struct DecodedOf {
  using type = typename decltype(decode_arg(std::declval<const P&>(),
                                            std::declval<const CommandItem&>()))::value_type;
};
template <>
struct DecodedOf<param::ResolverParam> {
  using type = InvokeResolver;
};
template <typename P>
using Decoded = typename DecodedOf<P>::type;

// Decodes the arguments in parameter order; the first failure rejects the request and gives no
// arguments. Shared by every command with the same parameter list.
template <typename... Params>
std::optional<std::tuple<Decoded<Params>...>> decode_args(const Invoke& invoke,
                                                          const std::tuple<Params...>& declared) {
  std::optional<InvokeError> failure;
  auto decode_one = [&]<typename P>(const P& p) -> std::optional<Decoded<P>> {
    if (failure) return std::nullopt;
    if constexpr (std::is_same_v<P, param::ResolverParam>) {
      return invoke.resolver;
    } else {
      std::string_view key;
      if constexpr (requires { p.key; }) key = p.key;
      const CommandItem item{invoke.message.command, key, invoke.message, invoke.acl};
      auto decoded = decode_arg(p, item);
      if (!decoded) {
        failure = std::move(decoded.error());
        return std::nullopt;
      }
      return std::move(*decoded);
    }
  };
  // Braced initialisation evaluates the decoders left to right.
  auto decoded =
      std::apply([&](const auto&... p) { return std::tuple{decode_one(p)...}; }, declared);
  if (failure) {
    invoke.resolver.reject_error(std::move(*failure));
    return std::nullopt;
  }
  return std::apply(
      [](auto&... values) { return std::tuple<Decoded<Params>...>(std::move(*values)...); },
      decoded);
}

// Decodes the arguments, runs the body and answers with its result; a body that throws is
// answered with the exception's text.
template <typename Body, typename... Params>
void run_command(const Invoke& invoke, const std::tuple<Params...>& declared, const Body& body) {
  const InvokeResolver& resolver = invoke.resolver;
  try {
    auto arguments = decode_args(invoke, declared);
    if (!arguments) return;
    std::apply(
        [&](auto&... values) {
          using R = std::invoke_result_t<const Body&, decltype(std::move(values))...>;
          if constexpr (std::is_void_v<R>) {
            std::invoke(body, std::move(values)...);
            resolver.resolve(json::Value(nullptr));
          } else {
            answer(resolver, std::invoke(body, std::move(values)...));
          }
        },
        *arguments);
  } catch (const std::exception& e) {
    resolver.reject(e.what());
  } catch (...) {
    resolver.reject("command " + invoke.message.command + " failed");
  }
}

// How a declared parameter describes itself; an optional value is its inner type, left out.
template <typename T>
struct Unwrapped {
  using type = T;
};
template <typename T>
struct Unwrapped<std::optional<T>> {
  using type = T;
};
template <typename T>
[[nodiscard]] ParamDescription describe_param(const param::Value<T>& p) {
  return {ParamDescription::Kind::Value, p.key, &ts_type<typename Unwrapped<T>::type>,
          json::is_optional_v<T>};
}
[[nodiscard]] inline ParamDescription describe_param(const param::ChannelParam& p) {
  return {ParamDescription::Kind::Channel, p.key, nullptr, false};
}
[[nodiscard]] inline ParamDescription describe_param(const param::RequestParam&) {
  return {ParamDescription::Kind::Raw, {}, nullptr, false};
}
template <typename P>
[[nodiscard]] ParamDescription describe_param(const P&) {
  return {};
}

// The answer's TypeScript type: a body's `std::expected<T, E>` answers T; `void` answers null.
template <typename R>
struct ResultTsType {
  static std::string name() { return TsType<R>::name(); }
};
template <typename T, typename E>
struct ResultTsType<std::expected<T, E>> : ResultTsType<T> {};
template <>
struct ResultTsType<Deferred> {
  static std::string name() { return "unknown"; }
};
template <>
struct ResultTsType<RawResponse> {
  static std::string name() { return "ArrayBuffer"; }
};

}  // namespace command_detail

// A plugin's commands by name.
class CommandSet {
 public:
  template <typename Body, typename... Params>
  CommandSet& add(std::string name, Execution execution, std::tuple<Params...> declared,
                  Body body) {
    using Answer =
        std::decay_t<std::invoke_result_t<const Body&, command_detail::Decoded<Params>...>>;
    CommandDescription description{
        name, execution,
        std::apply(
            [](const auto&... p) {
              return std::vector<ParamDescription>{command_detail::describe_param(p)...};
            },
            declared),
        &command_detail::ResultTsType<Answer>::name};
    m_commands.insert_or_assign(
        std::move(name),
        Entry{execution, std::move(description),
              std::make_shared<const std::function<void(const Invoke&)>>(
                  [declared = std::move(declared), body = std::move(body)](const Invoke& invoke) {
                    command_detail::run_command(invoke, declared, body);
                  })});
    return *this;
  }

  [[nodiscard]] bool contains(std::string_view name) const {
    return m_commands.contains(std::string(name));
  }
  // Runs the command that `invoke` names; false when this set has none of that name.
  bool handle(Invoke& invoke) const;
  // What each command declares, by name.
  [[nodiscard]] std::vector<CommandDescription> descriptions() const;

 private:
  struct Entry {
    Execution execution;
    CommandDescription description;
    // Shared so that a task keeps the command alive without copying it.
    std::shared_ptr<const std::function<void(const Invoke&)>> run;
  };
  std::unordered_map<std::string, Entry> m_commands;
};

}  // namespace arvel
