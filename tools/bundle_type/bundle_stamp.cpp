/*
 * Finds and rewrites a marker string inside a 64-bit little-endian ELF executable without
 * relinking it. `locate` reads the ELF header and section table through `FileReader`, finds the
 * record section and the text section that the record's pointer lands in, and returns their file
 * offsets as a `MarkerLayout`. The record is 16 bytes: an 8-byte pointer followed by an 8-byte
 * length. `stamp_bundle_type` and `read_bundle_type` both call `locate` first. The writer closes
 * its reader before it reopens the file for writing, then writes the zero-padded text and only
 * after that the length.
 */
#include "tools/bundle_type/bundle_stamp.h"
#include "utils/try.h"

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace arvel::tools {
namespace {

constexpr std::string_view k_record_section = "arvbndl";
constexpr std::string_view k_text_section = "arvbndl.marker";
// The pointer sits at offset 0 and the length at offset 8; `locate` refuses a record section
// shorter than this.
constexpr std::size_t k_record_size = 16;

// Reads parts of a file on demand: the executable can be large, the marker is a few bytes.
class FileReader {
 public:
  // `m_size` bounds every later read, so a truncated file yields `nullopt` instead of a short
  // read; if the open fails it stays 0.
  explicit FileReader(const std::string& path) : m_in(path, std::ios::binary) {
    if (m_in) {
      m_in.seekg(0, std::ios::end);
      m_size = static_cast<std::uint64_t>(m_in.tellg());
    }
  }
  [[nodiscard]] bool is_open() const { return static_cast<bool>(m_in); }

  [[nodiscard]] std::optional<std::vector<char>> bytes(std::uint64_t offset, std::uint64_t count) {
    // Written as `m_size - offset < count` rather than `offset + count > m_size`, so a huge count
    // from a corrupt header cannot wrap around. With size 100, offset 90 and count 16: 10 < 16, so
    // the read is refused.
    if (offset > m_size || m_size - offset < count) return std::nullopt;
    std::vector<char> out(count);
    // Resets the eof or fail bits left by an earlier failed read; without this every later seek
    // and read would fail.
    m_in.clear();
    m_in.seekg(static_cast<std::streamoff>(offset));
    if (!m_in.read(out.data(), static_cast<std::streamsize>(count))) return std::nullopt;
    return out;
  }
  template <typename T>
  [[nodiscard]] std::optional<T> read_at(std::uint64_t offset) {
    auto raw = bytes(offset, sizeof(T));
    if (!raw) return std::nullopt;
    T value;
    // Copying bytes avoids alignment and aliasing problems, so `T` must be trivially copyable (the
    // ELF structs, `uint64_t`); values come out in host byte order.
    std::memcpy(&value, raw->data(), sizeof(T));
    return value;
  }

 private:
  std::ifstream m_in;
  std::uint64_t m_size = 0;
};

// The parts of the file the marker lives in: the record, and the storage its pointer names.
struct MarkerLayout {
  // File offset of the record section: the pointer is here and the length is 8 bytes further on.
  std::uint64_t record_offset = 0;
  // File offset of the byte the pointer names, inside the text section.
  std::uint64_t text_offset = 0;
  // Bytes from that byte to the end of the text section: the longest marker that fits.
  std::uint64_t text_capacity = 0;
};

std::expected<MarkerLayout, std::string> locate(FileReader& file) {
  // Only 64-bit little-endian files pass, matching the `Elf64_*` layouts and the
  // `R_X86_64_RELATIVE` relocations read below.
  const auto header = file.read_at<Elf64_Ehdr>(0);
  if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 ||
      header->e_ident[EI_CLASS] != ELFCLASS64 || header->e_ident[EI_DATA] != ELFDATA2LSB) {
    return std::unexpected("not a 64-bit little-endian ELF file");
  }
  std::vector<Elf64_Shdr> sections;
  for (std::uint16_t i = 0; i < header->e_shnum; ++i) {
    // The stride is the header's `e_shentsize`, not `sizeof`; each read is bounds-checked, so a
    // table running past the end of the file fails here.
    auto section = file.read_at<Elf64_Shdr>(header->e_shoff + std::uint64_t{i} * header->e_shentsize);
    if (!section) return std::unexpected("the section table is cut short");
    sections.push_back(*section);
  }
  // Also catches `e_shnum` of 0, since the section list is then empty.
  if (header->e_shstrndx >= sections.size()) return std::unexpected("no section name table");
  const auto names = file.bytes(sections[header->e_shstrndx].sh_offset,
                                sections[header->e_shstrndx].sh_size);
  if (!names) return std::unexpected("the section name table is cut short");
  auto section_name = [&](const Elf64_Shdr& s) -> std::string_view {
    // An out-of-range name offset gives an empty name, which matches none of the wanted sections.
    if (s.sh_name >= names->size()) return {};
    const char* at = names->data() + s.sh_name;
    // `strnlen` stops at the end of the table when the last name has no terminator.
    return std::string_view(at, strnlen(at, names->size() - s.sh_name));
  };
  auto find = [&](std::string_view name) -> const Elf64_Shdr* {
    for (const auto& s : sections) {
      // The first section with the name wins.
      if (section_name(s) == name) return &s;
    }
    return nullptr;
  };

  const Elf64_Shdr* record = find(k_record_section);
  if (record == nullptr || record->sh_size < k_record_size) {
    return std::unexpected("the executable carries no bundle-type record (no \"arvbndl\" section)");
  }
  // The record's virtual address, matched against each relocation's `r_offset` below.
  const std::uint64_t record_va = record->sh_addr;

  // The pointer's target: a relocation's addend in a position-independent executable, the stored
  // value otherwise.
  auto text_va = file.read_at<std::uint64_t>(record->sh_offset);
  // Every RELA table is scanned, and tables whose entry size differs from `Elf64_Rela` are
  // skipped. When several relocations match, the last one wins.
  for (const auto& s : sections) {
    if (s.sh_type != SHT_RELA || s.sh_entsize != sizeof(Elf64_Rela)) continue;
    const auto table = file.bytes(s.sh_offset, s.sh_size);
    if (!table) return std::unexpected("a relocation table is cut short");
    // The bound stops before a trailing partial entry.
    for (std::uint64_t at = 0; at + sizeof(Elf64_Rela) <= table->size(); at += sizeof(Elf64_Rela)) {
      Elf64_Rela rela;
      std::memcpy(&rela, table->data() + at, sizeof(rela));
      if (rela.r_offset == record_va && ELF64_R_TYPE(rela.r_info) == R_X86_64_RELATIVE) {
        text_va = static_cast<std::uint64_t>(rela.r_addend);
      }
    }
  }
  // Empty only when the stored pointer could not be read and no relocation supplied the target.
  if (!text_va) return std::unexpected("the bundle-type record is cut short");

  const Elf64_Shdr* text = find(k_text_section);
  // A `SHT_NOBITS` section has no bytes in the file to write into. The target must fall in
  // [`sh_addr`, `sh_addr + sh_size`).
  if (text == nullptr || text->sh_type == SHT_NOBITS || *text_va < text->sh_addr ||
      *text_va >= text->sh_addr + text->sh_size) {
    return std::unexpected("the bundle-type record does not point into its marker storage");
  }
  // Text at address 0x5000 of size 32 with the pointer at 0x5008 gives an offset of 8, a capacity
  // of 24 and a `text_offset` of `sh_offset + 8`.
  const std::uint64_t offset_in_text = *text_va - text->sh_addr;
  return MarkerLayout{record->sh_offset, text->sh_offset + offset_in_text,
                      text->sh_size - offset_in_text};
}

}  // namespace

