/*
 * Hashes the text with OpenSSL's one-shot `EVP_Digest` and Base64-encodes the digest with
 * `EVP_EncodeBlock`. That call's return value is the encoded length without the trailing NUL, so a
 * 32-byte SHA-256 digest gives 44 characters.
 */
#include "tools/asset_gen/csp_source.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace arvel::asset_gen {

std::string sha256_source(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digest_size = 0;
  // The failure is thrown, and the `try` block of arvel_asset_gen's `main` reports it through
  // `fail`.
  if (EVP_Digest(text.data(), text.size(), digest.data(), &digest_size, EVP_sha256(), nullptr) !=
      1) {
    throw std::runtime_error("SHA-256 digest failed");
  }
  // Base64 of n bytes takes 4 * ceil(n / 3) characters; EVP_EncodeBlock adds a NUL.
  std::array<char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> encoded{};
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                     digest.data(), static_cast<int>(digest_size));
  return "'sha256-" + std::string(encoded.data(), static_cast<std::size_t>(length)) + "'";
}

}  // namespace arvel::asset_gen
