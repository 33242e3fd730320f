/*
 * Matches each member of a JSON object to a field through the field's key forms, and reads its
 * value into the bound member. read_struct walks the members and keeps one flag per field rather
 * than per key, so a field given under two of its forms counts as a duplicate. find_field resolves
 * a key to a field, and unknown_field builds the error that lists every form.
 */
#include "utils/json/record.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace arvel::json {
namespace {

// Largest size_t, which is never a field index; it marks a key that no form matches.
constexpr std::size_t k_no_field = static_cast<std::size_t>(-1);

std::size_t find_field(std::string_view key, std::span<const Field> fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Fields are scanned in order, so when two fields share a form the earlier one takes the key.
    for (const std::string_view form : fields[i].keys().forms()) {
      if (form == key) return i;
    }
  }
  return k_no_field;
}

Error unknown_field(std::string_view key, std::span<const Field> fields) {
  std::vector<std::string_view> forms;
  for (const Field& field : fields) {
    const auto field_forms = field.keys().forms();
    forms.insert(forms.end(), field_forms.begin(), field_forms.end());
  }
  return Error::unknown_field(key, forms);
}

}  // namespace

Status read_struct(const Value& value, const StructRules& rules, std::span<const Field> fields) {
  if (!value.is_object()) {
    return std::unexpected(Error::invalid_type(value, "struct " + std::string(rules.name)));
  }
  std::vector<bool> given(fields.size(), false);
  for (const auto& [key, member] : value.items()) {
    const std::size_t index = find_field(key, fields);
    if (index == k_no_field) {
      if (rules.unknown_keys == UnknownKeys::Ignore) continue;
      return std::unexpected(unknown_field(key, fields));
    }
    if (given[index]) return std::unexpected(Error::duplicate_field(fields[index].keys().name()));
    given[index] = true;
    if (auto status = fields[index].read(member); !status) return status;
  }
  if (rules.absent_fields == AbsentFields::Fail) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!given[i] && !fields[i].may_be_absent()) {
        return std::unexpected(Error::missing_field(fields[i].keys().name()));
      }
    }
  }
  return {};
}

}  // namespace arvel::json
