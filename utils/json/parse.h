#pragma once

#include <string_view>

#include "utils/json/error.h"

namespace arvel::json {

// Parses JSON text as `Value::parse` does, failing with the same exceptions and texts, except
// for a key that an object repeats. `Value::parse` lets the repeat overwrite the first member
// and forgets it; here the object keeps the repeat as a member of its own, at its place in the
// document, so that `read_struct` reports it as a "duplicate field". The first member of that key
// takes the repeat's value, so a lookup by key sees the last value, as before.
//
// Only text from outside that is decoded into records is read this way: a configuration and the
// command requests of pages.
[[nodiscard]] Value parse_keeping_repeated_keys(std::string_view text);

}  // namespace arvel::json
