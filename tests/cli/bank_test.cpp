#include <SQLiteCpp/SQLiteCpp.h>

#include "clifixture.h"
// tonewright-module's virtual ports, where it is built.
#ifdef TONEWRIGHT_MODULE_PATH
#include "jackmodule.h"
#endif

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "collection/collection.h"
#include "emulator/virtualmodule.h"
#include "files/library.h"
#include "midi/inmemoryservice.h"
#include "synth/devices.h"

namespace twtest {
namespace {

using tw::AttachedVirtualModule;
using tw::InMemoryMidiService;
using Messages = std::vector<std::vector<uint8_t>>;

std::string IdOf(const std::vector<uint8_t> &dump) {
    return tw::SoundDigestText(tw::SoundFingerprint(dump)).substr(0, tw::kPatchIdLength);
}

std::vector<uint8_t> Request(uint8_t preset) {
    return {0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x01, preset, 0xF7};
}

// The collection of the test, with nine named Synth patches in it ("Other 1" ... "Other 9").
class Banks : public CliTest {
  protected:
    Banks() {
        std::vector<uint8_t> bytes;
        for (int i = 1; i <= 9; ++i) {
            others_.push_back(MakeDump(0x09, 0, "Other " + std::to_string(i), 40 + i));
            bytes.insert(bytes.end(), others_.back().begin(), others_.back().end());
        }
        Write("others.syx", bytes);
        EXPECT_EQ(Import("others.syx"), 0);
    }

    int Import(const std::string &file) {
        return Run({"collection", "import", file, "--collection", "collection.sqlite"}).status;
    }

    // A run of the command line on the test's collection.
    Result Bank(std::vector<std::string> args) {
        args.insert(args.begin(), "bank");
        args.insert(args.end(), {"--collection", "collection.sqlite"});
        return Run(args);
    }
    Result Ok(std::vector<std::string> args) {
        const Result r = Bank(std::move(args));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r;
    }

    // The slots of a bank as the collection keeps them, by a connection of its own.
    std::vector<int64_t> Slots(const std::string &name, int device = tw::DeviceSynth) {
        tw::CollectionOpen open = tw::Collection::Open(Path("collection.sqlite"));
        EXPECT_NE(open.collection, nullptr) << open.error;
        if (name == tw::kModuleBankName)
            return open.collection->ModuleBank(device).value.slots;
        return open.collection->LoadBank(open.collection->FindBank(name).value).value.slots;
    }
    int64_t KeyOf(const std::vector<uint8_t> &dump) {
        tw::CollectionOpen open = tw::Collection::Open(Path("collection.sqlite"));
        return open.collection->KeyOfId(IdOf(dump)).value;
    }

    std::vector<std::vector<uint8_t>> others_;
};

TEST_F(Banks, ABankIsMadeChangedShownAndExportedFromTheCommandLine) {
    EXPECT_EQ(Ok({"new", "Live"}).out, "Live (Synth): 0 of 64 slots filled, empty\n");
    EXPECT_EQ(Ok({"set", "Live", "3", IdOf(others_[0])}).out,
              "3\t" + IdOf(others_[0]) + "\tOther 1\tnot known\n");
    Ok({"set", "live", "7", IdOf(others_[1]).substr(0, 6)});
    Ok({"set", "Live", "8", IdOf(others_[2])});
    EXPECT_EQ(Ok({"move", "Live", "8", "3"}).out, "3\t" + IdOf(others_[2]) +
                                                      "\tOther 3\tnot known\n8\t" +
                                                      IdOf(others_[0]) + "\tOther 1\tnot known\n");
    EXPECT_EQ(Ok({"empty", "Live", "8"}).out, "Live (Synth): 2 of 64 slots filled\n");

    const Result shown = Ok({"show", "Live"});
    EXPECT_EQ(shown.out.substr(0, shown.out.find('\n')),
              "Live (Synth): 2 of 64 slots filled; the module's presets are not known yet");
    EXPECT_EQ(std::count(shown.out.begin(), shown.out.end(), '\n'), 65);
    EXPECT_NE(shown.out.find("\n0\t-\t(empty)\t\n"), std::string::npos);
    EXPECT_NE(shown.out.find("\n7\t" + IdOf(others_[1]) + "\tOther 2\tnot known\n"),
              std::string::npos);
    const Result json = Ok({"show", "Live", "--json"});
    EXPECT_NE(json.out.find("\"slot\": 3,\n      \"id\": \"" + IdOf(others_[2]) +
                            "\",\n      \"name\": \"Other 3\",\n      \"module\": \"not known\""),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"slot\": 4,\n      \"id\": null"), std::string::npos);

