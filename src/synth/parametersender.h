// Sending a sound to the module's edit buffer live, as parameter changes, never faster than the
// MIDI cable carries them: the morph pad while the point moves, and the audition of a
// hill-climbing candidate.
//
// The sender knows what the edit buffer holds. A new sound makes every parameter whose value
// differs wait to be sent; a parameter already waiting takes the newer value and keeps its
// turn (the latest value wins), and one that is back at what the module holds waits no more.
// So at most one change per parameter ever waits, whatever the hand does, and the waiting
// ones go out in the order they first differed. Messages are handed to the port only as the
// cable frees: at most two of them (8.3 ms) are ever in the port's hands, one on the wire and
// the next, so that a timer that fires a little late does not leave the cable idle.
//
// Time comes from a clock that tests drive. The window calls Pump when NextSendTime comes (a
// single-shot timer); nothing here sleeps or starts a thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tw {

class TParameterSender {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Puts one parameter-change message (SysEx text) on the way to the module.
    using Send = std::function<void(const std::string &sysExText)>;

    // A MIDI cable carries 31250 bit/s, 10 bits a byte; a parameter change has 13 bytes.
    static constexpr std::chrono::microseconds CableByteTime{320};
    static constexpr std::chrono::microseconds MessageTime = CableByteTime * 13;

    explicit TParameterSender(Send send, Clock clock = std::chrono::steady_clock::now);

    // The edit buffer holds this sound now (the patch shown, or one sent whole); nothing waits
    // any more. The device reads slider values, the family ID and channel make the messages.
    // An edit buffer that is not known (an empty one) holds nothing, so that the next sound
    // sends every parameter. Until the first Reset names the module, nothing is sent.
    void Reset(const std::vector<uint8_t> &editBuffer, int deviceIndex, const std::string &familyID,
               uint8_t channel);
    // The value reached the module another way (a slider moved by hand): held, not waiting.
    // Numbers a dump does not carry (331-343) are not followed and are ignored.
    void Held(uint16_t parameterNumber, int value);

    // The module is to play this sound (a whole patch dump): the differing parameters wait,
    // then Pump.
    void MoveTo(const std::vector<uint8_t> &sound);
    // Hands to the port the waiting changes the cable can take now.
    void Pump();

    // When Pump can send the next waiting change; std::nullopt when nothing waits.
    std::optional<std::chrono::steady_clock::time_point> NextSendTime() const;
    // The parameters whose value waits to be sent.
    std::size_t Waiting() const;

  private:
    void Send1(std::size_t index);

    Send send_;
    Clock clock_;
    bool reset_ = false;
    int deviceIndex_ = 0;
    std::string familyID_;
    uint8_t channel_ = 0;
    // Per parameter of DumpParameterNumbers: the value the edit buffer holds (none before the
    // first Reset) and the value waiting to be sent.
    std::vector<std::optional<int>> held_;
    std::vector<std::optional<int>> waiting_;
    // The waiting parameters in turn; `queued_` marks the ones in it. An entry whose value no
    // longer waits is skipped when its turn comes.
    std::deque<std::size_t> order_;
    std::vector<bool> queued_;
    // When the cable will have carried everything handed to the port.
    std::chrono::steady_clock::time_point cableFree_{};
};

} // namespace tw
