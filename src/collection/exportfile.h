#pragma once
// Where a patch of the collection is exported to as a .syx file of its own, for the command
// line's export and the window's.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "collection/collection.h"

namespace tw {

// The file in folder a patch is exported to: its name as a file name (the device's name and
// its ID for a patch without one), with " 2", " 3", ... added while that name is in taken or
// is a file that holds something else. A file that already holds exactly this dump is taken
// again.
std::filesystem::path ExportPath(const std::filesystem::path &folder, const CollectionPatch &patch,
                                 const std::vector<uint8_t> &dump,
                                 const std::set<std::string> &taken);

} // namespace tw
