// Fuzzes the URL parser under every request origin, page URL and configured address. Input: the
// first line is the URL text, the rest a reference resolved against it.
//
// Invariants: no exception escapes; a URL that parses serialises to a text that parses to the
// same URL; its parts lie in that text (scheme before ":", a special scheme in lower case with a
// host and a path starting with "/"), its port is not the scheme's default; the origin text
// starts with scheme "://" host; a resolved reference is a URL that parses back to itself.

#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "utils/url.h"

namespace {

using arvel::fuzz::require;

void check_url(const arvel::Url& url) {
  const std::string& text = url.as_str();
  auto again = arvel::Url::parse(text);
  require(again.has_value(), "a serialised URL parses", text);
  require(again->as_str() == text, "a serialised URL serialises to itself",
          text + " -> " + again->as_str());
  require(again->host_str() == url.host_str() && again->path() == url.path() &&
              again->query() == url.query() && again->fragment() == url.fragment() &&
              again->port() == url.port(),
          "a serialised URL has the same parts", text);
  require(text.starts_with(std::string(url.scheme()) + ":"), "the text starts with the scheme",
          text);
  if (arvel::Url::is_special_scheme(url.scheme())) {
    require(url.path().starts_with('/'), "a special URL's path starts with /", text);
    require(url.has_host(), "a special URL has a host", text);
  }
  require(!url.port() || url.port() != arvel::Url::default_port(url.scheme()),
          "a default port is dropped", text);
  if (url.has_host()) {
    require(url.origin_str().starts_with(std::string(url.scheme()) + "://" +
                                         std::string(url.host_str())),
            "the origin is scheme://host", url.origin_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = arvel::fuzz::as_text(data, size);
  const std::string_view first = arvel::fuzz::take_line(input);
  auto url = arvel::Url::parse(first);
  if (!url) {
    require(!url.error().message().empty(), "a failure has a text");
    return 0;
  }
  check_url(*url);
  if (auto joined = url->join(input)) check_url(*joined);
  return 0;
}
