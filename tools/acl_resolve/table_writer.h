#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/acl/access_list_tables.h"

namespace arvel::acl_resolve {

// Collects the constant tables of a generated access-list source (utils/acl/access_list_tables.h):
// the string table and the index table, each equal text and each equal run stored once, and the
// rows of the other tables as C++ initializer text.
class TableWriter {
 public:
  // Position of `text` in the string table.
  [[nodiscard]] std::uint32_t string(std::string_view text);
  // Position of `text` in the string table, or k_no_index when there is none.
  [[nodiscard]] std::uint32_t optional_string(const std::optional<std::string>& text);
  // Where `items` stand in the index table.
  [[nodiscard]] acl::IndexRun run(const std::vector<std::uint32_t>& items);

  // The definitions of `k_strings` and `k_indices`; an empty table gets no definition.
  [[nodiscard]] std::string strings_source() const;
  [[nodiscard]] std::string indices_source() const;
  [[nodiscard]] bool has_strings() const { return !m_strings.empty(); }
  [[nodiscard]] bool has_indices() const { return !m_indices.empty(); }

 private:
  std::vector<std::string> m_strings;
  std::map<std::string, std::uint32_t, std::less<>> m_string_positions;
  std::vector<std::uint32_t> m_indices;
  std::map<std::vector<std::uint32_t>, acl::IndexRun> m_runs;
};

// The rows of one table, as C++ initializers.
class RowTable {
 public:
  // `type` and `name` of the array, `columns` its field names for a comment above it.
  RowTable(std::string type, std::string name, std::string columns);

  // Appends `row` and gives its position.
  std::uint32_t add(std::string row);
  // The position of a row equal to `row`, appended when there is none yet.
  std::uint32_t add_shared(const std::string& row);
  [[nodiscard]] std::uint32_t size() const { return static_cast<std::uint32_t>(m_rows.size()); }

  // The array definition, or nothing for an empty table.
  [[nodiscard]] std::string source() const;
  // The initializer of the `AccessListTables` member holding the table.
  [[nodiscard]] std::string span() const { return m_rows.empty() ? "{}" : m_name; }

 private:
  std::string m_type;
  std::string m_name;
  std::string m_columns;
  std::vector<std::string> m_rows;
  std::map<std::string, std::uint32_t> m_shared;
};

// C++ text of a position or a run: "12", "k_no_index", "{3, 2}", "k_absent_run".
[[nodiscard]] std::string index_text(std::uint32_t index);
[[nodiscard]] std::string run_text(acl::IndexRun run);

}  // namespace arvel::acl_resolve
