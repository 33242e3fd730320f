/*
 * Plain records of packaging settings, nested so that BundleConfig holds the shared fields plus
 * one record per platform: Windows with optional NSIS settings, Linux with AppImage, Debian and
 * RPM records, macOS with its disk-image layout, and iOS. Each record carries its defaults as
 * member initialisers, so a default-constructed BundleConfig already holds every default. Each
 * also defaults memberwise equality, so two configurations compare whole, down to every nested
 * field.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Packaging settings. The packaging tools read them; the running program only reads the
// copyright and publisher (About metadata) and the bundle type names.
namespace arvel::config {

// A kind of installable package, in the order of the enumeration's display names.
enum class BundleType { Deb, Rpm, AppImage, Msi, Nsis, App, Dmg };
// "deb", "rpm", "appimage", "msi", "nsis", "app", "dmg".
[[nodiscard]] std::string_view bundle_type_name(BundleType type);

// Unsigned coordinates, so a negative position cannot be held; both start at 0.
struct DmgPoint {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend bool operator==(const DmgPoint&, const DmgPoint&) = default;
};
struct DmgSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const DmgSize&, const DmgSize&) = default;
};

// Layout of the macOS disk image window.
struct DmgConfig {
  std::optional<std::filesystem::path> background;
  // Optional, unlike the size and the two icon positions, which always hold a value.
  std::optional<DmgPoint> window_position;
  // The defaults put the app icon at (180, 170) and the folder at (480, 170) in a 660 by 400
  // window: one row, 300 apart.
  DmgSize window_size{660, 400};
  DmgPoint app_position{180, 170};
  DmgPoint application_folder_position{480, 170};
  friend bool operator==(const DmgConfig&, const DmgConfig&) = default;
};

struct MacConfig {
  std::optional<std::vector<std::string>> frameworks;
  std::map<std::filesystem::path, std::filesystem::path> files;  // bundle path -> source
  std::optional<std::string> bundle_version;
  // Unlike the other optional texts, this one starts holding "10.13" and is empty only after being
  // reset.
  std::optional<std::string> minimum_system_version = "10.13";
  std::optional<std::string> exception_domain;
  std::optional<std::string> signing_identity;
  // On by default, while most flags here start off.
  bool hardened_runtime = true;
  std::optional<std::string> provider_short_name;
  std::optional<std::filesystem::path> entitlements;
  DmgConfig dmg;
  friend bool operator==(const MacConfig&, const MacConfig&) = default;
};

struct IosConfig {
  std::optional<std::filesystem::path> template_path;
  std::optional<std::vector<std::string>> frameworks;
  std::optional<std::string> development_team;
  std::optional<std::string> bundle_version;
  // A plain text defaulting to "14.0", so unlike the macOS minimum it can never be absent.
  std::string minimum_system_version = "14.0";
  friend bool operator==(const IosConfig&, const IosConfig&) = default;
};

struct AppImageConfig {
  bool bundle_media_framework = false;
  // Same package-path-to-source map as the macOS files.
  std::map<std::filesystem::path, std::filesystem::path> files;
  friend bool operator==(const AppImageConfig&, const AppImageConfig&) = default;
};

struct DebConfig {
  std::optional<std::vector<std::string>> depends;
  std::optional<std::vector<std::string>> recommends;
  std::optional<std::vector<std::string>> provides;
  std::optional<std::vector<std::string>> conflicts;
  std::optional<std::vector<std::string>> replaces;
  std::map<std::filesystem::path, std::filesystem::path> files;
  std::optional<std::filesystem::path> desktop_template;
  std::optional<std::string> section;
  std::optional<std::string> priority;
  std::optional<std::filesystem::path> changelog;
  friend bool operator==(const DebConfig&, const DebConfig&) = default;
};

struct RpmConfig {
  std::optional<std::vector<std::string>> depends;
  std::optional<std::vector<std::string>> recommends;
  std::optional<std::vector<std::string>> provides;
  std::optional<std::vector<std::string>> conflicts;
  std::optional<std::vector<std::string>> obsoletes;
  // Release stays text and defaults to "1"; epoch defaults to 0.
  std::string release = "1";
  std::uint32_t epoch = 0;
  std::map<std::filesystem::path, std::filesystem::path> files;
  std::optional<std::filesystem::path> desktop_template;
  friend bool operator==(const RpmConfig&, const RpmConfig&) = default;
};

struct LinuxConfig {
  AppImageConfig appimage;
  DebConfig deb;
  RpmConfig rpm;
  friend bool operator==(const LinuxConfig&, const LinuxConfig&) = default;
};

struct NsisConfig {
  std::optional<std::filesystem::path> template_path;
  std::optional<std::filesystem::path> header_image;
  std::optional<std::filesystem::path> sidebar_image;
  std::optional<std::filesystem::path> installer_icon;
  // Held as free text defaulting to "currentUser"; nothing here limits it to known modes.
  std::string install_mode = "currentUser";
  std::optional<std::vector<std::string>> languages;
  bool display_language_selector = false;
  std::optional<std::string> start_menu_folder;
  friend bool operator==(const NsisConfig&, const NsisConfig&) = default;
};

struct WindowsConfig {
  std::optional<std::string> digest_algorithm;
  std::optional<std::string> certificate_thumbprint;
  std::optional<std::string> timestamp_url;
  bool tsp = false;
  // Defaults to true, unlike the Windows tsp flag.
  bool allow_downgrades = true;
  std::optional<std::string> sign_command;
  // Empty means no NSIS-specific settings are given.
  std::optional<NsisConfig> nsis;
  friend bool operator==(const WindowsConfig&, const WindowsConfig&) = default;
};

// A file type the application opens.
struct FileAssociation {
  // The file extensions this association claims; empty by default.
  std::vector<std::string> ext;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> mime_type;
  // Defaults to "Editor" when no role is given.
  std::string role = "Editor";
  friend bool operator==(const FileAssociation&, const FileAssociation&) = default;
};

// Files copied into the package: a list of paths or globs, or a map from source to target.
struct BundleResources {
  // The list form holds paths or globs, the map form source-to-target pairs; only one form is held
  // at a time.
  std::variant<std::vector<std::string>, std::map<std::string, std::string>> value;
  friend bool operator==(const BundleResources&, const BundleResources&) = default;
};

struct BundleConfig {
  // Off by default, as a default-constructed record stands.
  bool active = false;
  std::optional<std::vector<BundleType>> targets;  // every type when absent
  std::optional<std::string> publisher;
  std::optional<std::string> homepage;
  // Starts as an empty list of icon paths.
  std::vector<std::string> icon;
  std::optional<BundleResources> resources;
  std::optional<std::string> copyright;
  std::optional<std::string> license;
  std::optional<std::string> category;
  std::optional<std::vector<FileAssociation>> file_associations;
  std::optional<std::string> short_description;
  std::optional<std::string> long_description;
  std::optional<std::vector<std::string>> external_bin;
  WindowsConfig windows;
  LinuxConfig linux_config;  // not `linux`: a predefined macro in GNU language modes
  MacConfig macos;
  IosConfig ios;
  friend bool operator==(const BundleConfig&, const BundleConfig&) = default;
};

}  // namespace arvel::config
