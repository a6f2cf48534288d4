// The self-test's steps on the port layer, without the command line: the header check of one
// dump, the progress the window follows, and the preset put back when a step after the write
// fails.

#include <gtest/gtest.h>

#include <memory>

#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "params/parameters.h"
#include "selftest/manualclock.h"
#include "selftest/selftest.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace tw {
namespace {

using Bytes = std::vector<uint8_t>;

// Each case changes one byte of an untouched dump and expects exactly one named difference; for
// example, offset 8 set to 0x0D reads as patch 13 against the expected 12, and offset 669 is the
// last byte of the 670-byte dump.
TEST(DumpHeader, EachFaultIsNamed) {
    const Bytes good = GeneratedPatch(0, 12);
    EXPECT_TRUE(DumpHeaderDifferences(good, "0209", 0, 12).empty());
    // An expected patch number of -1 demands no particular number, so this patch-12 dump still
    // shows no difference.
    EXPECT_TRUE(DumpHeaderDifferences(good, "0209", 0, -1).empty());
    struct Case {
        size_t offset;
        uint8_t value;
        const char *difference;
    } cases[] = {
        {5, 0x0E, "family bytes 02 0E (Bass II), expected 02 09 (Synth)"},
        {4, 0x03, "family bytes 03 09 (no known device), expected 02 09 (Synth)"},
        {6, 0x02, "channel byte 02, expected 00 (MIDI channel 1)"},
        {7, 0x01, "command byte 01, expected 00 (a patch dump)"},
        {8, 0x0D, "patch number 13, expected 12"},
        {669, 0x00, "last byte 00, expected F7"},
    };
    for (const Case &c : cases) {
        Bytes d = good;
        d[c.offset] = c.value;
        EXPECT_EQ(DumpHeaderDifferences(d, "0209", 0, 12), std::vector<std::string>{c.difference});
    }
    // The cut dump keeps a closing F7, so its length is the only difference reported.
    Bytes cut(good.begin(), good.begin() + 300);
    cut.back() = 0xF7;
    EXPECT_EQ(DumpHeaderDifferences(cut, "0209", 0, 12),
              std::vector<std::string>{"300 bytes long, expected 670"});
}

TEST(SelfTestPatch, DiffersFromTheOriginalInItsNameAndOneParameterOnly) {
    const Bytes original = GeneratedPatch(0, 5);
    const Bytes test = SelfTestPatch(original);
    EXPECT_EQ(DecodePatchName(test), kSelfTestPatchName);
    EXPECT_NE(ParameterValue(test, kSelfTestParameterRow),
              ParameterValue(original, kSelfTestParameterRow));
    // Every byte before the name area must match, except the two bytes starting at the test
    // parameter's dump offset.
    for (size_t i = 0; i < NameAreaOffset; ++i)
        if (i != DumpOffset(kSelfTestParameterRow) && i != DumpOffset(kSelfTestParameterRow) + 1) {
            ASSERT_EQ(test[i], original[i]) << i;
        }
    // At either end of the range the other value stays inside it.
    EXPECT_EQ(OtherParameterValue(kSelfTestParameterRow, -99, 0), -98);
    EXPECT_EQ(OtherParameterValue(kSelfTestParameterRow, 99, 0), -99);
}

// The module on in-memory ports; parameter changes can be kept from it, so that the step after
// the write fails once the preset holds the test patch.
class Steps : public ::testing::Test {
  protected:
    // clock_ is declared before service_ and module_, so it exists when ModuleOptions captures it,
    // and it outlives the module that advances it.
    Steps() {
        service_ = std::make_shared<InMemoryMidiService>();
        module_ = std::make_unique<AttachedVirtualModule>(service_,
                                                          clock_.ModuleOptions(ModuleFault::None));
        // Every message the program sends arrives here. A 13-byte message with the
        // parameter-change command at index 7 is counted even when dropChanges_ keeps it from the
        // module.
        service_->SetOutputPeer(module_->OutputIndex(), [this](const Bytes &m) {
            const bool change = m.size() == 13 && m[7] == SYSEX_CMD_PARAMETER_CHANGE;
            if (change)
                ++changesKept_;
            if (!change || !dropChanges_)
                module_->Module().Receive(m.data(), m.size());
        });
        // Recording lets Sent() list the outgoing messages afterwards.
        service_->SetRecording(true);
    }
    // The peer captures this and module_, so it is cleared before the fixture's members go away.
    ~Steps() override { service_->SetOutputPeer(module_->OutputIndex(), nullptr); }

    // Each run gets a fresh inbox timed by the manual clock, and the input's SysEx messages are
    // fed into it. openSettleMs is forced to 0 whatever the caller set.
    SelfTestReport Run(SelfTestOptions o) {
        TSelfTestInbox inbox(clock_.Reader());
        TMidiInput in(service_);
        TMidiOutput out(service_);
        in.SetOnSysExMessage(
            [&inbox](int port, MemoryStream &s) { inbox.Received(port, s.Bytes()); });
        o.openSettleMs = 0;
        return RunSelfTest(in, out, inbox, o);
    }