    // The export leaves the empty slots out and says which; each dump names its slot, so a
    // bank made from the file has them where they were.
    EXPECT_EQ(Ok({"export", "Live", "--out", "live.syx"}).out,
              "live.syx: 2 patches of Live (Synth) in slot order; empty, and left out: slots "
              "0-2, 4-6, 8-63\n");
    std::vector<uint8_t> three = others_[2], seven = others_[1];
    three[tw::PatchNumberOffset] = 3;
    seven[tw::PatchNumberOffset] = 7;
    EXPECT_EQ(Read("live.syx"), Concat({three, seven}));
    EXPECT_EQ(Ok({"new", "Back", "--from-file", "live.syx"}).out,
              "Back (Synth): 2 of 64 slots filled, from live.syx\n");
    EXPECT_EQ(Slots("Back"), Slots("Live"));
    EXPECT_EQ(Ok({"new", "Copy", "--from-bank", "LIVE"}).out,
              "Copy (Synth): 2 of 64 slots filled, a copy of Live (Synth)\n");
    EXPECT_EQ(Slots("Copy"), Slots("Live"));

    EXPECT_EQ(Ok({"list"}).out, "Back\tSynth\t2 of 64 slots filled\t2021-01-17 14:05:09\n"
                                "Copy\tSynth\t2 of 64 slots filled\t2021-01-17 14:05:09\n"
                                "Live\tSynth\t2 of 64 slots filled\t2021-01-17 14:05:09\n");
    EXPECT_EQ(Ok({"delete", "Copy"}).out,
              "Copy (Synth): deleted (its patches stay in the collection)\n");
    const std::string left = Ok({"list"}).out;
    EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), 2);
}

TEST_F(Banks, TheFilterFillsABankInNameOrderOrDrawnWithASeed) {
    EXPECT_EQ(Ok({"new", "Firsts", "--from-filter", "other"}).out,
              "Firsts (Synth): 9 of 64 slots filled, from the patches of the Synth that hold "
              "\"other\", the first in name order\n");
    const std::vector<int64_t> firsts = Slots("Firsts");
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(firsts[i], KeyOf(others_[i])) << i;
    const Result drawn = Ok({"new", "Drawn", "--from-filter", "other", "--random", "--seed", "5"});
    EXPECT_EQ(drawn.out, "Drawn (Synth): 9 of 64 slots filled, from the patches of the Synth that "
                         "hold \"other\", drawn at random (seed 5; --seed 5 draws them again)\n");
    Ok({"new", "Again", "--from-filter", "other", "--random", "--seed", "5"});
    EXPECT_EQ(Slots("Again"), Slots("Drawn"));
    EXPECT_NE(Slots("Drawn"), firsts);
    const std::vector<int64_t> drawnSlots = Slots("Drawn");
    EXPECT_EQ(std::set<int64_t>(drawnSlots.begin(), drawnSlots.end()),
              std::set<int64_t>(firsts.begin(), firsts.end()));
    // Nothing of the Bass II holds it.
    EXPECT_EQ(Ok({"new", "Bass", "--device", "bass2", "--from-filter", "other"}).out,
              "Bass (Bass II): 0 of 64 slots filled, from the patches of the Bass II that hold "
              "\"other\", the first in name order\n");
}

