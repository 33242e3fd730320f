/*
 * Draws bytes from getrandom(2) until the buffer is full, and builds 32-bit numbers from them.
 */
#include "utils/entropy.h"
#include "utils/try.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace arvel::entropy {

std::expected<void, EntropyError> fill(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    // With flags 0 a call can return fewer bytes than asked, so each call starts at offset done
    // and requests only the remainder.
    const ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      // EINTR retries at the same offset; any other errno ends with strerror's text.
      if (errno == EINTR) continue;
      return std::unexpected(EntropyError{std::strerror(errno)});
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

std::expected<std::uint32_t, EntropyError> next_u32() {
  std::uint8_t bytes[4];
  ARVEL_TRY(fill(bytes));
  // Big-endian: the bytes 01 02 03 04 give 0x01020304.
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

}  // namespace arvel::entropy