    twtest::ManualClock clock_;
    std::shared_ptr<InMemoryMidiService> service_;
    std::unique_ptr<AttachedVirtualModule> module_;
    bool dropChanges_ = false;
    int changesKept_ = 0;
};

// With changes dropped, the test patch is written, but the read-back parameter keeps its old
// value. Step 7 therefore differs, and the restore step still runs and passes.
TEST_F(Steps, AFailingStepAfterTheWritePutsTheOriginalBackFirst) {
    dropChanges_ = true;
    const Bytes before = module_->Module().PatchDump(9);
    std::vector<std::string> begun, done;
    SelfTestOptions o;
    o.writePreset = 9;
    int kept = 0;
    o.keepOriginal = [&](int preset, const Bytes &dump) {
        EXPECT_EQ(preset, 9);
        // keepOriginal must get the preset's dump exactly as it was before the run.
        EXPECT_EQ(dump, before);
        ++kept;
        return SelfTestOptions::Kept{true, "kept in memory"};
    };
    o.onStepBegin = [&](const std::string &name, const std::string &) { begun.push_back(name); };
    o.onStepDone = [&](const SelfTestStep &s) { done.push_back(s.name); };
    const SelfTestReport r = Run(o);
    EXPECT_EQ(SelfTestExitStatus(r), kSelfTestExitDiffered);
    const std::vector<std::string> steps = {
        "Detection",     "Single patch",     "Edit buffer",      "All RAM patches", "Second fetch",
        "Keep preset 9", "Write test patch", "Parameter change", "Restore preset 9"};
    EXPECT_EQ(begun, steps);
    EXPECT_EQ(done, steps);
    ASSERT_EQ(r.steps.size(), steps.size());
    EXPECT_EQ(r.steps[6].result, SelfTestResult::Passed);
    EXPECT_EQ(r.steps[7].result, SelfTestResult::Differed);
    EXPECT_NE(r.steps[7].differences.at(0).find("Osc 1 fine tuning reads"), std::string::npos)
        << r.steps[7].differences.at(0);
    EXPECT_EQ(r.steps[8].result, SelfTestResult::Passed);
    EXPECT_EQ(kept, 1);
    // Both changes are counted even though neither reached the module.
    EXPECT_EQ(changesKept_, 2); // the change and its undoing
    // The test patch was in the preset, and the original is back.
    size_t written = 0;
    // A bool adds 0 or 1 per message. Only a full-size dump carrying the self-test name counts, so
    // the restore dump with the original name does not.
    for (const Bytes &m : service_->Sent(module_->OutputIndex()))
        written += m.size() == DumpSize && DecodePatchName(m) == kSelfTestPatchName;
    EXPECT_EQ(written, 1u);
    EXPECT_EQ(module_->Module().PatchDump(9), before);
}

// A refused keep ends the run at the sixth step, "Keep preset 2", with the callback's text as its
// only difference.
TEST_F(Steps, NothingIsWrittenWhenThePresetCannotBeKept) {
    SelfTestOptions o;
    o.writePreset = 2;
    o.keepOriginal = [](int, const Bytes &) {
        return SelfTestOptions::Kept{false, "the history cannot be written; nothing was written"};
    };
    const SelfTestReport r = Run(o);
    EXPECT_EQ(SelfTestExitStatus(r), kSelfTestExitDiffered);
    ASSERT_EQ(r.steps.size(), 6u);
    EXPECT_EQ(r.steps[5].differences,
              std::vector<std::string>{"the history cannot be written; nothing was written"});
    // No message of dump size went out, so no patch was written.
    for (const Bytes &m : service_->Sent(module_->OutputIndex()))
        EXPECT_NE(m.size(), DumpSize);
    EXPECT_NE(SelfTestReportText(r).find("Keep preset 2: the history cannot be written"),
              std::string::npos);
}

// Cancel as a step begins: that step is cancelled, none after it runs, and a preset written is
// put back all the same.
TEST_F(Steps, ACancelEndsTheTestAndStillPutsThePresetBack) {
    // writePreset -1 means no preset is written, so no restore step follows.
    struct Case {
        const char *cancelAt;
        int writePreset;
        std::vector<std::string> steps; // the last one "Restore ..." where the preset was written
    };
    // Cancelling at "All RAM patches" stops at that step. Cancelling at "Write test patch" still
    // adds "Restore preset 9" after it.
    const Case cases[] = {
        {"All RAM patches", -1, {"Detection", "Single patch", "Edit buffer", "All RAM patches"}},
        {"Write test patch",
         9,
         {"Detection", "Single patch", "Edit buffer", "All RAM patches", "Second fetch",
          "Keep preset 9", "Write test patch", "Restore preset 9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cancelAt);
        const Bytes before = module_->Module().PatchDump(9);
        bool cancel = false;
        SelfTestOptions o;
        o.writePreset = c.writePreset;
        o.keepOriginal = [](int, const Bytes &) { return SelfTestOptions::Kept{true, "kept"}; };
        o.onStepBegin = [&](const std::string &name, const std::string &) {
            // Once the named step has begun, cancel stays true for the rest of the run.
            cancel = cancel || name == c.cancelAt;
        };
        o.cancelRequested = [&] { return cancel; };
        const SelfTestReport r = Run(o);
        EXPECT_TRUE(r.cancelled);
        std::vector<std::string> names;
        for (const SelfTestStep &s : r.steps)
            names.push_back(s.name);
        EXPECT_EQ(names, c.steps);
        // The cancelled step is last unless a restore step follows it. In the second case there
        // are 8 steps, so index 6, "Write test patch", is the cancelled one, and every other step
        // passed.
        const size_t cancelled = c.writePreset >= 0 ? r.steps.size() - 2 : r.steps.size() - 1;
        for (size_t i = 0; i < r.steps.size(); ++i)
            EXPECT_EQ(r.steps[i].result,
                      i == cancelled ? SelfTestResult::Cancelled : SelfTestResult::Passed)
                << r.steps[i].name;
        // Preset 9 matches its earlier dump in both cases, whether it was never written or was put
        // back.
        EXPECT_EQ(module_->Module().PatchDump(9), before);
        EXPECT_NE(SelfTestReportText(r).find("Result: cancelled"), std::string::npos);
    }
}

} // namespace
} // namespace tw
