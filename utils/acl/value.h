#pragma once

#include <nlohmann/json.hpp>

namespace arvel::acl {

// A scope value: null, boolean, number, text, list of values, or map from text to value.
// Maps keep their keys in byte order.
using Value = nlohmann::json;

}  // namespace arvel::acl
