// MIDI thru: which short messages from the inputs go on to the open outputs, and where.
//
// A keyboard or a sequencer on another input reaches the module at once. Two rules keep thru
// from feeding a loopback (the system's "Midi Through" port, an interface that sends back what
// it gets, two interfaces cabled to each other, a merge box) round and round:
//
// - A message never goes back out through the output of the port it came in on. The platform
//   names both sides of one port alike: ALSA (as RtMidi lists it) gives the input and the
//   output the very same name, "Midi Through:Midi Through Port-0 14:0"; on JACK a name is
//   "<client>:<port>", and the two sides of one port are the same port name on the same
//   client, but for the "-NN" JACK appends to keep clients of one name apart (RtMidi opens
//   each side on a client of its own: "Loop:Loop" and "Loop-01:Loop"), or for the words
//   "(capture)" and "(playback)" (the ALSA bridge a2jmidid: "a2j:Midi Through [14] (capture):
//   Midi Through Port-0").
//
// - An echo is not passed on: a message that equals, byte for byte, one the program sent
//   itself or passed on from another input within the last second. The first echo on an
//   input marks the input as one that echoes; from then on a message passed on from that same
//   input and coming back on it is its echo too, once for each time it was passed on (a
//   merge box feeding a keyboard and the program's own output into one input). A key played
//   again on an input that has never echoed is always passed on.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tw {

// How long a message sent or passed on is remembered for the echo test.
inline constexpr std::chrono::milliseconds kEchoWindow{1000};

// Whether an input and an output, by the names the platform lists them under, are the two
// sides of one port.
bool SamePortPair(const std::string &input, const std::string &output);

// The input log's line for the first echo on an input.
std::string EchoLogLine(const std::string &inputName);

class TMidiThru {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Without a clock the steady clock is read.
    explicit TMidiThru(Clock clock = {});

    // The port names in list order. Until they are set, no output counts as an input's pair.
    // Setting them starts afresh: nothing sent is remembered, no input has echoed.
    void SetPorts(const std::vector<std::string> &inputs, const std::vector<std::string> &outputs);
    // The lists after ports have come or gone ("" for an entry whose port has gone): the pairs
    // follow them, what was sent stays remembered, and an input keeps its echo mark while its
    // entry names the same port.
    void UpdatePorts(const std::vector<std::string> &inputs,
                     const std::vector<std::string> &outputs);
    // False for the output that is the other side of the input's port.
    bool SendsTo(int input, int output) const;

    // A short message the program itself sends on an output. Any thread; call it before the
    // message goes out, so that its echo cannot come back before it is known.
    void RecordSent(uint8_t status, uint8_t data1, uint8_t data2);

    struct Decision {
        bool Forward = false;
        bool FirstEcho = false; // the input has echoed for the first time: say so in the log
    };
    // Decides on a short message from input `port` (MIDI thread; any number of input
    // threads). Timing clock and active sensing never go on, and nothing does before the
    // module's input has been found or from the module's input itself (ForwardThru). A
    // message that goes on is remembered as passed on from this input.
    Decision Receive(int port, uint8_t status, uint8_t data1, uint8_t data2, int detectedInPort);

  private:
    struct Entry {
        std::chrono::steady_clock::time_point time;
        uint32_t bytes = 0;
        int source = -1;     // the input it was passed on from; -1: the program's own
        bool echoed = false; // its echo has come back on its own input
    };
    void Remember(std::chrono::steady_clock::time_point now, uint32_t bytes, int source);
    bool Echoes(int input) const;

    static std::vector<std::vector<bool>> Pairs(const std::vector<std::string> &inputs,
                                                const std::vector<std::string> &outputs);

    Clock clock_;
    mutable std::mutex lock_;
    std::vector<std::string> inputs_;
    std::vector<std::vector<bool>> pairs_; // [input][output]: the two sides of one port
    std::vector<bool> echoing_;            // per input: has echoed once
    // The most recent messages, oldest overwritten first; a second of heavy playing fits.
    std::array<Entry, 2048> recent_{};
    size_t next_ = 0;
    size_t count_ = 0;
};

} // namespace tw
