// The security section of the configuration file (see config_reader.h).

// g++ 12 at -O2 takes the moves of the std::variant choices below (which hold std::string) for
// reads of uninitialised memory, inside the standard headers: a known false positive of
// -Wmaybe-uninitialized, silenced for this file before anything is included.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "utils/config/config_reader.h"
#include "utils/json/path.h"
#include "utils/try.h"

namespace arvel::json {

using Texts = std::vector<std::string>;
using TextMap = std::map<std::string, std::string>;

// A directive's sources: one text, or a list of texts.
template <>
struct Decode<config::CspDirectiveSources> {
  static Result<config::CspDirectiveSources> decode(const Value& value) {
    // A JSON string gives the inline-text alternative and an array gives the list. The
    // alternatives are in the same order as the struct's variant, so the choice moves straight in.
    auto choice = ARVEL_TRY(read_untagged<std::variant<std::string, Texts>>(
        value, "CspDirectiveSources", json::decode<std::string>, json::decode<Texts>));
    return config::CspDirectiveSources{std::move(choice)};
  }
};

// A policy: its text, or a map from directive name to sources.
template <>
struct Decode<config::Csp> {
  static Result<config::Csp> decode(const Value& value) {
    using Directives = std::map<std::string, config::CspDirectiveSources>;
    // An object is read as a map from directive name to sources, with each value decoded by the
    // specialization above.
    auto choice = ARVEL_TRY(read_untagged<std::variant<std::string, Directives>>(
        value, "Csp", json::decode<std::string>, json::decode<Directives>));
    return config::Csp{std::move(choice)};
  }
};

// A flag, or the list of directive names.
template <>
struct Decode<config::DisabledCspModificationKind> {
  static Result<config::DisabledCspModificationKind> decode(const Value& value) {
    // For example, ["script-src"] makes can_modify refuse that directive only, while true makes it
    // refuse every directive.
    auto choice = ARVEL_TRY(read_untagged<std::variant<bool, Texts>>(
        value, "DisabledCspModificationKind", json::decode<bool>, json::decode<Texts>));
    return config::DisabledCspModificationKind{std::move(choice)};
  }
};

// The allowed paths alone, or {"allow", "deny", "requireLiteralLeadingDot"}.
template <>
struct Decode<config::FsScope> {
  static Result<config::FsScope> decode(const Value& value) {
    using Paths = std::vector<std::filesystem::path>;
    // Bare array form: the paths become allow, deny stays empty and require_literal_leading_dot
    // stays unset.
    auto allowed = [](const Value& v) -> Result<config::FsScope> {
      auto paths = ARVEL_TRY(json::decode<Paths>(v));
      config::FsScope out;
      out.allow = std::move(paths);
      return out;
    };
    auto scope = [](const Value& v) -> Result<config::FsScope> {
      config::FsScope out;
      // Object form: unknown keys fail and absent keys keep their defaults, so {} is an empty
      // scope.
      ARVEL_TRY(read_struct(v, {"FsScope", UnknownKeys::Deny, AbsentFields::KeepDefault},
                            {{"allow", out.allow},
                             {"deny", out.deny},
                             {{"require-literal-leading-dot", "requireLiteralLeadingDot"},
                              out.require_literal_leading_dot}}));
      return out;
    };
    // The bare list reader is offered before the object reader.
    return read_untagged<config::FsScope>(value, "FsScope", allowed, scope);
  }
};

template <>
struct Decode<config::AssetProtocolConfig> {
  static Result<config::AssetProtocolConfig> decode(const Value& value) {
    config::AssetProtocolConfig out;
    // Unknown keys fail; absent ones leave enable false and the scope empty.
    auto status =
        read_struct(value, {"AssetProtocolConfig", UnknownKeys::Deny, AbsentFields::KeepDefault},
                    {{"scope", out.scope}, {"enable", out.enable}});
    // Decode errors from the scope or the flag are returned unchanged.
    if (!status) return std::unexpected(std::move(status.error()));
    return out;
  }
};

// "brownfield", or {"isolation": {"dir": path}}.
template <>
struct Decode<config::PatternKind> {
  static Result<config::PatternKind> decode(const Value& value) {
    // The index that read_tagged returns points into this array: 0 is brownfield and 1 is
    // isolation.
    static constexpr std::array<std::string_view, 2> k_names = {"brownfield", "isolation"};
    auto tagged = ARVEL_TRY(read_tagged(value, k_names));
    config::PatternKind out;
    if (tagged.index == 0) {
      // Brownfield carries no data, so a payload, when present, must be JSON null; anything else
      // is a type error asking for a unit.
      if (tagged.payload != nullptr && !is_null(*tagged.payload)) {
        return std::unexpected(Error::invalid_type(*tagged.payload, wanted::unit));
      }
      return out;
    }
    // Isolation needs a payload object that holds the directory.
    if (tagged.payload == nullptr) {
      return std::unexpected(TaggedVariant::missing_payload(wanted::struct_variant));
    }
    // The kind is set before the payload is read; if reading fails, out is dropped with it.
    out.kind = config::PatternKind::Kind::Isolation;
    // The directory is read under the variant's own record name, so its errors name
    // PatternKind::Isolation.
    ARVEL_TRY(read_struct(*tagged.payload, {"variant PatternKind::Isolation"},
                          {{"dir", out.isolation_dir}}));
    return out;
  }
};

// The identifier of a capability, or a whole capability object kept as its JSON.
template <>
struct Decode<config::CapabilityEntry> {
  static Result<config::CapabilityEntry> decode(const Value& value) {
    // A string is taken as a reference to a capability by its identifier; the object form is tried
    // after it.
    auto reference = [](const Value& v) -> Result<config::CapabilityEntry> {
      auto identifier = ARVEL_TRY(read_string(v));
      return config::CapabilityEntry::reference(std::move(identifier));
    };
    auto inline_capability = [](const Value& v) -> Result<config::CapabilityEntry> {
      // Only objects count as inline capabilities; a number, array or other non-object fails with
      // a type error asking for a map.
      if (!v.is_object()) return std::unexpected(Error::invalid_type(v, wanted::map));
      // The object is kept whole as JSON, without checking its contents.
      return config::CapabilityEntry::inline_capability(v);
    };
    return read_untagged<config::CapabilityEntry>(value, "CapabilityEntry", reference,
                                                  inline_capability);
  }
};

// A text, a list of texts or a map of texts.
template <>
struct Decode<config::HeaderSource> {
  static Result<config::HeaderSource> decode(const Value& value) {
    // Alternatives follow the order of HeaderSource's variant: text, list, then map.
    auto choice = ARVEL_TRY(read_untagged<std::variant<std::string, Texts, TextMap>>(
        value, "HeaderSource", json::decode<std::string>, json::decode<Texts>,
        json::decode<TextMap>));
    return config::HeaderSource{std::move(choice)};
  }
};

// Keyed by the names of the headers they set.
template <>
struct Decode<config::HeaderConfig> {
  static Result<config::HeaderConfig> decode(const Value& value) {
    config::HeaderConfig h;
    // Keys are the exact header names, with no kebab-case or camelCase forms; headers left out
    // stay unset.
    auto status =
        read_struct(value, {"HeaderConfig", UnknownKeys::Deny, AbsentFields::KeepDefault},
                    {
                        {"Access-Control-Allow-Credentials", h.access_control_allow_credentials},
                        {"Access-Control-Allow-Headers", h.access_control_allow_headers},
                        {"Access-Control-Allow-Methods", h.access_control_allow_methods},
                        {"Access-Control-Expose-Headers", h.access_control_expose_headers},
                        {"Access-Control-Max-Age", h.access_control_max_age},
                        {"Cross-Origin-Embedder-Policy", h.cross_origin_embedder_policy},
                        {"Cross-Origin-Opener-Policy", h.cross_origin_opener_policy},
                        {"Cross-Origin-Resource-Policy", h.cross_origin_resource_policy},
                        {"Permission-Policy", h.permission_policy},
                        {"Service-Worker-Allowed", h.service_worker_allowed},
                        {"Timing-Allow-Origin", h.timing_allow_origin},
                        {"X-Content-Type-Options", h.x_content_type_options},
                        {"Arvel-Custom-Header", h.arvel_custom_header},
                    });
    // A bad value under any header fails the whole header record.
    if (!status) return std::unexpected(std::move(status.error()));
    return h;
  }
};

}  // namespace arvel::json

namespace arvel::config {

// Every field may be left out. csp, pattern, capabilities and headers have a single key form, and
// the rest take both forms.
json::Result<SecurityConfig> read_security_config(const json::Value& value) {
  SecurityConfig c;
  ARVEL_TRY(json::read_struct(
      value, {"SecurityConfig", json::UnknownKeys::Deny, json::AbsentFields::KeepDefault},
      {
          {"csp", c.csp},
          {{"dev-csp", "devCsp"}, c.dev_csp},
          {{"freeze-prototype", "freezePrototype"}, c.freeze_prototype},
          {{"dangerous-disable-asset-csp-modification", "dangerousDisableAssetCspModification"},
           c.dangerous_disable_asset_csp_modification},
          {{"asset-protocol", "assetProtocol"}, c.asset_protocol},
          {"pattern", c.pattern},
          {"capabilities", c.capabilities},
          {"headers", c.headers},
      }));
  return c;
}

}  // namespace arvel::config
