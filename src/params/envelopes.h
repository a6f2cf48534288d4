// The envelopes of a patch as shapes: which rows of the parameter table are the stages of
// each envelope, and the line segments that a picture of an envelope draws from the stage
// values.
//
// Every envelope of the module (the filter and amplitude envelopes of both oscillator pairs
// and the two auxiliary envelopes) runs through delay, attack, hold, decay, sustain and
// release. Five of them are times and sustain is a level. The module gives its times as
// values 0-127 with no known length in seconds, so a shape is drawn with each time stage as
// wide as its value: the proportions are those of the values, not of the times.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "params/parameterlayout.h"

namespace tw {

enum class EnvelopeStage { Delay, Attack, Hold, Decay, Sustain, Release };
constexpr int EnvelopeStageCount = 6;

// "Delay", "Attack", "Hold", "Decay", "Sustain", "Release".
const char *EnvelopeStageName(EnvelopeStage stage);

struct TEnvelope {
    // The envelope's section (index into ParameterSections); its name names the envelope.
    int Section;
    // The row of each stage, in the order of EnvelopeStage.
    std::array<int, EnvelopeStageCount> StageRows;
};

// The envelopes in dump order: every envelope section of the table, its stage rows found by
// their names ("ADSRDelay" ... "ADSRRelease").
const std::vector<TEnvelope> &Envelopes();
// The name of envelope e ("Filter 1 envelope", "Amplitude envelope 1", ...).
std::string EnvelopeName(int envelope);
// The envelope (index into Envelopes()) one of whose stages row 0-273 is; -1 for any other row.
int EnvelopeOfStageRow(int row);

// The page or panel that holds the stage rows of envelope e, and the place of its picture there:
// left-aligned with the rows, from one free line below the lowest row on that container down
// to the foot of the page (design units scaled to dpi, as the rows are).
RowContainer EnvelopeContainer(int envelope);
RowRect EnvelopePictureGeometry(int envelope, int dpi);

// The values of the six stages as the rows' sliders show them, in the order of EnvelopeStage.
using TEnvelopeValues = std::array<int, EnvelopeStageCount>;

struct TEnvelopePoint {
    double x;     // value units from the start of the delay
    double level; // 0 (silence) to 1 (the top of the attack)
    bool operator==(const TEnvelopePoint &) const = default;
};

// Drawn width of the sustain stage, which lasts as long as the key is held.
constexpr double SustainStageWidth = 64;

// The shape: segment s runs from Points[s] to Points[s + 1] and shows stage s. A time stage is
// as wide as its value (a negative value counts as 0); the sustain segment is
// SustainStageWidth wide at the sustain level, its value over the row's maximum.
struct TEnvelopeShape {
    std::array<TEnvelopePoint, EnvelopeStageCount + 1> Points;
    // x of the last point.
    double Width() const { return Points.back().x; }
};
TEnvelopeShape EnvelopeShapeOf(int envelope, const TEnvelopeValues &values);

// The values in words, for the picture's accessible description: "Delay 0, attack 20, hold 0,
// decay 64, sustain 100 of 127, release 30; shape, not to time scale".
std::string EnvelopeDescription(int envelope, const TEnvelopeValues &values);

} // namespace tw
