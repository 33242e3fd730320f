#pragma once

#include <string_view>

#include "utils/config/config.h"
#include "utils/json/decode.h"

// Reading the application's configuration file (its JSON text) into `Config`.
//
// Every key is accepted in its kebab-case and its camelCase form ("product-name" and
// "productName"); the window entries take the forms of `read_window_config`. A key that no field
// accepts, a field given twice under any of its forms, a missing required field or a value of the
// wrong type fails the whole record with the decoding layer's text. Only `identifier` is required;
// every other setting keeps its default when absent.
//
//   {"productName", "mainBinaryName", "version", "identifier",
//    "app": {"windows": [WindowConfig...], "security", "trayIcon", "macOSPrivateApi",
//            "withGlobalArvel", "enableGTKAppId"},
//    "build": {"runner", "devUrl", "frontendDist", "beforeDevCommand", "beforeBuildCommand",
//              "beforeBundleCommand", "features", "removeUnusedCommands"},
//    "bundle": {"active", "targets", "icon", "resources", "fileAssociations", "windows",
//               "linux", "macOS", "iOS", ...},
//    "plugins": {"<plugin name>": any JSON}}
namespace arvel::config {

// Parses `text` as JSON, then reads it as above. Text that is not JSON fails with the parser's
// description of where and why.
[[nodiscard]] json::Result<Config> read_config(std::string_view text);

// The sections, each read by the same rules from its JSON object.
[[nodiscard]] json::Result<AppConfig> read_app_config(const json::Value& value);
[[nodiscard]] json::Result<TrayIconConfig> read_tray_icon_config(const json::Value& value);
[[nodiscard]] json::Result<BuildConfig> read_build_config(const json::Value& value);
[[nodiscard]] json::Result<SecurityConfig> read_security_config(const json::Value& value);
[[nodiscard]] json::Result<BundleConfig> read_bundle_config(const json::Value& value);

}  // namespace arvel::config
