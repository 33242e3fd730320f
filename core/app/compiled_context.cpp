/*
 * Builds the application Context from the compiled-in parts. An invalid configuration or version
 * ends the process through `fatal` instead of returning an error. Optional parts are generator
 * functions, called only when present. Missing assets give an empty store, and missing manifests
 * or access lists give empty ones.
 */
#include "core/app/compiled_context.h"

#include <memory>
#include <string>
#include <utility>

#include "utils/config/config_reader.h"
#include "utils/fatal.h"

namespace arvel {
namespace {

// The configuration's version takes precedence over the build's `package_version`. If neither
// gives one, or the text does not parse, the process ends. The name is `product_name` when
// configured, and `internal_name` otherwise.
PackageInfo package_info(const config::Config& config, const CompiledContext& parts) {
  const std::string_view version_text =
      config.version ? std::string_view(*config.version) : parts.package_version;
  if (version_text.empty())
    fatal("no package version: the configuration has none and the build gave none");
  auto version = Version::parse(version_text);
  if (!version) fatal("invalid package version: " + version.error().message);
  return PackageInfo{
      .name = config.product_name ? *config.product_name : std::string(parts.internal_name),
      .version = std::move(*version),
      .authors = parts.authors,
      .description = parts.description,
      .internal_name = parts.internal_name,
  };
}

}  // namespace

Context generate_compiled_context(const CompiledContext& parts) {
  auto config = config::read_config(parts.config_json);
  if (!config) fatal("invalid compiled-in configuration: " + config.error().message());
  PackageInfo package = package_info(*config, parts);
  auto assets = parts.assets ? std::make_unique<EmbeddedAssets>(parts.assets())
                             : std::make_unique<EmbeddedAssets>();
  RuntimeAuthority authority(
      parts.manifests ? parts.manifests() : acl::Manifests{},
      parts.resolved_access_list ? parts.resolved_access_list() : acl::ResolvedAccessList{});
  std::optional<Image> window_icon;
  if (parts.default_window_icon) window_icon = parts.default_window_icon();
  std::optional<Image> tray_icon;
  if (parts.tray_icon) tray_icon = parts.tray_icon();
  // `app_icon` and `plugin_global_api_scripts` are always left empty here, and the pattern is
  // always `Brownfield`.
  return Context{
      .config = std::move(*config),
      .package_info = std::move(package),
      .app_icon = std::nullopt,
      .default_window_icon = std::move(window_icon),
      .tray_icon = std::move(tray_icon),
      .runtime_authority = std::move(authority),
      .assets = std::move(assets),
      .plugin_global_api_scripts = std::nullopt,
      .pattern = Pattern::Brownfield,
  };
}

}  // namespace arvel
