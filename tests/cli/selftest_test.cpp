// tonewright-cli selftest against the virtual module: as it should be, misbehaving in each way
// the report names, and missing. The module's lateness is measured by a clock that only the
// module moves, so no test depends on how fast the machine is.

#include "clifixture.h"

#include <memory>

#include "emulator/virtualmodule.h"
#include "files/history.h"
#include "midi/inmemoryservice.h"
#include "selftest/manualclock.h"
#include "selftest/selftest.h"

namespace twtest {
namespace {

using tw::ModuleFault;

class SelfTest : public CliTest {
  protected:
    // Adding "Other synth" before the module makes the module's port output 1 and input 0, as the
    // reports below expect. The CLI reads the time from the same ManualClock whose options drive
    // the module, so a fault's lateness is counted in that clock's time.
    void Build(ModuleFault fault) {
        service_ = std::make_shared<tw::InMemoryMidiService>();
        service_->AddOutputPort("Other synth");
        module_ =
            std::make_unique<tw::AttachedVirtualModule>(service_, clock_.ModuleOptions(fault));
        service_->SetRecording(true);
        context_.midiService = service_;
        context_.steadyClock = clock_.Reader();
    }

    // The dumps that went to the module's output and carry the test patch's name.
    size_t TestPatchesSent() const {
        // Only full dumps whose name is the self-test patch's name are counted. Requests, and the
        // restore dump that carries the preset's own name, leave the count unchanged.
        size_t n = 0;
        for (const auto &m : service_->Sent(module_->OutputIndex()))
            if (m.size() == tw::DumpSize && tw::DecodePatchName(m) == tw::kSelfTestPatchName)
                ++n;
        return n;
    }