TEST_F(Banks, WrongUseIsOneLineAndChangesNothing) {
    Ok({"new", "Live"});
    Write("bass.syx", MakeDump(0x0E, 1, "Low"));
    ASSERT_EQ(Import("bass.syx"), 0);
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"new", "live"}, "there is a bank named \"live\" already"},
        {{"new", "The Module"}, "\"The module\" is the record of what the module holds"},
        {{"new", "X", "--from-bank", "Nowhere"}, "there is no bank named \"Nowhere\""},
        {{"new", "X", "--from-bank", "Live", "--from-filter", "a"}, "bank new takes one of"},
        {{"new", "X", "--seed", "3"}, "--random and --seed go with --from-filter"},
        {{"new", "X", "--from-filter", "a", "--seed", "3"}, "--seed goes with --random"},
        {{"new", "X", "--from-filter", "a", "--random", "--seed", "x"}, "--seed must be a number"},
        {{"new", "X", "--from-file", "missing.syx"}, "missing.syx: no such file"},
        {{"new", "X", "--from-file", "bass.syx", "--device", "synth"},
         "holds dumps of the Bass II, not of the Synth"},
        {{"new", "X", "--detect"}, "the MIDI options go with --from-module"},
        {{"set", "Live", "64", IdOf(others_[0])}, "a slot must be a number from 0 to 63"},
        {{"set", "Live", "1", "abcdef123456"}, "no patch with the ID abcdef123456"},
        {{"set", "Live", "1", IdOf(MakeDump(0x0E, 1))}, "a patch of the Bass II cannot go into"},
        {{"set", "The module", "1", IdOf(others_[0])},
         "\"The module\" is the record of what the module holds; change a bank of your own"},
        {{"send", "the module"}, "send a bank of your own"},
        {{"show", "Studio"}, "there is no bank named \"Studio\""},
        {{"export", "Live", "--out", "x.syx"}, "Live (Synth) is empty; nothing was written"},
        {{"rename", "Live"}, "bank has no subcommand \"rename\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ExpectError(Bank(c.args), c.error);
    }
    EXPECT_EQ(Ok({"list"}).out, "Live\tSynth\t0 of 64 slots filled\t2021-01-17 14:05:09\n");
    EXPECT_FALSE(fs::exists(Path("x.syx")));
}

// The virtual module on in-memory ports, beside an output that nothing answers on.
class BankSend : public Banks {
  protected:
    BankSend() {
        service_ = std::make_shared<InMemoryMidiService>();
        module_ = std::make_unique<AttachedVirtualModule>(service_, tw::VirtualModuleOptions{});
        service_->SetRecording(true);
        context_.midiService = service_;
    }

    // A bank of the module's 64 presets with nine of them the others, in kChanged.
    void MakeLive() {
        const Result made = Ok({"new", "Live", "--from-module"});
        EXPECT_EQ(made.out, "downloaded the module's presets: 64 of 64 patches received\n"
                            "Live (Synth): 64 of 64 slots filled, from the module's presets as "
                            "downloaded now\n");
        for (size_t i = 0; i < kChanged.size(); ++i)
            Ok({"set", "Live", std::to_string(kChanged[i]), IdOf(others_[i])});
        module_->WaitIdle();
        service_->ClearSent();
    }

    // What the module holds for a preset, as a dump of the collection would be sent there.
    std::vector<uint8_t> Sent(size_t other, int preset) const {
        std::vector<uint8_t> dump = others_[other];
        dump[tw::PatchNumberOffset] = static_cast<uint8_t>(preset);
        return dump;
    }

    static constexpr std::array<int, 9> kChanged = {2, 5, 6, 17, 30, 31, 44, 60, 63};
    std::shared_ptr<InMemoryMidiService> service_;
    std::unique_ptr<AttachedVirtualModule> module_;
};

