// Reading back a write: after a dump has been sent into RAM preset n, the program asks the
// module for preset n and compares the answer with what it sent, byte for byte. Byte 6 (the
// MIDI channel) is left aside: the module answers on its own channel, whatever the dump said.
//
// A loopback input (the system's "Midi Through" port, an interface that merges its input into
// its output) sends back the dump itself, and that echo is the very bytes of an agreement. So
// the answer counts only from an input that has never sent back a request of the program: a
// loopback sends back the requests too, and the request for the preset goes out before the
// dump (it fetches what the preset held before the write). Every input delivers its messages
// in order, so a loopback's echo of that request comes before its echo of the dump.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw {

enum class ReadBackOutcome {
    Verified,    // the answer is what was sent
    Differs,     // the preset's dump, but some bytes are not what was sent
    OtherPreset, // the answer's byte 8 names another preset
    OtherSize,   // the answer is not as long as what was sent
    NoAnswer,    // nothing came
    Unknown,     // what the preset was to hold is not known (the edited sound did not come)
};

struct ReadBackResult {
    ReadBackOutcome Outcome = ReadBackOutcome::NoAnswer;
    int Preset = 0;          // the preset written
    int AnsweredPreset = -1; // byte 8 of the answer; -1 without one
    std::size_t AnswerSize = 0;
    std::size_t WrittenSize = 0;
    // The places, byte 6 aside, where the answer is not what was sent; a byte that one of the
    // two does not have differs. 0 without an answer.
    std::size_t DifferingBytes = 0;

    bool Verified() const { return Outcome == ReadBackOutcome::Verified; }
    // The answer is the preset's own dump (verified or not), so that its slot may take it and
    // show what the module holds; the answer for another preset or of another size may not.
    bool AnswerIsThePreset() const {
        return Outcome == ReadBackOutcome::Verified || Outcome == ReadBackOutcome::Differs;
    }
};

// The written dump against the module's answer for `preset`.
ReadBackResult CompareReadBack(int preset, const std::vector<uint8_t> &written,
                               const std::vector<uint8_t> &answer);
// The module did not answer the read-back of `preset`.
ReadBackResult NoReadBackAnswer(int preset);
// The preset was written, but what it was to hold is not known, so nothing can be compared.
ReadBackResult NothingToCompare(int preset);

// "Preset 12 verified" for an agreement; otherwise the warning, which names the preset, the
// reason, and how many bytes differ.
std::string ReadBackText(const ReadBackResult &result);
// The verdict in a few words, for the window's status field: "Preset 12 written and verified",
// or "Preset 12 written, not verified: " and the reason ("3 bytes differ", "no answer" ...).
std::string ReadBackStatusText(const ReadBackResult &result);

// Before a write into RAM preset n the program fetches what the preset holds: the backup, and
// the request that shows a loopback input up. When that fetch times out, no module is
// listening: the write is not made, and nothing more is sent or waited for (the dump would
// reach no one, and its read-back would only wait in vain once more). Without an answer the
// decision carries the one line that says so at once.
struct WriteBeforeFetch {
    bool Write = false;
    std::string Message; // "No answer from the module: preset n was not written"; "" to write
};
WriteBeforeFetch DecideWriteAfterFetch(int preset, const std::optional<std::vector<uint8_t>> &held);
std::string NoAnswerNotWrittenText(int preset);

// The inputs that send back what the program sends. An input is marked by the first message
// it delivers that equals, byte for byte, a request the program has sent; from then on no
// dump from it is taken for the module's answer.
class TEchoingInputs {
  public:
    // Call before the request goes out, so that its echo cannot come back before it is known.
    void RequestSent(const std::vector<uint8_t> &request);
    // Looks at one incoming message; true when it is the echo of a request (the input is then
    // marked).
    bool Check(int port, const std::vector<uint8_t> &message);
    bool Echoes(int port) const;

  private:
    std::vector<std::vector<uint8_t>> requests_;
    std::bitset<256> echoing_;
};

} // namespace tw
