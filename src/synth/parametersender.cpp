/*
 * Paces parameter-change SysEx to the module. held_ is the value the module is taken to have,
 * waiting_ is the value still to send, and order_ with queued_ is a first-in queue of indexes that
 * holds each index at most once. Reset loads held_ from an edit buffer. MoveTo queues every
 * parameter whose target differs and then pumps, and NextSendTime says when to pump again. Before
 * the first Reset, MoveTo does nothing.
 */
#include "synth/parametersender.h"

#include <utility>

#include "params/parameters.h"
#include "synth/sounddesign.h"
#include "synth/sysex.h"

namespace tw {

namespace {

// The place of a parameter number in DumpParameterNumbers, or -1.
int IndexOf(uint16_t number) {
    // Parameter-table numbers index directly, and the coupled Mod Source 2 row takes the slot
    // after them.
    if (number < ParameterCount)
        return number;
    if (number == ModSource2ParameterNumber(CoupledModSource2Row))
        return ParameterCount;
    return -1;
}

} // namespace

TParameterSender::TParameterSender(Send send, Clock clock)
    : send_(std::move(send)), clock_(std::move(clock)), held_(DumpParameterNumbers().size()),
      waiting_(DumpParameterNumbers().size()), queued_(DumpParameterNumbers().size(), false) {}

void TParameterSender::Reset(const std::vector<uint8_t> &editBuffer, int deviceIndex,
                             const std::string &familyID, uint8_t channel) {
    reset_ = true;
    deviceIndex_ = deviceIndex;
    familyID_ = familyID;
    channel_ = channel;
    const std::vector<uint16_t> &numbers = DumpParameterNumbers();
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        held_[i] = SliderValueInDump(editBuffer, numbers[i], deviceIndex);
        waiting_[i].reset();
        queued_[i] = false;
    }
    order_.clear();
}

void TParameterSender::Held(uint16_t parameterNumber, int value) {
    const int i = IndexOf(parameterNumber);
    if (i < 0)
        return;
    held_[static_cast<std::size_t>(i)] = value;
    // The module already has this value, so any pending send for it is dropped.
    waiting_[static_cast<std::size_t>(i)].reset();
}

void TParameterSender::MoveTo(const std::vector<uint8_t> &sound) {
    if (!reset_)
        return;
    const std::vector<int> values = SoundValues(sound, deviceIndex_);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A target equal to the held value cancels any pending send, even an index already queued;
        // Pump then pops it without sending.
        if (held_[i] == values[i]) {
            waiting_[i].reset();
            continue;
        }
        waiting_[i] = values[i];
        if (!queued_[i]) {
            order_.push_back(i);
            queued_[i] = true;
        }
    }
    Pump();
}

void TParameterSender::Pump() {
    const auto now = clock_();
    // Clamping an idle cable to now keeps idle time from banking sends. From idle, the loop hands
    // over two messages and leaves cableFree_ two message times ahead; further sends wait.
    if (cableFree_ < now)
        cableFree_ = now;
    // One message on the wire and the next in the port's hands: hand over while the cable
    // is busy for at most one message more.
    while (!order_.empty() && cableFree_ - now <= MessageTime) {
        const std::size_t i = order_.front();
        if (waiting_[i])
            Send1(i);
        order_.pop_front();
        queued_[i] = false;
    }
}

void TParameterSender::Send1(std::size_t i) {
    const int value = *waiting_[i];
    // A send that fails (it raises) leaves the change waiting.
    send_(SYSEXstr_ParameterChange(familyID_, channel_, DumpParameterNumbers()[i],
                                   static_cast<int8_t>(value)));
    held_[i] = value;
    waiting_[i].reset();
    cableFree_ += MessageTime;
}

std::optional<std::chrono::steady_clock::time_point> TParameterSender::NextSendTime() const {
    if (Waiting() == 0)
        return std::nullopt;
    // This is the time at which cableFree_ minus now falls back to MessageTime, so Pump can send
    // again.
    return cableFree_ - MessageTime;
}

std::size_t TParameterSender::Waiting() const {
    std::size_t n = 0;
    for (const auto &w : waiting_)
        n += w.has_value();
    return n;
}

} // namespace tw
