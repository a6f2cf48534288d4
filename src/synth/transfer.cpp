#include "synth/transfer.h"

#include <cstdio>

#include "synth/connection.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"

namespace tw {

bool IsPatchDumpMessage(const std::vector<uint8_t> &m) {
    return m.size() > PatchNumberOffset && m[0] == 0xF0 && m[1] == 0x00 && m[2] == 0x00 &&
           m[3] == 0x1B && m[7] == SYSEX_CMD_PATCH_DUMP;
}

void TOwedAnswers::DownloadStarted() {
    downloaded_.reset();
    bank_.reset();
}

void TOwedAnswers::DownloadCancelled() {
    bank_ = ~downloaded_;
}

void TOwedAnswers::Requested(int patchNr) {
    if (patchNr >= 0 && patchNr < kRamPatchCount)
        bank_.reset(static_cast<std::size_t>(patchNr));
}

void TOwedAnswers::BankSilent() {
    bank_.reset();
}

bool TOwedAnswers::OwedByCancelledBank(int patchNr) const {
    return patchNr >= 0 && patchNr < kRamPatchCount && bank_[static_cast<std::size_t>(patchNr)];
}

void TOwedAnswers::TimedOut(uint8_t expected, bool detecting, int requestedPatchNr,
                            int outputPortCount) {
    if (detecting) {
        for (int port = 0; port < outputPortCount; ++port)
            Add(port);
    } else if (expected == SYSEX_msg_SINGLE_PATCH) {
        Add(requestedPatchNr);
    } else if (expected == SYSEX_msg_ALL_RAM_PATCHES) {
        for (int n = 0; n < kRamPatchCount; ++n)
            if (!downloaded_[static_cast<std::size_t>(n)])
                Add(n);
    }
}

void TOwedAnswers::Add(int patchNr) {
    if (patchNr >= 0 && patchNr < static_cast<int>(owed_.size()))
        owed_.set(static_cast<std::size_t>(patchNr));
}

void TOwedAnswers::Received(const std::vector<uint8_t> &m) {
    if (!IsPatchDumpMessage(m))
        return;
    const uint8_t n = m[PatchNumberOffset];
    owed_.reset(n);
    if (n < kRamPatchCount) {
        downloaded_.set(n);
        bank_.reset(n);
    }
}

bool TOwedAnswers::IsOwed(int patchNr) const {
    return patchNr >= 0 && patchNr < static_cast<int>(owed_.size()) &&
           owed_[static_cast<std::size_t>(patchNr)];
}

bool TOwedAnswers::IsLateAnswer(const std::vector<uint8_t> &m, int requestedPatchNr) const {
    if (!IsPatchDumpMessage(m))
        return false;
    const int n = m[PatchNumberOffset];
    return n != requestedPatchNr && IsOwed(n);
}

namespace {

// A whole dump of the chosen device that a cancelled download still owes, for a slot that
// holds nothing: the module's own preset, as the download would have stored it.
bool IsLateBankDump(const std::vector<uint8_t> &m, const SysExContext &context) {
    if (!context.Owed || !context.Store || m.size() != DumpSize || m.back() != 0xF7 ||
        !IsPatchDumpMessage(m))
        return false;
    const int n = m[PatchNumberOffset];
    if (!context.Owed->OwedByCancelledBank(n) || n >= context.Store->PatchCount() ||
        context.Store->HasDump(static_cast<uint16_t>(n)))
        return false;
    return context.FamilyID.empty() || IsDumpOfFamily(m, context.FamilyID);
}

} // namespace

SysExDecision ClassifySysEx(uint8_t expected, bool detecting, const std::vector<uint8_t> &m,
                            const SysExContext &context) {
    SysExDecision d;
    d.NextExpected = expected;
    const bool dump = IsPatchDumpMessage(m);

    if (detecting) {
        if (expected != SYSEX_msg_SINGLE_PATCH) {
            d.Action = SysExAction::ProbeIgnored;
        } else if (!dump) {
            // The request itself coming back: the answer may still come.
            d.Action = SysExAction::NotADump;
            d.LogLine = true;
        } else if (!IsDumpOfFamily(m, context.FamilyID)) {
            // A dump of the other device names no output of this one, whatever its byte 8.
            d.Action = SysExAction::ProbeIgnored;
            d.LogLine = true;
        } else {
            d.Action = SysExAction::ProbeAnswer;
            d.PatchNr = m[PatchNumberOffset];
            // The probe is answered; a second answer (a second module on another output)
            // must not be stored as the current patch.
            d.NextExpected = SYSEX_msg_NONE;
        }
        return d;
    }

    switch (expected) {
    case SYSEX_msg_ALL_RAM_PATCHES:
    case SYSEX_msg_SINGLE_PATCH:
    case SYSEX_msg_EDIT_BUFFER:
        if (!dump) {
            d.Action = SysExAction::NotADump;
            d.LogLine = true;
            return d;
        }
        break;
    default:
        if (IsLateBankDump(m, context)) {
            // Nothing is awaited, and the state stays: the dump answers nothing of the program.
            d.Action = SysExAction::StoreLateBankDump;
            d.PatchNr = m[PatchNumberOffset];
            d.LogLine = true;
            return d;
        }
        d.Action = SysExAction::Unexpected;
        d.NextExpected = SYSEX_msg_UNKNOWN_UNEXPECTED;
        d.LogLine = true;
        return d;
    }

    // A dump cut short (or run together with the next) is no patch: storing it would replace
    // a whole patch with a piece. It gets the diagnostic line and the wait goes on.
    if (expected != SYSEX_msg_EDIT_BUFFER && (m.size() != DumpSize || m.back() != 0xF7)) {
        d.Action = SysExAction::NotADump;
        d.LogLine = true;
        return d;
    }

    // A whole dump of another device is no patch of this one, whatever its byte 8: in the
    // store it would be sent back to this module as one of its presets. Nor does it show
    // that this module is still sending, so the download's silence runs on.
    if (!IsDumpOfFamily(m, context.FamilyID)) {
        d.Action = SysExAction::OtherDeviceDump;
        d.PatchNr = m[PatchNumberOffset];
        d.LogLine = true;
        return d;
    }

    if (expected == SYSEX_msg_ALL_RAM_PATCHES) {
        d.PatchNr = m[PatchNumberOffset];
        if (d.PatchNr >= kRamPatchCount) {
            // Not a patch of ours, but the module is still sending.
            d.Action = SysExAction::DropBankDump;
            d.LogLine = true;
            d.RestartTimeoutMs = kDownloadSilenceTimeoutMs;
            return d;
        }
        d.Action = SysExAction::StoreBankDump;
        d.SelectNode = d.PatchNr;
        if (d.PatchNr == kLastRamPatch)
            d.CompletionKind = SYSEX_msg_ALL_RAM_PATCHES;
        else
            d.RestartTimeoutMs = kDownloadSilenceTimeoutMs;
    } else if (expected == SYSEX_msg_SINGLE_PATCH && context.Owed &&
               context.Owed->IsLateAnswer(m, context.RequestedPatchNr)) {
        d.Action = SysExAction::LateSinglePatch;
        d.PatchNr = m[PatchNumberOffset];
        d.LogLine = true;
    } else if (expected == SYSEX_msg_SINGLE_PATCH) {
        d.Action = SysExAction::KeepSinglePatch;
        d.CompletionKind = SYSEX_msg_SINGLE_PATCH;
    } else {
        d.Action = SysExAction::AppendEditBuffer;
        d.CompletionKind = SYSEX_msg_EDIT_BUFFER;
    }
    return d;
}

int NodeAfterDownload(int currentPatchNr, int shownPatchNr) {
    return shownPatchNr >= 0 && shownPatchNr == currentPatchNr ? currentPatchNr : -1;
}

std::string EmptyNodeText(int patchNr) {
    return std::to_string(patchNr) + " - empty";
}

std::string StillEmptyNodeText(int patchNr) {
    return std::to_string(patchNr) + " - still empty";
}

std::string LoadedNodeText(int patchNr, const std::string &name) {
    return std::to_string(patchNr) + (name.empty() ? " - loaded" : " - " + name);
}

std::string SinglePatchNodeText(int patchNr, const std::string &name) {
    if (name.empty())
        return "Patch " + std::to_string(patchNr);
    return std::to_string(patchNr) + " - " + name;
}

std::string UnexpectedSysExLogLine(std::size_t bufferMemSize) {
    return "--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED - BufferMem.Size =" +
           std::to_string(bufferMemSize) + ")";
}

std::string DroppedBankDumpLogLine(int patchNr, std::size_t size) {
    return "--> <SysEx = SYSEX_msg_ALL_RAM_PATCHES - patch number " + std::to_string(patchNr) +
           " has no RAM slot, dump of " + std::to_string(size) + " bytes dropped)";
}

std::string OtherDeviceDumpLogLine(uint8_t expected, const std::vector<uint8_t> &dump,
                                   const std::string &familyID) {
    const char *state = expected == SYSEX_msg_ALL_RAM_PATCHES ? "SYSEX_msg_ALL_RAM_PATCHES"
                        : expected == SYSEX_msg_SINGLE_PATCH  ? "SYSEX_msg_SINGLE_PATCH"
                                                              : "SYSEX_msg_EDIT_BUFFER";
    char family[8] = "";
    char bytes[8] = "";
    if (dump.size() > 5) {
        std::snprintf(family, sizeof family, "%02X%02X", dump[4], dump[5]);
        std::snprintf(bytes, sizeof bytes, "%02X %02X", dump[4], dump[5]);
    }
    const std::string theirs = FamilyName(family);
    const std::string ours = FamilyName(familyID);
    std::string line = std::string("--> <SysEx = ") + state + " - dump";
    if (dump.size() > PatchNumberOffset)
        line += " of patch " + std::to_string(dump[PatchNumberOffset]);
    return line + " is for " + (theirs.empty() ? "another device" : "the " + theirs) +
           " (family bytes " + bytes + "), not for the " + (ours.empty() ? familyID : ours) +
           ": not stored)";
}

std::string LateAnswerLogLine(int patchNr) {
    return "--> <SysEx = SYSEX_msg_SINGLE_PATCH - late answer for patch " +
           std::to_string(patchNr) + ", its request ran out of time: dropped)";
}

std::string LateBankDumpLogLine(int patchNr) {
    return "--> <SysEx = dump of patch " + std::to_string(patchNr) +
           " after the download was cancelled: stored in its empty slot)";
}

} // namespace tw
