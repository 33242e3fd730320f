/*
 * Converts bytes to Z85 text and back. encode turns each 4-byte big-endian group into five base-85
 * digits, most significant first. decode maps characters to digits through a lookup table built at
 * compile time from the alphabet, then splits each group's value back into four bytes.
 */
#include "utils/z85.h"

#include <array>

namespace arvel::z85 {
namespace {

// A character's position in this 85-character string is its digit value.
constexpr std::string_view k_alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Maps every byte to its alphabet index, or -1 for bytes outside the alphabet, so decode checks
// each character with one lookup.
constexpr std::array<int, 256> make_decoder() {
  std::array<int, 256> table{};
  for (auto& v : table) v = -1;
  for (std::size_t i = 0; i < k_alphabet.size(); ++i) {
    table[static_cast<unsigned char>(k_alphabet[i])] = static_cast<int>(i);
  }
  return table;
}
constexpr auto k_decoder = make_decoder();

}  // namespace

std::optional<std::string> encode(std::span<const std::uint8_t> data) {
  // An empty input passes this check and yields an empty string.
  if (data.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(data.size() / 4 * 5);
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t value = (std::uint32_t{data[i]} << 24) | (std::uint32_t{data[i + 1]} << 16) |
                          (std::uint32_t{data[i + 2]} << 8) | std::uint32_t{data[i + 3]};
    char group[5];
    // Digits are filled from the right so the most significant comes first; the value 85, for
    // example, becomes "00010".
    for (int j = 4; j >= 0; --j) {
      group[j] = k_alphabet[value % 85];
      value /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
  if (text.size() % 5 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 5 * 4);
  for (std::size_t i = 0; i < text.size(); i += 5) {
    // Sixty-four bits are needed because five digits can reach 85^5 - 1 = 4437053124, above 2^32;
    // such groups are then rejected.
    std::uint64_t value = 0;
    for (std::size_t j = 0; j < 5; ++j) {
      const int digit = k_decoder[static_cast<unsigned char>(text[i + j])];
      if (digit < 0) return std::nullopt;
      value = value * 85 + static_cast<std::uint64_t>(digit);
    }
    if (value > 0xFFFFFFFFu) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(value >> 24));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
  }
  return out;
}

}  // namespace arvel::z85
