/*
 * Tests the blend and climb commands by comparing the files they write with what BlendTwo and
 * BreedGeneration return for the same inputs, so the command line must add nothing of its own.
 * Explore adds Candidate to read the numbered files that climb writes into its output folder. For
 * each command, a second test feeds it refused input and expects status 2 and one error line. For
 * blend it also checks that the output file was never written.
 */
#include "clifixture.h"

#include "synth/blend.h"
#include "synth/breeding.h"
#include "synth/devices.h"
#include "synth/sounddesign.h"

namespace twtest {
namespace {

class Explore : public CliTest {
  protected:
    // Candidate files count from 1, while BreedGeneration's results index from 0.
    std::vector<uint8_t> Candidate(const std::string &folder, int n) const {
        return Read(folder + "/Candidate " + std::to_string(n) + ".syx");
    }
};

// ---- blend ----------------------------------------------------------------------------------

TEST_F(Explore, BlendGoesFromAToBWithTheHeaderAndNameOfA) {
    // Two Bass II dumps on different channels and patches, with different names and seeds.
    const std::vector<uint8_t> a = MakeDump(0x0E, 5, "Low", 1, 3);
    const std::vector<uint8_t> b = MakeDump(0x0E, 9, "High", 3, 11);
    Write("a.syx", a);
    Write("b.syx", b);

    // ".5" checks a number without a leading zero. Each amount overwrites c.syx.
    for (const char *amount : {"0", "0.3", ".5", "1"}) {
        SCOPED_TRACE(amount);
        const Result r = Run({"blend", "a.syx", "b.syx", "--amount", amount, "--out", "c.syx"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(
            r.out.rfind(std::string("c.syx: ") + amount + " of the way from a.syx to b.syx; ", 0),
            0u)
            << r.out;
        // The file must equal BlendTwo on the Bass II device at the parsed amount.
        EXPECT_EQ(Read("c.syx"), tw::BlendTwo(a, b, std::stod(amount), tw::DeviceBass2));
    }
    // At 1 the sound is B's, the rest A's.
    const std::vector<uint8_t> atB = Read("c.syx");
    EXPECT_EQ(tw::SoundValues(atB, tw::DeviceBass2)[33], tw::SoundValues(b, tw::DeviceBass2)[33]);
    EXPECT_EQ(tw::DecodePatchName(atB), "Low");
    EXPECT_EQ(atB[tw::ChannelOffset], 3);
    EXPECT_EQ(atB[tw::PatchNumberOffset], 5);

    // At amount 1 with --keep-tuning-and-volume, every parameter in TuningAndVolumeNumbers must
    // still hold a's value.
    ASSERT_EQ(Run({"blend", "a.syx", "b.syx", "--amount", "1", "--keep-tuning-and-volume", "--out",
                   "kept.syx"})
                  .status,
              0);
    for (uint16_t number : tw::TuningAndVolumeNumbers())
        EXPECT_EQ(tw::ParameterValue(Read("kept.syx"), number), tw::ParameterValue(a, number))
            << number;
}

TEST_F(Explore, BlendRefusesBadInputWithoutWriting) {
    Write("a.syx", MakeDump(0x09, 0));
    Write("bass.syx", MakeDump(0x0E, 0));
    Write("two.syx", Concat({MakeDump(0x09, 0), MakeDump(0x09, 1)}));
    const std::vector<std::string> ab = {"blend", "a.syx", "a.syx"};
    // Runs blend a.syx a.syx with the given options, so only the options change.
    auto with = [&](std::initializer_list<std::string> more) {
        std::vector<std::string> args = ab;
        args.insert(args.end(), more);
        return Run(args);
    };
    ExpectError(with({"--out", "c.syx"}), "needs --amount");
    ExpectError(with({"--amount", "0.5"}), "needs --out");
    ExpectError(Run({"blend", "a.syx", "--amount", "0.5", "--out", "c.syx"}), "two FILEs");
    // Out of range, not numeric, trailing text, nan, inf and empty all give one message that
    // quotes the raw text.
    for (const char *bad : {"1.5", "-0.1", "abc", "0.5x", "nan", "inf", ""})
        ExpectError(with({"--amount", bad, "--out", "c.syx"}),
                    std::string("--amount must be a number from 0 to 1 (got \"") + bad + "\")");
    // a.syx is a Synth dump, so the Bass II file is refused.
    ExpectError(Run({"blend", "a.syx", "bass.syx", "--amount", "0.5", "--out", "c.syx"}),
                "bass.syx: not a dump for the Synth");
    // A file holding two patches is refused.
    ExpectError(Run({"blend", "two.syx", "a.syx", "--amount", "0.5", "--out", "c.syx"}),
                "two.syx: holds 2 patches");
    // None of these refusals wrote c.syx.
    EXPECT_FALSE(fs::exists(Path("c.syx")));
}

// ---- climb ----------------------------------------------------------------------------------

TEST_F(Explore, ClimbBreedsOneGenerationAsThePageDoesRepeatablyBySeed) {
    const std::vector<uint8_t> a = MakeDump(0x09, 5, "Best", 1, 2);
    const std::vector<uint8_t> b = MakeDump(0x09, 6, "Second", 3);
    const std::vector<uint8_t> c = MakeDump(0x09, 7, "Third", 5);
    Write("a.syx", a);
    Write("b.syx", b);
    Write("c.syx", c);

    // One parent at 30 %, seed 7, with no --count: the expected result holds eight candidates.
    const Result first = Run({"climb", "a.syx", "--amount", "30", "--seed", "7", "--out", "g1"});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto expected = tw::BreedGeneration(a, {}, {30, 7, tw::DeviceSynth, {}});
    ASSERT_EQ(expected.size(), 8u);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(Candidate("g1", n), expected[n - 1].dump) << n;
    EXPECT_NE(first.out.find("g1/Candidate 8.syx: mutation of a.syx\n"), std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("8 candidates at 30 %, seed 7 (--seed 7 repeats them)"),
              std::string::npos);

    // The breeding settings the second command's options should produce: amount 60, seed 99,
    // Synth, tuning and volume locked, count 12.
    tw::TBreeding three{60, 99, tw::DeviceSynth, {}, 12};
    three.locks.SetLocked(tw::TuningAndVolumeNumbers(), true);
    const Result picked = Run({"climb", "a.syx", "b.syx", "c.syx", "--amount", "60", "--count",
                               "12", "--seed", "99", "--keep-tuning-and-volume", "--out", "g2"});
    ASSERT_EQ(picked.status, 0) << picked.err;
    // a is both the base and the first of the three given dumps.
    const auto bred = tw::BreedGeneration(a, {a, b, c}, three);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(Candidate("g2", n), bred[n - 1].dump) << n;
    // Count 12 stops at Candidate 12.
    EXPECT_FALSE(fs::exists(Path("g2") / "Candidate 13.syx"));
    EXPECT_NE(picked.out.find("g2/Candidate 5.syx: beyond a.syx, away from b.syx\n"),
              std::string::npos)
        << picked.out;
    EXPECT_NE(picked.out.find("g2/Candidate 8.syx: crossing of b.syx and c.syx\n"),
              std::string::npos)
        << picked.out;

    // The same seed again, into the same folder: the same files.
    ASSERT_EQ(Run({"climb", "a.syx", "--amount", "30", "--seed", "7", "--out", "g1"}).status, 0);
    // The same seed into the same folder writes the same files again.
    EXPECT_EQ(Candidate("g1", 3), expected[2].dump);
}

TEST_F(Explore, ClimbRefusesBadInput) {
    Write("a.syx", MakeDump(0x09, 0));
    Write("bass.syx", MakeDump(0x0E, 0));
    // No files is refused; four files is refused below.
    ExpectError(Run({"climb", "--amount", "5", "--out", "d"}), "one to three FILEs");
    ExpectError(Run({"climb", "a.syx", "a.syx", "a.syx", "a.syx", "--amount", "5", "--out", "d"}),
                "one to three FILEs");
    ExpectError(Run({"climb", "a.syx", "--out", "d"}), "needs --amount");
    ExpectError(Run({"climb", "a.syx", "--amount", "5"}), "needs --out");
    // An amount of 0 is refused.
    ExpectError(Run({"climb", "a.syx", "--amount", "0", "--out", "d"}), "--amount");
    ExpectError(Run({"climb", "a.syx", "--amount", "5", "--count", "0", "--out", "d"}),
                "--count must be a number from 1 to 64");
    ExpectError(Run({"climb", "a.syx", "--amount", "5", "--count", "65", "--out", "d"}), "--count");
    ExpectError(Run({"climb", "a.syx", "--amount", "5", "--seed", "x", "--out", "d"}), "--seed");
    ExpectError(Run({"climb", "a.syx", "bass.syx", "--amount", "5", "--out", "d"}),
                "bass.syx: not a dump for the Synth");
    // A plain file named d stands where the output folder should be made.
    Write("d", {1, 2, 3}); // a file where the folder should be
    ExpectError(Run({"climb", "a.syx", "--amount", "5", "--out", "d"}),
                "d: the folder cannot be made");
}

} // namespace
} // namespace twtest
