/*
 * Helpers of the port detection and of MIDI thru. They cover probe timing, which outputs to close,
 * which messages to forward, the channel byte of stored dumps, port lists relisted by name after a
 * rescan, the family check of a dump, the probe rounds, and the input to listen on first. None of
 * them open or close a port; the caller acts on what they return.
 */
#include "synth/connection.h"

#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

namespace tw {

int ProbeTimeoutMs(int outputPortCount) {
    // Example: 2 output ports give 150 + 100 + 250 = 500 ms.
    return kProbeTimeoutPerPortMs * outputPortCount + kProbeTimeoutBaseMs + kProbeDumpTimeMs;
}

int ProbeSettleMs(int outputPortCount) {
    // Example: 4 output ports give 100 ms.
    return 25 * outputPortCount;
}

uint8_t ExpectedAfterTimeout(bool detecting, uint8_t expected) {
    return detecting || expected == SYSEX_msg_ALL_RAM_PATCHES ? SYSEX_msg_NONE : expected;
}

std::vector<int> OutputsToClose(int outputPortCount, int detectedOutPort) {
    std::vector<int> ports;
    // An answer whose byte 8 names no output was not the answer to one of the requests:
    // closing every output would cut the module off.
    if (detectedOutPort < 0 || detectedOutPort >= outputPortCount)
        return ports;
    // Example: 3 outputs with the module on output 1 give {0, 2}.
    for (int i = 0; i < outputPortCount; ++i)
        if (i != detectedOutPort)
            ports.push_back(i);
    return ports;
}

bool ForwardThru(int port, uint8_t status, int detectedInPort) {
    // F8 and FE are single-byte real-time messages sent over and over.
    if (status == 0xF8 || status == 0xFE)
        return false;
    return detectedInPort >= 0 && port != detectedInPort;
}

int SetStoredDumpChannels(TSysExMemory &store, uint8_t channel) {
    int changed = 0;
    for (uint16_t i = 0; i < store.PatchCount(); ++i) {
        std::vector<uint8_t> &slot = store.Slot(i);
        // Slots too short to hold the channel byte, empty ones included, are skipped and not
        // counted.
        if (slot.size() <= ChannelOffset)
            continue;
        slot[ChannelOffset] = channel;
        ++changed;
    }
    return changed;
}

namespace {
// The index of `name` in `names`, or -1; an empty name is never found.
int IndexOf(const std::vector<std::string> &names, const std::string &name) {
    if (name.empty())
        return -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string NameAt(const std::vector<std::string> &names, int index) {
    return index >= 0 && static_cast<size_t>(index) < names.size()
               ? names[static_cast<size_t>(index)]
               : std::string();
}

TPortList Relisted(const TPortList &was, const std::vector<std::string> &names) {
    TPortList now{names, std::vector<bool>(names.size(), false)};
    for (size_t i = 0; i < names.size(); ++i) {
        // The lookup is by name, so a port that moved in the list keeps its tick. A name listed
        // twice takes the tick of its first old entry. The size check covers a Ticks shorter than
        // Names.
        const int old = IndexOf(was.Names, names[i]);
        now.Ticks[i] = old >= 0 && static_cast<size_t>(old) < was.Ticks.size() &&
                       was.Ticks[static_cast<size_t>(old)];
    }
    return now;
}
} // namespace

TPortRescan RescanPortLists(const TPortList &inputs, const TPortList &outputs,
                            const std::vector<std::string> &inputNames,
                            const std::vector<std::string> &outputNames, int detectedInPort,
                            int detectedOutPort) {
    TPortRescan r;
    r.Inputs = Relisted(inputs, inputNames);
    r.Outputs = Relisted(outputs, outputNames);
    // The detected indexes become names in the old lists and are looked up in the new ones. An
    // index out of range gives an empty name, which IndexOf never finds, so the pair is dropped
    // and stays -1.
    const int in = IndexOf(inputNames, NameAt(inputs.Names, detectedInPort));
    const int out = IndexOf(outputNames, NameAt(outputs.Names, detectedOutPort));
    if (in >= 0 && out >= 0) {
        r.DetectedInPort = in;
        r.DetectedOutPort = out;
        return r;
    }
    // Any non-empty output name missing from the old list asks for a detection.
    for (const std::string &name : outputNames)
        if (!name.empty() && IndexOf(outputs.Names, name) < 0)
            r.Detect = true;
    if (r.Detect)
        for (size_t i = 0; i < inputNames.size(); ++i)
            if (!inputNames[i].empty() && IndexOf(inputs.Names, inputNames[i]) < 0)
                r.Inputs.Ticks[i] = true;
    return r;
}

bool IsDumpOfFamily(const std::vector<uint8_t> &dump, const std::string &familyID) {
    // A family that is not exactly four hex digits cannot be checked, so every dump passes. This
    // validation also keeps stoul from failing.
    if (familyID.size() != 4 ||
        familyID.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return true;
    const unsigned long family = std::stoul(familyID, nullptr, 16);
    return dump.size() > 5 && dump[4] == (family >> 8) && dump[5] == (family & 0xFF);
}

std::vector<std::vector<int>> ProbeRounds(const std::vector<std::string> &outputNames,
                                          const std::string &rememberedOutput) {
    std::vector<int> every;
    for (int i = 0; i < static_cast<int>(outputNames.size()); ++i)
        every.push_back(i);
    // The first output of the remembered name gets a round of its own. With a single output, that
    // one round would ask it alone anyway, so no extra round is made.
    for (int i : every)
        if (!rememberedOutput.empty() && outputNames[i] == rememberedOutput && every.size() > 1)
            return {{i}, every};
    return {every};
}

int ListenFirstInput(const std::vector<std::string> &inputNames,
                     const std::string &rememberedInput) {
    // With fewer than two inputs there is nothing to open first. Otherwise IndexOf gives the first
    // of that name, or -1 for an empty or unlisted name.
    if (inputNames.size() < 2)
        return -1;
    return IndexOf(inputNames, rememberedInput);
}

} // namespace tw
