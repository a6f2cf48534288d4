/*
 * Picks the .syx path an export writes a patch's dump to. It tries the base name, then the base
 * name with " 2", " 3" and so on, and stops at the first path that is not in taken and is either
 * absent on disk or already holds exactly these bytes.
 */
#include "collection/exportfile.h"

#include "files/codepage.h"
#include "files/filewrite.h"
#include "files/syxfiles.h"
#include "synth/devices.h"

namespace tw {

namespace fs = std::filesystem;

fs::path ExportPath(const fs::path &folder, const CollectionPatch &patch,
                    const std::vector<uint8_t> &dump, const std::set<std::string> &taken) {
    std::string base = SanitizeFileName(ReadableText(patch.name));
    // An empty name, or one of only spaces and dots, would give an unusable or hidden file name,
    // so the device's base name and the patch ID are used instead.
    if (base.find_first_not_of(" .") == std::string::npos) {
        const DeviceInfo *device = DeviceByIndex(patch.device);
        base = DeviceBaseName(device ? device->familyID : "") + " " + patch.Id();
    }
    for (int n = 1;; ++n) {
        const std::string name = base + (n == 1 ? "" : " " + std::to_string(n)) + ".syx";
        const fs::path path = PathInFolder(folder, name);
        if (taken.count(PathText(path)))
            continue;
        std::error_code ec;
        if (!fs::exists(path, ec))
            return path;
        const ReadResult read = ReadWholeFile(path);
        if (read.ok && read.bytes == dump)
            return path;
    }
}

} // namespace tw
