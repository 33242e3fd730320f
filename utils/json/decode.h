#pragma once

// The JSON decoding layer: every command argument and every JSON configuration record is read
// through it, so that the failure texts pages see are made in one place.
//   error.h       Error, Found, the wanted-names
//   primitives.h  Decode<T>, decode<T>(), readers of primitives and containers
//   choice.h      enumerations by name, tagged variants, untagged choices
//   record.h      records read field by field (read_struct)
// Decode<std::filesystem::path> is in path.h, included only by the readers that need it.
#include "utils/json/choice.h"      // IWYU pragma: export
#include "utils/json/error.h"       // IWYU pragma: export
#include "utils/json/primitives.h"  // IWYU pragma: export
#include "utils/json/record.h"      // IWYU pragma: export
