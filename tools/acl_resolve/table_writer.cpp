/*
 * Builds the text of generated constant tables while storing repeated content once. `string()` and
 * `run()` hand back positions in string and index tables that only grow, reusing the first
 * position of equal text or an equal index sequence. `RowTable` collects initializer rows and
 * shares equal rows through `add_shared`. Positions never move once handed out, so they can be
 * written into other rows before any table is printed. `strings_source`, `indices_source` and
 * `source` print the finished arrays, and `index_text` and `run_text` turn positions and runs into
 * C++ text.
 */
#include "tools/acl_resolve/table_writer.h"

#include <fmt/format.h>

#include <utility>

namespace arvel::acl_resolve {

namespace {

// A `std::string_view` literal holding exactly `text`; the suffix keeps embedded NULs.
std::string string_view_literal(std::string_view text) {
  // Quote and backslash get a backslash and a newline becomes "\n". Every other control byte, and
  // any byte from 0x7f up, becomes a three-digit octal escape: a tab gives "\011" and the byte
  // 0xE9 gives "\351".
  std::string literal = "\"";
  for (const char c : text) {
    // Casting to unsigned keeps bytes from 0x80 up from comparing as negative where `char` is
    // signed.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (c == '\n') {
      literal += "\\n";
    } else if (byte < 0x20 || byte >= 0x7f) {
      // Octal escapes stop after three digits, so a following digit cannot extend them.
      literal += fmt::format("\\{:03o}", byte);
    } else {
      literal += c;
    }
  }
  return literal + "\"sv";
}

}  // namespace

std::uint32_t TableWriter::string(std::string_view text) {
  // The map's `std::less<>` lets a `string_view` be looked up without building a `std::string`.
  if (const auto found = m_string_positions.find(text); found != m_string_positions.end()) {
    return found->second;
  }
  // The position is the size before appending, so the first string gets 0 and matches its place in
  // `k_strings`.
  const auto position = static_cast<std::uint32_t>(m_strings.size());
  m_strings.emplace_back(text);
  m_string_positions.emplace(text, position);
  return position;
}

std::uint32_t TableWriter::optional_string(const std::optional<std::string>& text) {
  return text ? string(*text) : acl::k_no_index;
}

acl::IndexRun TableWriter::run(const std::vector<std::uint32_t>& items) {
  // An empty list stores nothing and gives {0, 0}, which is not `k_absent_run`.
  if (items.empty()) return {0, 0};
  // Only a whole equal sequence is reused, never part of a longer one. From an empty table, {4, 7}
  // gives {0, 2} twice, but {7} then gives {2, 1}.
  if (const auto found = m_runs.find(items); found != m_runs.end()) return found->second;
  const acl::IndexRun run{static_cast<std::uint32_t>(m_indices.size()),
                          static_cast<std::uint32_t>(items.size())};
  m_indices.insert(m_indices.end(), items.begin(), items.end());
  m_runs.emplace(items, run);
  return run;
}

std::string TableWriter::strings_source() const {
  if (m_strings.empty()) return {};
  std::string out = "constexpr std::string_view k_strings[] = {\n";
  for (std::size_t i = 0; i < m_strings.size(); ++i) {
    // Each entry carries its position as a trailing comment.
    out += fmt::format("    {},  // {}\n", string_view_literal(m_strings[i]), i);
  }
  return out + "};\n";
}

std::string TableWriter::indices_source() const {
  if (m_indices.empty()) return {};
  std::string out = "constexpr std::uint32_t k_indices[] = {";
  for (std::size_t i = 0; i < m_indices.size(); ++i) {
    // Sixteen values go on each line, with a line break before positions 0, 16, 32 and so on.
    // Every value keeps a trailing comma, which C++ accepts.
    out += fmt::format("{}{},", i % 16 == 0 ? "\n    " : " ", m_indices[i]);
  }
  return out + "\n};\n";
}

RowTable::RowTable(std::string type, std::string name, std::string columns)
    : m_type(std::move(type)), m_name(std::move(name)), m_columns(std::move(columns)) {}

std::uint32_t RowTable::add(std::string row) {
  m_rows.push_back(std::move(row));
  // The new row is the last, at size minus one.
  return size() - 1;
}

// Only rows added through `add_shared` are looked up, so a row added by `add` can still be
// appended again here.
std::uint32_t RowTable::add_shared(const std::string& row) {
  if (const auto found = m_shared.find(row); found != m_shared.end()) return found->second;
  const auto position = add(row);
  m_shared.emplace(row, position);
  return position;
}

std::string RowTable::source() const {
  if (m_rows.empty()) return {};
  // The doubled braces print a literal "{" through fmt. The column names go in a comment above the
  // array.
  std::string out = fmt::format("// {}\nconstexpr {} {}[] = {{\n", m_columns, m_type, m_name);
  for (const auto& row : m_rows) out += fmt::format("    {{{}}},\n", row);
  return out + "};\n";
}

std::string index_text(std::uint32_t index) {
  // `k_no_index` is written by name so the generated source refers to the same constant.
  return index == acl::k_no_index ? "k_no_index" : fmt::format("{}", index);
}

std::string run_text(acl::IndexRun run) {
  // The absent run is recognised by its first field alone; its count is not printed.
  if (run.first == acl::k_no_index) return "k_absent_run";
  return fmt::format("{{{}, {}}}", run.first, run.count);
}

}  // namespace arvel::acl_resolve
