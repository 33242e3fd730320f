/*
 * Tests the three MIME helpers. mime_type_from_path maps the text after the last dot through a
 * fixed table. sniff_mime_type guesses from the leading bytes of the content. mime_type combines
 * them, taking the sniffed answer unless it is plain text or the path is an SVG. The sv literals
 * keep embedded zero bytes that a C string would cut off.
 */
#include "core/protocol/mime_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/protocol/content_sniffer.h"

namespace arvel::protocol {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

using namespace std::string_view_literals;

TEST(MimeTypeFromPath, UsesTheTextAfterTheLastDot) {
  // An unknown extension falls back to text/html. The match is case-sensitive, and only the last
  // dot counts, even in a directory: archive.tar.gz is looked up as gz, and v1.2/readme as
  // 2/readme.
  const std::pair<const char*, const char*> cases[] = {
      {"app.bin", "application/octet-stream"},
      {"a.css", "text/css"},
      {"a.less", "text/css"},
      {"a.sass", "text/css"},
      {"a.styl", "text/css"},
      {"a.csv", "text/csv"},
      {"a.html", "text/html"},
      {"favicon.ico", "image/vnd.microsoft.icon"},
      {"js/app.js", "text/javascript"},
      {"mod.mjs", "text/javascript"},
      {"data.json", "application/json"},
      {"x.jsonld", "application/ld+json"},
      {"clip.mp4", "video/mp4"},
      {"doc.rtf", "application/rtf"},
      {"logo.svg", "image/svg+xml"},
      {"notes.txt", "text/plain"},
      {"archive.tar.gz", "text/html"},
      {"about", "text/html"},
      {"a.JS", "text/html"},  // compared as written
      {"v1.2/readme", "text/html"},
      // Without a dot the whole path is the extension.
      {"css", "text/css"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mime_type_from_path(path), type) << path;
}

TEST(SniffMimeType, RecognisesLeadingBytes) {
  // Text with no recognised marker gives text/plain, and anything else with no marker gives
  // application/octet-stream.
  const std::pair<std::string_view, const char*> cases[] = {
      {"<!DOCTYPE html><html>", "text/html"},
      {" \n\t<HtMl lang=\"en\">", "text/html"},
      {"<p>hi</p>", "text/html"},
      {"<!-- comment -->", "text/html"},
      {"<?xml version=\"1.0\"?>", "text/xml"},
      {"%PDF-1.7", "application/pdf"},
      {"%!PS-Adobe-3.0", "application/postscript"},
      {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR"sv, "image/png"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF"sv, "image/jpeg"},
      {"GIF89a\x01\0\x01\0"sv, "image/gif"},
      {"RIFF\x24\0\0\0WEBPVP8 "sv, "image/webp"},
      {"BM\x36\0\0\0"sv, "image/bmp"},
      {"\0\0\x01\0\x01\0"sv, "image/x-icon"},
      {"\0\0\0\x18"
       "ftypmp42\0\0\0\0isommp42"sv,
       "video/mp4"},
      {"\0\0\0\x18"
       "ftypisom\0\0\0\0isommp41"sv,
       "video/mp4"},
      {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm"sv, "video/webm"},
      {"OggS\0\x02"sv, "application/ogg"},
      {"ID3\x04\0\0"sv, "audio/mpeg"},
      {"RIFF\x24\0\0\0WAVEfmt "sv, "audio/wave"},
      {"wOFF\0\x01\0\0"sv, "font/woff"},
      {"wOF2\0\x01\0\0"sv, "font/woff2"},
      {"\0\x01\0\0\0\x0A"sv, "font/ttf"},
      {"OTTO\0\x0A"sv, "font/otf"},
      {"PK\x03\x04\x14\0"sv, "application/zip"},
      {"\x1F\x8B\x08\0"sv, "application/x-gzip"},
      {"Rar!\x1A\x07\0"sv, "application/x-rar-compressed"},
      // Not a tag: "<a" must be followed by a blank or ">".
      {"<abbr>", "text/plain"},
      {"<!xml version=\"1.0\"?>", "text/plain"},
      {"RIFF\x24\0\0\0WAV"sv, "application/octet-stream"},
      {"console.log('hi');\n", "text/plain"},
      {"body { margin: 0; }", "text/plain"},
      {"\xEF\xBB\xBF\x01\x02"sv, "text/plain"},  // a byte order mark says text
      {"\x01\x02\x03 binary"sv, "application/octet-stream"},
  };
  for (const auto& [data, type] : cases) {
    EXPECT_EQ(sniff_mime_type(bytes(data)), type) << data;
  }
  // Empty content gives no answer, so mime_type falls back to the path, as the data.json case
  // below shows.
  EXPECT_EQ(sniff_mime_type({}), std::nullopt);
}

TEST(SniffMimeType, FindsAnMp3StreamByTwoFrameHeaders) {
  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, no padding: frames of 417 bytes.
  std::vector<std::uint8_t> stream(417 + 4, 0x55);
  // A header is written at offset 0 and again at 417, where the first frame ends; the filler bytes
  // in between hold no header.
  for (std::size_t at : {std::size_t{0}, std::size_t{417}}) {
    stream[at] = 0xFF, stream[at + 1] = 0xFB, stream[at + 2] = 0x90, stream[at + 3] = 0x00;
  }
  EXPECT_EQ(sniff_mime_type(stream), "audio/mpeg");
  stream[417] = 0x00;  // no second header where the first frame ends
  EXPECT_EQ(sniff_mime_type(stream), "application/octet-stream");
}

TEST(MimeType, PrefersSniffedTypesExceptPlainTextAndSvg) {
  const struct {
    std::string_view data;
    const char* path;
    const char* expected;
  } cases[] = {
      {"console.log(1)", "js/app.js", "text/javascript"},  // "text/plain" is no answer
      {"\x89PNG\r\n\x1A\n"sv, "js/app.js", "image/png"},
      {"\x01\x02\x03"sv, "js/app.js", "application/octet-stream"},
      {"<!DOCTYPE html>", "about", "text/html"},
      {"{\"a\": 1}", "about", "text/html"},
      {"<?xml version=\"1.0\"?><svg/>", "logo.svg", "image/svg+xml"},  // never sniffed
      {"<?xml version=\"1.0\"?><svg/>", "logo.xml", "text/xml"},
      {"", "data.json", "application/json"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mime_type(bytes(c.data), c.path), c.expected) << c.path << ": " << c.data;
  }
}

}  // namespace
}  // namespace arvel::protocol
