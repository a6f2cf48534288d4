/*
 * Checks a dump written to a preset against the dump the module sent back, and words the result.
 * CompareReadBack counts the differing bytes and picks one outcome. ReadBackText gives the long
 * text and ReadBackStatusText the short status for the same result. DecideWriteAfterFetch turns a
 * missing fetch answer into a decision not to write. TEchoingInputs remembers the requests sent,
 * so that an input port returning one of them can be marked.
 */
#include "synth/readback.h"

#include <algorithm>

#include "synth/sysex.h"

namespace tw {

namespace {

std::string Bytes(std::size_t count) {
    // A count of one gives "1 byte differs"; zero or more than one gives the plural, as in "0
    // bytes differ".
    return std::to_string(count) + (count == 1 ? " byte differs" : " bytes differ");
}

} // namespace

ReadBackResult CompareReadBack(int preset, const std::vector<uint8_t> &written,
                               const std::vector<uint8_t> &answer) {
    ReadBackResult r;
    r.Preset = preset;
    r.WrittenSize = written.size();
    r.AnswerSize = answer.size();
    if (answer.size() > PatchNumberOffset)
        r.AnsweredPreset = answer[PatchNumberOffset];
    const std::size_t longer = std::max(written.size(), answer.size());
    // Positions past the end of the shorter dump each count as differing. Example: a 670-byte dump
    // against a 668-byte answer counts the 2 extra positions unless one of them is the channel
    // byte.
    for (std::size_t i = 0; i < longer; ++i) {
        // The channel byte is never compared, so a difference there does not stop verification.
        if (i == ChannelOffset)
            continue;
        if (i >= written.size() || i >= answer.size() || written[i] != answer[i])
            ++r.DifferingBytes;
    }
    // The first failing check decides the outcome: a size mismatch is reported before another
    // preset number, and another preset number before differing bytes.
    if (answer.size() != written.size())
        r.Outcome = ReadBackOutcome::OtherSize;
    else if (r.AnsweredPreset != preset)
        r.Outcome = ReadBackOutcome::OtherPreset;
    else if (r.DifferingBytes > 0)
        r.Outcome = ReadBackOutcome::Differs;
    else
        r.Outcome = ReadBackOutcome::Verified;
    return r;
}

ReadBackResult NoReadBackAnswer(int preset) {
    // Only the preset is set; the outcome keeps ReadBackResult's default.
    ReadBackResult r;
    r.Preset = preset;
    return r;
}

ReadBackResult NothingToCompare(int preset) {
    ReadBackResult r;
    r.Preset = preset;
    r.Outcome = ReadBackOutcome::Unknown;
    return r;
}

std::string ReadBackText(const ReadBackResult &r) {
    const std::string preset = "Preset " + std::to_string(r.Preset);
    switch (r.Outcome) {
    case ReadBackOutcome::Verified:
        return preset + " verified";
    case ReadBackOutcome::Differs:
        return preset + " holds something else than was sent: " + Bytes(r.DifferingBytes);
    case ReadBackOutcome::OtherPreset:
        return preset + " not verified: the module answered with the dump of preset " +
               std::to_string(r.AnsweredPreset) + " (" + Bytes(r.DifferingBytes) + ")";
    case ReadBackOutcome::OtherSize:
        return preset + " not verified: the module answered with " + std::to_string(r.AnswerSize) +
               " bytes, not a dump of " + std::to_string(r.WrittenSize) + " (" +
               Bytes(r.DifferingBytes) + ")";
    case ReadBackOutcome::Unknown:
        return preset + " not verified: the module did not send the edited sound, so there is "
                        "nothing to compare with";
    case ReadBackOutcome::NoAnswer:
        // NoAnswer falls through to the text after the switch.
        break;
    }
    return preset + " not verified: the module did not answer the read-back";
}

std::string ReadBackStatusText(const ReadBackResult &r) {
    const std::string written = "Preset " + std::to_string(r.Preset) + " written";
    switch (r.Outcome) {
    case ReadBackOutcome::Verified:
        return written + " and verified";
    case ReadBackOutcome::Differs:
        return written + ", not verified: " + Bytes(r.DifferingBytes);
    case ReadBackOutcome::OtherPreset:
        return written + ", not verified: preset " + std::to_string(r.AnsweredPreset) + " answered";
    case ReadBackOutcome::OtherSize:
        return written + ", not verified: a " + std::to_string(r.AnswerSize) + "-byte answer";
    case ReadBackOutcome::Unknown:
        return written + ", not verified: no edited sound";
    case ReadBackOutcome::NoAnswer:
        break;
    }
    return written + ", not verified: no answer";
}

WriteBeforeFetch DecideWriteAfterFetch(int preset,
                                       const std::optional<std::vector<uint8_t>> &held) {
    WriteBeforeFetch decision;
    // A held value means write. Only when nothing is held is a message set.
    decision.Write = held.has_value();
    if (!decision.Write)
        decision.Message = NoAnswerNotWrittenText(preset);
    return decision;
}

std::string NoAnswerNotWrittenText(int preset) {
    return "No answer from the module: preset " + std::to_string(preset) + " was not written";
}

void TEchoingInputs::RequestSent(const std::vector<uint8_t> &request) {
    // Each distinct request is kept once.
    if (std::find(requests_.begin(), requests_.end(), request) == requests_.end())
        requests_.push_back(request);
}

bool TEchoingInputs::Check(int port, const std::vector<uint8_t> &message) {
    if (std::find(requests_.begin(), requests_.end(), message) == requests_.end())
        return false;
    // A port outside the range of echoing_ is not marked, yet the message still counts as an echo.
    if (port >= 0 && port < static_cast<int>(echoing_.size()))
        echoing_.set(static_cast<std::size_t>(port));
    return true;
}

bool TEchoingInputs::Echoes(int port) const {
    return port >= 0 && port < static_cast<int>(echoing_.size()) &&
           echoing_[static_cast<std::size_t>(port)];
}

} // namespace tw
