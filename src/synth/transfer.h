// The transfer state: which SysEx message the program waits for, what an incoming message
// means in that state, which slot it fills, and the texts the patch tree shows for it.
//
// Incoming messages are classified by what the program expects, not by what they say: the
// module's dumps carry no reliable type of their own. Only one thing is checked: while a
// dump is awaited, a message that does not have the shape of a patch dump is not taken as
// the answer. Interfaces that merge their input into their output, and the system's "Midi
// Through" port, send every request straight back, and that echo would otherwise be stored
// as a 10-byte patch or end the port detection on the wrong port.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

class TSysExMemory;

// Values of SysExExpected.
inline constexpr uint8_t SYSEX_msg_NONE = 0;
inline constexpr uint8_t SYSEX_msg_UNKNOWN_UNEXPECTED = 1;
inline constexpr uint8_t SYSEX_msg_ALL_RAM_PATCHES = 2;
inline constexpr uint8_t SYSEX_msg_SINGLE_PATCH = 3;
inline constexpr uint8_t SYSEX_msg_EDIT_BUFFER = 4;
inline constexpr uint8_t SYSEX_msg_SAVE_EDIT_BUFFER = 5;

// Number of RAM presets, and the last one: its dump ends the download of all of them.
inline constexpr int kRamPatchCount = 64;
inline constexpr uint8_t kLastRamPatch = 63;

// Timeouts and waits of the transfers, in milliseconds.
inline constexpr int kDownloadAllTimeoutMs = 14720;
// Once the first dump of the download is in, the timeout counts from the last one: a slow
// interface that still delivers is not cut off, and a module that has stopped is given up
// after this much silence.
inline constexpr int kDownloadSilenceTimeoutMs = 1000;
inline constexpr int kSelectFetchTimeoutMs = 900;
inline constexpr int kSelectFetchWaitMs = 750;
inline constexpr int kDebugSingleTimeoutMs = 1000;

// F0 00 00 1B, command byte 00 and at least 9 bytes, so that byte 8 (the patch number) is
// there. The family bytes, the channel and the length are not examined.
bool IsPatchDumpMessage(const std::vector<uint8_t> &message);

// The answers the module still owes. A request that ran out of time may be answered after all
// (a slow interface, a module still busy with a bank dump), and that late answer must not be
// taken for the answer to a later request. The module's byte 8 may not always name the
// request, so a single reply is still stored as the patch asked for; only a reply whose byte 8
// names an owed patch other than the one asked for now is known to be late.
class TOwedAnswers {
  public:
    // A download of all RAM patches starts: none of its dumps has come yet.
    void DownloadStarted();
    // The transfer timeout has fired while a transfer waited in state `expected`: what it still
    // waited for is owed from now on. For the port detection that is the probe of every output
    // (patch number = output index), for a single request the patch asked for, for the
    // download every RAM patch whose dump has not come.
    void TimedOut(uint8_t expected, bool detecting, int requestedPatchNr, int outputPortCount);
    // A single request ran out of time without a timeout of its own (a wait that ended).
    void Add(int patchNr);
    // A patch dump has come, whatever was expected: the answer it brings is no longer owed.
    void Received(const std::vector<uint8_t> &message);
    bool IsOwed(int patchNr) const;
    // The user cancelled the download: the module goes on sending the rest of its bank, and
    // those dumps are still its RAM presets. Each RAM patch the download has not brought is
    // owed by the bank until it comes, is asked for on its own, or the module falls silent.
    void DownloadCancelled();
    // A single request for the patch goes out: from now on its answer is that request's, and
    // a dump of the bank that comes later holds what the preset held before (a write may
    // have followed the request).
    void Requested(int patchNr);
    // The module has fallen silent after a cancelled download: no more of its bank will come.
    void BankSilent();
    bool OwedByCancelledBank(int patchNr) const;
    bool CancelledBankOwes() const { return bank_.any(); }
    // A single reply that is the late answer of an earlier request: its byte 8 names an owed
    // patch, and not the one asked for now.
    bool IsLateAnswer(const std::vector<uint8_t> &message, int requestedPatchNr) const;

  private:
    std::bitset<256> owed_;
    std::bitset<kRamPatchCount> downloaded_;
    std::bitset<kRamPatchCount> bank_;
};

