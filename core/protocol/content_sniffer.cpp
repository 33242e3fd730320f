/*
 * Guesses a MIME type from at most the first 1445 bytes of a body by trying pattern groups in a
 * fixed order: markup, byte order marks, images, audio and video, then fonts and archives. The
 * first match wins. Every pattern test uses one bounds-checked prefix comparison at an offset, so
 * input that is too short simply does not match. A few audio and video tests also parse some
 * structure: the MP4 type box, one EBML element and two consecutive MPEG frame headers. Input that
 * matches nothing is classed by whether any of its bytes counts as binary data.
 */
#include "core/protocol/content_sniffer.h"

#include <algorithm>
#include <array>

namespace arvel::protocol {
namespace {

using Bytes = std::span<const std::uint8_t>;

// The standard reads at most this many bytes of a resource.
constexpr std::size_t k_resource_header_size = 1445;

bool is_white_space(std::uint8_t b) {
  return b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

// Only space and ">" end a tag name. "<abbr>" therefore does not match "<A", because "b" follows
// it.
bool is_tag_terminator(std::uint8_t b) {
  return b == 0x20 || b == 0x3E;
}

// Whether `bytes` holds `pattern` at `offset`.
bool starts_with(Bytes bytes, std::string_view pattern, std::size_t offset = 0) {
  // When fewer than offset + pattern.size() bytes are present, this returns false instead of
  // reading past the end.
  if (bytes.size() < offset + pattern.size()) return false;
  return std::equal(pattern.begin(), pattern.end(), bytes.begin() + offset,
                    [](char p, std::uint8_t b) { return static_cast<std::uint8_t>(p) == b; });
}

// A container of the RIFF family: `magic`, four bytes of length, then `form`.
bool is_container(Bytes bytes, std::string_view magic, std::string_view form) {
  // The form is compared at offset 8, right after the four-byte magic and the four length bytes,
  // whose value is not checked.
  return starts_with(bytes, magic) && starts_with(bytes, form, 8);
}

std::size_t leading_white_space(Bytes bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && is_white_space(bytes[at])) ++at;
  return at;
}

// An HTML tag pattern: leading white space skipped, ASCII letters compared without case, and a
// space or ">" right after it.
bool matches_html_tag(Bytes bytes, std::string_view pattern) {
  const std::size_t at = leading_white_space(bytes);
  // At most bytes.size() bytes are skipped, so the subtraction cannot wrap; the extra byte leaves
  // room for the terminator. For "  <html>", two blanks are skipped, "<html" is compared as
  // "<HTML", and ">" ends the tag.
  if (bytes.size() - at < pattern.size() + 1) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    std::uint8_t got = bytes[at + i];
    if (got >= 'a' && got <= 'z') got = static_cast<std::uint8_t>(got - 'a' + 'A');
    if (got != static_cast<std::uint8_t>(pattern[i])) return false;
  }
  return is_tag_terminator(bytes[at + pattern.size()]);
}

std::optional<std::string_view> sniff_markup(Bytes bytes) {
  static constexpr std::array<std::string_view, 17> k_html_tags = {"<!DOCTYPE HTML",
                                                                   "<HTML",
                                                                   "<HEAD",
                                                                   "<SCRIPT",
                                                                   "<IFRAME",
                                                                   "<H1",
                                                                   "<DIV",
                                                                   "<FONT",
                                                                   "<TABLE",
                                                                   "<A",
                                                                   "<STYLE",
                                                                   "<TITLE",
                                                                   "<B",
                                                                   "<BODY",
                                                                   "<BR",
                                                                   "<P",
                                                                   "<!--"};
  // Tags are tried before the XML and document signatures. XML alone may follow leading white
  // space; PDF and PostScript must start at byte 0.
  for (std::string_view tag : k_html_tags) {
    if (matches_html_tag(bytes, tag)) return "text/html";
  }
  if (starts_with(bytes, "<?xml", leading_white_space(bytes))) return "text/xml";
  if (starts_with(bytes, "%PDF-")) return "application/pdf";
  if (starts_with(bytes, "%!PS-Adobe-")) return "application/postscript";
  return std::nullopt;
}

std::optional<std::string_view> sniff_image(Bytes bytes) {
  using namespace std::string_view_literals;
  if (starts_with(bytes, "\x00\x00\x01\x00"sv) || starts_with(bytes, "\x00\x00\x02\x00"sv)) {
    return "image/x-icon";
  }
  if (starts_with(bytes, "BM")) return "image/bmp";
  if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) return "image/gif";
  if (is_container(bytes, "RIFF", "WEBPVP")) return "image/webp";
  if (starts_with(bytes, "\x89PNG\r\n\x1A\n")) return "image/png";
  if (starts_with(bytes, "\xFF\xD8\xFF")) return "image/jpeg";
  return std::nullopt;
}

