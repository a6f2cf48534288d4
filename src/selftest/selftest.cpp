/*
 * Runs the module's self-test over MIDI. Runner first detects which output and input the module
 * answers on. It then runs the read steps (single patch, edit buffer, whole RAM bank, second
 * fetch). When a preset is asked for and every step so far passed, it runs write steps that keep,
 * overwrite, change and finally restore that preset. Incoming messages reach the runner through
 * TSelfTestInbox: Received is fed from the MIDI side, and Next blocks until a deadline.
 * TEchoingInputs screens out echoes of the runner's own requests. Each step builds a SelfTestStep,
 * gets its verdict in Done and is appended to the report, with optional callbacks announcing its
 * start and end.
 */
#include "selftest/selftest.h"

#include <algorithm>
#include <map>
#include <thread>

#include "midi/mididevices.h"
#include "params/parameters.h"
#include "synth/connection.h"
#include "synth/devices.h"
#include "synth/patchname.h"
#include "synth/readback.h"
#include "synth/sysex.h"
#include "synth/transfer.h"
#include "synth/transferprogress.h"

namespace tw {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a wait looks whether the user has cancelled the test.
constexpr milliseconds kCancelLookMs{50};

// An empty clock makes Now fall back on the steady clock. A clock passed in sets the send times
// and message stamps that latencies are measured with.
TSelfTestInbox::TSelfTestInbox(SelfTestClock clock) : clock_(std::move(clock)) {}

Clock::time_point TSelfTestInbox::Now() const {
    return clock_ ? clock_() : Clock::now();
}

// The arrival time is taken before the lock, and notify_all wakes any Next waiting for a message.
void TSelfTestInbox::Received(int port, const std::vector<uint8_t> &bytes) {
    Message m{port, bytes, Now()};
    std::lock_guard<std::mutex> guard(lock_);
    messages_.push_back(std::move(m));
    wake_.notify_all();
}

// The predicate guards against spurious wake-ups. A message already queued is returned at once,
// even when the deadline has passed. Messages come out oldest first.
std::optional<TSelfTestInbox::Message> TSelfTestInbox::Next(Clock::time_point deadline) {
    std::unique_lock<std::mutex> guard(lock_);
    if (!wake_.wait_until(guard, deadline, [this] { return !messages_.empty(); }))
        return std::nullopt;
    Message m = std::move(messages_.front());
    messages_.pop_front();
    return m;
}

// Dropping what is queued lets the next wait see only answers that arrive after the following
// request.
void TSelfTestInbox::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    messages_.clear();
}

