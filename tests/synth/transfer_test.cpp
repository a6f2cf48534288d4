#include "synth/transfer.h"

#include <gtest/gtest.h>

#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synthfixtures.h"

namespace tw {
namespace {

using testing::Bytes;
using testing::MakeDump;

// The requests the program sends, as an interface that merges its input into its output
// sends them back.
const std::vector<uint8_t> kEchoSingle = Bytes("F0 00 00 1B 02 09 00 01 05 F7");
const std::vector<uint8_t> kEchoAll = Bytes("F0 00 00 1B 02 09 00 01 7F F7");
const std::vector<uint8_t> kEchoEditBuffer = Bytes("F0 00 00 1B 02 09 00 10 F7");
// Shorter than a dump header: byte 8 does not exist.
const std::vector<uint8_t> kShortDump = Bytes("F0 00 00 1B 02 09 00 00");

std::vector<uint8_t> Cut(std::vector<uint8_t> dump, size_t size) {
    dump.resize(size);
    return dump;
}

std::vector<uint8_t> WithLast(std::vector<uint8_t> dump, uint8_t last) {
    dump.back() = last;
    return dump;
}

TEST(PatchDumpShape, HeaderCommandAndLength) {
    EXPECT_TRUE(IsPatchDumpMessage(MakeDump(0x09, 5)));
    EXPECT_TRUE(IsPatchDumpMessage(MakeDump(0x0E, 5))); // the family is not examined
    EXPECT_TRUE(IsPatchDumpMessage(Bytes("F0 00 00 1B 02 09 00 00 05")));
    EXPECT_FALSE(IsPatchDumpMessage(kShortDump));
    EXPECT_FALSE(IsPatchDumpMessage({}));
    EXPECT_FALSE(IsPatchDumpMessage(kEchoSingle));
    EXPECT_FALSE(IsPatchDumpMessage(kEchoEditBuffer));
    EXPECT_FALSE(IsPatchDumpMessage(Bytes("F0 00 00 1C 02 09 00 00 05 F7"))); // other maker
    EXPECT_FALSE(IsPatchDumpMessage(Bytes("F1 00 00 1B 02 09 00 00 05 F7")));
}

struct Case {
    const char *what;
    uint8_t expected;
    bool detecting;
    std::vector<uint8_t> message;
    SysExAction action;
    uint8_t next;
    int patchNr;
    bool logLine;
    int completion;
    int selectNode;
};

class Classify : public ::testing::TestWithParam<Case> {};

TEST_P(Classify, Decision) {
    const Case &c = GetParam();
    const SysExDecision d = ClassifySysEx(c.expected, c.detecting, c.message);
    EXPECT_EQ(d.Action, c.action);
    EXPECT_EQ(d.NextExpected, c.next);
    EXPECT_EQ(d.PatchNr, c.patchNr);
    EXPECT_EQ(d.LogLine, c.logLine);
    EXPECT_EQ(d.CompletionKind, c.completion);
    EXPECT_EQ(d.SelectNode, c.selectNode);
}

using A = SysExAction;
INSTANTIATE_TEST_SUITE_P(
    States, Classify,
    ::testing::Values(
        // Download of all RAM patches: the slot is byte 8, only 63 completes it, the tree's
        // selection follows the dump stored, the last one included.
        Case{"bank_first", 2, false, MakeDump(0x09, 0), A::StoreBankDump, 2, 0, false, 0, 0},
        Case{"bank_middle", 2, false, MakeDump(0x09, 17), A::StoreBankDump, 2, 17, false, 0, 17},
        Case{"bank_62", 2, false, MakeDump(0x09, 62), A::StoreBankDump, 2, 62, false, 0, 62},
        Case{"bank_last", 2, false, MakeDump(0x09, 63), A::StoreBankDump, 2, 63, false, 2, 63},
        Case{"bank_rom_number", 2, false, MakeDump(0x09, 64), A::DropBankDump, 2, 64, true, 0, -1},
        Case{"bank_127", 2, false, MakeDump(0x09, 0x7F), A::DropBankDump, 2, 127, true, 0, -1},
        Case{"bank_echo", 2, false, kEchoAll, A::NotADump, 2, -1, true, 0, -1},
        Case{"bank_short", 2, false, kShortDump, A::NotADump, 2, -1, true, 0, -1},
        // A dump cut off half-way (or missing its F7) is no patch: no slot gets the piece.
        Case{"bank_cut_off", 2, false, Cut(MakeDump(0x09, 20), 335), A::NotADump, 2, -1, true, 0,
             -1},
        Case{"bank_no_f7", 2, false, WithLast(MakeDump(0x09, 20), 0x00), A::NotADump, 2, -1, true,
             0, -1},
        Case{"single_cut_off", 3, false, Cut(MakeDump(0x09, 40), 669), A::NotADump, 3, -1, true, 0,
             -1},
        // Single patch: kept whatever byte 8 says; the echo leaves the wait going.
        Case{"single", 3, false, MakeDump(0x09, 40), A::KeepSinglePatch, 3, -1, false, 3, -1},
        Case{"single_echo", 3, false, kEchoSingle, A::NotADump, 3, -1, true, 0, -1},
        Case{"single_short", 3, false, kShortDump, A::NotADump, 3, -1, true, 0, -1},
        // Edit buffer: its answer is a dump as well.
        Case{"edit_buffer", 4, false, MakeDump(0x09, 3), A::AppendEditBuffer, 4, -1, false, 4, -1},
        Case{"edit_buffer_echo", 4, false, kEchoEditBuffer, A::NotADump, 4, -1, true, 0, -1},
        // Nothing awaited: whatever comes is unexpected, dumps included.
        Case{"none_dump", 0, false, MakeDump(0x09, 1), A::Unexpected, 1, -1, true, 0, -1},
        Case{"unexpected_again", 1, false, MakeDump(0x09, 1), A::Unexpected, 1, -1, true, 0, -1},
        Case{"after_store", 5, false, kEchoSingle, A::Unexpected, 1, -1, true, 0, -1},
        Case{"none_short", 0, false, kShortDump, A::Unexpected, 1, -1, true, 0, -1},
        Case{"unknown_state", 9, false, MakeDump(0x09, 1), A::Unexpected, 1, -1, true, 0, -1},
        // Port detection: byte 8 of the answer names the output; the echoed probe is no answer.
        Case{"probe_answer", 3, true, MakeDump(0x09, 1), A::ProbeAnswer, 0, 1, false, 0, -1},
        Case{"probe_echo", 3, true, kEchoSingle, A::NotADump, 3, -1, true, 0, -1},
        Case{"probe_short", 3, true, kShortDump, A::NotADump, 3, -1, true, 0, -1},
        Case{"probe_other_state", 2, true, MakeDump(0x09, 1), A::ProbeIgnored, 2, -1, false, 0,
             -1}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.what); });

// The download's timeout counts from its last dump: every dump it brings, its last one
// excepted (that ends it), starts the silence anew; an echoed request is no dump.
TEST(DownloadSilence, EveryDumpButTheLastRestartsTheTimeout) {
    EXPECT_EQ(ClassifySysEx(2, false, MakeDump(0x09, 0)).RestartTimeoutMs,
              kDownloadSilenceTimeoutMs);
    EXPECT_EQ(ClassifySysEx(2, false, MakeDump(0x09, 62)).RestartTimeoutMs,
              kDownloadSilenceTimeoutMs);
    EXPECT_EQ(ClassifySysEx(2, false, MakeDump(0x09, 64)).RestartTimeoutMs,
              kDownloadSilenceTimeoutMs);
    EXPECT_EQ(ClassifySysEx(2, false, MakeDump(0x09, 63)).RestartTimeoutMs, 0);
    EXPECT_EQ(ClassifySysEx(2, false, kEchoAll).RestartTimeoutMs, 0);
    EXPECT_EQ(ClassifySysEx(3, false, MakeDump(0x09, 5)).RestartTimeoutMs, 0);
    EXPECT_EQ(ClassifySysEx(0, false, MakeDump(0x09, 5)).RestartTimeoutMs, 0);
    EXPECT_EQ(kDownloadSilenceTimeoutMs, 1000);
    EXPECT_EQ(kDownloadAllTimeoutMs, 14720);
}

TEST(OwedAnswers, WhatARunOutTransferStillWaitedFor) {
    TOwedAnswers single;
    single.TimedOut(SYSEX_msg_SINGLE_PATCH, false, 5, 2);
    EXPECT_TRUE(single.IsOwed(5));
    EXPECT_FALSE(single.IsOwed(0));

    TOwedAnswers probe;
    probe.TimedOut(SYSEX_msg_SINGLE_PATCH, true, -1, 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(probe.IsOwed(n)) << n;
    EXPECT_FALSE(probe.IsOwed(3));

    // The download owes the dumps that did not come; a new download starts its count afresh.
    TOwedAnswers download;
    download.DownloadStarted();
    for (uint8_t n = 0; n < 10; ++n)
        download.Received(MakeDump(0x09, n));
    download.TimedOut(SYSEX_msg_ALL_RAM_PATCHES, false, -1, 1);
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(download.IsOwed(n), n >= 10) << n;
    download.DownloadStarted();
    download.Received(MakeDump(0x09, 20));
    download.TimedOut(SYSEX_msg_ALL_RAM_PATCHES, false, -1, 1);
    EXPECT_TRUE(download.IsOwed(5));
    EXPECT_FALSE(download.IsOwed(20));

    // Nothing else awaits an answer that could be misfiled.
    TOwedAnswers other;
    for (uint8_t state : {SYSEX_msg_NONE, SYSEX_msg_UNKNOWN_UNEXPECTED, SYSEX_msg_EDIT_BUFFER,
                          SYSEX_msg_SAVE_EDIT_BUFFER})
        other.TimedOut(state, false, 7, 2);
    other.Add(-1);
    other.Add(300);
    for (int n = 0; n < 256; ++n)
        EXPECT_FALSE(other.IsOwed(n)) << n;
}

TEST(OwedAnswers, ALateAnswerIsKnownByItsNumberAndPaysWhatWasOwed) {
    TOwedAnswers owed;
    owed.Add(5);
    EXPECT_TRUE(owed.IsLateAnswer(MakeDump(0x09, 5), 8));
    EXPECT_FALSE(owed.IsLateAnswer(MakeDump(0x09, 5), 5)) << "it answers the request made now";
    EXPECT_FALSE(owed.IsLateAnswer(MakeDump(0x09, 9), 8)) << "nothing owed names 9";
    EXPECT_FALSE(owed.IsLateAnswer(kEchoSingle, 8)) << "no dump";
    owed.Received(kEchoSingle); // the echo of a request for 5 pays nothing
    EXPECT_TRUE(owed.IsOwed(5));
    owed.Received(MakeDump(0x09, 5));
    EXPECT_FALSE(owed.IsOwed(5));
    EXPECT_FALSE(owed.IsLateAnswer(MakeDump(0x09, 5), 8));
}

TEST(OwedAnswers, TheReceiptDropsALateSingleAnswerAndWaitsOn) {
    TOwedAnswers owed;
    owed.Add(5);
    SysExContext context;
    context.RequestedPatchNr = 8;
    context.Owed = &owed;
    const SysExDecision late = ClassifySysEx(3, false, MakeDump(0x09, 5), context);
    EXPECT_EQ(late.Action, SysExAction::LateSinglePatch);
    EXPECT_EQ(late.NextExpected, SYSEX_msg_SINGLE_PATCH);
    EXPECT_EQ(late.PatchNr, 5);
    EXPECT_TRUE(late.LogLine);
    EXPECT_EQ(late.CompletionKind, 0);
    // The answer of the request made now, and a reply whose byte 8 names no owed patch, are
    // kept as the patch asked for.
    EXPECT_EQ(ClassifySysEx(3, false, MakeDump(0x09, 8), context).Action,
              SysExAction::KeepSinglePatch);
    EXPECT_EQ(ClassifySysEx(3, false, MakeDump(0x09, 40), context).Action,
              SysExAction::KeepSinglePatch);
    context.RequestedPatchNr = 5;
    EXPECT_EQ(ClassifySysEx(3, false, MakeDump(0x09, 5), context).Action,
              SysExAction::KeepSinglePatch);
    // Only single replies are checked: the download stores by byte 8 anyway.
    EXPECT_EQ(ClassifySysEx(2, false, MakeDump(0x09, 5), context).Action,
              SysExAction::StoreBankDump);
    const std::string line = LateAnswerLogLine(5);
    EXPECT_NE(line.find("late answer for patch 5"), std::string::npos) << line;
}

// After a Cancel the module goes on sending its bank: each dump the download still owes fills
// its slot while that is empty, and stops being owed once it has come, once its patch is asked
// for on its own (a write may follow) or once the module has fallen silent.
TEST(CancelledDownload, ItsLateDumpsFillTheirEmptySlotsOnly) {
    TSysExMemory store(64);
    TOwedAnswers owed;
    owed.DownloadStarted();
    for (uint8_t n = 0; n < 13; ++n) {
        owed.Received(MakeDump(0x09, n));
        store.FillSlotByPatchNumber(MakeDump(0x09, n));
    }
    owed.DownloadCancelled();
    EXPECT_TRUE(owed.CancelledBankOwes());
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(owed.OwedByCancelledBank(n), n >= 13) << n;
    store.FillSlot(30, MakeDump(0x09, 30, 5)); // loaded from a file meanwhile
    owed.Requested(40);                        // asked for on its own

    SysExContext context;
    context.FamilyID = "0209";
    context.Owed = &owed;
    context.Store = &store;
    for (uint8_t state : {SYSEX_msg_NONE, SYSEX_msg_UNKNOWN_UNEXPECTED}) {
        const SysExDecision late = ClassifySysEx(state, false, MakeDump(0x09, 13), context);
        EXPECT_EQ(late.Action, SysExAction::StoreLateBankDump);
        EXPECT_EQ(late.PatchNr, 13);
        EXPECT_EQ(late.NextExpected, state) << "nothing awaited, nothing unexpected";
        EXPECT_EQ(late.SelectNode, -1) << "a move of the tree would select a patch";
        EXPECT_EQ(late.CompletionKind, 0);
    }
    const struct {
        const char *what;
        std::vector<uint8_t> message;
    } refused[] = {
        {"came before the Cancel", MakeDump(0x09, 5)},
        {"slot filled meanwhile", MakeDump(0x09, 30)},
        {"asked for on its own", MakeDump(0x09, 40)},
        {"no RAM preset", MakeDump(0x09, 64)},
        {"the other device", MakeDump(0x0E, 20)},
        {"cut short", Cut(MakeDump(0x09, 20), 300)},
        {"an echoed request", kEchoSingle},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(ClassifySysEx(SYSEX_msg_NONE, false, r.message, context).Action,
                  SysExAction::Unexpected);
    }
    // While the detection or a request waits, the dump is theirs to judge.
    EXPECT_EQ(ClassifySysEx(SYSEX_msg_SINGLE_PATCH, true, MakeDump(0x09, 20), context).Action,
              SysExAction::ProbeAnswer);
    EXPECT_EQ(ClassifySysEx(SYSEX_msg_SINGLE_PATCH, false, MakeDump(0x09, 20), context).Action,
              SysExAction::KeepSinglePatch);

    owed.Received(MakeDump(0x09, 20));
    EXPECT_FALSE(owed.OwedByCancelledBank(20));
    owed.BankSilent();
    EXPECT_FALSE(owed.CancelledBankOwes());
    EXPECT_EQ(ClassifySysEx(SYSEX_msg_NONE, false, MakeDump(0x09, 21), context).Action,
              SysExAction::Unexpected);
    // A download that ends by its timeout owes nothing to a bank, and a new one starts afresh.
    owed.DownloadCancelled();
    owed.DownloadStarted();
    EXPECT_FALSE(owed.CancelledBankOwes());
    EXPECT_NE(LateBankDumpLogLine(13).find("patch 13"), std::string::npos);
}

// Once a download has ended the tree highlights the patch the rows show, and only while it is
// the current patch too; with none shown, it highlights nothing.
TEST(CancelledDownload, TheTreeHighlightsThePatchTheRowsShowOrNone) {
    EXPECT_EQ(NodeAfterDownload(5, 5), 5);
    EXPECT_EQ(NodeAfterDownload(0, -1), -1);
    EXPECT_EQ(NodeAfterDownload(7, 5), -1) << "7 chosen but still empty, 5 in the rows";
}

TEST(ProbeFamily, OnlyADumpOfTheChosenDeviceAnswersTheDetection) {
    SysExContext synth;
    synth.FamilyID = "0209";
    const SysExDecision answer = ClassifySysEx(3, true, MakeDump(0x09, 1), synth);
    EXPECT_EQ(answer.Action, SysExAction::ProbeAnswer);
    EXPECT_EQ(answer.PatchNr, 1);
    // The other device's dump naming output 1: the detection waits on for its own answer.
    const SysExDecision stray = ClassifySysEx(3, true, MakeDump(0x0E, 1), synth);
    EXPECT_EQ(stray.Action, SysExAction::ProbeIgnored);
    EXPECT_EQ(stray.NextExpected, SYSEX_msg_SINGLE_PATCH);
    EXPECT_EQ(stray.PatchNr, -1);
    EXPECT_TRUE(stray.LogLine);
    SysExContext bass;
    bass.FamilyID = "020E";
    EXPECT_EQ(ClassifySysEx(3, true, MakeDump(0x0E, 1), bass).Action, SysExAction::ProbeAnswer);
    EXPECT_EQ(ClassifySysEx(3, true, MakeDump(0x09, 1), bass).Action, SysExAction::ProbeIgnored);
}

// A whole dump of the other device arriving while a download or a fetch waits is no patch
// of the chosen one: it goes nowhere, the wait goes on, and the input log says why.
TEST(OtherDevice, AWholeDumpOfTheOtherDeviceIsNotStored) {
    SysExContext synth;
    synth.FamilyID = "0209";
    for (uint8_t state :
         {SYSEX_msg_ALL_RAM_PATCHES, SYSEX_msg_SINGLE_PATCH, SYSEX_msg_EDIT_BUFFER}) {
        SCOPED_TRACE(static_cast<int>(state));
        const SysExDecision d = ClassifySysEx(state, false, MakeDump(0x0E, 5), synth);
        EXPECT_EQ(d.Action, SysExAction::OtherDeviceDump);
        EXPECT_EQ(d.NextExpected, state);
        EXPECT_EQ(d.PatchNr, 5);
        EXPECT_TRUE(d.LogLine);
        EXPECT_EQ(d.CompletionKind, 0);
        EXPECT_EQ(d.SelectNode, -1);
        // Another device's dumps do not keep the download going.
        EXPECT_EQ(d.RestartTimeoutMs, 0);
        // The chosen device's own dump is still the answer.
        EXPECT_NE(ClassifySysEx(state, false, MakeDump(0x09, 5), synth).Action,
                  SysExAction::OtherDeviceDump);
    }
    // The last dump of the other device does not end the download.
    EXPECT_EQ(ClassifySysEx(2, false, MakeDump(0x0E, 63), synth).CompletionKind, 0);
    // Bytes of a family no device has are no dump of this one either.
    EXPECT_EQ(ClassifySysEx(2, false, MakeDump(0x0A, 5), synth).Action,
              SysExAction::OtherDeviceDump);
    SysExContext bass;
    bass.FamilyID = "020E";
    EXPECT_EQ(ClassifySysEx(2, false, MakeDump(0x0E, 5), bass).Action, SysExAction::StoreBankDump);
    EXPECT_EQ(ClassifySysEx(3, false, MakeDump(0x09, 5), bass).Action,
              SysExAction::OtherDeviceDump);
    // A dump of the other device cut short is a piece, as one of this device would be.
    EXPECT_EQ(ClassifySysEx(2, false, Cut(MakeDump(0x0E, 5), 300), synth).Action,
              SysExAction::NotADump);
    // Nothing awaited: unexpected, as every message then.
    EXPECT_EQ(ClassifySysEx(0, false, MakeDump(0x0E, 5), synth).Action, SysExAction::Unexpected);

    EXPECT_EQ(OtherDeviceDumpLogLine(2, MakeDump(0x0E, 5), "0209"),
              "--> <SysEx = SYSEX_msg_ALL_RAM_PATCHES - dump of patch 5 is for the Bass II "
              "(family bytes 02 0E), not for the Synth: not stored)");
    EXPECT_EQ(OtherDeviceDumpLogLine(3, MakeDump(0x09, 40), "020E"),
              "--> <SysEx = SYSEX_msg_SINGLE_PATCH - dump of patch 40 is for the Synth (family "
              "bytes 02 09), not for the Bass II: not stored)");
    EXPECT_EQ(OtherDeviceDumpLogLine(4, MakeDump(0x0A, 1), "0209"),
              "--> <SysEx = SYSEX_msg_EDIT_BUFFER - dump of patch 1 is for another device "
              "(family bytes 02 0A), not for the Synth: not stored)");
}

TEST(NodeTexts, EveryForm) {
    EXPECT_EQ(EmptyNodeText(0), "0 - empty");
    EXPECT_EQ(StillEmptyNodeText(12), "12 - still empty");
    EXPECT_EQ(LoadedNodeText(63, ""), "63 - loaded");
    EXPECT_EQ(LoadedNodeText(7, "Fat Bass"), "7 - Fat Bass");
    EXPECT_EQ(SinglePatchNodeText(5, ""), "Patch 5");
    EXPECT_EQ(SinglePatchNodeText(5, "Strings"), "5 - Strings");
}

TEST(InputLogLines, CarryTheSizes) {
    EXPECT_EQ(UnexpectedSysExLogLine(0),
              "--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED - BufferMem.Size =0)");
    EXPECT_EQ(UnexpectedSysExLogLine(1340),
              "--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED - BufferMem.Size =1340)");
    const std::string dropped = DroppedBankDumpLogLine(64, 670);
    EXPECT_NE(dropped.find("64"), std::string::npos);
    EXPECT_NE(dropped.find("670"), std::string::npos);
}

} // namespace
} // namespace tw
