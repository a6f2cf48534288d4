// Finding the ports that reach the module, and MIDI thru.
//
// The program asks for a patch on every open output at once, each request for the patch
// whose number is the index of the output it goes out on; the module answers only the one it
// received, so byte 8 of the answer names its output, and the input the answer comes in on is
// its input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw {

class TSysExMemory;

// How long the detection waits for the answer: 75 ms per output port plus 100 ms, plus the
// time one 670-byte dump takes on a MIDI cable (214.4 ms), rounded up to 250 ms. Without that
// share the answer of real hardware on one or two outputs would always come too late.
inline constexpr int kProbeTimeoutPerPortMs = 75;
inline constexpr int kProbeTimeoutBaseMs = 100;
inline constexpr int kProbeDumpTimeMs = 250;
int ProbeTimeoutMs(int outputPortCount);
// The pause at the end of the detection, without handling events: 25 ms per output port.
int ProbeSettleMs(int outputPortCount);

// The state the transfer is left in when the transfer timeout fires. A detection that runs
// out also stops waiting for its dump, so that an answer arriving late is not stored as the
// current patch, and so does the download: its late dumps would land in the store and move
// the tree after the user has moved on. A single request keeps waiting for what it asked.
uint8_t ExpectedAfterTimeout(bool detecting, uint8_t expected);

// The output ports to close once the module has been found on detectedOutPort: every other
// one, first to last. None while the module has not been found (detectedOutPort below 0),
// and none when the number names no output at all.
std::vector<int> OutputsToClose(int outputPortCount, int detectedOutPort);

// MIDI thru: whether a short message from input `port` goes to the outputs. Timing clock (F8)
// and active sensing (FE) never do; nothing does before the module's input has been found,
// and the module's own messages are never sent back to it.
bool ForwardThru(int port, uint8_t status, int detectedInPort);

// The channel change: byte 6 of every dump in the store becomes `channel`; empty slots stay
// empty. Returns the number of slots changed.
int SetStoredDumpChannels(TSysExMemory &store, uint8_t channel);

// One list of the MIDI Settings page: the port names in index order ("" for an entry whose
// port has gone) and their ticks.
struct TPortList {
    std::vector<std::string> Names;
    std::vector<bool> Ticks;
};

// The page after the ports have been listed again.
struct TPortRescan {
    TPortList Inputs;
    TPortList Outputs;
    int DetectedInPort = -1;
    int DetectedOutPort = -1;
    bool Detect = false; // start a detection
};

// Brings the page's lists up to the port names read now. A port keeps its tick while its
// name is listed (wherever it is listed now); a port that appears is unticked, and the entry of
// one that has gone is unticked with an empty name. The detected pair is kept while both its
// ports are listed, by their names, else no module counts as detected. With none detected,
// an output port that was not listed before starts a detection: the module may sit behind it.
// Its answer can only be heard on an open input, so the inputs that appear with it are ticked
// for that detection (it ticks every output itself).
TPortRescan RescanPortLists(const TPortList &inputs, const TPortList &outputs,
                            const std::vector<std::string> &inputNames,
                            const std::vector<std::string> &outputNames, int detectedInPort,
                            int detectedOutPort);

// Whether a patch dump carries the family bytes (4 and 5) of the chosen device, given as four
// hex digits. The detection takes only such a dump for its answer: a dump of the other
// device, from a second module or a sequencer on another input, names no output of this one
// even when its byte 8 is a port number. Without a family (no device set up) nothing can be
// checked and every dump passes.
bool IsDumpOfFamily(const std::vector<uint8_t> &dump, const std::string &familyID);

// The rounds of probes of a detection, each a list of output indexes asked at once. Without a
// remembered output, or when no output of that name is listed now, one round asks every
// output. With one, the first round asks that output alone (the first of that name), and only
// when the module does not answer there does the second round ask every output, the
// remembered one again among them: a late first answer is owed and not taken twice.
std::vector<std::vector<int>> ProbeRounds(const std::vector<std::string> &outputNames,
                                          const std::string &rememberedOutput);

// The input the first detection listens on alone, opened before the others: the first of the
// remembered name, when other inputs are listed beside it. Where the module answers there the
// detection is over without the others; they are opened after it, and before a second round.
// -1 (open every input at once) without a remembered input, when none of that name is listed,
// or when it is the only input.
int ListenFirstInput(const std::vector<std::string> &inputNames,
                     const std::string &rememberedInput);

} // namespace tw
