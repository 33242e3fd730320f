#pragma once

#include <expected>
#include <utility>

// Error propagation for `std::expected`: evaluates the expression; on failure returns its error
// from the enclosing function (converted to that function's error type), otherwise yields the
// value (nothing for `std::expected<void, E>`).
//
//   auto window = ARVEL_TRY(resolve_window(caller, label));
//   ARVEL_TRY(window.dispatcher().set_flag(flag, value));
//
// A GNU statement expression, which g++ and clang both accept.
#define ARVEL_TRY(...)                                                           \
  ({                                                                             \
    auto&& arvel_try_result_ = (__VA_ARGS__);                                    \
    if (!arvel_try_result_) [[unlikely]] {                                       \
      return std::unexpected(                                                    \
          std::forward<decltype(arvel_try_result_)>(arvel_try_result_).error()); \
    }                                                                            \
    std::forward<decltype(arvel_try_result_)>(arvel_try_result_).value();        \
  })
