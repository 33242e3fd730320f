#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace arvel::asset_gen {

enum class InlineKind { Script, Style };

// The text of one inline `<script>` (without a "src" attribute) or `<style>` element, with line
// breaks normalised to "\n" as an HTML parser does before a page hashes it.
struct InlineBlock {
  InlineKind kind;
  std::string text;
  friend bool operator==(const InlineBlock&, const InlineBlock&) = default;
};

// Scans an HTML document for its inline scripts and styles, in document order. Comments,
// declarations and the contents of raw-text and escapable raw-text elements (such as
// `<textarea>` or `<noscript>`) are skipped the way an HTML tokenizer skips them.
[[nodiscard]] std::vector<InlineBlock> inline_blocks(std::string_view html);

}  // namespace arvel::asset_gen
