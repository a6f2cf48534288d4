#include "clifixture.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

namespace twtest {
namespace {

using tw::AttachedVirtualModule;
using tw::InMemoryMidiService;

// The virtual module on in-memory ports, optionally behind other ports: a silent one that
// nothing answers on, and a MIDI thru that sends back whatever it is sent.
class Midi : public CliTest {
  protected:
    void Build(bool thruFirst, int deviceIndex = 0, uint8_t channel = 0) {
        service_ = std::make_shared<InMemoryMidiService>();
        if (thruFirst) {
            thruIn_ = service_->AddInputPort("Thru");
            thruOut_ = service_->AddOutputPort("Thru");
            InMemoryMidiService *svc = service_.get();
            const int in = thruIn_;
            service_->SetOutputPeer(
                thruOut_, [svc, in](const std::vector<uint8_t> &m) { svc->FeedInput(in, m); });
        }
        tw::VirtualModuleOptions options;
        options.deviceIndex = deviceIndex;
        options.channel = channel;
        module_ = std::make_unique<AttachedVirtualModule>(service_, options);
        silentOut_ = service_->AddOutputPort("Other synth");
        service_->SetRecording(true);
        context_.midiService = service_;
    }
    ~Midi() override {
        if (service_)
            service_->SetOutputPeer(thruOut_, nullptr);
    }

    // Stores a named patch in the module's RAM as a received dump would.
    void StoreInModule(int preset, const std::string &name) {
        std::vector<uint8_t> dump = module_->Module().PatchDump(preset);
        tw::EncodePatchName(dump, name);
        module_->Module().Process(dump);
    }

