#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace arvel::scripts {

// How value fields are written into a script.
struct RenderOptions {
  // Every parsed object and array is frozen: `JSON.parse('J',(_,v)=>Object.freeze(v))`.
  bool freeze = false;
};

// A rendered script, or the text of the JSON serialization failure that prevented it.
using RenderResult = std::expected<std::string, std::string>;

// `value` as compact JSON text. Strings that are not valid UTF-8 fail with the JSON codec's text.
[[nodiscard]] RenderResult to_json_text(const nlohmann::json& value);

// `text` as a JSON string literal (quotes and escapes as the JSON codec writes them).
[[nodiscard]] RenderResult json_string_literal(std::string_view text);

// `JSON.parse('J')` for JSON text J, with a backslash before every backslash and single quote so
// that J survives the string literal unchanged.
[[nodiscard]] std::string json_parse_expression(std::string_view json_text, RenderOptions options);

// A script text with named placeholders and the fields that fill them. A raw field "name" fills
// "__RAW_name__" with its text unchanged; a value field fills "__TEMPLATE_name__" with its JSON
// value as a `JSON.parse` expression. Placeholders without a field stay as they are. The text is
// borrowed: it must outlive the template (the compiled-in script texts do).
//
//   Template(text).value("os_name", "macos").raw("core_script", core).render();
class Template {
 public:
  explicit Template(std::string_view text) : m_text(text) {}

  Template& raw(std::string_view name, std::string text);
  Template& value(std::string_view name, nlohmann::json value);

  // Replaces every occurrence of every field's placeholder. The text is scanned once: text that
  // a field puts in is never searched again, so a value that happens to contain a placeholder
  // stays as it was given. A value that cannot be serialized fails the rendering.
  [[nodiscard]] RenderResult render(RenderOptions options = {}) const;

 private:
  struct Field {
    std::string placeholder;
    std::variant<std::string, nlohmann::json> content;  // raw text or value
  };

  std::string_view m_text;
  std::vector<Field> m_fields;
};

}  // namespace arvel::scripts
