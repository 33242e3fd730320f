/*
 * A small template engine. `raw` and `value` record placeholder and replacement pairs, and
 * `render` resolves every placeholder occurrence in one left-to-right pass, so replaced text is
 * never searched again. Values are encoded as JSON and wrapped in a JSON.parse call, which can
 * optionally freeze every parsed object.
 */
#include "core/scripts/template.h"
#include "utils/try.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace arvel::scripts {

RenderResult to_json_text(const nlohmann::json& value) {
  try {
    // The strict handler makes invalid UTF-8 throw instead of being replaced, and the exception's
    // text becomes the error.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

RenderResult json_string_literal(std::string_view text) {
  return to_json_text(nlohmann::json(std::string(text)));
}

std::string json_parse_expression(std::string_view json_text, RenderOptions options) {
  constexpr std::string_view open = "JSON.parse('";
  constexpr std::string_view freeze = "',(_,v)=>Object.freeze(v))";
  constexpr std::string_view close = "')";
  std::string out;
  out.reserve(open.size() + json_text.size() + freeze.size() + 8);
  out += open;
  for (const char c : json_text) {
    // The JSON lands inside a single-quoted JavaScript string, so backslashes and single quotes
    // are escaped. For example, {"a":"it's"} becomes JSON.parse('{"a":"it\'s"}').
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  out += options.freeze ? freeze : close;
  return out;
}

Template& Template::raw(std::string_view name, std::string text) {
  m_fields.push_back({"__RAW_" + std::string(name) + "__", std::move(text)});
  return *this;
}

Template& Template::value(std::string_view name, nlohmann::json value) {
  m_fields.push_back({"__TEMPLATE_" + std::string(name) + "__", std::move(value)});
  return *this;
}

RenderResult Template::render(RenderOptions options) const {
  std::vector<std::string> replacements;
  replacements.reserve(m_fields.size());
  for (const Field& field : m_fields) {
    if (const auto* text = std::get_if<std::string>(&field.content)) {
      replacements.push_back(*text);
      continue;
    }
    auto json = ARVEL_TRY(to_json_text(std::get<nlohmann::json>(field.content)));
    replacements.push_back(json_parse_expression(json, options));
  }

  // Every occurrence of every placeholder in the template text, by position; where two would
  // overlap, the one that starts first wins (on a tie, the field listed first).
  struct Occurrence {
    std::size_t position;
    std::size_t field;
  };
  std::vector<Occurrence> occurrences;
  for (std::size_t field = 0; field < m_fields.size(); ++field) {
    const std::string& placeholder = m_fields[field].placeholder;
    for (std::size_t at = m_text.find(placeholder); at != std::string_view::npos;
         at = m_text.find(placeholder, at + placeholder.size())) {
      occurrences.push_back({at, field});
    }
  }
  std::ranges::sort(occurrences, [](const Occurrence& a, const Occurrence& b) {
    return a.position != b.position ? a.position < b.position : a.field < b.field;
  });

  std::string out;
  std::size_t copied = 0;
  for (const Occurrence& occurrence : occurrences) {
    // Occurrences are sorted, so one that starts before `copied` was partly consumed by the
    // previous replacement and is skipped. A field whose placeholder never appears goes unused,
    // and a placeholder with no field stays in the output.
    if (occurrence.position < copied) continue;  // overlaps the previous replacement
    out.append(m_text, copied, occurrence.position - copied);
    out += replacements[occurrence.field];
    copied = occurrence.position + m_fields[occurrence.field].placeholder.size();
  }
  out.append(m_text, copied);
  return out;
}

}  // namespace arvel::scripts
