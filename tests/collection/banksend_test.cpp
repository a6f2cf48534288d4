#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <set>

#include "bankfixture.h"
#include "collection/banksend.h"
#include "synth/readback.h"

namespace {

using namespace twtest;
using tw::kEmptySlot;
using Dump = std::vector<uint8_t>;

// The module as a bank send meets it: 64 presets that answer a request and take a dump, until
// it goes away (after `answers` answers), and presets that keep something else than they are
// sent.
struct ModuleModel {
    std::vector<Dump> ram;
    int answers = 1000;
    std::set<int> spoils;

    std::optional<Dump> Answer(int preset) {
        if (answers-- <= 0)
            return std::nullopt;
        return ram[static_cast<size_t>(preset)];
    }
    void Receive(Dump dump) {
        const int preset = dump[tw::PatchNumberOffset];
        if (spoils.count(preset))
            dump[100] ^= 1;
        ram[static_cast<size_t>(preset)] = dump;
    }
};

class BankSendTest : public BankTest {
  protected:
    // 64 patches on the module, recorded as downloaded; a bank of the same but in 9 slots,
    // which hold 9 other patches.
    void SetUp() override {
        const std::vector<Dump> held = Store(64, "Held");
        for (int p = 0; p < 64; ++p) {
            Dump dump = held[static_cast<size_t>(p)];
            dump[tw::PatchNumberOffset] = static_cast<uint8_t>(p);
            module_.ram.push_back(dump);
        }
        ASSERT_TRUE(Db().RecordModuleDownload(tw::DeviceSynth, module_.ram, {2024, 3, 1}).ok());
        others_ = Store(9, "Other", kSynth, 500);
        std::vector<int64_t> slots = Module().slots;
        for (size_t i = 0; i < kChanged.size(); ++i)
            slots[static_cast<size_t>(kChanged[i])] = KeyOf(others_[i]);
        bank_ = Load(Create("Live", slots));
    }

    // Drives the send as a caller does; the progress texts shown, one a step.
    std::vector<std::string> Drive(tw::TBankSend &send, bool verify = true) {
        std::vector<std::string> texts;
        while (!send.Done()) {
            texts.push_back(send.ProgressText());
            const int preset = send.Preset();
            std::optional<Dump> held;
            if (verify) {
                held = module_.Answer(preset);
                if (!held) {
                    send.NoAnswer();
                    continue;
                }
            }
            if (!send.ReadyToWrite(held))
                continue;
            // What the record says while the dump is on its way.
            EXPECT_EQ(Module().slots[static_cast<size_t>(preset)], kEmptySlot) << preset;
            module_.Receive(send.Dump());
            if (!verify) {
                send.Written(std::nullopt, std::nullopt);
                continue;
            }
            const std::optional<Dump> answer = module_.Answer(preset);
            send.Written(answer ? tw::CompareReadBack(preset, send.Dump(), *answer)
                                : tw::NoReadBackAnswer(preset),
                         answer);
        }
        return texts;
    }

