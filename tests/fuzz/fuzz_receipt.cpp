// Arbitrary sequences of received SysEx messages through the receipt step and its completion,
// starting in every SysExExpected state, with requests, timeouts and the port detection
// mixed in, and with the receipt's whole context as the window passes it: the chosen device's
// family, the patch the single request asked for, the answers owed by requests that ran out of
// time (the late answers) and by a cancelled download (the rest of its bank), and the store. The
// harness applies each decision to a patch store as the window does and checks after every message
// that each slot is empty or holds a message that arrived, of the chosen device, and that a slot
// changed only where a dump of the download or the completion of a single fetch puts one.
//
// Input: byte 0 the state (mod 6; bit 7 the detection runs), byte 1 the current patch (mod
// 64), byte 2 the context (framing.h: ContextByte), then the records.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "framing.h"
#include "synth/connection.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

namespace {

using namespace twfuzz::receipt;

bool DumpShaped(const std::vector<uint8_t> &m) {
    return m.size() >= 9 && m[0] == 0xF0 && m[1] == 0x00 && m[2] == 0x00 && m[3] == 0x1B &&
           m[7] == 0x00;
}

bool AwaitsDump(uint8_t state) {
    return state == tw::SYSEX_msg_ALL_RAM_PATCHES || state == tw::SYSEX_msg_SINGLE_PATCH ||
           state == tw::SYSEX_msg_EDIT_BUFFER;
}

const char *const kFamilies[] = {"", "0209", "020E", "020D"};

struct Window {
    uint8_t expected = tw::SYSEX_msg_NONE;
    bool detecting = false;
    uint8_t currentPatch = 0;
    // The context.
    std::string family;
    bool passOwed = false;
    int outputs = 0;
    int requested = -1; // RequestedPatchNr
    tw::TOwedAnswers owed;

    tw::TSysExMemory store{64};
    std::vector<uint8_t> singlePatch;
    size_t bufferMemSize = 0;
    std::deque<int> completions; // posted completion kinds, not yet handled
    std::vector<std::vector<uint8_t>> arrived;
    int completedSlot = -1; // slot the last completion filled, and with what
    std::vector<uint8_t> completedWith;

    void Complete() {
        completedSlot = -1;
        while (!completions.empty()) {
            const int kind = completions.front();
            completions.pop_front();
            if (tw::CompletionIsStale(kind, expected))
                continue;
            if (tw::CompletionStoresSinglePatch(expected)) {
                // The slot asked for, even when the selection has moved on.
                const uint8_t slot =
                    requested >= 0 ? static_cast<uint8_t>(requested % 64) : currentPatch;
                store.ClearSlot(slot);
                store.FillSlot(slot, singlePatch);
                completedSlot = slot;
                completedWith = singlePatch;
            }
            expected = tw::SYSEX_msg_NONE;
            requested = -1;
        }
    }

    void Request(uint8_t state, uint8_t patch) {
        expected = state;
        currentPatch = patch;
        requested = state == tw::SYSEX_msg_SINGLE_PATCH ? patch : -1;
        if (state == tw::SYSEX_msg_ALL_RAM_PATCHES)
            owed.DownloadStarted();
    }

    void TimeOut() {
        if (passOwed)
            owed.TimedOut(expected, detecting, requested, outputs);
        expected = tw::ExpectedAfterTimeout(detecting, expected);
    }

    // Cancel: as the timeout, and the rest of a cancelled download is still the module's bank.
    void Cancel() {
        const bool downloading = expected == tw::SYSEX_msg_ALL_RAM_PATCHES && !detecting;
        TimeOut();
        if (passOwed && downloading)
            owed.DownloadCancelled();
    }

