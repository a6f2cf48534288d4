// Arbitrary sequences of received SysEx messages through the receipt step and its completion,
// starting in every SysExExpected state, with requests, timeouts and the port detection
// mixed in. The harness applies each decision to a patch store as the window does and checks
// after every message that each slot is empty or holds a message that arrived, and that a
// slot changed only where a dump of the download or the completion of a single fetch puts one.
#include <algorithm>
#include <cstdint>
#include <deque>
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

struct Window {
    uint8_t expected = tw::SYSEX_msg_NONE;
    bool detecting = false;
    uint8_t currentPatch = 0;
    tw::TSysExMemory store{64};
    std::vector<uint8_t> singlePatch;
    size_t bufferMemSize = 0;
    std::deque<int> completions; // posted WM_SYSEX_RECEIVED kinds, not yet handled
    std::vector<std::vector<uint8_t>> arrived;
    int completedSlot = -1; // slot the last completion filled, and with what
    std::vector<uint8_t> completedWith;

    void Complete() {
        completedSlot = -1;
        while (!completions.empty()) {
            completions.pop_front();
            if (tw::CompletionStoresSinglePatch(expected)) {
                store.ClearSlot(currentPatch);
                store.FillSlot(currentPatch, singlePatch);
                completedSlot = currentPatch;
                completedWith = singlePatch;
            }
            expected = tw::SYSEX_msg_NONE;
        }
    }

    void Receive(const std::vector<uint8_t> &m) {
        arrived.push_back(m);
        const uint8_t before = expected;
        const tw::SysExDecision d = tw::ClassifySysEx(expected, detecting, m);

        // The decision against the rules of each state.
        if (detecting) {
            TWFUZZ_CHECK(d.Action == tw::SysExAction::ProbeAnswer ||
                         d.Action == tw::SysExAction::ProbeIgnored ||
                         d.Action == tw::SysExAction::NotADump);
            TWFUZZ_CHECK(d.CompletionKind == 0 && d.SelectNode == -1);
            if (d.Action == tw::SysExAction::ProbeAnswer)
                TWFUZZ_CHECK(before == tw::SYSEX_msg_SINGLE_PATCH && DumpShaped(m) &&
                             d.PatchNr == m[8]);
            else
                TWFUZZ_CHECK(d.NextExpected == before);
        } else if (before == tw::SYSEX_msg_ALL_RAM_PATCHES ||
                   before == tw::SYSEX_msg_SINGLE_PATCH || before == tw::SYSEX_msg_EDIT_BUFFER) {
            TWFUZZ_CHECK(d.NextExpected == before);
            if (!DumpShaped(m))
                TWFUZZ_CHECK(d.Action == tw::SysExAction::NotADump && d.CompletionKind == 0);
        } else {
            TWFUZZ_CHECK(d.Action == tw::SysExAction::Unexpected && d.LogLine &&
                         d.NextExpected == tw::SYSEX_msg_UNKNOWN_UNEXPECTED &&
                         d.CompletionKind == 0);
        }
        switch (d.Action) {
        case tw::SysExAction::StoreBankDump:
            TWFUZZ_CHECK(!detecting && before == tw::SYSEX_msg_ALL_RAM_PATCHES);
            TWFUZZ_CHECK(d.PatchNr == m[8] && d.PatchNr < 64);
            TWFUZZ_CHECK(d.SelectNode == (d.PatchNr < 63 ? d.PatchNr : 0));
            TWFUZZ_CHECK(d.CompletionKind == (d.PatchNr == 63 ? 2 : 0));
            TWFUZZ_CHECK(store.FillSlotByPatchNumber(m) == d.PatchNr);
            break;
        case tw::SysExAction::DropBankDump:
            TWFUZZ_CHECK(before == tw::SYSEX_msg_ALL_RAM_PATCHES && m[8] >= 64);
            TWFUZZ_CHECK(d.CompletionKind == 0);
            break;
        case tw::SysExAction::KeepSinglePatch:
            TWFUZZ_CHECK(!detecting && before == tw::SYSEX_msg_SINGLE_PATCH &&
                         d.CompletionKind == 3);
            singlePatch = m;
            break;
        case tw::SysExAction::AppendEditBuffer:
            TWFUZZ_CHECK(!detecting && before == tw::SYSEX_msg_EDIT_BUFFER &&
                         d.CompletionKind == 4);
            bufferMemSize += m.size();
            break;
        default:
            TWFUZZ_CHECK(d.CompletionKind == 0);
            break;
        }
        if (d.LogLine)
            TWFUZZ_CHECK(!tw::UnexpectedSysExLogLine(bufferMemSize).empty());
        expected = d.NextExpected;
        if (d.Action == tw::SysExAction::ProbeAnswer)
            detecting = false;
        if (d.CompletionKind != 0)
            completions.push_back(d.CompletionKind);
    }

    // Every slot is empty or holds a message that arrived; a slot filled by the download
    // holds a dump for its own number.
    void CheckStore(const std::vector<std::vector<uint8_t>> &slotsBefore, bool completed,
                    const std::vector<uint8_t> &message) const {
        for (uint16_t i = 0; i < store.PatchCount(); ++i) {
            const std::vector<uint8_t> &slot = store.Slot(i);
            if (slot.empty())
                continue;
            TWFUZZ_CHECK(std::find(arrived.begin(), arrived.end(), slot) != arrived.end());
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
    if (size < 2)
        return 0;
    Window w;
    w.expected = static_cast<uint8_t>(data[0] % 6);
    w.detecting = (data[0] & 0x80) != 0;
    w.currentPatch = static_cast<uint8_t>(data[1] % 64);

    twfuzz::RecordReader reader(data + 2, size - 2);
    twfuzz::Record record;
    int messages = 0;
    while (reader.Next(record, 0x09, 0x00) && ++messages <= 200) {
        const auto before = Slots(w.store);
        bool completed = false;
        if (record.flags & kCompleteFirst) {
            completed = !w.completions.empty();
            w.Complete();
        }
        if (record.flags & kTimeoutFirst)
            w.expected = tw::ExpectedAfterTimeout(w.detecting, w.expected);
        if (record.flags & kToggleDetect)
            w.detecting = !w.detecting;
        if (record.flags & kRequestFirst) {
            w.expected = RequestedState(record.flags);
            w.currentPatch = static_cast<uint8_t>(record.bytes.empty() ? w.currentPatch
                                                                       : record.bytes.back() % 64);
        }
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
