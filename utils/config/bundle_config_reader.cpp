// The bundle (packaging) section of the configuration file (see config_reader.h).
#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "utils/config/config_reader.h"
#include "utils/json/path.h"
#include "utils/try.h"

namespace arvel::json {
namespace {

using Path = std::filesystem::path;
using FileMap = std::map<Path, Path>;

// Files copied into a package: a map from the path inside the package to the source path.
Result<FileMap> read_file_map(const Value& value) {
  // Keys are decoded as text and sources as paths, then each key is turned into a path.
  auto texts = ARVEL_TRY(json::decode<std::map<std::string, Path>>(value));
  FileMap out;
  // Distinct texts such as "a//b" and "a/b" compare equal as paths; emplace then keeps the first
  // in byte order, "a//b".
  for (auto& [target, source] : texts) out.emplace(target, std::move(source));
  return out;
}

// Reads a record whose fields all have defaults; `fields_of` lists the fields of a record.
template <typename T, typename FieldsOf>
Result<T> read_record(const Value& value, std::string_view name, FieldsOf fields_of) {
  // The record is default-constructed first, so each member holds its initialiser before any key
  // is read.
  T out;
  // fields_of binds the field list to this very object, so each lambda takes the record by
  // reference and writes into out.
  const std::vector<Field> fields = fields_of(out);
  // Only a failure from read_struct is passed on; otherwise out holds its defaults overwritten by
  // the keys that were present.
  ARVEL_TRY(read_struct(value, {name, UnknownKeys::Deny, AbsentFields::KeepDefault}, fields));
  return out;
}

}  // namespace

template <>
struct Decode<config::BundleType> {
  static Result<config::BundleType> decode(const Value& value) {
    // The order must match the BundleType declaration and the names bundle_type_name gives, so a
    // name read here prints back the same: "msi" is index 3, BundleType::Msi.
    static constexpr std::array<std::string_view, 7> k_names = {"deb",  "rpm", "appimage", "msi",
                                                                "nsis", "app", "dmg"};
    return read_enum<config::BundleType>(value, k_names);
  }
};

template <>
struct Decode<config::BundleResources> {
  static Result<config::BundleResources> decode(const Value& value) {
    using Texts = std::vector<std::string>;
    using TextMap = std::map<std::string, std::string>;
    auto choice = ARVEL_TRY(read_untagged<std::variant<Texts, TextMap>>(
        value, "BundleResources", json::decode<Texts>, json::decode<TextMap>));
    return config::BundleResources{std::move(choice)};
  }
};

template <>
struct Decode<config::FileAssociation> {
  static Result<config::FileAssociation> decode(const Value& value) {
    config::FileAssociation a;
    // Unlike the section records, this one is given only a name, so read_struct's default options
    // apply; only role is marked or_default, keeping "Editor" when absent.
    ARVEL_TRY(read_struct(value, {"FileAssociation"},
                          {
                              {"ext", a.ext},
                              {"name", a.name},
                              {"description", a.description},
                              {{"mime-type", "mimeType"}, a.mime_type},
                              Field("role", a.role).or_default(),
                          }));
    return a;
  }
};

template <>
struct Decode<config::NsisConfig> {
  static Result<config::NsisConfig> decode(const Value& value) {
    // Each section decoder below follows this shape: the lambda lists the record's keys, a
    // two-word key being given in kebab-case and camelCase, and read_record passes
    // UnknownKeys::Deny with AbsentFields::KeepDefault.
    return read_record<config::NsisConfig>(value, "NsisConfig", [](config::NsisConfig& n) {
      return std::vector<Field>{
          {"template", n.template_path},
          {{"header-image", "headerImage"}, n.header_image},
          {{"sidebar-image", "sidebarImage"}, n.sidebar_image},
          {{"installer-icon", "installerIcon"}, n.installer_icon},
          {{"install-mode", "installMode"}, n.install_mode},
          {"languages", n.languages},
          {{"display-language-selector", "displayLanguageSelector"}, n.display_language_selector},
          {{"start-menu-folder", "startMenuFolder"}, n.start_menu_folder},
      };
    });
  }
};

template <>
struct Decode<config::WindowsConfig> {
  static Result<config::WindowsConfig> decode(const Value& value) {
    // "tsp" is one word, so it has a single key; the other two-word keys accept both spellings.
    return read_record<config::WindowsConfig>(value, "WindowsConfig", [](config::WindowsConfig& w) {
      return std::vector<Field>{
          {{"digest-algorithm", "digestAlgorithm"}, w.digest_algorithm},
          {{"certificate-thumbprint", "certificateThumbprint"}, w.certificate_thumbprint},
          {{"timestamp-url", "timestampUrl"}, w.timestamp_url},
          {"tsp", w.tsp},
          {{"allow-downgrades", "allowDowngrades"}, w.allow_downgrades},
          {{"sign-command", "signCommand"}, w.sign_command},
          {"nsis", w.nsis},
      };
    });
  }
};

template <>
struct Decode<config::AppImageConfig> {
  static Result<config::AppImageConfig> decode(const Value& value) {
    return read_record<config::AppImageConfig>(
        value, "AppImageConfig", [](config::AppImageConfig& a) {
          // files goes through read_file_map rather than the plain decoding, giving the
          // path-to-path map.
          return std::vector<Field>{
              {{"bundle-media-framework", "bundleMediaFramework"}, a.bundle_media_framework},
              {"files", a.files, &read_file_map},
          };
        });
  }
};

template <>
struct Decode<config::DebConfig> {
  static Result<config::DebConfig> decode(const Value& value) {
    // Debian lists replaces where RPM lists obsoletes; both read files through read_file_map.
    return read_record<config::DebConfig>(value, "DebConfig", [](config::DebConfig& d) {
      return std::vector<Field>{
          {"depends", d.depends},
          {"recommends", d.recommends},
          {"provides", d.provides},
          {"conflicts", d.conflicts},
          {"replaces", d.replaces},
          {"files", d.files, &read_file_map},
          {{"desktop-template", "desktopTemplate"}, d.desktop_template},
          {"section", d.section},
          {"priority", d.priority},
          {"changelog", d.changelog},
      };
    });
  }
};

template <>
struct Decode<config::RpmConfig> {
  static Result<config::RpmConfig> decode(const Value& value) {
    // An absent release or epoch keeps "1" and 0 from the record's initialisers.
    return read_record<config::RpmConfig>(value, "RpmConfig", [](config::RpmConfig& r) {
      return std::vector<Field>{
          {"depends", r.depends},
          {"recommends", r.recommends},
          {"provides", r.provides},
          {"conflicts", r.conflicts},
          {"obsoletes", r.obsoletes},
          {"release", r.release},
          {"epoch", r.epoch},
          {"files", r.files, &read_file_map},
          {{"desktop-template", "desktopTemplate"}, r.desktop_template},
      };
    });
  }
};

template <>
struct Decode<config::LinuxConfig> {
  static Result<config::LinuxConfig> decode(const Value& value) {
    return read_record<config::LinuxConfig>(value, "LinuxConfig", [](config::LinuxConfig& l) {
      // Each key holds a nested record read by its own decoder above; absent ones keep their
      // defaults.
      return std::vector<Field>{{"appimage", l.appimage}, {"deb", l.deb}, {"rpm", l.rpm}};
    });
  }
};

template <>
struct Decode<config::DmgPoint> {
  static Result<config::DmgPoint> decode(const Value& value) {
    config::DmgPoint p;
    // Both coordinates go into unsigned 32-bit members, read under the record name "Position".
    ARVEL_TRY(read_struct(value, {"Position"}, {{"x", p.x}, {"y", p.y}}));
    return p;
  }
};

template <>
struct Decode<config::DmgSize> {
  static Result<config::DmgSize> decode(const Value& value) {
    config::DmgSize s;
    ARVEL_TRY(read_struct(value, {"Size"}, {{"width", s.width}, {"height", s.height}}));
    return s;
  }
};

template <>
struct Decode<config::DmgConfig> {
  static Result<config::DmgConfig> decode(const Value& value) {
    // window-position fills an optional and stays empty when absent, while window-size and the two
    // icon positions keep their initialiser values.
    return read_record<config::DmgConfig>(value, "DmgConfig", [](config::DmgConfig& d) {
      return std::vector<Field>{
          {"background", d.background},
          {{"window-position", "windowPosition"}, d.window_position},
          {{"window-size", "windowSize"}, d.window_size},
          {{"app-position", "appPosition"}, d.app_position},
          {{"application-folder-position", "applicationFolderPosition"},
           d.application_folder_position},
      };
    });
  }
};

template <>
struct Decode<config::MacConfig> {
  static Result<config::MacConfig> decode(const Value& value) {
    // minimum-system-version starts holding "10.13", and an absent key leaves it that way.
    return read_record<config::MacConfig>(value, "MacConfig", [](config::MacConfig& m) {
      return std::vector<Field>{
          {"frameworks", m.frameworks},
          {"files", m.files, &read_file_map},
          {{"bundle-version", "bundleVersion"}, m.bundle_version},
          {{"minimum-system-version", "minimumSystemVersion"}, m.minimum_system_version},
          {{"exception-domain", "exceptionDomain"}, m.exception_domain},
          {{"signing-identity", "signingIdentity"}, m.signing_identity},
          {{"hardened-runtime", "hardenedRuntime"}, m.hardened_runtime},
          {{"provider-short-name", "providerShortName"}, m.provider_short_name},
          {"entitlements", m.entitlements},
          {"dmg", m.dmg},
      };
    });
  }
};

template <>
struct Decode<config::IosConfig> {
  static Result<config::IosConfig> decode(const Value& value) {
    // The "template" key feeds template_path, as in the NSIS record.
    return read_record<config::IosConfig>(value, "IosConfig", [](config::IosConfig& i) {
      return std::vector<Field>{
          {"template", i.template_path},
          {"frameworks", i.frameworks},
          {{"development-team", "developmentTeam"}, i.development_team},
          {{"bundle-version", "bundleVersion"}, i.bundle_version},
          {{"minimum-system-version", "minimumSystemVersion"}, i.minimum_system_version},
      };
    });
  }
};

}  // namespace arvel::json

