/*
 * Extracts inline script and style text from HTML with a small tokenizer. `inline_blocks` moves
 * from one "<" to the next, skipping comments, declarations, processing instructions and end tags,
 * and reads start tags with `read_start_tag`. For the text-only element names it jumps straight to
 * the end tag located by `find_end_tag`, so markup inside such elements is never scanned. Only a
 * script without "src" and a style keep their content, after `normalise_newlines`. Names are
 * compared after ASCII-only lower-casing.
 */
#include "tools/asset_gen/inline_blocks.h"

#include <algorithm>
#include <array>

namespace arvel::asset_gen {
namespace {

// This is HTML's ASCII white space, which leaves out the vertical tab.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  // Only A to Z change, so bytes of multi-byte UTF-8 pass through untouched.
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// Elements whose content is text up to their own end tag.
constexpr std::array<std::string_view, 9> k_text_only = {
    "script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "title", "textarea"};

// Position of the end tag "</name" (any case, followed by white space, "/" or ">") at or after
// `from`, or the end of the document when there is none.
std::size_t find_end_tag(std::string_view html, std::string_view name, std::size_t from) {
  for (std::size_t pos = html.find("</", from); pos != std::string_view::npos;
       pos = html.find("</", pos + 2)) {
    const std::size_t after = pos + 2 + name.size();
    // When the name would run past the end here, it would for every later "</" as well, so the
    // search stops.
    if (after > html.size()) break;
    // For "script", "</SCRIPT >" matches, while "</scripts>" is rejected below because an "s"
    // follows the name.
    if (lowered(html.substr(pos + 2, name.size())) != name) continue;
    // An end tag cut off by the end of the document, such as a final "</script", still counts.
    if (after == html.size() || is_space(html[after]) || html[after] == '/' || html[after] == '>') {
      return pos;
    }
  }
  // A missing end tag makes the content run to the end of the document.
  return html.size();
}

std::string normalise_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both CRLF and a lone CR become LF: "a\r\nb\rc" gives "a\nb\nc".
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

struct StartTag {
  std::string name;
  bool has_src = false;
  std::size_t end = 0;  // position just after the closing ">", or the document's end
};

// Reads a start tag whose name begins at `pos` (just after "<").
StartTag read_start_tag(std::string_view html, std::size_t pos) {
  StartTag tag;
  const std::size_t n = html.size();
  std::size_t i = pos;
  while (i < n && !is_space(html[i]) && html[i] != '/' && html[i] != '>') ++i;
  tag.name = lowered(html.substr(pos, i - pos));
  while (i < n) {
    while (i < n && (is_space(html[i]) || html[i] == '/')) ++i;
    if (i >= n) break;
    if (html[i] == '>') {
      tag.end = i + 1;
      return tag;
    }
    // An attribute name may begin with "=", then runs to white space, "/", ">" or "=".
    const std::size_t name_start = i++;
    while (i < n && !is_space(html[i]) && html[i] != '/' && html[i] != '>' && html[i] != '=') ++i;
    // Only the presence of "src" matters, in any case and even with an empty value.
    if (lowered(html.substr(name_start, i - name_start)) == "src") tag.has_src = true;
    std::size_t j = i;
    while (j < n && is_space(html[j])) ++j;
    // An attribute without "=" has no value, and the loop goes on from the end of its name.
    if (j >= n || html[j] != '=') continue;
    i = j + 1;
    while (i < n && is_space(html[i])) ++i;
    if (i < n && (html[i] == '"' || html[i] == '\'')) {
      // A ">" inside a quoted value does not end the tag. An unclosed quote takes the rest of the
      // document.
      const std::size_t close = html.find(html[i], i + 1);
      i = close == std::string_view::npos ? n : close + 1;
    } else {
      while (i < n && !is_space(html[i]) && html[i] != '>') ++i;
    }
  }
  // With no ">", the tag ends at the document's end and `inline_blocks` has nothing left to scan.
  tag.end = n;
  return tag;
}

}  // namespace

std::vector<InlineBlock> inline_blocks(std::string_view html) {
  std::vector<InlineBlock> blocks;
  const std::size_t n = html.size();
  std::size_t pos = 0;
  while ((pos = html.find('<', pos)) != std::string_view::npos) {
    const std::string_view rest = html.substr(pos);
    if (rest.starts_with("<!--")) {
      // "<!-->" and "<!--->" are complete (empty) comments.
      if (rest.substr(4).starts_with(">")) {
        // Skips the five characters of "<!-->".
        pos += 5;
      } else if (rest.substr(4).starts_with("->")) {
        // Skips the six characters of "<!--->".
        pos += 6;
      } else {
        // The search starts after "<!--", so its own dashes cannot close it. "<!---->" finds "-->"
        // at offset 4 and resumes at offset 7.
        const std::size_t close = html.find("-->", pos + 4);
        pos = close == std::string_view::npos ? n : close + 3;
      }
    } else if (rest.size() >= 2 && (rest[1] == '!' || rest[1] == '?' || rest[1] == '/')) {
      // Declarations, processing instructions and end tags: skipped up to ">".
      const std::size_t close = html.find('>', pos + 2);
      pos = close == std::string_view::npos ? n : close + 1;
    } else if (rest.size() >= 2 && is_alpha(rest[1])) {
      const StartTag tag = read_start_tag(html, pos + 1);
      pos = tag.end;
      // A "plaintext" start tag ends the scan, since that element has no end tag and takes the
      // rest of the document.
      if (tag.name == "plaintext") break;
      // For other elements, scanning goes on just after the start tag.
      if (std::find(k_text_only.begin(), k_text_only.end(), tag.name) == k_text_only.end()) {
        continue;
      }
      // After an unterminated start tag `pos` is already the document's end, so the content is
      // empty.
      const std::size_t content_end = find_end_tag(html, tag.name, pos);
      const std::string_view content = html.substr(pos, content_end - pos);
      // Scripts with "src" and the other text-only elements are skipped without giving a block.
      if (tag.name == "script" && !tag.has_src) {
        blocks.push_back({InlineKind::Script, normalise_newlines(content)});
      } else if (tag.name == "style") {
        blocks.push_back({InlineKind::Style, normalise_newlines(content)});
      }
      // Resumes at the end tag's "<", which the "/" branch then skips up to ">".
      pos = content_end;
    } else {
      // Text such as "a < b" or "<1" is not markup and is stepped over one character at a time.
      ++pos;
    }
  }
  return blocks;
}

}  // namespace arvel::asset_gen
