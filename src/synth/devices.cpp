/*
 * Holds the fixed table of the two supported devices, and builds the program's label and window
 * caption from its title, version and build date.
 */
#include "synth/devices.h"

#include <array>

namespace tw {

namespace {

constexpr std::array<DeviceInfo, DeviceCount> kDevices{{
    {DeviceSynth, "Synth", "0209", "PeaveySpectrumSynthPatches.dbf", 0,
     "Peavey Spectrum Synth  architecture", "SYNTH", 123},
    {DeviceBass2, "Bass II", "020E", "PeaveySpectrumBass2Patches.dbf", 12,
     "Peavey Spectrum Bass II  architecture", "BASSII", 77},
}};

} // namespace

const DeviceInfo *DeviceByIndex(int index) {
    // Negative indexes and indexes at or past DeviceCount are rejected, so only 0 and 1 reach the
    // table.
    if (index < 0 || index >= DeviceCount)
        return nullptr;
    return &kDevices[static_cast<std::size_t>(index)];
}

std::string BuildDateText() {
    // The slashes become hyphens and the digits stay, so "a/b/c" turns into "a-b-c".
    std::string date = kBuildDate;
    for (char &c : date)
        if (c == '/')
            c = '-';
    return date;
}

std::string ProgramNameText() {
    return std::string(kAppTitle) + "  " + kVersion + "  ";
}

std::string WindowCaptionText() {
    return ProgramNameText() + BuildDateText();
}

} // namespace tw
