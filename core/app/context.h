#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/app/package_info.h"
#include "core/ipc/runtime_authority.h"
#include "utils/assets/assets.h"
#include "utils/config/config.h"
#include "utils/image/image.h"

namespace arvel {

// The application pattern. This framework has only the plain one, which carries no data.
enum class Pattern { Brownfield };

// Everything compiled into a program that the application core needs, created once by the
// program's context generator and moved (never shared) into the core.
struct Context {
  config::Config config;
  PackageInfo package_info;
  std::optional<std::vector<std::uint8_t>> app_icon;  // an encoded image file; unused here
  std::optional<Image> default_window_icon;
  std::optional<Image> tray_icon;
  RuntimeAuthority runtime_authority;
  std::unique_ptr<Assets> assets;
  std::optional<std::vector<std::string_view>> plugin_global_api_scripts;
  Pattern pattern = Pattern::Brownfield;
};

using ContextGenerator = std::function<Context()>;

// Name and stack size of the thread the context generator runs on.
inline constexpr std::string_view k_context_thread_name = "generated arvel context creation";
inline constexpr std::size_t k_context_thread_stack_size = 8 * 1024 * 1024;

// Runs `generator` on its own thread named "generated arvel context creation" with an 8 MiB
// stack, waits for it, and returns the context. If the generator stops fatally, writes
// "the generated Arvel `Context` panicked during creation" to standard error and ends the
// process with status 101; if the thread cannot be created, stops fatally with
// "unable to create thread with 8MiB stack: " and the system's error.
[[nodiscard]] Context generate_context_on_thread(const ContextGenerator& generator);

}  // namespace arvel