    ManualClock clock_;
    std::shared_ptr<tw::InMemoryMidiService> service_;
    std::unique_ptr<tw::AttachedVirtualModule> module_;
};

// Substring test used to look for report lines without matching the whole report.
bool Has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

TEST_F(SelfTest, AModuleAsExpectedPassesEveryStepAndGetsItsPresetBack) {
    Build(ModuleFault::None);
    // Preset 5 gets its own name through Process, as a received dump would set it, so the report's
    // name line and the final comparison check a known patch.
    std::vector<uint8_t> held = module_->Module().PatchDump(5);
    tw::EncodePatchName(held, "Warm Pad");
    module_->Module().Process(held);
    // Taken before the run so the test can show that the selftest leaves the edit buffer as it
    // found it.
    const std::vector<uint8_t> editBuffer = module_->Module().EditBufferDump();
    const Result r = Run({"selftest", "--write", "5", "--backup", "history", "--report", "r.txt"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Each step name is preceded by "passed" padded to the report's status column, so a step that
    // differed or did not run fails this check.
    for (const char *step :
         {"Detection", "Single patch", "Edit buffer", "All RAM patches", "Second fetch",
          "Keep preset 5", "Write test patch", "Parameter change", "Restore preset 5"})
        EXPECT_TRUE(Has(r.out, std::string("passed    ") + step)) << step << "\n" << r.out;
    EXPECT_TRUE(Has(r.out, "output 1 \"Tonewright Virtual Module\", input 0")) << r.out;
    EXPECT_TRUE(Has(r.out, "preset 5: name \"Warm Pad\"")) << r.out;
    EXPECT_TRUE(Has(r.out, "Bank download: ")) << r.out;
    EXPECT_TRUE(Has(r.out, "Result: all steps passed")) << r.out;
    // The test patch went into the preset, and the preset holds what it held.
    EXPECT_EQ(TestPatchesSent(), 1u);
    EXPECT_EQ(module_->Module().PatchDump(5), held);
    EXPECT_EQ(module_->Module().EditBufferDump(), editBuffer);
    // Exactly one backup is expected in the history folder, holding what preset 5 held before the
    // test patch went in.
    const auto backups = tw::ListBackups(Path("history"));
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadPath(backups[0].file), held);
    // The report written with --report must equal what went to standard output, byte for byte.
    const std::vector<uint8_t> file = Read("r.txt");
    EXPECT_EQ(std::string(file.begin(), file.end()), r.out);
    // No patch data beyond names.
    EXPECT_FALSE(Has(r.out, "F0 00")) << r.out;
}

TEST_F(SelfTest, WithoutWriteNothingGoesToTheModuleButRequests) {
    Build(ModuleFault::None);
    const Result r = Run({"selftest", "--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "\"exitStatus\": 0")) << r.out;
    EXPECT_TRUE(Has(r.out, "\"writePreset\": null")) << r.out;
    // Without --write, every message to the module's output must be a dump request or an
    // edit-buffer request. The size assertion keeps m[7] in range.
    for (const auto &m : service_->Sent(module_->OutputIndex())) {
        ASSERT_GE(m.size(), 8u);
        EXPECT_TRUE(m[7] == tw::SYSEX_CMD_DUMP_REQUEST || m[7] == tw::SYSEX_CMD_EDIT_BUFFER_REQUEST)
            << int(m[7]);
    }
}

// Each misbehaviour is named in the report, the exit status is 5, and the preset given up for
// the test holds afterwards what it held before.
TEST_F(SelfTest, EachMisbehaviourIsReportedAndThePresetIsRestored) {
    // testPatchesSent is 0 for faults caught at Detection, because no later step runs and so the
    // test patch is never written. ForgetfulPreset gets past Detection and writes the test patch
    // once.
    struct Case {
        ModuleFault fault;
        const char *step;       // the first step that does not pass
        const char *difference; // in the report
        size_t testPatchesSent;
    } cases[] = {
        {ModuleFault::WrongFamily, "Detection",
         "family bytes 02 0A (no known device), expected 02 09 (Synth)", 0},
        {ModuleFault::ShortDump, "Detection", "512 bytes long, expected 670", 0},
        {ModuleFault::LateAnswer, "Detection",
         "the answer came after 1500 ms; the program waits 500 ms for it", 0},
        {ModuleFault::ForgetfulPreset, "Write test patch", "Preset 7", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(tw::ModuleFaultName(c.fault));
        Build(c.fault);
        const std::vector<uint8_t> before = module_->Module().PatchDump(7);
        const Result r = Run({"selftest", "--write", "7", "--backup", "history"});
        EXPECT_EQ(r.status, 5) << r.out << r.err;
        EXPECT_TRUE(Has(r.out, std::string("differed  ") + c.step)) << r.out;
        EXPECT_TRUE(Has(r.out, std::string(c.step) + ": " + c.difference)) << r.out;
        EXPECT_TRUE(Has(r.out, "did not pass (see above)")) << r.out;
        EXPECT_EQ(TestPatchesSent(), c.testPatchesSent) << r.out;
        // When the test patch went out, the restore step must still pass. When it did not, the
        // keep step is reported as not run.
        if (c.testPatchesSent > 0)
            EXPECT_TRUE(Has(r.out, "passed    Restore preset 7")) << r.out;
        else
            EXPECT_TRUE(Has(r.out, "not run   Keep preset 7")) << r.out;
        // In every case preset 7 must end as it began, whether it was restored or never touched.
        EXPECT_EQ(module_->Module().PatchDump(7), before);
        // This module is dropped before the next case's Build makes a new service and module.
        module_.reset();
    }
}

// Neither port here has a peer, so nothing answers the probe. The run must stop after Detection,
// with exit status 2 and no later steps in the report.
TEST_F(SelfTest, NoModuleAnsweringIsExitStatusTwo) {
    service_ = std::make_shared<tw::InMemoryMidiService>();
    service_->AddOutputPort("Other synth");
    service_->AddInputPort("Keyboard");
    context_.midiService = service_;
    const Result r = Run({"selftest", "--write", "3"});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_TRUE(Has(r.out, "no answer Detection")) << r.out;
    EXPECT_TRUE(Has(r.out, "no module answered the probe on 1 MIDI output")) << r.out;
    EXPECT_TRUE(Has(r.out, "Result: no module answered")) << r.out;
    EXPECT_FALSE(Has(r.out, "Single patch")) << r.out;
}

TEST_F(SelfTest, NamedPortsAndBadOptions) {
    Build(ModuleFault::None);
    // The input is chosen by part of its name and the output by its whole name. The run must pass
    // and report the probe on output 1.
    const Result named =
        Run({"selftest", "--in", "Virtual", "--out-port", "Tonewright Virtual Module"});
    EXPECT_EQ(named.status, 0) << named.out << named.err;
    EXPECT_TRUE(Has(named.out, "to the probe on output 1")) << named.out;
    struct Case {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{"selftest", "--in", "0"}, "needs both --in PORT and --out-port PORT"},
        {{"selftest", "--detect", "--in", "0", "--out-port", "1"}, "--detect finds the ports"},
        {{"selftest", "--write", "64"}, "--write"},
        {{"selftest", "--in", "9", "--out-port", "1"}, "there is no MIDI input port 9"},
        {{"selftest", "bank.syx"}, "selftest takes no FILE"},
    };
    // Each bad option set must end in an error whose message contains the fragment given for it.
    for (const Case &c : cases)
        ExpectError(Run(c.args), c.says);
}

} // namespace
} // namespace twtest
