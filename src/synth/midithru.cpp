/*
 * Decides MIDI thru, with all state behind one mutex. SetPorts and UpdatePorts build the
 * [input][output] table of port pairs that SendsTo consults. RecordSent logs the program's own
 * messages, and Receive checks each incoming message against a ring of recently sent or passed-on
 * packed messages. A match from another source marks the input as echoing and drops the message. A
 * match passed on from this same input is dropped only once the input is marked, and only once per
 * entry. Anything else is remembered with its input and forwarded.
 */
#include "synth/midithru.h"

#include <algorithm>
#include <cctype>

#include "synth/connection.h"

namespace tw {

namespace {

// The bytes a short message has on the wire, packed; the bytes after them count as 0, so that
// a program change compares equal whatever the port layer put in its unused data 2.
uint32_t Pack(uint8_t status, uint8_t data1, uint8_t data2) {
    // Program change, channel pressure, 0xF1 and 0xF3 carry one data byte. Other system messages
    // carry none, except 0xF2 with two. All remaining channel messages carry two.
    int length = 3;
    if ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 || status == 0xF1 || status == 0xF3)
        length = 2;
    else if (status >= 0xF0 && status != 0xF2)
        length = 1;
    uint32_t bytes = status;
    if (length > 1)
        bytes |= uint32_t{data1} << 8;
    if (length > 2)
        bytes |= uint32_t{data2} << 16;
    return bytes;
}

// A JACK name with the marks of the side taken out: the client without the "-NN" JACK adds
// to a taken client name, the port without "(capture)" or "(playback)".
std::string JackPortKey(const std::string &name) {
    const size_t colon = name.find(':');
    if (colon == std::string::npos)
        return name;
    std::string client = name.substr(0, colon);
    const size_t dash = client.rfind('-');
    // Only an all-digit suffix after a dash that is not the first character is cut: "Loop-01"
    // becomes "Loop", while "Loop-a" and "-01" stay.
    if (dash != std::string::npos && dash + 1 < client.size() && dash > 0 &&
        std::all_of(client.begin() + static_cast<std::ptrdiff_t>(dash) + 1, client.end(),
                    [](unsigned char c) { return std::isdigit(c) != 0; }))
        client.resize(dash);
    std::string port = name.substr(colon + 1);
    for (const char *side : {"(capture)", "(playback)"}) {
        const size_t at = port.find(side);
        if (at != std::string::npos)
            port.erase(at, std::char_traits<char>::length(side));
    }
    return client + ':' + port;
}

} // namespace

bool SamePortPair(const std::string &input, const std::string &output) {
    return input == output || JackPortKey(input) == JackPortKey(output);
}

std::string EchoLogLine(const std::string &inputName) {
    return inputName + " echoes what is sent to it: its messages are not passed on";
}

TMidiThru::TMidiThru(Clock clock) : clock_(std::move(clock)) {
    if (!clock_)
        clock_ = [] { return std::chrono::steady_clock::now(); };
}

std::vector<std::vector<bool>> TMidiThru::Pairs(const std::vector<std::string> &inputs,
                                                const std::vector<std::string> &outputs) {
    std::vector<std::vector<bool>> pairs(inputs.size(), std::vector<bool>(outputs.size()));
    for (size_t i = 0; i < inputs.size(); ++i)
        for (size_t o = 0; o < outputs.size(); ++o)
            pairs[i][o] = !inputs[i].empty() && SamePortPair(inputs[i], outputs[o]);
    return pairs;
}

void TMidiThru::SetPorts(const std::vector<std::string> &inputs,
                         const std::vector<std::string> &outputs) {
    std::vector<std::vector<bool>> pairs = Pairs(inputs, outputs);
    std::lock_guard<std::mutex> guard(lock_);
    pairs_ = std::move(pairs);
    inputs_ = inputs;
    echoing_.assign(inputs.size(), false);
    next_ = 0;
    count_ = 0;
}

void TMidiThru::UpdatePorts(const std::vector<std::string> &inputs,
                            const std::vector<std::string> &outputs) {
    std::vector<std::vector<bool>> pairs = Pairs(inputs, outputs);
    std::lock_guard<std::mutex> guard(lock_);
    pairs_ = std::move(pairs);
    echoing_.resize(inputs.size(), false);
    for (size_t i = 0; i < inputs.size(); ++i)
        if (i >= inputs_.size() || inputs_[i] != inputs[i])
            echoing_[i] = false;
    inputs_ = inputs;
}

bool TMidiThru::SendsTo(int input, int output) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (input < 0 || output < 0 || static_cast<size_t>(input) >= pairs_.size() ||
        static_cast<size_t>(output) >= pairs_[static_cast<size_t>(input)].size())
        return true;
    return !pairs_[static_cast<size_t>(input)][static_cast<size_t>(output)];
}

void TMidiThru::RecordSent(uint8_t status, uint8_t data1, uint8_t data2) {
    const auto now = clock_();
    std::lock_guard<std::mutex> guard(lock_);
    Remember(now, Pack(status, data1, data2), -1);
}

void TMidiThru::Remember(std::chrono::steady_clock::time_point now, uint32_t bytes, int source) {
    recent_[next_] = Entry{now, bytes, source, false};
    // This is a circular write: once the ring is full, the oldest entry is overwritten and count_
    // stays at the capacity.
    next_ = (next_ + 1) % recent_.size();
    if (count_ < recent_.size())
        ++count_;
}

bool TMidiThru::Echoes(int input) const {
    return static_cast<size_t>(input) < echoing_.size() && echoing_[static_cast<size_t>(input)];
}

TMidiThru::Decision TMidiThru::Receive(int port, uint8_t status, uint8_t data1, uint8_t data2,
                                       int detectedInPort) {
    if (port < 0 || !ForwardThru(port, status, detectedInPort))
        return {};
    const uint32_t bytes = Pack(status, data1, data2);
    const auto now = clock_();
    std::lock_guard<std::mutex> guard(lock_);

    // Newest first, back to the first one older than the window.
    bool fromElsewhere = false;
    Entry *fromHere = nullptr; // the oldest one passed on from this input whose echo is due
    // k = 1 is the newest entry. Adding size before subtracting k keeps the index from wrapping
    // below zero: with next_ 0 and k 1, the index is 2047.
    for (size_t k = 1; k <= count_; ++k) {
        Entry &e = recent_[(next_ + recent_.size() - k) % recent_.size()];
        if (now - e.time > kEchoWindow)
            break;
        if (e.bytes != bytes)
            continue;
        // The scan stops at the newest match from another input or from the program; matches from
        // this input that are newer than it are passed over.
        if (e.source != port) {
            fromElsewhere = true;
            break;
        }
        if (!e.echoed)
            fromHere = &e;
    }

    Decision d;
    if (fromElsewhere) {
        if (static_cast<size_t>(port) >= echoing_.size())
            echoing_.resize(static_cast<size_t>(port) + 1, false);
        d.FirstEcho = !echoing_[static_cast<size_t>(port)];
        echoing_[static_cast<size_t>(port)] = true;
        return d;
    }
    // On an input never marked as echoing, a repeat of its own message is new playing and goes on.
    if (fromHere && Echoes(port)) {
        // Marking the entry lets each forwarded copy absorb exactly one echo.
        fromHere->echoed = true;
        return d;
    }
    Remember(now, bytes, port);
    d.Forward = true;
    return d;
}

} // namespace tw