namespace arvel::config {
namespace {

// "all" (every type: the field stays unset), one type name, or a list of them.
json::Result<std::optional<std::vector<BundleType>>> read_targets(const json::Value& value) {
  using Types = std::vector<BundleType>;
  // "all" is tested before any decoding, since it is no type name; the string test comes first so
  // get_ref only runs on a string.
  if (value.is_string() && value.get_ref<const std::string&>() == "all") {
    // An empty optional means every type, the same as leaving targets out.
    return std::optional<Types>{};
  }
  // Wraps one type name as a one-element list, so "dmg" gives [Dmg].
  auto one = [](const json::Value& v) -> json::Result<Types> {
    auto type = ARVEL_TRY(json::decode<BundleType>(v));
    return Types{type};
  };
  // The list form is tried before a single name: ["deb", "rpm"] gives [Deb, Rpm], while an unknown
  // name such as "zip" fits neither form.
  auto types =
      ARVEL_TRY(json::read_untagged<Types>(value, "BundleTarget", json::decode<Types>, one));
  return std::optional<Types>(std::move(types));
}

}  // namespace

json::Result<BundleConfig> read_bundle_config(const json::Value& value) {
  BundleConfig b;
  // The top-level section keeps defaults for absent keys, so an empty object leaves a default
  // BundleConfig with active false; "linux" feeds linux_config, and macos and ios also take
  // "macOS" and "iOS".
  ARVEL_TRY(json::read_struct(
      value, {"BundleConfig", json::UnknownKeys::Deny, json::AbsentFields::KeepDefault},
      {
          {"active", b.active},
          {"targets", b.targets, &read_targets},
          {"publisher", b.publisher},
          {"homepage", b.homepage},
          {"icon", b.icon},
          {"resources", b.resources},
          {"copyright", b.copyright},
          {"license", b.license},
          {"category", b.category},
          {{"file-associations", "fileAssociations"}, b.file_associations},
          {{"short-description", "shortDescription"}, b.short_description},
          {{"long-description", "longDescription"}, b.long_description},
          {{"external-bin", "externalBin"}, b.external_bin},
          {"windows", b.windows},
          {"linux", b.linux_config},
          {{"macos", "macOS"}, b.macos},
          {{"ios", "iOS"}, b.ios},
      }));
  return b;
}

}  // namespace arvel::config
