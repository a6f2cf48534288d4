// The self-test's verdicts, the header check of one dump, and the report as text.

#include <cstdio>

#include "selftest/selftest.h"
#include "synth/sysex.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/utsname.h>
#endif

namespace tw {

// Maps each verdict to the word the report prints. NotRun, and any value outside the enum, falls
// through to "not run".
const char *SelfTestResultText(SelfTestResult result) {
    switch (result) {
    case SelfTestResult::Passed:
        return "passed";
    case SelfTestResult::Differed:
        return "differed";
    case SelfTestResult::NoAnswer:
        return "no answer";
    case SelfTestResult::Cancelled:
        return "cancelled";
    case SelfTestResult::NotRun:
        break;
    }
    return "not run";
}

// The module counts as found once detection has stored the output it answered on. Until then
// moduleOutput stays negative.
bool SelfTestReport::ModuleAnswered() const {
    return moduleOutput >= 0;
}

// True only when there is at least one step and every step has the Passed verdict. An empty step
// list gives false, so a report with no steps never reads as a pass.
bool SelfTestReport::AllPassed() const {
    for (const SelfTestStep &s : steps)
        if (s.result != SelfTestResult::Passed)
            return false;
    return !steps.empty();
}

// A missing module outranks any step verdict. Otherwise one Differed, NoAnswer, Cancelled or
// NotRun step is enough to give kSelfTestExitDiffered instead of kSelfTestExitPassed.
int SelfTestExitStatus(const SelfTestReport &report) {
    if (!report.ModuleAnswered())
        return kSelfTestExitNoModule;
    return report.AllPassed() ? kSelfTestExitPassed : kSelfTestExitDiffered;
}

// On Unix-like systems the text is uname's sysname, release and machine joined by spaces. A
// failing uname call gives "unknown", as does a platform that is neither Windows nor Unix-like.
std::string OperatingSystemText() {
#if defined(_WIN32)
    return "Windows";
#elif defined(__unix__) || defined(__APPLE__)
    utsname u{};
    if (uname(&u) != 0)
        return "unknown";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
#else
    return "unknown";
#endif
}

namespace {

// Two upper-case hex digits, e.g. 0x0F gives "0F". The buffer holds exactly two digits and the
// terminator.
std::string Hex2(uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// Shows four hex digits as two spaced pairs followed by FamilyName's text in brackets, e.g. "1234"
// gives "12 34 (" plus that name. "no known device" stands in when FamilyName returns an empty
// string.
std::string FamilyWithName(const std::string &digits) {
    const std::string name = FamilyName(digits);
    return digits.substr(0, 2) + " " + digits.substr(2, 2) + " (" +
           (name.empty() ? "no known device" : name) + ")";
}

} // namespace

// Each check runs only when the dump is long enough to hold the byte it reads, so a short dump is
// never read past its end. An empty dump yields only the length line. An empty result means the
// header matched.
std::vector<std::string> DumpHeaderDifferences(const std::vector<uint8_t> &dump,
                                               const std::string &familyID, uint8_t channel,
                                               int expectedPatch) {
    std::vector<std::string> d;
    if (dump.size() > 5) {
        // The family is compared as text: bytes 4 and 5 rendered as four hex digits against
        // familyID.
        const std::string family = Hex2(dump[4]) + Hex2(dump[5]);
        if (family != familyID)
            d.push_back("family bytes " + FamilyWithName(family) + ", expected " +
                        FamilyWithName(familyID));
    }
    if (dump.size() > ChannelOffset && dump[ChannelOffset] != channel)
        d.push_back("channel byte " + Hex2(dump[ChannelOffset]) + ", expected " + Hex2(channel) +
                    " (MIDI channel " + std::to_string(channel + 1) + ")");
    if (dump.size() > 7 && dump[7] != SYSEX_CMD_PATCH_DUMP)
        d.push_back("command byte " + Hex2(dump[7]) + ", expected 00 (a patch dump)");
    // An expectedPatch below zero skips this check. The runner passes -1 for edit-buffer dumps and
    // for read-backs.
    if (expectedPatch >= 0 && dump.size() > PatchNumberOffset &&
        dump[PatchNumberOffset] != expectedPatch)
        d.push_back("patch number " + std::to_string(dump[PatchNumberOffset]) + ", expected " +
                    std::to_string(expectedPatch));
    if (dump.size() != DumpSize)
        d.push_back(std::to_string(dump.size()) + " bytes long, expected " +
                    std::to_string(DumpSize));
    if (!dump.empty() && dump.back() != 0xF7)
        d.push_back("last byte " + Hex2(dump.back()) + ", expected F7");
    return d;
}

namespace {

// Each port appears as its index and quoted name, e.g. {"A", "B"} gives 0 "A", 1 "B". An empty
// list gives "none".
std::string PortList(const std::vector<std::string> &names) {
    if (names.empty())
        return "none";
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + std::to_string(i) + " \"" + names[i] + "\"";
    return text;
}

// An index outside the list, such as the -1 of a port never found, gives "?".
std::string PortOf(const std::vector<std::string> &names, int index) {
    if (index < 0 || index >= static_cast<int>(names.size()))
        return "?";
    return std::to_string(index) + " \"" + names[static_cast<size_t>(index)] + "\"";
}

// Milliseconds become seconds with one decimal, e.g. 14336 ms gives "14.3 s".
std::string Seconds(std::chrono::milliseconds t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(t.count()) / 1000.0);
    return text;
}

} // namespace

// Builds the report in this order: labelled header lines, each step with its verdict and notes,
// the timings, every difference again grouped under its step's name, and a final result line.
std::string SelfTestReportText(const SelfTestReport &r) {
    std::string t = "Tonewright self-test\n";
    // Labels are padded (or cut) to 19 columns, so all values start in the same column.
    auto line = [&t](const char *label, const std::string &value) {
        std::string l = label;
        l.resize(19, ' ');
        t += l + value + "\n";
    };
    line("Program:", r.program);
    line("Operating system:", r.operatingSystem);
    line("MIDI system:", r.midiSystem);
    line("MIDI inputs:", PortList(r.inputs));
    line("MIDI outputs:", PortList(r.outputs));
    line("Module:", r.device + " on MIDI channel " + std::to_string(r.channel));
    line("Module's ports:", r.ModuleAnswered() ? "output " + PortOf(r.outputs, r.moduleOutput) +
                                                     ", input " + PortOf(r.inputs, r.moduleInput)
                                               : "not found");
    line("Preset written:",
         r.writePreset >= 0 ? std::to_string(r.writePreset) : "none (the module was only read)");
    t += "\nSteps:\n";
    for (const SelfTestStep &s : r.steps) {
        std::string verdict = SelfTestResultText(s.result);
        // The verdict is padded to 10 columns after a two-space indent. The 12-space indent of
        // details and differences therefore lines up under the step name.
        verdict.resize(10, ' ');
        t += "  " + verdict + s.name;
        if (s.latency)
            t += ": answered after " + std::to_string(s.latency->count()) + " ms";
        if (s.programWaitsMs > 0)
            t += " (the program waits " + std::to_string(s.programWaitsMs) + " ms)";
        t += "\n";
        for (const std::string &d : s.details)
            t += "            " + d + "\n";
        for (const std::string &d : s.differences)
            t += "            ! " + d + "\n";
    }
    t += "\nTimings:\n";
    for (const SelfTestStep &s : r.steps)
        if (s.latency)
            t += "  " + s.name + ": " + std::to_string(s.latency->count()) + " ms\n";
    if (r.bankTime) {
        // The bank time as a share of the cable time, e.g. 7000 ms against 14000 ms gives "50 %".
        // A zero wire time gives 0 rather than a division by zero.
        const double share = r.bankWireTime.count() > 0
                                 ? 100.0 * static_cast<double>(r.bankTime->count()) /
                                       static_cast<double>(r.bankWireTime.count())
                                 : 0.0;
        char percent[32];
        std::snprintf(percent, sizeof percent, "%.0f %%", share);
        t += "  Bank download: " + Seconds(*r.bankTime) + "; on a MIDI cable " +
             Seconds(r.bankWireTime) + " (" + percent + " of the wire time)\n";
    }
    t += "\nDifferences from what the program expects:\n";
    size_t differences = 0;
    for (const SelfTestStep &s : r.steps)
        for (const std::string &d : s.differences) {
            t += "  " + s.name + ": " + d + "\n";
            ++differences;
        }
    if (differences == 0)
        t += "  none\n";
    t += "\nResult: ";
    // Cancellation is checked first, then a missing module, then the pass. A cancelled run
    // therefore never shows a pass or a failure count.
    if (r.cancelled) {
        t += "cancelled; the steps after the last one above were not run\n";
    } else if (!r.ModuleAnswered()) {
        t += "no module answered\n";
    } else if (r.AllPassed()) {
        t += "all steps passed\n";
    } else {
        size_t failed = 0;
        for (const SelfTestStep &s : r.steps)
            failed += s.result == SelfTestResult::Differed || s.result == SelfTestResult::NoAnswer;
        t += std::to_string(failed) + (failed == 1 ? " step" : " steps") +
             " did not pass (see above)\n";
    }
    return t;
}

} // namespace tw
