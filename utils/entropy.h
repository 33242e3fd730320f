#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace arvel::entropy {

// A failure of the operating system's random source, with the system's message.
struct EntropyError {
  std::string message;
};

// Fills `out` with bytes from the operating system's random source (getrandom(2)), retrying on
// interruption and short reads.
[[nodiscard]] std::expected<void, EntropyError> fill(std::span<std::uint8_t> out);

// A random 32-bit number from the same source.
[[nodiscard]] std::expected<std::uint32_t, EntropyError> next_u32();

}  // namespace arvel::entropy
