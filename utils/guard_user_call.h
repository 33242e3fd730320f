#pragma once

#include <concepts>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "utils/fatal.h"

// The one barrier between the framework and the code it calls back: plugin hooks, listeners,
// handlers and callbacks. An exception thrown there is caught, written to the log at error level
// with the name of the callback, and handed back as a failure value, so that it never unwinds
// through the event loop or the toolkit's C frames and never leaves a framework lock or flag
// behind. A fatal stop that was asked to unwind (`FatalStop`) passes through.
//
//   auto allowed = guard_user_call("navigation handler", [&] { return handler(url); });
//   if (!allowed) ...;  // allowed.error() is the exception's text
//
// `what` names the callback: a text, or a callable that makes one (formatted only on failure).
namespace arvel {

namespace guard_detail {

// Logs the exception being handled as thrown by `what` and returns its text: `what()` for a
// `std::exception`, "unknown exception" otherwise. Called from a catch block only.
std::string report_current_exception(std::string_view what);

template <typename What>
std::string describe(const What& what) {
  if constexpr (std::invocable<const What&>) {
    return std::string(what());
  } else {
    return std::string(std::string_view(what));
  }
}

}  // namespace guard_detail

template <typename What, typename F>
[[nodiscard]] auto guard_user_call(const What& what, F&& fn)
    -> std::expected<std::invoke_result_t<F>, std::string> {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
      std::invoke(std::forward<F>(fn));
      return {};
    } else {
      return std::invoke(std::forward<F>(fn));
    }
  } catch (const FatalStop&) {
    throw;
  } catch (...) {
    return std::unexpected(guard_detail::report_current_exception(guard_detail::describe(what)));
  }
}

}  // namespace arvel
