#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace arvel::config {

// The sources of one content-security-policy directive: a list of sources, or one inline text.
struct CspDirectiveSources {
  std::variant<std::string, std::vector<std::string>> value;  // inline text, or list
  friend bool operator==(const CspDirectiveSources&, const CspDirectiveSources&) = default;
};

// A content-security policy: one policy text, or a map from directive name to its sources.
struct Csp {
  std::variant<std::string, std::map<std::string, CspDirectiveSources>> value;
  friend bool operator==(const Csp&, const Csp&) = default;
};

// Which directives the app-content protocol may not complete with nonces and hashes: all of
// them (flag true), none (flag false), or the listed ones.
struct DisabledCspModificationKind {
  std::variant<bool, std::vector<std::string>> value = false;

  [[nodiscard]] bool can_modify(std::string_view directive) const;
  friend bool operator==(const DisabledCspModificationKind&,
                         const DisabledCspModificationKind&) = default;
};

// File-system scope: glob patterns of allowed and denied paths.
struct FsScope {
  std::vector<std::filesystem::path> allow;
  std::vector<std::filesystem::path> deny;
  // Whether a leading "." in a file name must be matched literally (platform default when absent).
  std::optional<bool> require_literal_leading_dot;
  friend bool operator==(const FsScope&, const FsScope&) = default;
};

// The "asset" protocol that serves local files to pages.
struct AssetProtocolConfig {
  FsScope scope;
  bool enable = false;
  friend bool operator==(const AssetProtocolConfig&, const AssetProtocolConfig&) = default;
};

// How pages reach the command bridge: directly (brownfield), or through an isolation frame
// built from the application in `isolation_dir`.
struct PatternKind {
  enum class Kind { Brownfield, Isolation };
  Kind kind = Kind::Brownfield;
  std::filesystem::path isolation_dir;  // Isolation only

  friend bool operator==(const PatternKind&, const PatternKind&) = default;
};

// A capability listed in the configuration: the identifier of one, or a whole capability kept as
// its JSON.
struct CapabilityEntry {
  std::variant<std::string, nlohmann::ordered_json> value;

  [[nodiscard]] static CapabilityEntry reference(std::string identifier) {
    return {std::variant<std::string, nlohmann::ordered_json>(std::in_place_index<0>,
                                                              std::move(identifier))};
  }
  [[nodiscard]] static CapabilityEntry inline_capability(nlohmann::ordered_json capability) {
    return {std::variant<std::string, nlohmann::ordered_json>(std::in_place_index<1>,
                                                              std::move(capability))};
  }
  friend bool operator==(const CapabilityEntry&, const CapabilityEntry&) = default;
};

// The value of one configured response header: a text (used as it is), a list of texts (joined
// with ", ") or a map of texts (each entry "key value", joined with "; ").
struct HeaderSource {
  std::variant<std::string, std::vector<std::string>, std::map<std::string, std::string>> value;
  friend bool operator==(const HeaderSource&, const HeaderSource&) = default;
};

// Response headers added to app-content responses; each is sent only when set.
struct HeaderConfig {
  std::optional<HeaderSource> access_control_allow_credentials;
  std::optional<HeaderSource> access_control_allow_headers;
  std::optional<HeaderSource> access_control_allow_methods;
  std::optional<HeaderSource> access_control_expose_headers;
  std::optional<HeaderSource> access_control_max_age;
  std::optional<HeaderSource> cross_origin_embedder_policy;
  std::optional<HeaderSource> cross_origin_opener_policy;
  std::optional<HeaderSource> cross_origin_resource_policy;
  std::optional<HeaderSource> permission_policy;
  std::optional<HeaderSource> service_worker_allowed;
  std::optional<HeaderSource> timing_allow_origin;
  std::optional<HeaderSource> x_content_type_options;
  std::optional<HeaderSource> arvel_custom_header;
  friend bool operator==(const HeaderConfig&, const HeaderConfig&) = default;
};

struct SecurityConfig {
  std::optional<Csp> csp;
  std::optional<Csp> dev_csp;
  bool freeze_prototype = false;
  DisabledCspModificationKind dangerous_disable_asset_csp_modification;
  AssetProtocolConfig asset_protocol;
  PatternKind pattern;
  std::vector<CapabilityEntry> capabilities;
  std::optional<HeaderConfig> headers;
  friend bool operator==(const SecurityConfig&, const SecurityConfig&) = default;
};

}  // namespace arvel::config
