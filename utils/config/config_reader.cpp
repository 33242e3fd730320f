/*
 * Turns the configuration file's JSON text into a Config. read_config first bounds the nesting
 * depth, then parses with repeated keys kept so that duplicates can be reported, and then reads
 * the top-level record field by field. Each section has its own reader, handed to read_struct as
 * that field's reader. The Decode specializations here let nested values such as build commands,
 * front-end locations and the optional tray icon be read by the same generic field machinery.
 */
#include "utils/config/config_reader.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "utils/json/nesting.h"
#include "utils/json/parse.h"
#include "utils/json/path.h"
#include "utils/try.h"

namespace arvel::json {

// Forwards to read_tray_icon_config, so the optional tray-icon field in read_app_config can be
// decoded through the generic field path.
template <>
struct Decode<config::TrayIconConfig> {
  static Result<config::TrayIconConfig> decode(const Value& value) {
    return config::read_tray_icon_config(value);
  }
};

// A build command: the script alone, or {"script", "cwd", "wait"}.
template <>
struct Decode<config::BuildCommand> {
  static Result<config::BuildCommand> decode(const Value& value) {
    // Bare string form: only the script is set, and cwd and wait stay at their defaults.
    auto script = [](const Value& v) -> Result<config::BuildCommand> {
      auto text = ARVEL_TRY(read_string(v));
      config::BuildCommand out;
      out.script = std::move(text);
      return out;
    };
    // Record form; wait is marked or_default, so it may be left out.
    auto record = [](const Value& v) -> Result<config::BuildCommand> {
      config::BuildCommand out;
      ARVEL_TRY(read_struct(
          v, {"BuildCommand"},
          {{"script", out.script}, {"cwd", out.cwd}, Field("wait", out.wait).or_default()}));
      return out;
    };
    return read_untagged<config::BuildCommand>(value, "BuildCommand", script, record);
  }
};

// Where the built front-end is: a string that parses as an absolute URL is a URL, any other
// string a directory; a list of strings is a list of files.
template <>
struct Decode<config::FrontendDist> {
  static Result<config::FrontendDist> decode(const Value& value) {
    using Paths = std::vector<std::filesystem::path>;
    auto location = [](const Value& v) -> Result<config::FrontendDist> {
      auto text = ARVEL_TRY(read_string(v));
      if (auto url = Url::parse(text)) return config::FrontendDist{std::move(*url)};
      return config::FrontendDist{std::filesystem::path(text)};
    };
    auto files = [](const Value& v) -> Result<config::FrontendDist> {
      auto paths = ARVEL_TRY(json::decode<Paths>(v));
      return config::FrontendDist{std::move(paths)};
    };
    return read_untagged<config::FrontendDist>(value, "FrontendDist", location, files);
  }
};

}  // namespace arvel::json

namespace arvel::config {
namespace {

// The text after nlohmann's "[json.exception.parse_error.101] " prefix.
std::string parse_error_text(std::string_view what) {
  if (what.starts_with('[')) {
    if (const auto end = what.find("] "); end != std::string_view::npos)
      what.remove_prefix(end + 2);
  }
  return std::string(what);
}

}  // namespace

json::Result<Config> read_config(std::string_view text) {
  // Depth is checked on the raw text before parsing, so overly nested input is rejected with its
  // own message and never reaches the parser.
  if (auto too_deep = json::nesting_error(text)) {
    return std::unexpected(json::Error::custom(std::move(*too_deep)));
  }
  json::Value value;
  try {
    // A key given twice in one object is a duplicate field, as two forms of one key are.
    value = json::parse_keeping_repeated_keys(text);
  } catch (const json::Value::exception& error) {  // a syntax error or a number out of range
    return std::unexpected(json::Error::custom(parse_error_text(error.what())));
  }
  Config c;
  // Each entry lists a key's kebab-case and camelCase forms; the four sections fall back to their
  // defaults when absent.
  auto status =
      json::read_struct(value, {"Config"},
                        {
                            {{"product-name", "productName"}, c.product_name},
                            {{"main-binary-name", "mainBinaryName"}, c.main_binary_name},
                            {"version", c.version},
                            {"identifier", c.identifier},
                            json::Field("app", c.app, &read_app_config).or_default(),
                            json::Field("build", c.build, &read_build_config).or_default(),
                            json::Field("bundle", c.bundle, &read_bundle_config).or_default(),
                            json::Field("plugins", c.plugins).or_default(),
                        });
  if (!status) return std::unexpected(std::move(status.error()));
  return c;
}

// Unknown keys are denied and absent fields keep their defaults, so an empty object yields a
// default AppConfig; security is read by read_security_config.
json::Result<AppConfig> read_app_config(const json::Value& value) {
  AppConfig c;
  ARVEL_TRY(json::read_struct(
      value, {"AppConfig", json::UnknownKeys::Deny, json::AbsentFields::KeepDefault},
      {
          {"windows", c.windows},
          json::Field("security", c.security, &read_security_config),
          {{"tray-icon", "trayIcon"}, c.tray_icon},
          {{"macos-private-api", "macOSPrivateApi"}, c.macos_private_api},
          {{"with-global-arvel", "withGlobalArvel"}, c.with_global_arvel},
          {{"enable-gtk-app-id", "enableGTKAppId"}, c.enable_gtk_app_id},
      }));
  return c;
}

json::Result<TrayIconConfig> read_tray_icon_config(const json::Value& value) {
  TrayIconConfig c;
  // No KeepDefault option is passed here, so the three flags are each marked or_default on their
  // own.
  ARVEL_TRY(json::read_struct(
      value, {"TrayIconConfig"},
      {
          {"id", c.id},
          {{"icon-path", "iconPath"}, c.icon_path},
          json::Field({"icon-as-template", "iconAsTemplate"}, c.icon_as_template).or_default(),
          json::Field({"menu-on-left-click", "menuOnLeftClick"}, c.menu_on_left_click).or_default(),
          json::Field({"show-menu-on-left-click", "showMenuOnLeftClick"}, c.show_menu_on_left_click)
              .or_default(),
          {"title", c.title},
          {"tooltip", c.tooltip},
      }));
  return c;
}

json::Result<BuildConfig> read_build_config(const json::Value& value) {
  BuildConfig c;
  // Uses the same options as the app section: unknown keys fail, and absent ones keep the defaults
  // of BuildConfig.
  ARVEL_TRY(json::read_struct(
      value, {"BuildConfig", json::UnknownKeys::Deny, json::AbsentFields::KeepDefault},
      {
          {"runner", c.runner},
          {{"dev-url", "devUrl"}, c.dev_url},
          {{"frontend-dist", "frontendDist"}, c.frontend_dist},
          {{"before-dev-command", "beforeDevCommand"}, c.before_dev_command},
          {{"before-build-command", "beforeBuildCommand"}, c.before_build_command},
          {{"before-bundle-command", "beforeBundleCommand"}, c.before_bundle_command},
          {"features", c.features},
          {{"remove-unused-commands", "removeUnusedCommands"}, c.remove_unused_commands},
      }));
  return c;
}

}  // namespace arvel::config