TEST_F(BankSend, OnlyTheNineSlotsThatDifferAreWrittenEachAsAGuardedWrite) {
    MakeLive();
    // On a terminal the progress goes to the error stream, a line over the one before.
    context_.showProgress = true;
    const Result r = Bank({"send", "Live"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("\rPreset 2, 1 of 9, about 6 s left    \rPreset 5, 2 of 9, ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("\rPreset 63, 9 of 9, "), std::string::npos) << r.err;
    context_.showProgress = false;
    std::string expected =
        "the module's presets as of 2021-01-17 14:05:09: 64 of 64 presets known\n";
    for (size_t i = 0; i < kChanged.size(); ++i)
        expected += "Preset " + std::to_string(kChanged[i]) + " verified: \"Other " +
                    std::to_string(i + 1) + "\"\n";
    expected += "9 presets written, 9 verified, 55 already there\n";
    EXPECT_EQ(r.out, expected);
    // On the wire, the nine guarded writes and nothing else: no dump of a preset that stays.
    Messages wire;
    for (size_t i = 0; i < kChanged.size(); ++i) {
        const auto preset = static_cast<uint8_t>(kChanged[i]);
        wire.insert(wire.end(), {Request(preset), Sent(i, preset), Request(preset)});
    }
    EXPECT_EQ(service_->Sent(module_->OutputIndex()), wire);
    module_->WaitIdle();
    for (size_t i = 0; i < kChanged.size(); ++i)
        EXPECT_EQ(module_->Module().PatchDump(kChanged[i]), Sent(i, kChanged[i])) << i;
    EXPECT_EQ(Slots(tw::kModuleBankName), Slots("Live"));

    // Sent again, the bank is there already: nothing goes out.
    service_->ClearSent();
    EXPECT_EQ(Ok({"send", "Live"}).out.substr(r.out.find('\n') + 1),
              "0 presets written, 0 verified, 64 already there\n");
    EXPECT_TRUE(service_->Sent(module_->OutputIndex()).empty());
}

TEST_F(BankSend, WithoutARecordTheModuleIsDownloadedFirstAndEmptySlotsAreLeftAlone) {
    Ok({"new", "Short"});
    Ok({"set", "Short", "9", IdOf(others_[0])});
    Ok({"set", "Short", "10", IdOf(others_[1])});
    // The module holds preset 10's patch already; the record is not made yet.
    module_->Module().Process(Sent(1, 10));
    const Result r = Ok({"send", "Short", "--no-verify"});
    EXPECT_EQ(r.out, "downloaded the module's presets: 64 of 64 patches received\n"
                     "Preset 9 written: \"Other 1\"\n"
                     "1 preset written, 0 verified, 1 already there, 62 empty in the bank (left "
                     "as they are)\n");
    EXPECT_EQ(service_->Sent(module_->OutputIndex()),
              (Messages{{0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x01, 0x7F, 0xF7}, Sent(0, 9)}));
    module_->WaitIdle();
    EXPECT_EQ(module_->Module().PatchDump(9), Sent(0, 9));
    // Written without a read-back: the record does not know preset 9.
    EXPECT_EQ(Slots(tw::kModuleBankName)[9], tw::kEmptySlot);
    EXPECT_EQ(Slots(tw::kModuleBankName)[10], KeyOf(others_[1]));
}

// A module on an in-memory port pair that answers requests and stores dumps until it goes
// away after `answers` answers, and keeps something else than it is sent in the presets
// of `spoils`.
class GoingModule : public Banks {
  protected:
    GoingModule() {
        service_ = std::make_shared<InMemoryMidiService>();
        const int in = service_->AddInputPort("Module");
        out_ = service_->AddOutputPort("Module");
        for (int p = 0; p < 64; ++p)
            ram_.push_back(tw::GeneratedPatch(0, p));
        InMemoryMidiService *svc = service_.get();
        service_->SetOutputPeer(out_, [this, svc, in](const std::vector<uint8_t> &m) {
            if (m.size() == tw::DumpSize) {
                std::vector<uint8_t> kept = m;
                if (spoils_.count(m[tw::PatchNumberOffset]))
                    kept[200] ^= 1;
                ram_[m[tw::PatchNumberOffset]] = kept;
            } else if (m.size() == 10 && m[7] == 0x01 && answers_-- > 0) {
                if (m[8] == 0x7F)
                    for (const auto &dump : ram_)
                        svc->FeedInput(in, dump);
                else
                    svc->FeedInput(in, ram_[m[8]]);
            }
        });
        service_->SetRecording(true);
        context_.midiService = service_;
    }
    ~GoingModule() override { service_->SetOutputPeer(out_, nullptr); }

    std::shared_ptr<InMemoryMidiService> service_;
    int out_ = -1;
    std::vector<std::vector<uint8_t>> ram_;
    std::set<int> spoils_;
    int answers_ = 1000;
};

TEST_F(GoingModule, AFailedPresetIsNamedAndAModuleThatGoesAwayLeavesTheRecordTrue) {
    Ok({"new", "Live", "--from-module"});
    for (int i = 0; i < 4; ++i)
        Ok({"set", "Live", std::to_string(10 + i), IdOf(others_[static_cast<size_t>(i)])});
    const std::vector<int64_t> before = Slots(tw::kModuleBankName);
    // Preset 11 keeps something else; after the read-back of preset 12's write the module
    // answers no more.
    spoils_ = {11};
    answers_ = 6;
    const Result r = Bank({"send", "Live"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "the module's presets as of 2021-01-17 14:05:09: 64 of 64 presets known\n"
                     "Preset 10 verified: \"Other 1\"\n"
                     "Preset 12 verified: \"Other 3\"\n"
                     "3 presets written, 2 verified, 60 already there; not verified: preset 11; "
                     "not written: preset 13 (no answer from the module)\n");
    EXPECT_EQ(r.err,
              "tonewright-cli: Preset 11 holds something else than was sent: 1 byte differs\n"
              "tonewright-cli: No answer from the module: preset 13 was not written\n");
    // Preset 13 was asked for and got no answer: nothing more was sent.
    EXPECT_EQ(service_->Sent(out_).back(), Request(13));
    const std::vector<int64_t> record = Slots(tw::kModuleBankName);
    EXPECT_EQ(record[10], KeyOf(others_[0]));
    EXPECT_EQ(record[11], KeyOf(ram_[11]));
    EXPECT_NE(record[11], KeyOf(others_[1]));
    EXPECT_EQ(record[12], KeyOf(others_[2]));
    EXPECT_EQ(record[13], before[13]);
    for (int p : {0, 9, 14, 63})
        EXPECT_EQ(record[static_cast<size_t>(p)], before[static_cast<size_t>(p)]) << p;

    // The read-back of a write gets no answer: that preset is not known.
    answers_ = 1;
    const Result cut = Bank({"send", "Live"});
    EXPECT_EQ(cut.status, 4);
    EXPECT_EQ(cut.out.substr(cut.out.find('\n') + 1),
              "1 preset written, 0 verified, 62 already there; not verified: preset 11; not "
              "written: preset 13 (no answer from the module)\n");
    EXPECT_EQ(Slots(tw::kModuleBankName)[11], tw::kEmptySlot);
}

// ---- Through JACK, with tonewright-module on the other side ------------------------------
#ifdef TONEWRIGHT_MODULE_PATH

class BanksOverJack : public Banks {
  protected:
    BanksOverJack() : port_(JackPortName("twbank")) {}

    // A bank command to the module program's ports.
    Result ToModule(std::vector<std::string> args) {
        args.insert(args.end(), {"--midi-api", "jack", "--in", port_, "--out-port", port_});
        return Bank(args);
    }

    // The module's record as the module program holds it at its start, without a download.
    void RecordModuleAtStart() {
        std::vector<std::vector<uint8_t>> presets;
        for (int p = 0; p < 64; ++p)
            presets.push_back(tw::GeneratedPatch(0, p));
        tw::CollectionOpen open = tw::Collection::Open(Path("collection.sqlite"));
        ASSERT_NE(open.collection, nullptr);
        ASSERT_TRUE(
            open.collection->RecordModuleDownload(tw::DeviceSynth, presets, {2021, 1, 17}).ok());
    }

    std::string port_;
    tw::testing::ModuleProcess module_;
};

TEST_F(BanksOverJack, SendWritesWhatDiffersIntoTheModuleProgram) {
    ASSERT_TRUE(StartOnJack(module_, port_));
    const Result made = Retried([&] {
        Bank({"delete", "Live"});
        return ToModule({"new", "Live", "--from-module"});
    });
    ASSERT_EQ(made.status, 0) << made.err;
    for (size_t i = 0; i < 3; ++i)
        Ok({"set", "Live", std::to_string(10 * (i + 1)), IdOf(others_[i])});
    // A write whose message was lost ends with status 4; the next send writes what is left.
    const Result sent = Retried([&] { return ToModule({"send", "Live"}); });
    ASSERT_EQ(sent.status, 0) << sent.err;
    EXPECT_EQ(Slots(tw::kModuleBankName), Slots("Live"));
    EXPECT_EQ(ToModule({"send", "Live"}).out.substr(sent.out.find('\n') + 1),
              "0 presets written, 0 verified, 64 already there\n");
    // The module program holds them: a download into a new bank finds the same slots.
    const Result again = Retried([&] {
        Bank({"delete", "Fetched"});
        return ToModule({"new", "Fetched", "--from-module", "--download"});
    });
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Slots("Fetched"), Slots("Live"));
}

TEST_F(BanksOverJack, AModuleKilledDuringTheSendLeavesTheRecordTrueToWhatWasVerified) {
    // At cable speed each write takes 650 ms, so the module is gone in the middle of one.
    ASSERT_TRUE(StartOnJack(module_, port_, {"--cable-speed"}));
    RecordModuleAtStart();
    const std::vector<int64_t> before = Slots(tw::kModuleBankName);
    Ok({"new", "Live", "--from-bank", "The module"});
    const std::vector<int> changed = {4, 8, 15, 16, 23, 42, 50, 60, 63};
    for (size_t i = 0; i < changed.size(); ++i)
        Ok({"set", "Live", std::to_string(changed[i]), IdOf(others_[i])});
    const std::vector<int64_t> bank = Slots("Live");

    Result sent{-1, "", ""};
    std::atomic<bool> sendEnded{false};
    std::thread send([&] {
        sent = ToModule({"send", "Live"});
        sendEnded = true;
    });
    // The module goes away once the second write is under way: the record does not know
    // preset 8 from just before its dump goes out until its read-back.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A reader of its own, which takes no lock from the send.
    SQLite::Database reader(Path("collection.sqlite").string(), SQLite::OPEN_READONLY);
    SQLite::Statement second(reader, "SELECT count(*) FROM bank_slots JOIN banks ON id = bank"
                                     " WHERE module = 1 AND device = 0 AND slot = 8");
    const auto secondUnderWay = [&] {
        second.reset();
        return second.executeStep() && second.getColumn(0).getInt() == 0;
    };
    while (std::chrono::steady_clock::now() < end && !sendEnded && !secondUnderWay())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    module_.Stop(SIGKILL);
    send.join();

    EXPECT_EQ(sent.status, 4) << sent.out << sent.err;
    const std::vector<int64_t> record = Slots(tw::kModuleBankName);
    int notKnown = 0;
    for (int slot = 0; slot < 64; ++slot) {
        const size_t s = static_cast<size_t>(slot);
        const bool verified =
            sent.out.find("Preset " + std::to_string(slot) + " verified") != std::string::npos;
        if (verified)
            EXPECT_EQ(record[s], bank[s]) << slot;
        else if (record[s] == tw::kEmptySlot)
            ++notKnown;
        else
            EXPECT_EQ(record[s], before[s]) << slot;
    }
    // Only the write under way when the module went is not known.
    EXPECT_LE(notKnown, 1);
}
#endif

} // namespace
} // namespace twtest
