#include "synth/parametersender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "soundfixtures.h"
#include "synth/blend.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto M = TParameterSender::MessageTime;

struct Sent {
    Clock::duration at; // from the start
    uint16_t number;
    int value;
};

// The sender on a clock the test moves, a port that records what it is handed, and a module
// whose edit buffer takes each change; `wire` follows the cable: when it will have carried
// everything handed to the port.
class SenderTest : public ::testing::Test {
  protected:
    SenderTest() {
        sender_.Reset(editBuffer_, 0, "0209", 2);
        module_ = editBuffer_;
    }

    void Receive(const std::string &text) {
        ASSERT_EQ(text.size(), 26u) << text;
        EXPECT_EQ(text.substr(0, 16), "F000001B02090208"); // Synth, channel 2, parameter change
        const int number = std::stoi(text.substr(16, 2), nullptr, 16) * 128 +
                           std::stoi(text.substr(18, 2), nullptr, 16);
        const int value = NibbleStrToShortint(text.substr(20, 4));
        sent_.push_back({now_ - start_, static_cast<uint16_t>(number), value});
        EXPECT_TRUE(SetSliderValueInDump(module_, number, value)) << number << " " << value;
        wire_ = std::max(wire_, now_) + M;
        maxWaiting_ = std::max(maxWaiting_, wire_ - now_);
    }

    // Runs the clock on to `until`, pumping whenever the sender asks to be pumped, `late`
    // after the time it names (as a window timer would).
    void RunUntil(Clock::time_point until, Clock::duration late = 0us) {
        while (auto next = sender_.NextSendTime()) {
            const auto at = std::max(*next + late, now_);
            if (at > until)
                break;
            now_ = at;
            sender_.Pump();
        }
        now_ = std::max(now_, until);
    }
    // Runs the clock on until nothing waits; the clock stays at the last send.
    void RunOut(Clock::duration late = 0us) {
        while (auto next = sender_.NextSendTime()) {
            now_ = std::max(*next + late, now_);
            sender_.Pump();
        }
    }

    // The edit buffer with `count` parameters moved by one, spread over the patch.
    std::vector<uint8_t> Differing(int count) const {
        std::vector<uint8_t> sound = editBuffer_;
        for (int k = 0, moved = 0; moved < count; ++k) {
            const int row = k * 7 % ParameterCount;
            if (IsReservedRow(row))
                continue;
            const int v = *SliderValueInDump(sound, row, 0);
            EXPECT_TRUE(SetSliderValueInDump(sound, row, v < RowMax(row, 0) ? v + 1 : v - 1));
            ++moved;
        }
        return sound;
    }

    std::vector<uint8_t> editBuffer_ = testing::Middle(0);
    std::vector<uint8_t> module_;
    const Clock::time_point start_ = Clock::time_point{} + 1h;
    Clock::time_point now_ = start_;
    Clock::time_point wire_ = start_;
    Clock::duration maxWaiting_{};
    std::vector<Sent> sent_;
    TParameterSender sender_{[this](const std::string &text) { Receive(text); },
                             [this] { return now_; }};
};

TEST_F(SenderTest, AnAuditionSendsOnlyTheDifferencesInTheirWireTime) {
    const std::vector<uint8_t> candidate = Differing(40);
    sender_.MoveTo(candidate);
    EXPECT_EQ(sent_.size(), 2u) << "one on the wire, one in the port's hands";
    EXPECT_EQ(sender_.Waiting(), 38u);
    RunOut();
    ASSERT_EQ(sent_.size(), 40u);
    EXPECT_EQ(CompareSounds(module_, candidate, 0), std::vector<TParameterChange>{});
    std::set<uint16_t> numbers;
    for (const Sent &s : sent_)
        numbers.insert(s.number);
    EXPECT_EQ(numbers.size(), 40u) << "each parameter once";
    EXPECT_EQ(wire_ - start_, 40 * M) << "the cable never idles";
    EXPECT_LE(maxWaiting_, 2 * M);
    EXPECT_EQ(sender_.Waiting(), 0u);
    EXPECT_FALSE(sender_.NextSendTime());

    // The same candidate again: the edit buffer holds it, nothing goes.
    sender_.MoveTo(candidate);
    EXPECT_EQ(sent_.size(), 40u);
}

TEST_F(SenderTest, ATimerLateByLessThanAMessageLeavesTheCableBusy) {
    sender_.MoveTo(Differing(40));
    RunOut(M - 100us);
    ASSERT_EQ(sent_.size(), 40u);
    EXPECT_EQ(wire_ - start_, 40 * M);
    EXPECT_LE(maxWaiting_, 2 * M);
}

