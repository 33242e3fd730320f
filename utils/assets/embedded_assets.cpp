/*
 * Serves compiled-in assets: get looks the key's text up in the asset map and runs the stored
 * bytes through a streaming Brotli decoder, iter hands out the stored bytes without decoding, and
 * csp_hashes joins the global hashes with the page's own. Every lookup is by the key's text, so
 * two AssetKeys find the same entry exactly when their strings are equal.
 */
#include "utils/assets/embedded_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace arvel {
namespace {

constexpr std::size_t k_chunk = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

// Decodes a whole Brotli stream (RFC 7932), feeding and draining it 4,096 bytes at a time.
// A stream that is corrupt or ends early gives nothing.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> input) {
  // Holding the decoder in a unique_ptr destroys it on every return path, including the error
  // returns inside the loop.
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(input.size());
  std::array<std::uint8_t, k_chunk> buffer;
  std::size_t consumed = 0;
  const std::uint8_t* next_in = input.data();
  std::size_t avail_in = 0;
  for (;;) {
    // A new chunk is handed over only after the decoder has taken all of the previous one: 10,000
    // input bytes go in as 4,096, 4,096, then 1,808.
    if (avail_in == 0 && consumed < input.size()) {
      next_in = input.data() + consumed;
      avail_in = std::min(k_chunk, input.size() - consumed);
      consumed += avail_in;
    }
    std::uint8_t* next_out = buffer.data();
    std::size_t avail_out = buffer.size();
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    out.insert(out.end(), buffer.data(), next_out);
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        return out;
      // The output buffer filled up and has been copied out; loop to decode into it again with the
      // remaining input.
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        // Asking for more input after the last chunk was consumed means the stream ended early.
        if (avail_in == 0 && consumed == input.size()) return std::nullopt;
        break;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> EmbeddedAssets::get(const AssetKey& key) const {
  const auto* bytes = m_assets.find(key.str());
  if (bytes == nullptr) return std::nullopt;
  return brotli_decompress(*bytes);
}

std::vector<AssetEntry> EmbeddedAssets::iter() const {
  std::vector<AssetEntry> out;
  out.reserve(m_assets.entries().size());
  for (const auto& entry : m_assets.entries()) out.push_back({entry.key, entry.value});
  return out;
}

std::vector<CspHash> EmbeddedAssets::csp_hashes(const AssetKey& html_path) const {
  std::vector<CspHash> out(m_global_hashes.begin(), m_global_hashes.end());
  if (const auto* own = m_html_hashes.find(html_path.str())) {
    out.insert(out.end(), own->begin(), own->end());
  }
  return out;
}

}  // namespace arvel
