#pragma once

// The one table from C++ argument and result types to the TypeScript types of the generated page
// bindings (docs/page-api.md documents it):
//
//   bool                                   boolean
//   integers, floating point               number
//   std::string, std::string_view, char*   string
//   std::filesystem::path                  string
//   std::optional<T>                       T | null   (an argument of this type may be left out)
//   std::vector<T>, std::array<T, N>       T[]
//   std::map / unordered_map<string, T>    Record<string, T>
//   std::pair<A, B>, std::tuple<A, ...>    [A, B, ...]
//   void (a command that answers null)     null
//   anything else (JSON values, enumerations, records)   unknown
//
// A type of the application's own names its TypeScript form by specialising `TsType`:
//
//   template <> struct arvel::TsType<Note> {
//     static std::string name() { return "{ id: number; title: string }"; }
//   };

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace arvel {

template <typename T>
struct TsType;

namespace ts_detail {

template <typename T>
struct Category {
  static std::string name() { return "unknown"; }
};
template <typename T>
struct Category<std::optional<T>> {
  static std::string name() { return TsType<T>::name() + " | null"; }
};
template <typename T, typename A>
struct Category<std::vector<T, A>> {
  static std::string name() { return element<T>() + "[]"; }
  template <typename E>
  static std::string element() {
    std::string inner = TsType<E>::name();
    // "A | null" as an element needs parentheses to stay one element type.
    return inner.find(' ') == std::string::npos ? inner : "(" + inner + ")";
  }
};
template <typename T, std::size_t N>
struct Category<std::array<T, N>> : Category<std::vector<T>> {};
template <typename T, typename C, typename A>
struct Category<std::map<std::string, T, C, A>> {
  static std::string name() { return "Record<string, " + TsType<T>::name() + ">"; }
};
template <typename T, typename H, typename E, typename A>
struct Category<std::unordered_map<std::string, T, H, E, A>> {
  static std::string name() { return "Record<string, " + TsType<T>::name() + ">"; }
};
template <typename... T>
struct Category<std::tuple<T...>> {
  static std::string name() {
    std::string out = "[";
    ((out += TsType<T>::name() + ", "), ...);
    if (out.size() > 1) out.resize(out.size() - 2);
    return out + "]";
  }
};
template <typename A, typename B>
struct Category<std::pair<A, B>> : Category<std::tuple<A, B>> {};

}  // namespace ts_detail

template <typename T>
struct TsType {
  static std::string name() {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<D>) {
      return "null";
    } else if constexpr (std::is_same_v<D, bool>) {
      return "boolean";
    } else if constexpr (std::is_arithmetic_v<D>) {
      return "number";
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view> ||
                         std::is_same_v<D, const char*> ||
                         std::is_same_v<D, std::filesystem::path>) {
      return "string";
    } else {
      return ts_detail::Category<D>::name();
    }
  }
};

// The TypeScript form of T, as the table above gives it.
template <typename T>
[[nodiscard]] std::string ts_type() {
  return TsType<T>::name();
}

}  // namespace arvel
