/*
 * Tests CompareReadBack, which checks a module's read-back answer against the dump written to
 * preset 12, and tests the texts made from its result. Each Case gives an answer with its expected
 * outcome, differing count, whether it is the preset, and the two messages. The parameter name
 * comes from `what`. Separate tests cover results with no answer or nothing to compare,
 * TEchoingInputs marking inputs that echo a request, and DecideWriteAfterFetch refusing a write
 * after a silent fetch.
 */
#include "synth/readback.h"

#include <gtest/gtest.h>

#include "synth/sysex.h"
#include "synthfixtures.h"

namespace tw {
namespace {

using testing::Bytes;
using testing::MakeDump;

// Flips the lowest bit of each listed byte, so each listed place differs by exactly one from the
// dump passed in.
std::vector<uint8_t> Changed(std::vector<uint8_t> dump, std::initializer_list<size_t> places) {
    for (size_t i : places)
        dump[i] ^= 0x01;
    return dump;
}

struct Case {
    const char *what;
    std::vector<uint8_t> answer;
    ReadBackOutcome outcome;
    // Number of byte positions where the answer and the written dump differ.
    size_t differing;
    bool isThePreset;
    const char *text;
    // What the window's status field says.
    const char *status;
};

// gtest uses PrintTo to show a failing parameter by its `what` text rather than by its bytes.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.what;
}

class ReadBack : public ::testing::TestWithParam<Case> {};

TEST_P(ReadBack, ComparesByteForByteWithTheChannelAside) {
    const Case &c = GetParam();
    // The three MakeDump arguments are what the "family", "other preset" and "channel" cases vary,
    // one at a time.
    const std::vector<uint8_t> written = MakeDump(0x09, 12, 3);
    const ReadBackResult r = CompareReadBack(12, written, c.answer);
    EXPECT_EQ(r.Outcome, c.outcome);
    EXPECT_EQ(r.DifferingBytes, c.differing);
    EXPECT_EQ(r.Verified(), c.outcome == ReadBackOutcome::Verified);
    EXPECT_EQ(r.AnswerIsThePreset(), c.isThePreset);
    EXPECT_EQ(ReadBackText(r), c.text);
    EXPECT_EQ(ReadBackStatusText(r), c.status);
}

// Differing counts run over the longer of the two messages: the 10-byte answer agrees in 8 of the
// dump's 670 positions, leaving 662, and the 671-byte answer differs only by its extra byte. A
// changed family byte counts once yet stays the preset, while a changed preset number gives
// OtherPreset.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReadBack,
    ::testing::Values(
        Case{"same", MakeDump(0x09, 12, 3), ReadBackOutcome::Verified, 0, true,
             "Preset 12 verified", "Preset 12 written and verified"},
        // The module answers on its own channel, whatever the dump said.
        Case{"channel", MakeDump(0x09, 12, 0), ReadBackOutcome::Verified, 0, true,
             "Preset 12 verified", "Preset 12 written and verified"},
        Case{"one byte", Changed(MakeDump(0x09, 12, 3), {600}), ReadBackOutcome::Differs, 1, true,
             "Preset 12 holds something else than was sent: 1 byte differs",
             "Preset 12 written, not verified: 1 byte differs"},
        Case{"three bytes", Changed(MakeDump(0x09, 12, 3), {9, 300, 668}), ReadBackOutcome::Differs,
             3, true, "Preset 12 holds something else than was sent: 3 bytes differ",
             "Preset 12 written, not verified: 3 bytes differ"},
        Case{"family", MakeDump(0x0E, 12, 3), ReadBackOutcome::Differs, 1, true,
             "Preset 12 holds something else than was sent: 1 byte differs",
             "Preset 12 written, not verified: 1 byte differs"},
        Case{"other preset", MakeDump(0x09, 13, 3), ReadBackOutcome::OtherPreset, 1, false,
             "Preset 12 not verified: the module answered with the dump of preset 13 (1 byte "
             "differs)",
             "Preset 12 written, not verified: preset 13 answered"},
        // The echo of the request: its first 8 bytes but byte 7 agree with the dump's.
        Case{"short", Bytes("F0 00 00 1B 02 09 03 01 0C F7"), ReadBackOutcome::OtherSize, 662,
             false,
             "Preset 12 not verified: the module answered with 10 bytes, not a dump of 670 (662 "
             "bytes differ)",
             "Preset 12 written, not verified: a 10-byte answer"},
        Case{"longer",
             [] {
                 // The whole dump with one more 0xF7 appended, 671 bytes.
                 std::vector<uint8_t> d = MakeDump(0x09, 12, 3);
                 d.push_back(0xF7);
                 return d;
             }(),
             ReadBackOutcome::OtherSize, 1, false,
             "Preset 12 not verified: the module answered with 671 bytes, not a dump of 670 (1 "
             "byte differs)",
             "Preset 12 written, not verified: a 671-byte answer"}),
    [](const ::testing::TestParamInfo<Case> &info) {
        // gtest parameter names allow only letters, digits and underscores, so the spaces in
        // `what` become underscores.
        std::string name = info.param.what;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// Without an answer, or without the sound the preset was to hold, the write is not proved.
TEST(ReadBackTest, NoAnswerOrNothingToCompareLeavesTheWriteUnproved) {
    // A missing answer is neither verified nor the preset; the preset number only reaches the
    // texts.
    const ReadBackResult r = NoReadBackAnswer(40);
    EXPECT_EQ(r.Outcome, ReadBackOutcome::NoAnswer);
    EXPECT_FALSE(r.Verified());
    EXPECT_FALSE(r.AnswerIsThePreset());
    EXPECT_EQ(ReadBackText(r), "Preset 40 not verified: the module did not answer the read-back");
    EXPECT_EQ(ReadBackStatusText(r), "Preset 40 written, not verified: no answer");

    // Unknown stands for a write with no edited sound to compare with.
    const ReadBackResult unknown = NothingToCompare(63);
    EXPECT_EQ(unknown.Outcome, ReadBackOutcome::Unknown);
    EXPECT_FALSE(unknown.Verified());
    EXPECT_FALSE(unknown.AnswerIsThePreset());
    EXPECT_EQ(ReadBackText(unknown), "Preset 63 not verified: the module did not send the edited "
                                     "sound, so there is nothing to compare with");
    EXPECT_EQ(ReadBackStatusText(unknown), "Preset 63 written, not verified: no edited sound");
}

TEST(EchoingInputsTest, AnInputIsMarkedByTheEchoOfARequestAndKeepsTheMark) {
    const std::vector<uint8_t> request = Bytes("F0 00 00 1B 02 09 00 01 0C F7");
    const std::vector<uint8_t> dump = MakeDump(0x09, 12);
    TEchoingInputs inputs;
    // Before the request is known, nothing is its echo.
    EXPECT_FALSE(inputs.Check(1, request));
    // From here on, only a message equal to the request marks an input, so the dump on input 0
    // leaves it unmarked.
    inputs.RequestSent(request);
    EXPECT_FALSE(inputs.Check(0, dump));
    EXPECT_FALSE(inputs.Echoes(0));
    EXPECT_TRUE(inputs.Check(1, request));
    EXPECT_TRUE(inputs.Echoes(1));
    // A later dump on input 1 is no echo, but the mark stays.
    EXPECT_FALSE(inputs.Check(1, dump));
    EXPECT_TRUE(inputs.Echoes(1));
    EXPECT_FALSE(inputs.Echoes(0));
    // Inputs never seen, whether negative or large, report no echo.
    EXPECT_FALSE(inputs.Echoes(-1));
    EXPECT_FALSE(inputs.Echoes(1000));
}

// The fetch before a write that got no answer: no module listens, the write is not made.
TEST(WriteAfterFetchTest, NoAnswerBeforeTheWriteMeansNoWrite) {
    // Without an answer Write is false and Message names the unwritten preset.
    const WriteBeforeFetch silent = DecideWriteAfterFetch(12, std::nullopt);
    EXPECT_FALSE(silent.Write);
    EXPECT_EQ(silent.Message, "No answer from the module: preset 12 was not written");
    EXPECT_EQ(NoAnswerNotWrittenText(0), "No answer from the module: preset 0 was not written");
    // Any answer, here a message of DumpSize bytes, lets the write go ahead with an empty message.
    const WriteBeforeFetch answered =
        DecideWriteAfterFetch(12, std::vector<uint8_t>(DumpSize, 0x00));
    EXPECT_TRUE(answered.Write);
    EXPECT_EQ(answered.Message, "");
}

} // namespace
} // namespace tw