namespace {

std::string Quote(const std::string &text) {
    return "\"" + text + "\"";
}

std::string PortText(const TMidiDevices &ports, int index) {
    return std::to_string(index) + " " + Quote(ports.PortName(index));
}

std::string NameText(const std::vector<uint8_t> &dump) {
    const std::string name = DecodePatchName(dump);
    return name.empty() ? "no name" : "name " + Quote(name);
}

// Counts mismatches over the common length plus the difference in length. For example, sizes 10
// and 12 with one mismatched byte give 3, and identical dumps give 0.
size_t DifferingBytes(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    size_t n = std::max(a.size(), b.size()) - std::min(a.size(), b.size());
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

// Adds "s" unless n is 1: (1, "dump") gives "1 dump", (3, "dump") gives "3 dumps".
std::string Plural(size_t n, const char *one) {
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

class Runner {
  public:
    // Without a device in the options, the Synth's entry is tested. The report stores the channel
    // one-based. The bank's wire time is one dump's cable time multiplied by the RAM patch count.
    Runner(TMidiInput &in, TMidiOutput &out, TSelfTestInbox &inbox, const SelfTestOptions &o)
        : in_(in), out_(out), inbox_(inbox), o_(o),
          device_(o.device ? *o.device : *DeviceByIndex(DeviceSynth)) {
        r_.program = std::string(kAppTitle) + " " + kVersion + " (" + BuildDateText() + ")";
        r_.operatingSystem = OperatingSystemText();
        r_.midiSystem = o.midiSystem;
        r_.inputs = in.DeviceList();
        r_.outputs = out.DeviceList();
        r_.device = device_.name;
        r_.channel = o.channel + 1;
        r_.writePreset = o.writePreset;
        r_.bankWireTime = std::chrono::duration_cast<milliseconds>(kDumpCableTime * kRamPatchCount);
    }

    // Nothing else runs unless detection succeeds. The read steps run in a fixed order, with
    // cancellation checked before each. bank_ is sized up front so SecondFetch and WriteSteps can
    // index it by patch number even when the download brought nothing.
    SelfTestReport Run() {
        if (!Detect())
            return r_;
        bank_.assign(kRamPatchCount, {});
        for (void (Runner::*step)() : {&Runner::SinglePatch, &Runner::EditBuffer,
                                       &Runner::AllPatches, &Runner::SecondFetch}) {
            if (Stopped())
                return r_;
            (this->*step)();
        }
        if (o_.writePreset >= 0 && !Stopped())
            WriteSteps(o_.writePreset);
        return r_;
    }

  private:
    // ---- the steps' frame ----

    SelfTestStep Begin(const std::string &name, const std::string &doing) {
        // The callback learns of the step before any MIDI traffic for it; the step starts without
        // a verdict (NotRun).
        if (o_.onStepBegin)
            o_.onStepBegin(name, doing);
        SelfTestStep step;
        step.name = name;
        return step;
    }

    // The user wants the test ended; the putting back of a preset is never cut short.
    bool CancelRequested() const {
        // While restoring_ is set a request is ignored, so the restore's waits run to their
        // deadlines.
        return !restoring_ && o_.cancelRequested && o_.cancelRequested();
    }
    // Cancelled: the report says so from here on. Never while a preset is put back.
    bool Stopped() {
        // r_.cancelled is sticky: once set, later calls return true without asking the callback
        // again.
        if (restoring_)
            return false;
        if (CancelRequested())
            r_.cancelled = true;
        return r_.cancelled;
    }

    // The step's verdict, unless it has one already (no answer). A step the user cancelled
    // while it ran did not show what it was to show.
    bool Done(SelfTestStep &step) {
        // A verdict already set by Ask (NoAnswer or Cancelled) is kept. A NotRun step ends as
        // Cancelled if the user stopped the test, otherwise its differences decide between Passed
        // and Differed. The bool lets callers stop after a failed step.
        if (step.result == SelfTestResult::NotRun && Stopped())
            step.result = SelfTestResult::Cancelled;
        if (step.result == SelfTestResult::NotRun)
            step.result =
                step.differences.empty() ? SelfTestResult::Passed : SelfTestResult::Differed;
        r_.steps.push_back(step);
        if (o_.onStepDone)
            o_.onStepDone(step);
        return step.result == SelfTestResult::Passed;
    }

    Clock::time_point Deadline(int programWaitsMs) const {
        // Each wait allows the program's own wait plus the patience margin, e.g. 500 ms with
        // patienceMs 1000 ends 1500 ms from now.
        return Clock::now() + milliseconds(programWaitsMs + o_.patienceMs);
    }

    // The next dump from the module; none when the deadline passed or the user cancelled.
    std::optional<TSelfTestInbox::Message> NextDump(Clock::time_point deadline) {
        // With a cancel callback the wait is cut into slices of at most kCancelLookMs, so a
        // request is seen within about 50 ms. An empty slice ends the wait only when it reached
        // the real deadline or a cancel came. Echoes, messages on echoing ports and non-dump
        // messages are skipped without ending the wait.
        for (;;) {
            // A wait the user may cancel looks at the request every so often.
            const Clock::time_point until =
                o_.cancelRequested ? std::min(deadline, Clock::now() + kCancelLookMs) : deadline;
            auto m = inbox_.Next(until);
            // Comparing with deadline exactly works because until is either deadline itself or an
            // earlier time.
            if (!m && (until == deadline || CancelRequested()))
                return std::nullopt;
            if (!m)
                continue;
            if (echoes_.Check(m->port, m->bytes) || echoes_.Echoes(m->port))
                continue;
            if (IsPatchDumpMessage(m->bytes))
                return m;
        }
    }

    void SendRequest(int port, const std::string &text) {
        std::vector<uint8_t> bytes;
        SysExTextToStream(text, bytes);
        // The request's bytes are registered before sending, so an echo that comes straight back
        // is already recognisable.
        echoes_.RequestSent(bytes);
        out_.SendSysExText(port, text);
    }

    milliseconds Since(Clock::time_point from, Clock::time_point to) const {
        // Clamped at zero, so a stamp earlier than the send time never gives a negative latency.
        return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(to - from));
    }

    void CheckLatency(SelfTestStep &step, milliseconds latency, int programWaitsMs) {
        step.latency = latency;
        step.programWaitsMs = programWaitsMs;
        // An answer later than the program's own wait, but within the patience margin, is a
        // difference rather than no answer.
        if (latency.count() > programWaitsMs)
            step.differences.push_back("the answer came after " + std::to_string(latency.count()) +
                                       " ms; the program waits " + std::to_string(programWaitsMs) +
                                       " ms for it");
    }

    void CheckHeader(SelfTestStep &step, const std::vector<uint8_t> &dump, int expectedPatch) {
        for (std::string &d :
             DumpHeaderDifferences(dump, device_.familyID, o_.channel, expectedPatch))
            step.differences.push_back(std::move(d));
    }

    // One request to the module and its answer, timed and its header checked.
    std::optional<std::vector<uint8_t>> Ask(SelfTestStep &step, const std::string &request,
                                            int programWaitsMs, int expectedPatch) {
        // The inbox is cleared before the send time is taken, so a leftover dump cannot pass for
        // the answer. Both times come from the inbox clock, the same clock that stamps messages.
        inbox_.Clear();
        const Clock::time_point sent = inbox_.Now();
        SendRequest(moduleOut_, request);
        const auto m = NextDump(Deadline(programWaitsMs));
        // No answer after a cancel is reported as Cancelled, not as NoAnswer.
        if (!m && Stopped()) {
            step.result = SelfTestResult::Cancelled;
            return std::nullopt;
        }
        if (!m) {
            step.result = SelfTestResult::NoAnswer;
            step.programWaitsMs = programWaitsMs;
            step.differences.push_back(
                "no answer within " + std::to_string(programWaitsMs + o_.patienceMs) +
                " ms (the program waits " + std::to_string(programWaitsMs) + " ms)");
            return std::nullopt;
        }
        CheckLatency(step, Since(sent, m->at), programWaitsMs);
        CheckHeader(step, m->bytes, expectedPatch);
        return m->bytes;
    }

    std::string SingleRequest(int patch) const {
        return SYSEXstr_DumpRequest_singleRAMpatch(device_.familyID, o_.channel,
                                                   static_cast<uint8_t>(patch));
    }
    std::string EditBufferRequest() const {
        return SYSEXstr_DumpRequest_EditBuffer(device_.familyID, o_.channel);
    }

    // ---- read steps ----

    bool Detect() {
        SelfTestStep step = Begin("Detection", "asking every MIDI output for the module");
        // Ports given in the options are the only ones opened. Otherwise every input and output is
        // opened, and the unused ones are closed after detection.
        const bool given = o_.inPort >= 0 && o_.outPort >= 0;
        if (given) {
            in_.OpenPort(o_.inPort);
            out_.OpenPort(o_.outPort);
        } else {
            for (int i = 0; i < in_.Count(); ++i)
                in_.OpenPort(i);
            for (int j = 0; j < out_.Count(); ++j)
                out_.OpenPort(j);
        }
        // After the settle time, the inbox is cleared of whatever arrived while the ports opened.
        std::this_thread::sleep_for(milliseconds(o_.openSettleMs));
        inbox_.Clear();
        // The probe for patch j goes out on output j, so byte 8 of the answer names the output.
        std::map<int, Clock::time_point> probed;
        // Only open outputs, up to kMaxMidiPorts, are probed. Each one's send time is kept so the
        // answering output's latency can be measured.
        for (int j = 0; j < out_.Count() && j < kMaxMidiPorts; ++j) {
            if (!out_.IsPortOpen(j))
                continue;
            probed[j] = inbox_.Now();
            SendRequest(j, SingleRequest(j));
        }
        // The wait grows with the number of probes sent.
        const int waitsMs = ProbeTimeoutMs(static_cast<int>(probed.size()));
        std::optional<TSelfTestInbox::Message> answer;
        const Clock::time_point deadline = Deadline(waitsMs);
        // A dump whose patch byte matches no probed output is skipped. The loop ends at the first
        // match or at the deadline.
        while (!answer) {
            auto m = NextDump(deadline);
            if (!m)
                break;
            if (probed.count(m->bytes[PatchNumberOffset]))
                answer = std::move(m);
        }
        if (!answer && Stopped()) {
            step.result = SelfTestResult::Cancelled;
            Done(step);
            return false;
        }
        if (!answer) {
            step.result = SelfTestResult::NoAnswer;
            step.programWaitsMs = waitsMs;
            step.differences.push_back(
                "no module answered the probe on " + Plural(probed.size(), "MIDI output") +
                " within " + std::to_string(waitsMs + o_.patienceMs) + " ms (is it a " +
                device_.name + " on MIDI channel " + std::to_string(o_.channel + 1) + "?)");
            Done(step);
            return false;
        }
        moduleOut_ = answer->bytes[PatchNumberOffset];
        r_.moduleOutput = moduleOut_;
        r_.moduleInput = answer->port;
        // Ports are closed only when the test opened them all itself. The input the answer came on
        // stays open, and OutputsToClose decides which outputs are closed.
        if (!given) {
            for (int j : OutputsToClose(out_.Count(), moduleOut_))
                out_.ClosePort(j);
            for (int i = 0; i < in_.Count(); ++i)
                if (i != answer->port)
                    in_.ClosePort(i);
        }
        step.details.push_back("the module answered on input " + PortText(in_, answer->port) +
                               " to the probe on output " + PortText(out_, moduleOut_));
        CheckLatency(step, Since(probed[moduleOut_], answer->at), waitsMs);
        CheckHeader(step, answer->bytes, moduleOut_);
        Done(step);
        return true;
    }

    void SinglePatch() {
        SelfTestStep step = Begin("Single patch", "fetching RAM patch 0");
        // Expecting patch 0 makes the header check include the patch byte.
        if (const auto dump = Ask(step, SingleRequest(0), kSelectFetchTimeoutMs, 0))
            step.details.push_back("patch 0: " + NameText(*dump));
        Done(step);
    }

    void EditBuffer() {
        SelfTestStep step = Begin("Edit buffer", "fetching the edit buffer");
        // Byte 8 of the edit buffer is not checked (expected -1), only shown in the details.
        if (const auto dump = Ask(step, EditBufferRequest(), kSelectFetchTimeoutMs, -1))
            step.details.push_back("the edit buffer: " + NameText(*dump) +
                                   (dump->size() > PatchNumberOffset
                                        ? ", byte 8 " + std::to_string((*dump)[PatchNumberOffset])
                                        : std::string()));
        Done(step);
    }

    void AllPatches() {
        SelfTestStep step = Begin("All RAM patches", "downloading the 64 RAM patches (on a MIDI "
                                                     "cable about 14 s)");
        inbox_.Clear();
        const Clock::time_point sent = inbox_.Now();
        SendRequest(moduleOut_,
                    SYSEXstr_DumpRequest_All_64_RAMpatches(device_.familyID, o_.channel));
        std::vector<TSelfTestInbox::Message> dumps;
        milliseconds longestGap{0};
        Clock::time_point deadline = Deadline(kDownloadAllTimeoutMs);
        // One request brings the bank. The first dump gets the full download wait; after each dump
        // the deadline becomes the silence timeout from that moment. The loop stops at 64 dumps,
        // when patch kLastRamPatch arrives, or when a wait runs out.
        while (dumps.size() < static_cast<size_t>(kRamPatchCount)) {
            auto m = NextDump(deadline);
            if (!m)
                break;
            if (!dumps.empty())
                longestGap = std::max(longestGap, Since(dumps.back().at, m->at));
            dumps.push_back(std::move(*m));
            // The window's download ends with the dump of the last patch.
            if (dumps.back().bytes[PatchNumberOffset] == kLastRamPatch)
                break;
            deadline = Deadline(kDownloadSilenceTimeoutMs);
        }
        // A cancel during the download makes the whole step Cancelled, even when dumps came.
        if (Stopped()) {
            step.result = SelfTestResult::Cancelled;
            Done(step);
            return;
        }
        if (dumps.empty()) {
            step.result = SelfTestResult::NoAnswer;
            step.programWaitsMs = kDownloadAllTimeoutMs;
            step.differences.push_back("no dump came within " +
                                       std::to_string(kDownloadAllTimeoutMs + o_.patienceMs) +
                                       " ms");
            Done(step);
            return;
        }
        CheckLatency(step, Since(sent, dumps.front().at), kDownloadAllTimeoutMs);
        if (longestGap.count() > kDownloadSilenceTimeoutMs)
            step.differences.push_back("dumps came up to " + std::to_string(longestGap.count()) +
                                       " ms apart; the program stops waiting after " +
                                       std::to_string(kDownloadSilenceTimeoutMs) +
                                       " ms without one");
        // The same fault in many dumps is one line, naming the dumps by their place.
        std::map<std::string, std::vector<uint8_t>> faults;
        // Each dump is checked against its position, so a dump out of order shows up as a
        // patch-number fault. Equal fault texts are merged, e.g. a wrong channel in every dump
        // becomes one line listing the positions. Only the first dump of each patch number below
        // kRamPatchCount enters the bank.
        std::vector<bool> came(kRamPatchCount, false);
        for (size_t i = 0; i < dumps.size(); ++i) {
            const std::vector<uint8_t> &d = dumps[i].bytes;
            for (const std::string &f :
                 DumpHeaderDifferences(d, device_.familyID, o_.channel, static_cast<int>(i)))
                faults[f].push_back(static_cast<uint8_t>(i));
            const int patch = d[PatchNumberOffset];
            if (patch < kRamPatchCount && !came[patch]) {
                came[patch] = true;
                bank_[patch] = d;
            }
        }
        for (const auto &[fault, places] : faults)
            step.differences.push_back((places.size() == 1 ? "dump " : "dumps ") +
                                       PatchRangesText(places) + ": " + fault);
        std::vector<uint8_t> missing;
        for (int p = 0; p < kRamPatchCount; ++p)
            if (!came[p])
                missing.push_back(static_cast<uint8_t>(p));
        // For example, 60 arrivals give "60 of 64 patches came" and the ranges of the four missing
        // ones.
        if (!missing.empty())
            step.differences.push_back(std::to_string(kRamPatchCount - missing.size()) +
                                       " of 64 patches came; missing: " + PatchRangesText(missing));
        // The bank time runs from the request to the last dump received, whether or not all 64
        // came.
        r_.bankTime = Since(sent, dumps.back().at);
        step.details.push_back(Plural(dumps.size(), "dump") + " in " +
                               std::to_string(r_.bankTime->count()) +
                               " ms; on a MIDI cable 64 dumps take " +
                               std::to_string(r_.bankWireTime.count()) + " ms");
        Done(step);
    }

    void SecondFetch() {
        SelfTestStep step = Begin("Second fetch", "fetching RAM patch 0 again");
        if (const auto dump = Ask(step, SingleRequest(0), kSelectFetchTimeoutMs, 0)) {
            // An empty bank_[0] means the download never brought patch 0, so there is nothing to
            // compare with.
            if (bank_[0].empty()) {
                step.differences.push_back("the bank brought no patch 0 to compare it with");
            } else if (const size_t n = DifferingBytes(*dump, bank_[0])) {
                step.differences.push_back("patch 0 differs from the bank's copy in " +
                                           Plural(n, "byte"));
            } else {
                step.details.push_back("patch 0 is the same as the bank's copy");
            }
        }
        Done(step);
    }

    // ---- write steps ----

    void WriteSteps(int preset) {
        const std::string p = std::to_string(preset);
        // The skipped step is appended directly rather than through Done. Done would turn a NotRun
        // step with no differences into Passed.
        if (!r_.AllPassed()) {
            SelfTestStep step = Begin("Keep preset " + p, "");
            step.details.push_back("not run: an earlier step differed, so nothing was written");
            r_.steps.push_back(step);
            if (o_.onStepDone)
                o_.onStepDone(step);
            return;
        }
        std::vector<uint8_t> original;
        std::string keptText;
        {
            SelfTestStep step = Begin("Keep preset " + p, "fetching what preset " + p + " holds");
            if (const auto dump = Ask(step, SingleRequest(preset), kSelectFetchTimeoutMs, preset)) {
                step.details.push_back("preset " + p + ": " + NameText(*dump));
                // The keep callback is asked only when the preset matches the bank's copy. Its
                // text lands in details or differences depending on kept.ok.
                if (const size_t n = DifferingBytes(*dump, bank_[preset]))
                    step.differences.push_back("preset " + p + " differs from the bank's copy in " +
                                               Plural(n, "byte"));
                if (step.differences.empty() && o_.keepOriginal) {
                    const SelfTestOptions::Kept kept = o_.keepOriginal(preset, *dump);
                    (kept.ok ? step.details : step.differences).push_back(kept.text);
                    keptText = kept.text;
                }
                original = *dump;
            }
            // Nothing is written into a preset whose content is not known for certain.
            if (!Done(step))
                return;
        }
        bool written = false;
        {
            SelfTestStep step = Begin("Write test patch", "writing a test patch into preset " + p);
            // The test patch is the original with the test name and one parameter changed. Its
            // patch and channel bytes are then pointed at the chosen preset and channel.
            std::vector<uint8_t> test = SelfTestPatch(original);
            test[PatchNumberOffset] = static_cast<uint8_t>(preset);
            test[ChannelOffset] = o_.channel;
            out_.SendSysExStream(moduleOut_, test);
            // Once the test patch is sent, Restore runs whatever the following steps do, including
            // a cancel.
            written = true;
            if (const auto answer = Ask(step, SingleRequest(preset), kSelectFetchTimeoutMs, -1)) {
                const ReadBackResult rb = CompareReadBack(preset, test, *answer);
                (rb.Verified() ? step.details : step.differences).push_back(ReadBackText(rb));
            }
            // The parameter change runs only when the written patch read back verified and the
            // test was not cancelled.
            if (Done(step) && !Stopped())
                ParameterChange();
        }
        if (written)
            Restore(preset, original, keptText);
    }

    void ParameterChange() {
        // Reads the edit buffer, sets one parameter to another value, and reads again to check
        // that only that parameter moved. It then sets the old value back and reads once more to
        // compare with the first read.
        const int row = kSelfTestParameterRow;
        const std::string what = ParameterTable[row].Description;
        SelfTestStep step = Begin("Parameter change", "changing " + what + " in the edit buffer");
        const auto before = Ask(step, EditBufferRequest(), kSelectFetchTimeoutMs, -1);
        // A whole dump is needed, since the parameter's value is read out of it and an expected
        // copy is built from it.
        if (!before || before->size() != DumpSize) {
            if (before)
                step.differences.push_back("the edit buffer did not come as a whole dump");
            Done(step);
            return;
        }
        const int8_t was = ParameterValue(*before, row);
        const int8_t value = OtherParameterValue(row, was, device_.index);
        out_.SendSysExText(moduleOut_, SYSEXstr_ParameterChange(device_.familyID, o_.channel,
                                                                ParameterNumber(row), value));
        // reading gathers the later reads' latencies and header checks. Only its differences are
        // carried into step, at the end.
        SelfTestStep reading; // the read-backs' own latencies and headers
        if (const auto after = Ask(reading, EditBufferRequest(), kSelectFetchTimeoutMs, -1)) {
            std::vector<uint8_t> expected = *before;
            SetParameterValue(expected, row, value);
            // The parameter itself is checked first. Only when it is right are the other bytes
            // compared with the expected copy.
            if (ParameterValue(*after, row) != value)
                step.differences.push_back(what + " reads " +
                                           std::to_string(ParameterValue(*after, row)) +
                                           " after it was set to " + std::to_string(value));
            else if (const size_t n = DifferingBytes(*after, expected))
                step.differences.push_back("the change of " + what + " changed " +
                                           Plural(n, "other byte") + " of the edit buffer");
            else
                step.details.push_back(what + " went from " + std::to_string(was) + " to " +
                                       std::to_string(value));
        }
        // The old value is sent back whether or not the read after the change succeeded.
        out_.SendSysExText(moduleOut_, SYSEXstr_ParameterChange(device_.familyID, o_.channel,
                                                                ParameterNumber(row), was));
        if (const auto back = Ask(reading, EditBufferRequest(), kSelectFetchTimeoutMs, -1)) {
            if (const size_t n = DifferingBytes(*back, *before))
                step.differences.push_back(
                    "the edit buffer did not get its sound back: " + Plural(n, "byte") + " differ");
            else
                step.details.push_back("the edit buffer has its sound back");
        }
        for (const std::string &d : reading.differences)
            step.differences.push_back(d);
        Done(step);
    }

    void Restore(int preset, const std::vector<uint8_t> &original, const std::string &keptText) {
        const std::string p = std::to_string(preset);
        SelfTestStep step = Begin("Restore preset " + p, "putting back what preset " + p + " held");
        // restoring_ is never reset, so no cancel reaches any wait from here to the end of the
        // test.
        restoring_ = true;
        // A second try when the first is not verified: the one thing that must not fail.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string name = step.name;
            // Each attempt starts from a fresh step with the same name, so only the last attempt's
            // outcome is reported.
            step = SelfTestStep();
            step.name = name;
            out_.SendSysExStream(moduleOut_, original);
            if (const auto answer = Ask(step, SingleRequest(preset), kSelectFetchTimeoutMs, -1)) {
                const ReadBackResult rb = CompareReadBack(preset, original, *answer);
                if (rb.Verified()) {
                    step.details.push_back("preset " + p + " holds what it held before");
                    break;
                }
                step.differences.push_back(ReadBackText(rb));
            }
        }
        // The kept text is added only on a failed restore, so the user learns what the preset
        // held.
        if (!step.differences.empty() && !keptText.empty())
            step.differences.push_back("what preset " + p + " held: " + keptText);
        Done(step);
    }

    TMidiInput &in_;
    TMidiOutput &out_;
    TSelfTestInbox &inbox_;
    const SelfTestOptions &o_;
    const DeviceInfo &device_;
    SelfTestReport r_;
    TEchoingInputs echoes_;
    int moduleOut_ = -1;
    std::vector<std::vector<uint8_t>> bank_; // the bank's dumps by patch number
    bool restoring_ = false;
};

} // namespace