    void Receive(const std::vector<uint8_t> &m) {
        arrived.push_back(m);
        const uint8_t before = expected;
        tw::SysExContext context;
        context.FamilyID = family;
        context.RequestedPatchNr = requested;
        context.Owed = passOwed ? &owed : nullptr;
        context.Store = &store;
        const bool slotWasEmpty = m.size() > 8 && m[8] < 64 && !store.HasDump(m[8]);
        const tw::SysExDecision d = tw::ClassifySysEx(expected, detecting, m, context);
        const bool ofFamily = tw::IsDumpOfFamily(m, family);

        // The decision against the rules of each state.
        if (detecting) {
            TWFUZZ_CHECK(d.Action == tw::SysExAction::ProbeAnswer ||
                         d.Action == tw::SysExAction::ProbeIgnored ||
                         d.Action == tw::SysExAction::NotADump);
            TWFUZZ_CHECK(d.CompletionKind == 0 && d.SelectNode == -1);
            if (d.Action == tw::SysExAction::ProbeAnswer)
                TWFUZZ_CHECK(before == tw::SYSEX_msg_SINGLE_PATCH && DumpShaped(m) && ofFamily &&
                             d.PatchNr == m[8] && d.NextExpected == tw::SYSEX_msg_NONE);
            else
                TWFUZZ_CHECK(d.NextExpected == before);
        } else if (AwaitsDump(before)) {
            TWFUZZ_CHECK(d.NextExpected == before);
            if (!DumpShaped(m))
                TWFUZZ_CHECK(d.Action == tw::SysExAction::NotADump && d.CompletionKind == 0);
        } else if (d.Action == tw::SysExAction::StoreLateBankDump) {
            // The rest of a cancelled download: only into an empty slot the bank still owes.
            TWFUZZ_CHECK(passOwed && slotWasEmpty && owed.OwedByCancelledBank(m[8]) &&
                         d.PatchNr == m[8] && m.size() == 670 && m.back() == 0xF7 &&
                         (family.empty() || ofFamily));
            TWFUZZ_CHECK(d.LogLine && d.NextExpected == before && d.CompletionKind == 0 &&
                         d.RestartTimeoutMs == 0);
            TWFUZZ_CHECK(store.FillSlotByPatchNumber(m) == d.PatchNr);
        } else {
            TWFUZZ_CHECK(d.Action == tw::SysExAction::Unexpected && d.LogLine &&
                         d.NextExpected == tw::SYSEX_msg_UNKNOWN_UNEXPECTED &&
                         d.CompletionKind == 0);
        }
        // Only the download's dumps restart its silence, the last one excepted.
        if (d.RestartTimeoutMs != 0)
            TWFUZZ_CHECK(d.RestartTimeoutMs == tw::kDownloadSilenceTimeoutMs &&
                         (d.Action == tw::SysExAction::DropBankDump ||
                          (d.Action == tw::SysExAction::StoreBankDump && d.PatchNr < 63)));
        switch (d.Action) {
        case tw::SysExAction::StoreBankDump:
            TWFUZZ_CHECK(!detecting && before == tw::SYSEX_msg_ALL_RAM_PATCHES && ofFamily);
            TWFUZZ_CHECK(d.PatchNr == m[8] && d.PatchNr < 64);
            TWFUZZ_CHECK(d.SelectNode == d.PatchNr); // the tree follows the last dump stored
            TWFUZZ_CHECK(d.CompletionKind == (d.PatchNr == 63 ? 2 : 0));
            TWFUZZ_CHECK(d.PatchNr == 63 || d.RestartTimeoutMs == tw::kDownloadSilenceTimeoutMs);
            TWFUZZ_CHECK(store.FillSlotByPatchNumber(m) == d.PatchNr);
            break;
        case tw::SysExAction::DropBankDump:
            TWFUZZ_CHECK(before == tw::SYSEX_msg_ALL_RAM_PATCHES && m[8] >= 64 && ofFamily);
            TWFUZZ_CHECK(d.CompletionKind == 0 && d.LogLine);
            break;
        case tw::SysExAction::KeepSinglePatch:
            TWFUZZ_CHECK(!detecting && before == tw::SYSEX_msg_SINGLE_PATCH &&
                         d.CompletionKind == 3 && ofFamily);
            // A late answer of an earlier request is never kept as the one asked for now.
            TWFUZZ_CHECK(!passOwed || !owed.IsLateAnswer(m, requested));
            singlePatch = m;
            break;
        case tw::SysExAction::LateSinglePatch:
            TWFUZZ_CHECK(!detecting && before == tw::SYSEX_msg_SINGLE_PATCH && passOwed &&
                         ofFamily);
            TWFUZZ_CHECK(owed.IsLateAnswer(m, requested) && d.PatchNr == m[8] &&
                         d.PatchNr != requested);
            TWFUZZ_CHECK(d.LogLine && d.CompletionKind == 0);
            break;
        case tw::SysExAction::AppendEditBuffer:
            TWFUZZ_CHECK(!detecting && before == tw::SYSEX_msg_EDIT_BUFFER &&
                         d.CompletionKind == 4 && ofFamily);
            bufferMemSize += m.size();
            break;
        case tw::SysExAction::OtherDeviceDump:
            // Only where a family is chosen, and only a dump that is not of it.
            TWFUZZ_CHECK(!detecting && AwaitsDump(before) && !family.empty() && DumpShaped(m) &&
                         !ofFamily);
            TWFUZZ_CHECK(d.PatchNr == m[8] && d.LogLine && d.CompletionKind == 0 &&
                         d.SelectNode == -1 && d.RestartTimeoutMs == 0);
            if (before != tw::SYSEX_msg_EDIT_BUFFER)
                TWFUZZ_CHECK(m.size() == 670 && m.back() == 0xF7);
            break;
        default:
            TWFUZZ_CHECK(d.CompletionKind == 0);
            break;
        }
        if (d.LogLine) {
            // The line the window writes for it.
            std::string line;
            if (d.Action == tw::SysExAction::DropBankDump)
                line = tw::DroppedBankDumpLogLine(d.PatchNr, m.size());
            else if (d.Action == tw::SysExAction::LateSinglePatch)
                line = tw::LateAnswerLogLine(d.PatchNr);
            else if (d.Action == tw::SysExAction::OtherDeviceDump)
                line = tw::OtherDeviceDumpLogLine(d.NextExpected, m, family);
            else if (d.Action == tw::SysExAction::StoreLateBankDump)
                line = tw::LateBankDumpLogLine(d.PatchNr);
            else
                line = tw::UnexpectedSysExLogLine(bufferMemSize);
            TWFUZZ_CHECK(!line.empty() && line.find('\n') == std::string::npos);
        }
        // Every dump that comes pays what it answers, as in the window.
        owed.Received(m);
        expected = d.NextExpected;
        if (d.Action == tw::SysExAction::ProbeAnswer)
            detecting = false;
        if (d.CompletionKind != 0)
            completions.push_back(d.CompletionKind);
    }

