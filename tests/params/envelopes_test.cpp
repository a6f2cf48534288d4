/*
 * Checks the envelope helpers against the parameter table. It covers the names of the six envelope
 * blocks, which table rows hold their six stages, and how a row maps back to its envelope. It also
 * checks where each envelope's picture sits on its page, the points of the shape drawn from the
 * stage values, and the spoken description. Names() collects EnvelopeName for every index of
 * Envelopes(), in order.
 */
#include "params/envelopes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "params/parameters.h"

namespace tw {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int e = 0; e < static_cast<int>(Envelopes().size()); ++e)
        names.push_back(EnvelopeName(e));
    return names;
}

TEST(Envelopes, AreTheSixEnvelopeBlocksWithTheirStageRowsFromTheTable) {
    EXPECT_THAT(Names(),
                ElementsAre("Filter 1 envelope", "Amplitude envelope 1", "Auxiliary envelope 1",
                            "Auxiliary envelope 2", "Filter 2 envelope", "Amplitude envelope 2"));
    // Each envelope's six stage rows must run consecutively from its first row: filter 1 is rows
    // 48 to 53.
    const std::array<int, 6> firstStageRows = {48, 74, 95, 116, 231, 253};
    for (size_t e = 0; e < Envelopes().size(); ++e) {
        const std::array<int, 6> &rows = Envelopes()[e].StageRows;
        for (int s = 0; s < EnvelopeStageCount; ++s)
            EXPECT_EQ(rows[static_cast<size_t>(s)], firstStageRows[e] + s) << EnvelopeName(int(e));
    }
}

TEST(Envelopes, RowsOutsideTheStagesBelongToNoEnvelope) {
    EXPECT_EQ(EnvelopeOfStageRow(48), 0);
    EXPECT_EQ(EnvelopeOfStageRow(121), 3); // release of auxiliary envelope 2
    EXPECT_EQ(EnvelopeOfStageRow(258), 5);
    // These rows sit just outside the stage runs: 47 is before filter 1, and 54, 80 and 122 come
    // one past the last stage of their blocks. Row 273 is in the table but is not a stage. Rows -1
    // and 274 are outside the table.
    for (int row : {47, 54, 80, 122, 123, 0, 273, -1, 274})
        EXPECT_EQ(EnvelopeOfStageRow(row), -1) << row;
}

TEST(Envelopes, PicturesSitOneFreeLineBelowTheRowsOfTheirPage) {
    // Filter 1: rows 48-53 from 35, the last at 210; the picture where the designed diagram of
    // the stages was.
    EXPECT_EQ(EnvelopeContainer(0), RowContainer::TabSheet_Filter1ADSR);
    const RowRect filter = EnvelopePictureGeometry(0, 96);
    EXPECT_EQ(filter.top, 280);
    EXPECT_EQ(filter.left, 16);
    EXPECT_EQ(filter.width, 454);
    EXPECT_EQ(filter.top + filter.height, 630);
    // Amplitude envelope 1 has rows 82-83 at 280 on its page: the lowest at 315.
    EXPECT_EQ(EnvelopePictureGeometry(1, 96).top, 385);
    // With the second argument at 144 instead of 96, the top is 578, which is 385 times 1.5,
    // rounded.
    EXPECT_EQ(EnvelopePictureGeometry(1, 144).top, 578);
}

TEST(EnvelopeShape, TimeStagesAreAsWideAsTheirValuesAndSustainIsALevel) {
    // Tracing the points: delay 10 holds level 0 until x 10, and attack 20 climbs to level 1 at x
    // 30. Hold 5 ends at x 35, and decay 40 ends at x 75 at the sustain level, 127/127 = 1.
    // Sustain adds a fixed width whatever its value, and release 30 falls to 0.
    const TEnvelopeShape shape = EnvelopeShapeOf(0, {10, 20, 5, 40, 127, 30});
    EXPECT_THAT(shape.Points, ElementsAreArray<TEnvelopePoint>({{0, 0},
                                                                {10, 0},
                                                                {30, 1},
                                                                {35, 1},
                                                                {75, 1},
                                                                {75 + SustainStageWidth, 1},
                                                                {105 + SustainStageWidth, 0}}));
    EXPECT_EQ(shape.Width(), 105 + SustainStageWidth);
}

TEST(EnvelopeShape, ZeroAndNegativeTimesCollapseTheirStages) {
    // A decoded value below the range (the slider clamps it) draws no segment backwards.
    const TEnvelopeShape shape = EnvelopeShapeOf(1, {0, -5, 0, 0, 0, 0});
    // The negative attack counts as zero, so the first five points stay at x 0. The zero sustain
    // puts point 4 at level 0.
    for (int p = 0; p <= 4; ++p)
        EXPECT_EQ(shape.Points[static_cast<size_t>(p)].x, 0) << p;
    EXPECT_EQ(shape.Points[4].level, 0);
    EXPECT_EQ(shape.Width(), SustainStageWidth);
}

TEST(EnvelopeShape, SustainLevelIsTheValueOverTheRowsMaximum) {
    // The level is 64 over 127, the maximum of the sustain row. Points 4 and 5 both carry it,
    // because sustain is flat.
    EXPECT_DOUBLE_EQ(EnvelopeShapeOf(2, {0, 0, 0, 0, 64, 0}).Points[4].level, 64.0 / 127.0);
    EXPECT_DOUBLE_EQ(EnvelopeShapeOf(2, {0, 0, 0, 0, 64, 0}).Points[5].level, 64.0 / 127.0);
}

TEST(EnvelopeDescription, SaysEveryValueAndThatTheShapeIsNotToTimeScale) {
    EXPECT_EQ(EnvelopeDescription(0, {0, 20, 0, 64, 100, 30}),
              "Delay 0, attack 20, hold 0, decay 64, sustain 100 of 127, release 30; shape, not "
              "to time scale");
}

} // namespace
} // namespace tw