TEST_F(SenderTest, TheLatestValueWinsAndKeepsItsTurn) {
    auto with = [this](std::initializer_list<std::pair<int, int>> values) {
        std::vector<uint8_t> sound = editBuffer_;
        for (const auto &[row, value] : values)
            EXPECT_TRUE(SetSliderValueInDump(sound, row, value));
        return sound;
    };
    const int held4 = *SliderValueInDump(editBuffer_, 4, 0);
    sender_.MoveTo(with({{1, 10}, {2, 20}, {4, 40}, {6, 60}}));
    ASSERT_EQ(sent_.size(), 2u);
    // Row 4 goes back to what the module holds, row 6 moves on, row 33 joins.
    sender_.MoveTo(with({{1, 10}, {2, 20}, {4, held4}, {6, 66}, {33, 3}}));
    sender_.MoveTo(with({{1, 10}, {2, 20}, {4, held4}, {6, 67}, {33, 3}}));
    RunOut();
    std::vector<std::pair<uint16_t, int>> order;
    for (const Sent &s : sent_)
        order.emplace_back(s.number, s.value);
    EXPECT_EQ(order, (std::vector<std::pair<uint16_t, int>>{{1, 10}, {2, 20}, {6, 67}, {33, 3}}));

    // A slider moved by hand reached the module: row 33 is held, not waiting.
    sender_.MoveTo(
        with({{1, 10}, {2, 20}, {4, held4}, {6, 67}, {33, 3}, {34, 5}, {35, 6}, {36, 7}}));
    sender_.Held(36, 7);
    sender_.Held(331, 20); // not in a dump: not followed
    RunOut();
    EXPECT_EQ(sent_.size(), 6u);
    EXPECT_EQ(sent_.back().number, 35);
}

TEST_F(SenderTest, ResetForgetsWhatWaitsAndAnUnknownEditBufferSendsEverything) {
    sender_.MoveTo(Differing(30));
    sender_.Reset(editBuffer_, 0, "0209", 2);
    EXPECT_EQ(sender_.Waiting(), 0u);
    RunOut();
    EXPECT_EQ(sent_.size(), 2u);

    sender_.Reset({}, 0, "0209", 2);
    sender_.MoveTo(editBuffer_);
    RunOut();
    EXPECT_EQ(sent_.size(), 2u + DumpParameterNumbers().size());

    // A sender that has not been told of the module sends nothing.
    TParameterSender fresh([this](const std::string &text) { Receive(text); },
                           [this] { return now_; });
    fresh.MoveTo(editBuffer_);
    EXPECT_EQ(fresh.Waiting(), 0u);
}

// A sweep of the pad between four corners differing in every parameter, one move a
// millisecond for two seconds: the port never holds more than two messages, at most one
// change per parameter waits, and once the hand stops the last position is all sent within
// the wire time of what still waited.
TEST_F(SenderTest, ASweepBuildsNoQueue) {
    std::vector<std::vector<uint8_t>> corners = {
        testing::Lowest(0), testing::Highest(0), testing::Middle(0),
        testing::Patch(0, [](int low, int high) { return low + (high - low) / 3; })};
    std::size_t mostWaiting = 0;
    std::vector<uint8_t> last;
    for (int ms = 0; ms < 2000; ++ms) {
        RunUntil(start_ + std::chrono::milliseconds(ms), 1ms);
        const double t = ms / 2000.0;
        const auto w = PadWeights(0.5 + 0.5 * std::sin(40 * t), 0.5 + 0.5 * std::cos(27 * t));
        last = BlendSounds(
            editBuffer_,
            {{&corners[0], w[0]}, {&corners[1], w[1]}, {&corners[2], w[2]}, {&corners[3], w[3]}},
            0);
        sender_.MoveTo(last);
        mostWaiting = std::max(mostWaiting, sender_.Waiting());
    }
    const auto stop = now_;
    const std::size_t waitingAtStop = sender_.Waiting();
    RunOut(1ms);
    EXPECT_LE(maxWaiting_, 2 * M);
    EXPECT_LE(mostWaiting, DumpParameterNumbers().size());
    EXPECT_GT(mostWaiting, 20u) << "the sweep should outrun the cable";
    EXPECT_EQ(CompareSounds(module_, last, 0), std::vector<TParameterChange>{});
    EXPECT_LE(wire_ - stop, static_cast<long>(waitingAtStop + 2) * M + 1ms);
}

} // namespace
} // namespace tw