std::expected<void, std::string> stamp_bundle_type(const std::string& path,
                                                   std::string_view marker) {
  MarkerLayout layout;
  {
    FileReader file(path);
    if (!file.is_open()) return std::unexpected("cannot open " + path);
    auto located = ARVEL_TRY(locate(file));
    layout = located;
  }
  // A marker exactly as long as the capacity is allowed; no terminator is reserved, since readers
  // go by the length field.
  if (marker.size() > layout.text_capacity) {
    return std::unexpected("the marker is longer than the " +
                           std::to_string(layout.text_capacity) + " bytes its storage holds");
  }
  // The whole storage is rewritten, so zero fill erases any tail left by a longer earlier marker.
  std::vector<char> text(layout.text_capacity, '\0');
  std::memcpy(text.data(), marker.data(), marker.size());
  const std::uint64_t length = marker.size();

  // The text first, then the length: a reader never sees a length beyond what was written.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) return std::unexpected("cannot write " + path);
  out.seekp(static_cast<std::streamoff>(layout.text_offset));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // The length field, in host byte order, is the second 8 bytes of the record.
  out.seekp(static_cast<std::streamoff>(layout.record_offset + 8));
  out.write(reinterpret_cast<const char*>(&length), sizeof(length));
  out.flush();
  // A single check after the flush covers the seeks, both writes and the flush, since any failure
  // among them sets the stream state.
  if (!out) return std::unexpected("cannot write " + path);
  return {};
}

std::expected<std::string, std::string> read_bundle_type(const std::string& path) {
  FileReader file(path);
  if (!file.is_open()) return std::unexpected("cannot open " + path);
  auto layout = ARVEL_TRY(locate(file));
  const auto length = file.read_at<std::uint64_t>(layout.record_offset + 8);
  // A length larger than the storage can only come from a corrupt record, so nothing is read past
  // it.
  if (!length || *length > layout.text_capacity) {
    return std::unexpected("the bundle-type record names more bytes than its storage holds");
  }
  auto text = file.bytes(layout.text_offset, *length);
  if (!text) return std::unexpected("the marker text is cut short");
  // Bytes are returned exactly as stored; text padding beyond the length is not included.
  return std::string(text->begin(), text->end());
}

}  // namespace arvel::tools
