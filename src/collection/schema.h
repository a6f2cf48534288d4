#pragma once
// The collection's tables, version by version. A file is brought from its version to the
// current one by running the steps after it in order, in one transaction.

#include <string_view>
#include <vector>

namespace tw {

// Marks the file as this program's collection (PRAGMA application_id): "Twcl".
constexpr int kCollectionApplicationId = 0x5477636C;

// Step i brings a file of version i to version i + 1; the file of version 0 is empty.
const std::vector<std::string_view> &CollectionMigrations();

} // namespace tw
