// The self-test a musician runs against the module: the steps the program takes with it, each
// timed and checked against what the program expects, and a report that can be posted (it
// holds no patch data beyond names).
//
// Read steps, which change nothing on the module:
//   detection     the connection probe on every open output; which ports, how long the answer
//                 took against the program's probe timeout;
//   single patch  the dump of RAM patch 0;
//   edit buffer   the edit-buffer dump;
//   all patches   the 64 RAM dumps, timed against the time they take on a MIDI cable;
//   second fetch  patch 0 again, which must equal the bank's copy.
// Every dump's header is checked: family bytes, channel, patch number, length, end byte.
//
// With a preset to write (one the user gives up for the test), and only when every read step
// passed: what the preset holds is fetched and kept, a test patch (that dump, renamed, one
// parameter moved) is written and read back, a parameter change goes to the edit buffer and is
// read back (and then undone), and the original goes back into the preset and is read back.
// A write step that fails ends the writing; the original goes back first in every case.
//
// The steps block the thread that runs them; the window runs them on a thread of its own, shows
// the progress from the callbacks and feeds the module's SysEx messages to the inbox.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tw {

class TMidiInput;
class TMidiOutput;
struct DeviceInfo;

using SelfTestClock = std::function<std::chrono::steady_clock::time_point()>;

// The SysEx messages from the inputs, each stamped with the self-test's clock as it arrives.
// Feed it from the input's SysEx handler (any thread).
class TSelfTestInbox {
  public:
    struct Message {
        int port = -1;
        std::vector<uint8_t> bytes;
        std::chrono::steady_clock::time_point at;
    };

    // Without a clock the steady clock is read.
    explicit TSelfTestInbox(SelfTestClock clock = {});
    void Received(int port, const std::vector<uint8_t> &bytes);
    // The next message, waiting until the deadline (on the steady clock) at most.
    std::optional<Message> Next(std::chrono::steady_clock::time_point deadline);
    void Clear();
    std::chrono::steady_clock::time_point Now() const;

  private:
    SelfTestClock clock_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Message> messages_;
};

enum class SelfTestResult {
    Passed,
    Differed, // the module answered, but not as the program expects
    NoAnswer, // nothing came within the program's wait and the patience beyond it
    NotRun,
    Cancelled, // the user ended the test while it ran
};
// "passed", "differed", "no answer", "not run", "cancelled".
const char *SelfTestResultText(SelfTestResult result);

struct SelfTestStep {
    std::string name; // "Detection", "Single patch", ...
    SelfTestResult result = SelfTestResult::NotRun;
    std::vector<std::string> details;     // what was seen: ports, names, times
    std::vector<std::string> differences; // what differed from what the program expects
    // From the request to the answer (the first dump of a bank), by the self-test's clock.
    std::optional<std::chrono::milliseconds> latency;
    int programWaitsMs = 0; // how long the program waits for that answer; 0 where none
};

struct SelfTestReport {
    std::string program;         // "Tonewright V 1.00 (2021-01-17)"
    std::string operatingSystem; // "Linux 6.1.0 x86_64"
    std::string midiSystem;      // the MIDI API, as the caller names it
    std::vector<std::string> inputs, outputs;
    int moduleInput = -1, moduleOutput = -1; // the module's ports; -1 until found
    std::string device;
    int channel = 1;      // 1-16
    int writePreset = -1; // -1: the read steps only
    std::vector<SelfTestStep> steps;
    // The bank download: from the request to its last dump, and the dumps' time on a cable.
    std::optional<std::chrono::milliseconds> bankTime;
    std::chrono::milliseconds bankWireTime{0};
    bool cancelled = false; // the user ended the test; the steps after the last were not run

    bool ModuleAnswered() const;
    bool AllPassed() const;
};

// The exit status of tonewright-cli selftest: 0 all passed, 5 a step differed, 2 no module
// answered the detection.
inline constexpr int kSelfTestExitPassed = 0;
inline constexpr int kSelfTestExitNoModule = 2;
inline constexpr int kSelfTestExitDiffered = 5;
int SelfTestExitStatus(const SelfTestReport &report);

// The report as plain text, for the terminal, the window and a file.
std::string SelfTestReportText(const SelfTestReport &report);
// The operating system and its release, as the report names it.
std::string OperatingSystemText();

// The differences found in one dump's header: family bytes 4-5, channel byte 6, command byte
// 7, patch number byte 8 (not checked when expectedPatch < 0), length and end byte. Empty when
// the header is as the program expects.
std::vector<std::string> DumpHeaderDifferences(const std::vector<uint8_t> &dump,
                                               const std::string &familyID, uint8_t channel,
                                               int expectedPatch);

// The test patch written into the preset: the preset's own dump, named kSelfTestPatchName and
// with kSelfTestParameterRow moved, so that it differs from what the preset held and holds
// only values the module has sent itself.
inline constexpr const char *kSelfTestPatchName = "Tonewright self-test";
inline constexpr int kSelfTestParameterRow = 2; // Osc 1 fine tuning
std::vector<uint8_t> SelfTestPatch(const std::vector<uint8_t> &original);
// A value of the row other than `current`, inside its range.
int8_t OtherParameterValue(int row, int8_t current, int deviceIndex);

struct SelfTestOptions {
    const DeviceInfo *device = nullptr; // the Synth when none
    uint8_t channel = 0;                // 0-15
    // The module's ports when both are 0 or more: only they are opened. Otherwise every port
    // is opened for the detection, and all but the module's are closed after it.
    int inPort = -1;
    int outPort = -1;
    int writePreset = -1; // 0-63: the preset given up for the write steps
    std::string midiSystem;
    // How long beyond the program's own wait an answer is still waited for, so that a late one
    // is reported as late and not as missing.
    int patienceMs = 3000;
    // After the ports are opened, before the first message: a MIDI system may connect them a
    // cycle later (JACK does).
    int openSettleMs = 100;
    // Called with what the preset held before anything is written into it; the text says where
    // it was kept ("kept as FILE", the file's name alone). When it fails nothing is written.
    struct Kept {
        bool ok = false;
        std::string text;
    };
    std::function<Kept(int preset, const std::vector<uint8_t> &dump)> keepOriginal;
    // Progress: a step begins (its name and what it waits for) and a step has ended.
    std::function<void(const std::string &name, const std::string &doing)> onStepBegin;
    std::function<void(const SelfTestStep &step)> onStepDone;
    // Asked between the steps and while a step waits (from the thread that runs them): true
    // ends the test there. A preset written is put back first all the same.
    std::function<bool()> cancelRequested;
};

// Runs the steps on the two port objects; the inbox must be fed with what their inputs
// receive. The ports stay open as the steps leave them (the module's, after a detection).
SelfTestReport RunSelfTest(TMidiInput &in, TMidiOutput &out, TSelfTestInbox &inbox,
                           const SelfTestOptions &options);

} // namespace tw