    static constexpr std::array<int, 9> kChanged = {3, 12, 13, 20, 31, 40, 41, 50, 63};
    ModuleModel module_;
    std::vector<Dump> others_;
    tw::Bank bank_;
};

TEST_F(BankSendTest, OnlyTheSlotsThatDifferBySoundAreWrittenInSlotOrder) {
    tw::Bank record = Module();
    // A preset not known differs; an empty slot is left as it is; the same sound under another
    // name is the same patch.
    record.slots[5] = kEmptySlot;
    tw::Bank bank = bank_;
    bank.slots[6] = kEmptySlot;
    Import({Write("renamed.syx", MakeDump(kSynth, 8, "Another name"))});
    EXPECT_EQ(KeyOf(MakeDump(kSynth, 8, "Another name")), bank.slots[7]);
    const tw::BankComparison c = tw::CompareWithModule(bank, record);
    EXPECT_EQ(c.differing, (std::vector<int>{3, 5, 12, 13, 20, 31, 40, 41, 50, 63}));
    EXPECT_EQ(c.alreadyThere, 53);
    EXPECT_EQ(c.empty, 1);
    // The record of the other device holds nothing of this bank.
    EXPECT_EQ(tw::CompareWithModule(bank, Module(tw::DeviceBass2)).differing.size(), 63u);
}

TEST_F(BankSendTest, AVerifiedSendLeavesTheModuleAndItsRecordHoldingTheBank) {
    tw::BankSendOptions options;
    options.channel = 4;
    auto now = std::chrono::steady_clock::time_point{};
    options.clock = [&now] { return now; };
    tw::TBankSend send(Db(), bank_, Module(), options);
    EXPECT_EQ(send.Preset(), 3);
    EXPECT_EQ(send.Dump()[tw::PatchNumberOffset], 3);
    EXPECT_EQ(send.Dump()[tw::ChannelOffset], 4);
    EXPECT_EQ(tw::DecodePatchName(send.Dump()), "Other 500");
    // Before the first write each is taken at its wire time (2030 bytes, 650 ms).
    EXPECT_EQ(send.ProgressText(), "Preset 3, 1 of 9, about 6 s left");
    std::vector<std::string> texts;
    while (!send.Done()) {
        texts.push_back(send.ProgressText());
        const int preset = send.Preset();
        ASSERT_TRUE(send.ReadyToWrite(module_.Answer(preset)));
        module_.Receive(send.Dump());
        now += std::chrono::seconds(1);
        const Dump answer = *module_.Answer(preset);
        send.Written(tw::CompareReadBack(preset, send.Dump(), answer), answer);
    }
    EXPECT_EQ(texts[2], "Preset 13, 3 of 9, about 7 s left");
    EXPECT_EQ(texts[8], "Preset 63, 9 of 9, about 1 s left");
    EXPECT_EQ(send.ProgressText(), "");
    EXPECT_TRUE(send.Succeeded());
    EXPECT_EQ(send.EndText(), "9 presets written, 9 verified, 55 already there");
    EXPECT_TRUE(send.Problems().empty());
    EXPECT_EQ(Module().slots, bank_.slots);
    // What the presets held before is kept in the collection, seen in the module.
    const tw::CollectionPatch old = Db().Patches({KeyOf(module_.ram[0])}).value.at(0);
    EXPECT_EQ(old.name, "Held 001");
    EXPECT_TRUE(tw::CompareWithModule(bank_, Module()).differing.empty());
}

TEST_F(BankSendTest, APresetThatHoldsThePatchAlreadyIsNotWrittenAgain) {
    // The record is older than what the module holds: preset 12 has the bank's patch.
    Dump there = others_[1];
    there[tw::PatchNumberOffset] = 12;
    module_.ram[12] = there;
    tw::TBankSend send(Db(), bank_, Module());
    Drive(send);
    EXPECT_EQ(send.EndText(), "8 presets written, 8 verified, 56 already there");
    EXPECT_TRUE(send.Succeeded());
    EXPECT_EQ(Module().slots, bank_.slots);
}

TEST_F(BankSendTest, AFailedPresetIsNamedAndTheRecordKeepsWhatTheModuleAnswered) {
    module_.spoils = {13, 40};
    tw::TBankSend send(Db(), bank_, Module());
    Drive(send);
    EXPECT_FALSE(send.Succeeded());
    EXPECT_EQ(send.EndText(),
              "9 presets written, 7 verified, 55 already there; not verified: presets 13, 40");
    EXPECT_EQ(send.Problems(),
              (std::vector<std::string>{"Preset 13 holds something else than was sent: 1 byte "
                                        "differs",
                                        "Preset 40 holds something else than was sent: 1 byte "
                                        "differs"}));
    const tw::Bank record = Module();
    EXPECT_EQ(record.slots[13], KeyOf(module_.ram[13]));
    EXPECT_NE(record.slots[13], bank_.slots[13]);
    EXPECT_EQ(tw::CompareWithModule(bank_, record).differing, (std::vector<int>{13, 40}));
}

TEST_F(BankSendTest, AModuleThatGoesAwayLeavesTheRecordTrueToWhatWasVerified) {
    const std::vector<Dump> original = module_.ram;
    const struct {
        const char *what;
        int answers;
        std::vector<int> verified;
        int unknown;
        std::string end;
    } cases[] = {
        // Two writes of two answers each, then the fetch before the third gets none.
        {"before a write",
         4,
         {3, 12},
         -1,
         "2 presets written, 2 verified, 55 already there; not written: presets 13, 20, 31, "
         "40-41, 50, 63 (no answer from the module)"},
        // The third dump went out, and its read-back got no answer.
        {"after a dump",
         5,
         {3, 12},
         13,
         "3 presets written, 2 verified, 55 already there; not verified: preset 13; not "
         "written: presets 20, 31, 40-41, 50, 63 (no answer from the module)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Db().RecordModuleDownload(tw::DeviceSynth, original, {2024, 3, 1}).ok());
        module_.answers = c.answers;
        tw::TBankSend send(Db(), bank_, Module());
        Drive(send);
        EXPECT_EQ(send.EndText(), c.end);
        EXPECT_FALSE(send.Succeeded());
        const tw::Bank record = Module();
        for (int slot = 0; slot < tw::kBankSlots; ++slot) {
            const size_t s = static_cast<size_t>(slot);
            if (std::count(c.verified.begin(), c.verified.end(), slot))
                EXPECT_EQ(record.slots[s], bank_.slots[s]) << slot;
            else if (slot == c.unknown)
                EXPECT_EQ(record.slots[s], kEmptySlot) << slot;
            else
                EXPECT_EQ(record.slots[s], KeyOf(module_.ram[s])) << slot;
        }
        module_.ram = original;
    }
}

TEST_F(BankSendTest, WithoutAReadBackOrCancelledNothingUnverifiedIsRecorded) {
    const std::vector<Dump> original = module_.ram;
    tw::BankSendOptions options;
    options.verify = false;
    tw::TBankSend unverified(Db(), bank_, Module(), options);
    EXPECT_EQ(unverified.ProgressText(), "Preset 3, 1 of 9, about 2 s left");
    Drive(unverified, false);
    EXPECT_EQ(unverified.EndText(), "9 presets written, 0 verified, 55 already there");
    EXPECT_TRUE(unverified.Succeeded());
    // Written, but not seen: the record does not know them, and the next send writes them.
    EXPECT_EQ(tw::CompareWithModule(bank_, Module()).differing,
              std::vector<int>(kChanged.begin(), kChanged.end()));
    EXPECT_EQ(Module().Filled(), 55);

    // The module holds the bank now, but its record does not know it: the fetch before the
    // first write finds it there.
    tw::TBankSend cancelled(Db(), bank_, Module());
    EXPECT_FALSE(cancelled.ReadyToWrite(module_.Answer(3)));
    EXPECT_EQ(Module().slots[3], bank_.slots[3]);
    EXPECT_EQ(cancelled.Preset(), 12);
    ASSERT_TRUE(cancelled.ReadyToWrite(original[12]));
    cancelled.Cancel();
    EXPECT_TRUE(cancelled.Done());
    EXPECT_EQ(cancelled.EndText(), "0 presets written, 0 verified, 56 already there; not "
                                   "written: presets 12-13, 20, 31, 40-41, 50, 63 (cancelled)");
    EXPECT_EQ(Module().slots[12], kEmptySlot);
}

TEST_F(BankSendTest, APatchThatCannotBeReadSendsNothing) {
    tw::Bank bank = bank_;
    bank.slots[20] = 99999;
    tw::TBankSend send(Db(), bank, Module());
    EXPECT_TRUE(send.Done());
    EXPECT_EQ(send.Error(), "no such patch in the collection");
    EXPECT_EQ(send.EndText(), "0 presets written, 0 verified, 55 already there; not written: "
                              "presets 3, 12-13, 20, 31, 40-41, 50, 63 (the collection failed)");
    EXPECT_FALSE(send.ReadyToWrite(module_.Answer(3)));
}

} // namespace
