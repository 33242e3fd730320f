/*
 * Completes a page's content security policy. The configured policy, given as text or as a map,
 * becomes a map of directives, and each nonce token in the page is replaced by a fresh random
 * number. "script-src" and "style-src" then gain 'self', those nonces and the store's hashes, and
 * the map is written back as header text. The page text is changed in place, and the header
 * returned matches that changed text.
 */
#include "core/protocol/csp.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "utils/entropy.h"
#include "utils/fatal.h"

namespace arvel::protocol {
namespace {

using config::CspDirectiveSources;
using SourceList = std::vector<std::string>;

constexpr std::string_view k_white_space = " \t\n\r\f\v";

// A string made only of white space gives an empty view.
std::string_view trim(std::string_view s) {
  const auto begin = s.find_first_not_of(k_white_space);
  if (begin == std::string_view::npos) return {};
  const auto end = s.find_last_not_of(k_white_space);
  return s.substr(begin, end - begin + 1);
}

// Splits at every `separator`, keeping empty pieces.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  while (true) {
    const auto at = s.find(separator);
    pieces.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    s.remove_prefix(at + 1);
  }
}

// Whether the directive already holds `source`; an inline text is compared word by word.
bool contains(const CspDirectiveSources& sources, std::string_view source) {
  // A text value is split at single spaces, so a source is found only when it appears as a whole
  // word.
  if (const auto* list = std::get_if<SourceList>(&sources.value)) {
    return std::find(list->begin(), list->end(), source) != list->end();
  }
  for (std::string_view word : split(std::get<std::string>(sources.value), ' ')) {
    if (word == source) return true;
  }
  return false;
}

void push(CspDirectiveSources& sources, std::string source) {
  // A text value gets the new source after one space, so the directive keeps the form it was
  // configured in.
  if (auto* list = std::get_if<SourceList>(&sources.value)) {
    list->push_back(std::move(source));
  } else {
    auto& text = std::get<std::string>(sources.value);
    text += ' ';
    text += source;
  }
}

std::uint64_t random_nonce() {
  std::uint8_t bytes[sizeof(std::uint64_t)];
  // Without random bytes no nonce can be made, and the program stops.
  if (!entropy::fill(bytes)) fatal("failed to get random bytes");
  std::uint64_t nonce = 0;
  std::memcpy(&nonce, bytes, sizeof nonce);  // native byte order
  return nonce;
}

// Replaces each `token` in `text`, left to right, by a fresh nonce; returns the nonces in order.
std::vector<std::uint64_t> replace_tokens(std::string& text, std::string_view token) {
  std::vector<std::uint64_t> nonces;
  std::size_t at = 0;
  // The search resumes after the inserted digits, so they are never scanned again. A text holding
  // the token twice gets two separate nonces, returned in that order.
  while ((at = text.find(token, at)) != std::string::npos) {
    nonces.push_back(random_nonce());
    const std::string digits = std::to_string(nonces.back());
    text.replace(at, token.size(), digits);
    at += digits.size();
  }
  return nonces;
}

void complete_directive(std::string& html, CspMap& map, std::string_view token,
                        std::string_view directive, const std::vector<std::string_view>& hashes) {
  // Tokens are replaced before the early return, so no token is left in the page even when the
  // directive stays unchanged.
  const std::vector<std::uint64_t> nonces = replace_tokens(html, token);
  // Without nonces or hashes the policy stays as written; an absent directive stays absent.
  if (nonces.empty() && hashes.empty()) return;
  // An absent directive is created with an empty list; an existing one keeps its form and its
  // sources.
  auto [entry, inserted] =
      map.try_emplace(std::string(directive), CspDirectiveSources{SourceList{}});
  CspDirectiveSources& sources = entry->second;
  if (!contains(sources, "'self'")) push(sources, "'self'");
  for (std::uint64_t nonce : nonces) push(sources, fmt::format("'nonce-{}'", nonce));
  for (std::string_view hash : hashes) push(sources, std::string(hash));
}

}  // namespace

CspMap csp_map(const config::Csp& policy) {
  // A map policy is copied as is, and a text policy is parsed. So "default-src 'self'; script-src
  // a b" gives default-src with 'self' and script-src with a and b. A later directive with the
  // same name replaces an earlier one.
  if (const auto* map = std::get_if<CspMap>(&policy.value)) return *map;
  CspMap map;
  for (std::string_view part : split(std::get<std::string>(policy.value), ';')) {
    std::vector<std::string_view> pieces = split(trim(part), ' ');
    // split always returns at least one piece, so the first piece is the directive name and the
    // rest are its sources.
    SourceList sources(pieces.begin() + 1, pieces.end());
    map.insert_or_assign(std::string(pieces.front()), CspDirectiveSources{std::move(sources)});
  }
  return map;
}

std::string csp_header(const CspMap& map) {
  std::string header;
  bool first = true;
  for (const auto& [name, sources] : map) {
    // std::exchange returns the old flag, so "; " goes before every directive except the first.
    if (!std::exchange(first, false)) header += "; ";
    header += name;
    header += ' ';
    if (const auto* list = std::get_if<SourceList>(&sources.value)) {
      header += fmt::format("{}", fmt::join(*list, " "));
    } else {
      header += std::get<std::string>(sources.value);
    }
  }
  return header;
}

std::string apply_csp(std::string& html, const config::Csp& policy,
                      const config::DisabledCspModificationKind& disabled,
                      std::span<const CspHash> hashes) {
  CspMap map = csp_map(policy);
  std::vector<std::string_view> script_hashes, style_hashes;
  // Every hash that is not of the script kind is treated as a style hash.
  for (const CspHash& hash : hashes) {
    (hash.kind == CspHashKind::Script ? script_hashes : style_hashes).push_back(hash.source);
  }
  // A directive the configuration bars from change is skipped entirely, so its nonce tokens stay
  // in the page.
  if (disabled.can_modify("script-src")) {
    complete_directive(html, map, k_script_nonce_token, "script-src", script_hashes);
  }
  if (disabled.can_modify("style-src")) {
    complete_directive(html, map, k_style_nonce_token, "style-src", style_hashes);
  }
  return csp_header(map);
}

}  // namespace arvel::protocol