std::uint32_t read_u32_be(Bytes bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// An ISO base media file whose "ftyp" box names an "mp4" brand.
bool is_mp4(Bytes bytes) {
  if (bytes.size() < 12) return false;
  const std::uint32_t box_size = read_u32_be(bytes, 0);
  // The declared box must fit inside the bytes read, which are capped at 1445, and its size must
  // be a multiple of four; a larger box fails.
  if (bytes.size() < box_size || box_size % 4 != 0) return false;
  if (!starts_with(bytes, "ftyp", 4)) return false;
  if (starts_with(bytes, "mp4", 8)) return true;
  // Brands are read in four-byte steps from offset 16, skipping bytes 12 to 15. For a 24-byte box,
  // offsets 16 and 20 are checked.
  for (std::size_t at = 16; at + 3 <= box_size; at += 4) {
    if (starts_with(bytes, "mp4", at)) return true;
  }
  return false;
}

// An EBML document whose DocType element, among the first bytes, is "webm".
bool is_webm(Bytes bytes) {
  if (!starts_with(bytes, "\x1A\x45\xDF\xA3")) return false;
  // The two-byte ID is searched for only at offsets 4 to 37. An ID in the last two bytes leaves no
  // size byte and ends the whole search with false.
  for (std::size_t at = 4; at + 1 < bytes.size() && at < 38; ++at) {
    if (bytes[at] != 0x42 || bytes[at + 1] != 0x82) continue;
    std::size_t size_at = at + 2;
    if (size_at >= bytes.size()) return false;
    // The element's size is a variable-length integer: its first set bit gives its length.
    std::size_t length = 1;
    // A size byte of 0x84 has its top bit set and gives length 1. Bytes 0x40 to 0x7F give length
    // 2, and a zero byte stops the loop at length 8.
    for (std::uint8_t mask = 0x80; length < 8 && !(bytes[size_at] & mask); mask >>= 1) ++length;
    std::size_t value_at = size_at + length;
    while (value_at < bytes.size() && bytes[value_at] == 0x00) ++value_at;  // padding
    if (starts_with(bytes, "webm", value_at)) return true;
  }
  return false;
}

// An MPEG audio stream without an ID3 tag: a valid frame header at the start and another one
// where the first frame ends.
bool is_mp3_without_id3(Bytes bytes) {
  static constexpr std::array<unsigned, 16> k_mp25_rates = {0,  8,  16, 24,  32,  40,  48,  56,
                                                            64, 80, 96, 112, 128, 144, 160, 0};
  static constexpr std::array<unsigned, 16> k_mp3_rates = {0,   32,  40,  48,  56,  64,  80,  96,
                                                           112, 128, 160, 192, 224, 256, 320, 0};
  static constexpr std::array<unsigned, 4> k_sample_rates = {44100, 48000, 32000, 0};
  // Size of the frame whose header is at `at`, or 0 when there is no valid header there.
  auto frame_size = [&](std::size_t at) -> std::size_t {
    if (bytes.size() < at + 4) return 0;
    // A header starts with 0xFF followed by a byte whose top three bits are set. Layer 0, bit-rate
    // index 15 and sample-rate index 3 are rejected, which keeps sample_rate nonzero for the
    // division below.
    if (bytes[at] != 0xFF || (bytes[at + 1] & 0xE0) != 0xE0) return 0;
    const unsigned layer = (bytes[at + 1] & 0x06) >> 1;
    const unsigned bit_rate_index = (bytes[at + 2] & 0xF0) >> 4;
    const unsigned sample_rate_index = (bytes[at + 2] & 0x0C) >> 2;
    if (layer == 0 || bit_rate_index == 15 || sample_rate_index == 3) return 0;
    const unsigned version = (bytes[at + 1] & 0x18) >> 3;
    // An odd version value selects k_mp3_rates and an even one k_mp25_rates. Index 0 gives 0 in
    // either table and is rejected just below.
    const unsigned bit_rate = (version & 1 ? k_mp3_rates : k_mp25_rates)[bit_rate_index] * 1000;
    const unsigned sample_rate = k_sample_rates[sample_rate_index];
    if (bit_rate == 0) return 0;
    const unsigned padding = (bytes[at + 2] & 0x02) >> 1;
    // For the bytes FF FB 90 00: layer is 1, bit-rate index 9, sample-rate index 0 and version 3.
    // That gives 128000 * 144 / 44100 + 0 = 417, so the second header is expected at offset 417.
    const std::size_t size = bit_rate * (version == 1 ? 72 : 144) / sample_rate + padding;
    return size < 4 ? 0 : size;
  };
  const std::size_t first = frame_size(0);
  // frame_size(first) needs four bytes at that offset, so a body shorter than the first frame plus
  // four bytes is not taken as MPEG audio.
  return first != 0 && frame_size(first) != 0;
}

std::optional<std::string_view> sniff_audio_video(Bytes bytes) {
  if (is_container(bytes, "FORM", "AIFF")) return "audio/aiff";
  if (starts_with(bytes, "ID3")) return "audio/mpeg";
  // The explicit length keeps the zero byte in the pattern; a plain literal turned into a
  // string_view would stop before it.
  if (starts_with(bytes, std::string_view("OggS\0", 5))) return "application/ogg";
  if (starts_with(bytes, std::string_view("MThd\0\0\0\x06", 8))) return "audio/midi";
  if (is_container(bytes, "RIFF", "AVI ")) return "video/avi";
  if (is_container(bytes, "RIFF", "WAVE")) return "audio/wave";
  if (is_mp4(bytes)) return "video/mp4";
  if (is_webm(bytes)) return "video/webm";
  if (is_mp3_without_id3(bytes)) return "audio/mpeg";
  return std::nullopt;
}

std::optional<std::string_view> sniff_font_or_archive(Bytes bytes) {
  using namespace std::string_view_literals;
  if (starts_with(bytes, "\x00\x01\x00\x00"sv)) return "font/ttf";
  if (starts_with(bytes, "OTTO")) return "font/otf";
  if (starts_with(bytes, "ttcf")) return "font/collection";
  if (starts_with(bytes, "wOFF")) return "font/woff";
  if (starts_with(bytes, "wOF2")) return "font/woff2";
  if (starts_with(bytes, "\x1F\x8B\x08")) return "application/x-gzip";
  if (starts_with(bytes, "PK\x03\x04")) return "application/zip";
  if (starts_with(bytes, "Rar!\x1A\x07\x00"sv)) return "application/x-rar-compressed";
  return std::nullopt;
}

bool is_binary_data_byte(std::uint8_t b) {
  // Tab, line feed, form feed, carriage return, 0x1B and every byte from 0x20 upward are not
  // binary; every other control byte is.
  return b <= 0x08 || b == 0x0B || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b <= 0x1F);
}

}  // namespace

std::optional<std::string_view> sniff_mime_type(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  // All later tests see only this prefix, so a signature or a binary byte beyond byte 1445 has no
  // effect.
  bytes = bytes.first(std::min(bytes.size(), k_resource_header_size));
  // Markup is tried before byte order marks, and a mark is not white space, so a page that starts
  // with a mark becomes "text/plain".
  if (auto type = sniff_markup(bytes)) return type;
  // A byte order mark says text.
  if (starts_with(bytes, "\xFE\xFF") || starts_with(bytes, "\xFF\xFE") ||
      starts_with(bytes, "\xEF\xBB\xBF")) {
    return "text/plain";
  }
  if (auto type = sniff_image(bytes)) return type;
  if (auto type = sniff_audio_video(bytes)) return type;
  if (auto type = sniff_font_or_archive(bytes)) return type;
  // This is reached only when no signature matched; a single binary data byte anywhere in the
  // prefix is enough.
  if (std::any_of(bytes.begin(), bytes.end(), is_binary_data_byte)) {
    return "application/octet-stream";
  }
  return "text/plain";
}

}  // namespace arvel::protocol
