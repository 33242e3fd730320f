/*
 * Tests inline_blocks, which scans HTML text and returns the body of each inline script and style
 * element, in document order, tagged with its kind. Each case in the table isolates one parsing
 * rule: tag case and attributes, skipping scripts that have src, quoted attribute values, raw-text
 * end tags, comments and declarations, text-only elements, plaintext, and line-break
 * normalisation.
 */
#include "tools/asset_gen/inline_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace arvel::asset_gen {
namespace {

// Builders for expected blocks, so that the cases state only the kind and the text.
InlineBlock script(std::string text) {
  return {InlineKind::Script, std::move(text)};
}
InlineBlock style(std::string text) {
  return {InlineKind::Style, std::move(text)};
}

TEST(InlineBlocks, FindsInlineScriptsAndStylesInDocumentOrder) {
  struct Case {
    const char* name;
    std::string html;
    std::vector<InlineBlock> blocks;
  };
  // A script with src is dropped even when it has a body or src has no value, but data-src does
  // not count as src. A ">" inside a quoted attribute value does not end the tag.
  const Case cases[] = {
      {"script and style",
       "<style>a{}</style><p>x</p><script>f()</script>",
       {style("a{}"), script("f()")}},
      {"attributes and case",
       "<SCRIPT type='module' defer>m()</Script ><Style media=x>b{}</STYLE>",
       {script("m()"), style("b{}")}},
      {"script with src",
       "<script src=\"a.js\"></script><script SRC>x</script><script>y</script>",
       {script("y")}},
      {"attribute named like src", "<script data-src=\"a.js\">z</script>", {script("z")}},
      {"quoted > in an attribute", "<script data-x=\"a>b\" src='c>d'>no</script>", {}},
      {"empty script", "<script></script>", {script("")}},
      {"markup inside a script",
       "<script>if (a</b) document.write('<style>')</script>",
       {script("if (a</b) document.write('<style>')")}},
      {"end tag needs a delimiter", "<script>'</scripts>'</script>", {script("'</scripts>'")}},
      {"unclosed script runs to the end", "<script>x", {script("x")}},
      {"comments",
       "<!-- <script>a</script> --><!--><script>b</script><!---><style>c</style>",
       {script("b"), style("c")}},
      {"doctype and declarations", "<!DOCTYPE html><?xml x?><script>d</script>", {script("d")}},
      {"text-only elements",
       "<title><script>t</script></title><textarea><style>u</style></textarea>"
       "<noscript><script>v</script></noscript><script>w</script>",
       {script("w")}},
      {"plaintext ends markup", "<plaintext><script>x</script>", {}},
      {"line breaks normalised", "<script>a\r\nb\rc\n</script>", {script("a\nb\nc\n")}},
      {"lone less-than signs", "a < b <3 <script>e</script>", {script("e")}},
  };
  // Compares whole vectors, so the order, the kind and the exact text all have to match.
  for (const auto& c : cases) {
    EXPECT_EQ(inline_blocks(c.html), c.blocks) << c.name;
  }
}

}  // namespace
}  // namespace arvel::asset_gen