    // Every slot is empty or holds a message that arrived, of the chosen device; a slot filled
    // by the download holds a dump for its own number.
    void CheckStore(const std::vector<std::vector<uint8_t>> &slotsBefore, bool completed,
                    const std::vector<uint8_t> &message) const {
        for (uint16_t i = 0; i < store.PatchCount(); ++i) {
            const std::vector<uint8_t> &slot = store.Slot(i);
            if (slot.empty())
                continue;
            TWFUZZ_CHECK(std::find(arrived.begin(), arrived.end(), slot) != arrived.end());
            TWFUZZ_CHECK(tw::IsDumpOfFamily(slot, family));
            if (slot == slotsBefore[i])
                continue;
            const bool bankDump = slot == message && DumpShaped(message) && message[8] == i;
            const bool singleFetch = completed && i == completedSlot && slot == completedWith;
            TWFUZZ_CHECK(bankDump || singleFetch);
        }
    }
};

std::vector<std::vector<uint8_t>> Slots(const tw::TSysExMemory &store) {
    std::vector<std::vector<uint8_t>> s;
    for (uint16_t i = 0; i < store.PatchCount(); ++i)
        s.push_back(store.Slot(i));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3)
        return 0;
    Window w;
    w.expected = static_cast<uint8_t>(data[0] % 6);
    w.detecting = (data[0] & 0x80) != 0;
    w.currentPatch = static_cast<uint8_t>(data[1] % 64);
    w.family = kFamilies[data[2] & 0x03];
    w.passOwed = (data[2] & kContextOwed) != 0;
    w.outputs = (data[2] >> 3) & 0x07;
    if (w.expected == tw::SYSEX_msg_SINGLE_PATCH)
        w.requested = w.currentPatch;

    twfuzz::RecordReader reader(data + 3, size - 3);
    twfuzz::Record record;
    int messages = 0;
    while (reader.Next(record, 0x09, 0x00) && ++messages <= 200) {
        if ((record.flags & twfuzz::kWrapSysEx) && (record.flags & kOtherModel))
            record.bytes[5] = 0x0E;
        const auto before = Slots(w.store);
        bool completed = false;
        if (record.flags & kCompleteFirst) {
            completed = !w.completions.empty();
            w.Complete();
        }
        // A timeout; with the other-model flag on a message that is not wrapped, a Cancel.
        if ((record.flags & kTimeoutFirst) && (record.flags & kOtherModel) &&
            !(record.flags & twfuzz::kWrapSysEx))
            w.Cancel();
        else if (record.flags & kTimeoutFirst)
            w.TimeOut();
        if (record.flags & kToggleDetect)
            w.detecting = !w.detecting;
        if (record.flags & kRequestFirst)
            w.Request(RequestedState(record.flags),
                      static_cast<uint8_t>(record.bytes.empty() ? w.currentPatch
                                                                : record.bytes.back() % 64));
        w.Receive(record.bytes);
        w.CheckStore(before, completed, record.bytes);
        TWFUZZ_CHECK(w.expected <= tw::SYSEX_msg_SAVE_EDIT_BUFFER);
    }
    const auto before = Slots(w.store);
    const bool completed = !w.completions.empty();
    w.Complete();
    w.CheckStore(before, completed, {});
    TWFUZZ_CHECK(w.expected <= tw::SYSEX_msg_SAVE_EDIT_BUFFER);
    return 0;
}
