#pragma once
// What the collection and bank commands share: the collection that --collection names, and a
// fault of the collection as the command's error.

#include <memory>
#include <utility>

#include "cli/commands.h"
#include "collection/collection.h"

namespace tw::cli {

inline constexpr OptionDef kCollectionOption{"--collection", true};

// The collection of --collection FILE, or else the window's. With create, a missing file is
// made; a CliError when it is refused.
std::unique_ptr<Collection> OpenCollection(const Options &options, Env &env, bool create);

// The result's value; a CliError with its fault.
template <typename T> T Checked(CollectionResult<T> result) {
    if (!result.ok())
        throw CliError(result.error);
    return std::move(result.value);
}
void Check(const Status &status);

// "Synth", "Bass II".
const char *DeviceNameOf(int device);

} // namespace tw::cli
