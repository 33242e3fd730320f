/*
 * Builds the Mendrix application context entirely from values compiled into the program. The
 * configuration holds one centred main window, a template tray icon, a development URL and the
 * bundle icon paths. Package information takes its name from the configuration and its version
 * from a separate literal. The context then pairs these with an empty asset store, a runtime
 * authority built from the generated access list, and the embedded window and tray icons. A URL or
 * version that fails to parse has its error message handed to fatal before the parsed value is
 * used.
 */
#include "app/mendrix_context.h"

#include <fmt/format.h>

#include "embedded/default_window_icon.h"
#include "embedded/tray_icon.h"
#include "utils/acl/generated_access_list.h"
#include "utils/assets/embedded_assets.h"
#include "utils/fatal.h"

namespace mendrix {
namespace {

using namespace arvel;

// The minimum height (600) is greater than the minimum width (400). Both minimums sit inside the
// 1200 by 800 default.
config::WindowConfig main_window() {
  config::WindowConfig window;
  window.label = "main";
  window.url = config::default_webview_url();
  window.title = "Mendrix";
  window.width = 1200.0;
  window.height = 800.0;
  window.min_width = 400.0;
  window.min_height = 600.0;
  window.center = true;
  return window;
}

config::Config configuration() {
  config::Config config;
  config.product_name = "Mendrix";
  config.version = "0.1.0";
  // Copies the header's identifier constant, so the configuration and the header can't disagree.
  config.identifier = std::string(k_identifier);
  config.app.windows.push_back(main_window());

  config::TrayIconConfig tray;
  tray.icon_path = "icons/icon.png";
  tray.icon_as_template = true;
  tray.menu_on_left_click = true;
  tray.show_menu_on_left_click = true;
  config.app.tray_icon = std::move(tray);

  // The development server is never contacted; the address is kept for the build tools.
  auto dev_url = Url::parse("http://localhost:3000/");
  // The parse result is checked before the dereference below.
  if (!dev_url) fatal("invalid development server URL: " + dev_url.error().message());
  config.build.dev_url = std::move(*dev_url);

  config.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                        "icons/icon.icns", "icons/icon.ico"};
  return config;
}

// Dereferences config.product_name, so it relies on configuration() having set it.
PackageInfo package_info(const config::Config& config) {
  // This is the same text as config.version in configuration(); the two literals must be changed
  // together.
  auto version = Version::parse("0.1.0");
  if (!version) fatal("invalid package version: " + version.error().message);
  return PackageInfo{
      .name = *config.product_name,
      .version = std::move(*version),
      .authors = "you",
      .description = "A Arvel App",
      .internal_name = "app",
  };
}

}  // namespace

Context generate_context() {
  config::Config config = configuration();
  PackageInfo package = package_info(config);
  // Mendrix ships no web content of its own: its store is empty.
  auto assets = std::make_unique<EmbeddedAssets>();
  // Built from the same generated manifests and resolved access list that the runtime-authority
  // benchmark loads.
  RuntimeAuthority authority(acl::generated_manifests(), acl::generated_resolved_access_list());
  return Context{
      .config = std::move(config),
      .package_info = std::move(package),
      .app_icon = std::nullopt,
      .default_window_icon = embedded::default_window_icon(),
      .tray_icon = embedded::tray_icon(),
      .runtime_authority = std::move(authority),
      .assets = std::move(assets),
      .plugin_global_api_scripts = std::nullopt,
      .pattern = Pattern::Brownfield,
  };
}

}  // namespace mendrix
