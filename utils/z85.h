#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Z85, the ZeroMQ base-85 encoding (RFC 32/Z85): 4 bytes become 5 characters of its alphabet.
namespace arvel::z85 {

// Encodes `data`, whose length must be a multiple of 4; returns nothing otherwise.
[[nodiscard]] std::optional<std::string> encode(std::span<const std::uint8_t> data);

// Decodes `text`, whose length must be a multiple of 5 and whose characters must all belong to
// the alphabet; returns nothing otherwise (also for a group whose value exceeds 32 bits).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

}  // namespace arvel::z85