// A dump of any other size comes back unchanged. Otherwise the name and one parameter are changed,
// with the parameter's range taken for device index 0.
std::vector<uint8_t> SelfTestPatch(const std::vector<uint8_t> &original) {
    std::vector<uint8_t> test = original;
    if (test.size() != DumpSize)
        return test;
    EncodePatchName(test, kSelfTestPatchName);
    const int row = kSelfTestParameterRow;
    SetParameterValue(test, row, OtherParameterValue(row, ParameterValue(test, row), 0));
    return test;
}

// Returns a value unlike the current one: the row's minimum, or minimum + 1 (capped at the
// maximum) when current already is the minimum. With a range of 0 to 7, 0 gives 1 and 5 gives 0.
// When minimum and maximum are equal, the minimum comes back unchanged.
int8_t OtherParameterValue(int row, int8_t current, int deviceIndex) {
    const int low = ParameterTable[static_cast<size_t>(row)].Min;
    const int high = RowMax(row, deviceIndex);
    return static_cast<int8_t>(current == low ? std::min(low + 1, high) : low);
}

// The Runner holds references to the ports, inbox and options, so they must outlive this call,
// which returns its report.
SelfTestReport RunSelfTest(TMidiInput &in, TMidiOutput &out, TSelfTestInbox &inbox,
                           const SelfTestOptions &options) {
    return Runner(in, out, inbox, options).Run();
}

} // namespace tw
