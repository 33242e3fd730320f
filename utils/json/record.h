#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "utils/json/primitives.h"
#include "utils/try.h"

// Reading a JSON object into a record, field by field:
//
//   SetSizeArgs args;
//   auto status = json::read_struct(value, {"SetSizeArgs"}, {
//       {"label", args.label},                     // std::optional: may be absent
//       {"value", args.value},                     // required
//       {{"min-width", "minWidth"}, args.min_width},  // two accepted key forms
//   });
//
// Each value is read with `Decode<T>` of the member's type, or with a decoder given as the
// third element of the field.
namespace arvel::json {

// The key forms a field accepts, in the order an unknown-key error lists them (up to three).
// The field is named, in "missing field" and "duplicate field" texts, by its form with neither
// '-' nor '_' in it (its camelCase form), or by its first form when every form has one.
class Keys {
 public:
  constexpr Keys(std::string_view form) : m_forms{form}, m_count(1) {}  // NOLINT: implicit
  constexpr Keys(const char* form) : Keys(std::string_view(form)) {}    // NOLINT: implicit
  constexpr Keys(std::string_view a, std::string_view b) : m_forms{a, b}, m_count(2) {}
  constexpr Keys(std::string_view a, std::string_view b, std::string_view c)
      : m_forms{a, b, c}, m_count(3) {}

  [[nodiscard]] constexpr std::span<const std::string_view> forms() const {
    return {m_forms.data(), m_count};
  }
  [[nodiscard]] constexpr std::string_view name() const {
    for (std::size_t i = 0; i < m_count; ++i) {
      if (m_forms[i].find_first_of("-_") == std::string_view::npos) return m_forms[i];
    }
    return m_forms[0];
  }

 private:
  std::array<std::string_view, 3> m_forms;
  std::size_t m_count;
};

// One field of a record: its keys and the member its value is read into.
class Field {
 public:
  // Read with `Decode<T>`. A field of a `std::optional` type may be absent.
  template <typename T>
  Field(Keys keys, T& out)
      : m_keys(keys),
        m_out(&out),
        m_read(&read_with_decode<T>),
        m_may_be_absent(is_optional_v<T>) {}

  // Read with `decode`, for a member whose JSON form differs from its type's usual one.
  template <typename T>
  Field(Keys keys, T& out, Result<T> (*decode)(const Value&))
      : m_keys(keys),
        m_out(&out),
        m_decoder(reinterpret_cast<void (*)()>(decode)),
        m_read(&read_with_function<T>),
        m_may_be_absent(is_optional_v<T>) {}

  // An absent key leaves the member as it is (it keeps its default).
  Field&& or_default() && {
    m_may_be_absent = true;
    return std::move(*this);
  }

  [[nodiscard]] const Keys& keys() const { return m_keys; }
  [[nodiscard]] bool may_be_absent() const { return m_may_be_absent; }
  [[nodiscard]] Status read(const Value& value) const { return m_read(*this, value); }

 private:
  using Reader = Status (*)(const Field&, const Value&);

  template <typename T>
  static Status read_with_decode(const Field& field, const Value& value) {
    auto result = ARVEL_TRY(Decode<T>::decode(value));
    *static_cast<T*>(field.m_out) = std::move(result);
    return {};
  }

  template <typename T>
  static Status read_with_function(const Field& field, const Value& value) {
    auto result = ARVEL_TRY(reinterpret_cast<Result<T> (*)(const Value&)>(field.m_decoder)(value));
    *static_cast<T*>(field.m_out) = std::move(result);
    return {};
  }

  Keys m_keys;
  void* m_out;
  void (*m_decoder)() = nullptr;
  Reader m_read;
  bool m_may_be_absent;
};

enum class UnknownKeys {
  Deny,    // a key no field accepts is an "unknown field" error
  Ignore,  // such keys are skipped
};

enum class AbsentFields {
  Fail,         // a missing field that is not optional is a "missing field" error
  KeepDefault,  // every missing field keeps its default
};

struct StructRules {
  std::string_view name;  // "struct <name>" is what a non-object was expected to be
  UnknownKeys unknown_keys = UnknownKeys::Deny;
  AbsentFields absent_fields = AbsentFields::Fail;
};

// Walks the members of `value` in order: each key is matched against every form of every field;
// an unknown key (when denied) fails with the full list of accepted forms, a field given a second
// time under any form fails as a duplicate, and each value is read into its member as it comes.
// After the last member, required fields that were not given fail as missing, in field order.
// On failure the members already read hold their new values: read into a fresh record and keep
// it only on success.
[[nodiscard]] Status read_struct(const Value& value, const StructRules& rules,
                                 std::span<const Field> fields);
[[nodiscard]] inline Status read_struct(const Value& value, const StructRules& rules,
                                        std::initializer_list<Field> fields) {
  return read_struct(value, rules, std::span<const Field>(fields.begin(), fields.size()));
}

}  // namespace arvel::json
