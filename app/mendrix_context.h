#pragma once

#include "core/app/context.h"

namespace mendrix {

// The identifier Mendrix is known by to the system.
inline constexpr std::string_view k_identifier = "io.arvel.mendrix";

// Builds the application context of Mendrix from the data compiled into the program: its
// configuration, package information, empty asset store, access list and icons. Pure: it reads
// nothing from outside the program. Runs on the context-creation thread (see
// `arvel::generate_context_on_thread`).
[[nodiscard]] arvel::Context generate_context();

}  // namespace mendrix