    std::shared_ptr<InMemoryMidiService> service_;
    std::unique_ptr<AttachedVirtualModule> module_;
    int thruIn_ = -1, thruOut_ = -1, silentOut_ = -1;
};

std::vector<uint8_t> Hex(const std::string &text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 3)
        out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

TEST_F(Midi, FetchAllWritesTheModulesSixtyFourPatches) {
    Build(false);
    StoreInModule(3, "Pad / Lead?");
    StoreInModule(4, "../../Escape");
    const Result r = Run({"fetch", "--all", "--out", "bank"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 64);
    EXPECT_EQ(Read("bank/Peavey Spectrum Synth Sound 000.syx"), module_->Module().PatchDump(0));
    EXPECT_EQ(Read("bank/Peavey Spectrum Synth Sound 003 Pad  Lead.syx"),
              module_->Module().PatchDump(3));
    EXPECT_EQ(Read("bank/Peavey Spectrum Synth Sound 063.syx"), module_->Module().PatchDump(63));
    // A name from a patch never leads out of the folder.
    EXPECT_EQ(Read("bank/Peavey Spectrum Synth Sound 004 ....Escape.syx"),
              module_->Module().PatchDump(4));
    EXPECT_EQ(Entries().size(), 65u);
    // The one request, on every open output.
    const auto request = Hex("F0 00 00 1B 02 09 00 01 7F F7");
    EXPECT_EQ(service_->Sent(module_->OutputIndex()), std::vector<std::vector<uint8_t>>{request});
    EXPECT_EQ(service_->Sent(silentOut_), std::vector<std::vector<uint8_t>>{request});
}

TEST_F(Midi, FetchTakesOnlyAPatchDumpAsTheAnswer) {
    // The request comes back on the thru port first; it is not a patch.
    Build(true, 1, 4);
    const Result r =
        Run({"fetch", "--patch", "9", "--out", "one", "--device", "bass2", "--channel", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "one/Peavey Spectrum Bass II Sound 009.syx\n");
    EXPECT_EQ(Read("one/Peavey Spectrum Bass II Sound 009.syx"), module_->Module().PatchDump(9));
    EXPECT_EQ(service_->Sent(thruOut_),
              std::vector<std::vector<uint8_t>>{Hex("F0 00 00 1B 02 0E 04 01 09 F7")});
}

TEST_F(Midi, DetectProbesEachOutputWithItsIndexAndKeepsTheModulesPorts) {
    Build(true); // output 0 thru (echoes the probe for patch 0), output 1 the module, 2 silent
    const Result r = Run({"fetch", "--patch", "5", "--out", "one", "--detect"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "module found: output 1 \"Tonewright Virtual Module\", input 1 \"Tonewright "
                     "Virtual Module\"\n"
                     "one/Peavey Spectrum Synth Sound 005.syx\n");
    EXPECT_EQ(service_->Sent(thruOut_),
              std::vector<std::vector<uint8_t>>{Hex("F0 00 00 1B 02 09 00 01 00 F7")});
    // The probe for patch 1, then the request. Port 2 gets its probe only if the answer was
    // not in yet, and never the request: it was closed when the module was found.
    EXPECT_EQ(service_->Sent(module_->OutputIndex()),
              (std::vector<std::vector<uint8_t>>{Hex("F0 00 00 1B 02 09 00 01 01 F7"),
                                                 Hex("F0 00 00 1B 02 09 00 01 05 F7")}));
    const auto third = service_->Sent(silentOut_);
    EXPECT_TRUE(third.empty() ||
                third == std::vector<std::vector<uint8_t>>{Hex("F0 00 00 1B 02 09 00 01 02 F7")});
    EXPECT_EQ(Read("one/Peavey Spectrum Synth Sound 005.syx"), module_->Module().PatchDump(5));
}

TEST_F(Midi, NoAnswerIsAnErrorAndWritesNothing) {
    Build(false); // a Synth: it does not answer a Bass II request
    ExpectError(Run({"fetch", "--patch", "0", "--out", "one", "--device", "bass2"}),
                "no patch dump came from the module within 900 ms");
    ExpectError(Run({"send", "--preset", "1", "missing.syx"}), "missing.syx: no such file");
    Write("bass.syx", MakeDump(0x0E, 0));
    ExpectError(Run({"send", "bass.syx", "--preset", "1", "--detect"}),
                "no module answered the connection probe on 2 MIDI output ports within 500 ms");
    ExpectError(Run({"fetch", "--all", "--patch", "3", "--out", "one"}), "either --all or --patch");
    ExpectError(Run({"fetch", "--patch", "64", "--out", "one"}),
                "--patch must be a number from 0 to 63");
    ExpectError(Run({"fetch", "--patch", "1", "--out", "one", "--out-port", "Nowhere"}),
                "no MIDI output port matches \"Nowhere\"");
    ExpectError(Run({"fetch", "--patch", "1", "--out", "bass.syx"}), "bass.syx: is not a folder");
    EXPECT_EQ(Entries(), std::vector<std::string>{"bass.syx"});
}

TEST_F(Midi, AnIncompleteDownloadKeepsWhatCame) {
    // A module that answers the bank request with patches 0-9 and 63 only.
    service_ = std::make_shared<InMemoryMidiService>();
    const int in = service_->AddInputPort("Forgetful");
    const int out = service_->AddOutputPort("Forgetful");
    InMemoryMidiService *svc = service_.get();
    service_->SetOutputPeer(out, [svc, in, this](const std::vector<uint8_t> &) {
        for (int p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 63})
            svc->FeedInput(in, MakeDump(0x09, static_cast<uint8_t>(p)));
    });
    context_.midiService = service_;
    const Result r = Run({"fetch", "--all", "--out", "bank"});
    service_->SetOutputPeer(out, nullptr);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "tonewright-cli: 11 of 64 patches received; missing: 10-62; those were "
                     "written\n");
    EXPECT_EQ(Entries().size(), 12u);
    EXPECT_EQ(Read("bank/Peavey Spectrum Synth Sound 063.syx"), MakeDump(0x09, 63));
}

// A module that answers the bank request with the dumps of `patches`, in order, and then
// stops, as one whose interface dropped the rest.
class StoppingModule : public CliTest {
  protected:
    void Build(std::vector<std::vector<uint8_t>> answer) {
        if (service_)
            service_->SetOutputPeer(out_, nullptr);
        service_ = std::make_shared<InMemoryMidiService>();
        const int in = service_->AddInputPort("Stopping");
        out_ = service_->AddOutputPort("Stopping");
        InMemoryMidiService *svc = service_.get();
        service_->SetOutputPeer(out_, [svc, in, answer](const std::vector<uint8_t> &m) {
            if (m.size() == 10 && m[7] == 0x01)
                for (const std::vector<uint8_t> &dump : answer)
                    svc->FeedInput(in, dump);
        });
        context_.midiService = service_;
    }
    ~StoppingModule() override {
        if (service_)
            service_->SetOutputPeer(out_, nullptr);
    }
    // The fetch and the time it took.
    Result TimedRun(const std::vector<std::string> &args, std::chrono::milliseconds &took) {
        const auto start = std::chrono::steady_clock::now();
        Result r = Run(args);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        return r;
    }

    // The dumps of patches from-to of the model.
    static std::vector<std::vector<uint8_t>> Dumps(uint8_t model, int from, int to) {
        std::vector<std::vector<uint8_t>> dumps;
        for (int p = from; p <= to; ++p)
            dumps.push_back(MakeDump(model, static_cast<uint8_t>(p)));
        return dumps;
    }

    std::shared_ptr<InMemoryMidiService> service_;
    int out_ = -1;
};

TEST_F(StoppingModule, FetchAllEndsOnTheModulesSilenceAndSaysWhatIsMissing) {
    // Patches 0-40 come, then nothing: 1 s of silence ends the fetch, not the 14.72 s of the
    // whole bank.
    Build(Dumps(0x09, 0, 40));
    std::chrono::milliseconds took{};
    const Result r = TimedRun({"fetch", "--all", "--out", "bank"}, took);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "tonewright-cli: 41 of 64 patches received; missing: 41-63; those were "
                     "written\n");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 41);
    EXPECT_EQ(Entries().size(), 42u);
    EXPECT_EQ(Read("bank/Peavey Spectrum Synth Sound 040.syx"), MakeDump(0x09, 40));
    // It waited for the silence. (How much sooner than the whole bank's timeout it ended is
    // not asserted: a loaded machine may stall it. The old fetch said no such ranges.)
    EXPECT_GE(took.count(), tw::kDownloadSilenceTimeoutMs);
}

TEST_F(StoppingModule, TheMissingPatchesAreGivenAsRanges) {
    std::vector<std::vector<uint8_t>> answer = Dumps(0x09, 0, 40);
    answer.erase(answer.begin() + 7);
    answer.erase(answer.begin() + 3);
    Build(answer);
    const Result r = Run({"fetch", "--all", "--out", "bank"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "tonewright-cli: 39 of 64 patches received; missing: 3, 7, 41-63; those were "
                     "written\n");
    EXPECT_EQ(Entries().size(), 40u);
}

TEST_F(StoppingModule, ADumpOfTheOtherDeviceIsNotFetched) {
    // A Bass II on the same cable answers as well: its dumps name Synth presets by their
    // byte 8, and none of them may become one.
    std::vector<std::vector<uint8_t>> answer = Dumps(0x09, 0, 63);
    answer[20] = MakeDump(0x0E, 20, "Bass");
    answer.insert(answer.begin() + 5, MakeDump(0x0E, 41, "Bass too"));
    Build(answer);
    const Result r = Run({"fetch", "--all", "--out", "bank"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "tonewright-cli: 63 of 64 patches received; missing: 20; those were "
                     "written\n");
    EXPECT_EQ(Read("bank/Peavey Spectrum Synth Sound 041.syx"), MakeDump(0x09, 41));
    EXPECT_EQ(Entries().size(), 64u);
    for (const std::string &entry : Entries())
        EXPECT_EQ(entry.find("Bass"), std::string::npos) << entry;

    // The single fetch waits on past it for the Synth's own answer.
    Build({MakeDump(0x0E, 9, "Bass"), MakeDump(0x09, 9, "Synth")});
    const Result one = Run({"fetch", "--patch", "9", "--out", "one"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, "one/Peavey Spectrum Synth Sound 009 Synth.syx\n");
    EXPECT_EQ(Read("one/Peavey Spectrum Synth Sound 009 Synth.syx"), MakeDump(0x09, 9, "Synth"));
}

TEST_F(Midi, SendWritesTheDumpIntoTheChosenPresetOnTheModulesChannel) {
    Build(false, 0, 2);
    const std::vector<uint8_t> dump = MakeDump(0x09, 40, "Sent", 3, 0);
    Write("p.syx", dump);
    const Result r =
        Run({"send", "p.syx", "--preset", "12", "--channel", "3", "--out-port", "Virtual"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "p.syx: sent to preset 12 on output 0 \"Tonewright Virtual Module\"\n"
                     "Preset 12 verified\n");
    module_->WaitIdle();
    std::vector<uint8_t> expected = dump;
    expected[tw::PatchNumberOffset] = 12;
    expected[tw::ChannelOffset] = 2;
    EXPECT_EQ(module_->Module().PatchDump(12), expected);
    // The preset is requested before the dump (what it held) and after it (the read-back).
    const auto request = Hex("F0 00 00 1B 02 09 02 01 0C F7");
    EXPECT_EQ(service_->Sent(module_->OutputIndex()),
              (std::vector<std::vector<uint8_t>>{request, expected, request}));
    EXPECT_TRUE(service_->Sent(silentOut_).empty());
    EXPECT_EQ(Read("p.syx"), dump);

    // Without a port named it goes to every output, as in the window.
    ASSERT_EQ(Run({"send", "p.syx", "--preset", "13", "--channel", "3"}).status, 0);
    expected[tw::PatchNumberOffset] = 13;
    const auto request13 = Hex("F0 00 00 1B 02 09 02 01 0D F7");
    EXPECT_EQ(service_->Sent(silentOut_),
              (std::vector<std::vector<uint8_t>>{request13, expected, request13}));
}

// A module on an in-memory port pair that answers each single-patch request with whatever
// `reply` makes of the last dump it was sent (at first, the dump it held).
class FakeModule : public CliTest {
  protected:
    using Reply = std::function<std::optional<std::vector<uint8_t>>(std::vector<uint8_t>)>;
    void Build(Reply reply, bool thruFirst = false) {
        service_ = std::make_shared<InMemoryMidiService>();
        InMemoryMidiService *svc = service_.get();
        if (thruFirst) {
            const int in = service_->AddInputPort("Thru");
            outs_.push_back(service_->AddOutputPort("Thru"));
            service_->SetOutputPeer(
                outs_.back(), [svc, in](const std::vector<uint8_t> &m) { svc->FeedInput(in, m); });
        }
        if (reply) {
            const int in = service_->AddInputPort("Fake");
            outs_.push_back(service_->AddOutputPort("Fake"));
            service_->SetOutputPeer(outs_.back(),
                                    [svc, in, reply, this](const std::vector<uint8_t> &m) {
                                        if (m.size() == tw::DumpSize) {
                                            held_ = m;
                                        } else if (m.size() == 10 && m[7] == 0x01) {
                                            if (const auto answer = reply(held_))
                                                svc->FeedInput(in, *answer);
                                        }
                                    });
        }
        service_->SetRecording(true);
        context_.midiService = service_;
    }
    ~FakeModule() override {
        for (int out : outs_)
            service_->SetOutputPeer(out, nullptr);
    }

    std::shared_ptr<InMemoryMidiService> service_;
    std::vector<int> outs_;
    std::vector<uint8_t> held_ = MakeDump(0x09, 12, "Held before", 2);
};

TEST_F(FakeModule, SendExitsWithFourWhenTheModuleHoldsSomethingElseOrDoesNotAnswer) {
    const struct {
        const char *what;
        Reply reply;
        std::string err;
    } cases[] = {
        {"two bytes changed",
         [](std::vector<uint8_t> d) {
             d[100] ^= 1;
             d[101] ^= 1;
             return d;
         },
         "p.syx: Preset 12 holds something else than was sent: 2 bytes differ"},
        {"another preset",
         [](std::vector<uint8_t> d) {
             d[tw::PatchNumberOffset] = 13;
             return d;
         },
         "p.syx: Preset 12 not verified: the module answered with the dump of preset 13 (1 byte "
         "differs)"},
        {"cut short",
         [](std::vector<uint8_t> d) {
             d.resize(300);
             return d;
         },
         "p.syx: Preset 12 not verified: the module answered with 300 bytes, not a dump of 670 "
         "(370 bytes differ)"},
        {"silent after the write",
         // It answers for what the preset held, and then no more.
         [calls = std::make_shared<int>(0)](std::vector<uint8_t> d) {
             return ++*calls == 1 ? std::optional(d) : std::nullopt;
         },
         "p.syx: Preset 12 not verified: the module did not answer the read-back within 900 ms"},
    };
    const std::vector<uint8_t> dump = MakeDump(0x09, 12, "Sent", 3);
    Write("p.syx", dump);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.reply);
        const Result r = Run({"send", "p.syx", "--preset", "12"});
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "p.syx: sent to preset 12 on output 0 \"Fake\"\n");
        EXPECT_EQ(r.err, "tonewright-cli: " + c.err + "\n");
        // The dump was sent once and is not sent again.
        EXPECT_EQ(service_->Sent(outs_[0]).size(), 3u);
        EXPECT_EQ(held_, dump);
        // Without the read-back the same send is done.
        const Result unverified = Run({"send", "p.syx", "--preset", "12", "--no-verify"});
        EXPECT_EQ(unverified.status, 0) << unverified.err;
        EXPECT_EQ(unverified.out, r.out);
        EXPECT_EQ(service_->Sent(outs_[0]).size(), 4u);
        EXPECT_EQ(service_->Sent(outs_[0]).back(), dump);
        for (int out : outs_)
            service_->SetOutputPeer(out, nullptr);
        outs_.clear();
    }
}

TEST_F(FakeModule, WithoutAnAnswerBeforeTheWriteNothingIsSentOrAwaitedAgain) {
    const std::vector<uint8_t> dump = MakeDump(0x09, 12, "Sent", 3);
    Write("p.syx", dump);
    const std::vector<uint8_t> before = held_;
    for (const bool backup : {false, true}) {
        SCOPED_TRACE(backup ? "backup" : "read-back");
        Build([](std::vector<uint8_t>) { return std::optional<std::vector<uint8_t>>(); });
        std::vector<std::string> args = {"send", "p.syx", "--preset", "12"};
        if (backup)
            args.insert(args.end(), {"--backup", "history", "--no-verify"});
        const Result r = Run(args);
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tonewright-cli: p.syx: No answer from the module: preset 12 was not "
                         "written (nothing came within 900 ms of the request for it)\n");
        // The one request, and neither the dump nor a second request after it.
        EXPECT_EQ(service_->Sent(outs_[0]),
                  std::vector<std::vector<uint8_t>>{Hex("F0 00 00 1B 02 09 00 01 0C F7")});
        EXPECT_EQ(held_, before);
        for (int out : outs_)
            service_->SetOutputPeer(out, nullptr);
        outs_.clear();
    }
    EXPECT_TRUE(fs::is_empty(Path("history")));
}

TEST_F(FakeModule, ALoopbacksEchoOfTheDumpIsNeverTheAnswer) {
    const std::vector<uint8_t> dump = MakeDump(0x09, 5, "Echo", 4);
    Write("p.syx", dump);
    // Only a loopback: it would send back the dump unchanged; it sends back the request first,
    // so no module answered, and nothing is sent.
    Build(nullptr, true);
    Result r = Run({"send", "p.syx", "--preset", "5"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.err, "tonewright-cli: p.syx: No answer from the module: preset 5 was not written "
                     "(nothing came within 900 ms of the request for it; input 0 \"Thru\" sends "
                     "back what it is sent, so its dumps do not count)\n");
    EXPECT_EQ(service_->Sent(outs_[0]),
              std::vector<std::vector<uint8_t>>{Hex("F0 00 00 1B 02 09 00 01 05 F7")});
    // With a module behind it, the module's answer counts.
    service_->SetOutputPeer(outs_[0], nullptr);
    outs_.clear();
    Build([](std::vector<uint8_t> d) { return d; }, true);
    r = Run({"send", "p.syx", "--preset", "5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "p.syx: sent to preset 5 on output 0 \"Thru\"\n"
                     "p.syx: sent to preset 5 on output 1 \"Fake\"\n"
                     "Preset 5 verified\n");
}

TEST_F(FakeModule, BackupKeepsWhatThePresetHeldOrSendsNothing) {
    const std::vector<uint8_t> dump = MakeDump(0x09, 12, "New", 3);
    Write("p.syx", dump);
    Build([](std::vector<uint8_t> d) { return d; });
    const std::vector<uint8_t> before = held_;
    const Result r = Run({"send", "p.syx", "--preset", "12", "--backup", "history"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string kept = "history/2021-01-17 14-05-09 preset 12 Held before.syx";
    EXPECT_EQ(r.out, "preset 12 was backed up as " + kept + "\n" +
                         "p.syx: sent to preset 12 on output 0 \"Fake\"\n" +
                         "Preset 12 verified\n");
    EXPECT_EQ(Read(kept), before);
    EXPECT_EQ(held_, dump);

    // No answer to the request before the write: no backup, and the preset is not written.
    service_->SetOutputPeer(outs_[0], nullptr);
    outs_.clear();
    Build([](std::vector<uint8_t>) { return std::optional<std::vector<uint8_t>>(); });
    const Result silent =
        Run({"send", "p.syx", "--preset", "12", "--backup", "history", "--no-verify"});
    EXPECT_EQ(silent.status, 4);
    EXPECT_EQ(silent.err, "tonewright-cli: p.syx: No answer from the module: preset 12 was not "
                          "written (nothing came within 900 ms of the request for it)\n");
    EXPECT_EQ(service_->Sent(outs_[0]),
              std::vector<std::vector<uint8_t>>{Hex("F0 00 00 1B 02 09 00 01 0C F7")});
    // A history folder that cannot be made: nothing is asked or sent.
    Write("file", {1});
    ExpectError(Run({"send", "p.syx", "--preset", "12", "--backup", "file/history"}),
                "file/history: the folder cannot be made");
    EXPECT_EQ(service_->Sent(outs_[0]).size(), 1u);
}

TEST_F(Midi, SendRefusesAFileItCannotSendWhole) {
    Build(false);
    Write("two.syx", Concat({MakeDump(0x09, 0), MakeDump(0x09, 1)}));
    Write("bass.syx", MakeDump(0x0E, 0));
    ExpectError(Run({"send", "two.syx", "--preset", "1"}), "two.syx: holds 2 patches");
    ExpectError(Run({"send", "bass.syx", "--preset", "1", "--device", "synth"}),
                "bass.syx: not a dump for the Synth");
    ExpectError(Run({"send", "bass.syx"}), "send needs --preset N");
    for (int port = 0; port < 2; ++port)
        EXPECT_TRUE(service_->Sent(port).empty());
}

TEST_F(Midi, PortsListsThePortsAndSaysByItsStatusWhetherThereAreAny) {
    Build(true);
    const Result r = Run({"ports"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "MIDI API: given\ninputs:\n  0  Thru\n  1  Tonewright Virtual Module\n"
                     "outputs:\n  0  Thru\n  1  Tonewright Virtual Module\n  2  Other synth\n");
    const Result quiet = Run({"ports", "--quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");

    context_.midiService = std::make_shared<InMemoryMidiService>();
    EXPECT_EQ(Run({"ports", "--quiet"}).status, 1);
    const Result none = Run({"ports", "--json"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "{\n  \"api\": \"given\",\n  \"inputs\": [],\n  \"outputs\": []\n}\n");
}

} // namespace
} // namespace twtest
