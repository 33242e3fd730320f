#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/platform/types.h"

// Website data stores by identifier: each store keeps its data in a directory of its own, named
// by the identifier's text, under one directory of the application's.
namespace arvel::runtime::platform {

// The identifier as text: 32 lower-case hexadecimal digits in the 8-4-4-4-12 groups of a UUID.
[[nodiscard]] std::string data_store_name(const DataStoreIdentifier& id);
// The identifier a directory name stands for; nothing for any other name, so that only names
// `data_store_name` made are ever taken for stores.
[[nodiscard]] std::optional<DataStoreIdentifier> parse_data_store_name(std::string_view name);

}  // namespace arvel::runtime::platform
