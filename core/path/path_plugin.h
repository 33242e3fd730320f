#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace arvel {

// The path command set ("path"): pages resolve the well-known directories through the
// application's `PathResolver` and use the path text operations (`resolve_directory`,
// `resolve`, `normalize`, `join`, `dirname`, `extname`, `basename`, `is_absolute`). Every page
// gets the script that tells it the path separator and delimiter.
[[nodiscard]] std::shared_ptr<Plugin> make_path_plugin();

}  // namespace arvel
