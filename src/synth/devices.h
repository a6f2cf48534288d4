// The two supported modules and what the device choice decides, plus the program's fixed
// texts.
#pragma once

#include <cstdint>
#include <string>

namespace tw {

struct DeviceInfo {
    int index;                       // position in the device box
    const char *name;                // "Synth" | "Bass II"
    const char *familyID;            // bytes 4-5 of every SysEx message as four hex digits
    const char *romTableFile;        // ROM patch table in the program folder
    uint8_t noteOffset;              // semitones subtracted from the test notes
    const char *architectureCaption; // heading of the Info page
    const char *pictureResource;     // front-panel picture
    int waveshapeMax;                // maximum of the four oscillator waveshape sliders
};

constexpr int DeviceCount = 2;
constexpr int DeviceSynth = 0;
constexpr int DeviceBass2 = 1;

// nullptr for any index other than 0 and 1.
const DeviceInfo *DeviceByIndex(int index);

inline constexpr const char *kAppTitle = "Tonewright";
inline constexpr const char *kVersion = "V 1.00";
inline constexpr const char *kBuildDate = "2021/01/17"; // YYYY/MM/DD

// kBuildDate as year-month-day with hyphens: "2021-01-17".
std::string BuildDateText();
// "Tonewright  V 1.00  ": the program-name label.
std::string ProgramNameText();
// "Tonewright  V 1.00  2021-01-17": the window caption.
std::string WindowCaptionText();

} // namespace tw