enum class SysExAction {
    ProbeAnswer,       // the port detection's answer: the input it came on and byte 8 are the ports
    ProbeIgnored,      // arrived during the port detection, is not its answer; nothing else happens
    StoreBankDump,     // download of all RAM patches: into slot PatchNr
    DropBankDump,      // download of all RAM patches, but byte 8 names no RAM preset: dropped
    KeepSinglePatch,   // the single patch awaited: kept until its completion stores it
    LateSinglePatch,   // the late answer of an earlier single request: dropped, the wait goes on
    AppendEditBuffer,  // the edit-buffer dump awaited: appended to the edit-buffer stream
    StoreLateBankDump, // a cancelled download's dump, still coming: into its empty slot PatchNr
    NotADump,          // a dump is awaited and this is none (an echoed request): dropped, wait on
    OtherDeviceDump,   // a whole dump awaited, but of another device: dropped, the wait goes on
    Unexpected,        // nothing awaited: dropped, the state becomes SYSEX_msg_UNKNOWN_UNEXPECTED
};

// What the receipt step does with one message.
struct SysExDecision {
    SysExAction Action = SysExAction::Unexpected;
    uint8_t NextExpected = SYSEX_msg_NONE; // SysExExpected after the receipt step
    int PatchNr = -1;                      // byte 8, only where it was read
    bool LogLine = false;                  // the input log gets a diagnostic line
    // The completion that follows has this kind (2, 3, 4), or 0 for none.
    int CompletionKind = 0;
    // A selection move in the tree during the download: the node of the dump just stored
    // (which the progress names as well); -1 for none.
    int SelectNode = -1;
    // Above 0: the transfer's timeout starts again with this interval (the download's silence).
    int RestartTimeoutMs = 0;
};

// What the receipt step knows besides the state. Left empty, none of it is checked.
struct SysExContext {
    // The chosen device's family ID: the port detection takes only its dumps for the answer,
    // and no dump of another device (a second module, a sequencer on another input) goes into
    // the store, the single patch kept or the edit buffer.
    std::string FamilyID;
    // The patch the awaited single request asked for (-1: none known).
    int RequestedPatchNr = -1;
    const TOwedAnswers *Owed = nullptr;
    // The patch store: a late dump of a cancelled download fills only a slot that is empty.
    const TSysExMemory *Store = nullptr;
};

// The receipt step's decision for message m, arriving in state `expected`, while the port
// detection waits (`detecting`) or not.
[[nodiscard]] SysExDecision ClassifySysEx(uint8_t expected, bool detecting,
                                          const std::vector<uint8_t> &m,
                                          const SysExContext &context = {});

// The completion step in state `expected`: whether the kept single patch
// goes into the store; the state is SYSEX_msg_NONE after it in every case.
inline bool CompletionStoresSinglePatch(uint8_t expected) {
    return expected == SYSEX_msg_SINGLE_PATCH;
}

// A completion is posted with the kind of the step it ends, which is the state awaited then;
// when the state is another by the time it is handled, that step is over and it does nothing.
inline bool CompletionIsStale(int kind, uint8_t expected) {
    return kind != expected;
}

// The node the patch tree highlights once a download has ended: the current patch when it is
// the one shown in the parameter rows, else none (-1). Highlighting a patch that the rows do
// not show would make Compare and Mutate work on a patch the editor does not show, and
// showing it would select it on the module, which the user did not ask for.
int NodeAfterDownload(int currentPatchNr, int shownPatchNr);

// Node texts of the patch tree.
std::string EmptyNodeText(int patchNr);      // "n - empty"
std::string StillEmptyNodeText(int patchNr); // "n - still empty"
// A dump in the store: "n - name", or "n - loaded" without a name.
std::string LoadedNodeText(int patchNr, const std::string &name);
// A single patch that has just arrived: "n - name", or "Patch n" without a name.
std::string SinglePatchNodeText(int patchNr, const std::string &name);

// The input log's line for a message that was not the one awaited, with the size of the
// edit-buffer stream.
std::string UnexpectedSysExLogLine(std::size_t bufferMemSize);
// The input log's line for a dump of the download that has no RAM slot.
std::string DroppedBankDumpLogLine(int patchNr, std::size_t size);
// The input log's line for the late answer of an earlier single request.
std::string LateAnswerLogLine(int patchNr);
// The input log's line for a dump of a cancelled download stored in its empty slot.
std::string LateBankDumpLogLine(int patchNr);
// The input log's line for a whole dump of another device than `familyID` that arrived in
// state `expected` (OtherDeviceDump): which device it is for, and that it is not stored.
std::string OtherDeviceDumpLogLine(uint8_t expected, const std::vector<uint8_t> &dump,
                                   const std::string &familyID);

} // namespace tw
