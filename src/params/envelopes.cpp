/*
 * Finds which parameter rows are the six stages of each envelope section and turns stage values
 * into the corner points and spoken description of an envelope picture. Envelopes() scans
 * ParameterSections on its first call and caches the list in a function-local static.
 * EnvelopeOfStageRow keeps a second cached row-to-envelope table built from that list, so every
 * envelope index here is a position in Envelopes(). Functions that take an envelope index accept
 * any int and fall back when it is out of range.
 */
#include "params/envelopes.h"

#include <algorithm>
#include <cstring>

#include "params/parameters.h"
#include "params/sections.h"

namespace tw {

namespace {

// Indexed by EnvelopeStage. EnvelopeDescription lowercases the first letter of each entry after
// the first by ASCII offset, so each entry must start with a capital A-Z.
constexpr std::array<const char *, EnvelopeStageCount> kStageNames = {
    "Delay", "Attack", "Hold", "Decay", "Sustain", "Release"};
// The position of a name here becomes its slot in StageRows, so this order must match
// EnvelopeStage.
constexpr std::array<const char *, EnvelopeStageCount> kStageRowNames = {
    "ADSRDelay", "ADSRAttack", "ADSRHold", "ADSRDecay", "ADSRSustain", "ADSRRelease"};

bool IsEnvelopeSection(const TParameterSection &s) {
    return s.Kind == SectionKind::FilterEnvelope || s.Kind == SectionKind::AmplitudeEnvelope ||
           s.Kind == SectionKind::AuxiliaryEnvelope;
}

// A stage takes the first row of the section with its name; later rows with the same name are
// skipped once the slot is no longer -1. A section lacking any of the six names is left out, so
// envelope indices count only complete sections, in table order.
std::vector<TEnvelope> FindEnvelopes() {
    std::vector<TEnvelope> envelopes;
    for (int s = 0; s < SectionCount; ++s) {
        const TParameterSection &section = ParameterSections[static_cast<size_t>(s)];
        if (!IsEnvelopeSection(section))
            continue;
        TEnvelope envelope{s, {}};
        // -1 marks a stage not yet found, and it is what the completeness check below looks for.
        envelope.StageRows.fill(-1);
        for (int row = section.FirstRow; row <= section.LastRow; ++row)
            for (int stage = 0; stage < EnvelopeStageCount; ++stage)
                if (envelope.StageRows[static_cast<size_t>(stage)] < 0 &&
                    std::strcmp(ParameterTable[static_cast<size_t>(row)].Name,
                                kStageRowNames[static_cast<size_t>(stage)]) == 0)
                    envelope.StageRows[static_cast<size_t>(stage)] = row;
        if (std::find(envelope.StageRows.begin(), envelope.StageRows.end(), -1) ==
            envelope.StageRows.end())
            envelopes.push_back(envelope);
    }
    return envelopes;
}

// The envelope of every row: looked up on every slider move.
std::array<int, ParameterCount> EnvelopeOfEachRow() {
    std::array<int, ParameterCount> of{};
    // Rows that are no stage of any envelope stay -1.
    of.fill(-1);
    const std::vector<TEnvelope> &envelopes = Envelopes();
    for (size_t e = 0; e < envelopes.size(); ++e)
        for (int row : envelopes[e].StageRows)
            of[static_cast<size_t>(row)] = static_cast<int>(e);
    return of;
}

bool IsEnvelope(int envelope) {
    // Both negative and too-large indices fail.
    return envelope >= 0 && envelope < static_cast<int>(Envelopes().size());
}

// The highest value of the sustain row (127 where there is no such envelope).
int SustainMax(int envelope) {
    if (!IsEnvelope(envelope))
        return 127;
    const int row = Envelopes()[static_cast<size_t>(envelope)]
                        .StageRows[static_cast<size_t>(EnvelopeStage::Sustain)];
    // At least 1, so the sustain fraction in EnvelopeShapeOf never divides by zero.
    return std::max<int>(1, ParameterTable[static_cast<size_t>(row)].Max);
}

} // namespace

const char *EnvelopeStageName(EnvelopeStage stage) {
    return kStageNames[static_cast<size_t>(stage)];
}

const std::vector<TEnvelope> &Envelopes() {
    // Built on the first call only, so indices into it stay stable for the whole run.
    static const std::vector<TEnvelope> envelopes = FindEnvelopes();
    return envelopes;
}

std::string EnvelopeName(int envelope) {
    if (!IsEnvelope(envelope))
        return {};
    return ParameterSections[static_cast<size_t>(
                                 Envelopes()[static_cast<size_t>(envelope)].Section)]
        .Name;
}

int EnvelopeOfStageRow(int row) {
    // Built on first use, which builds Envelopes() too if it does not exist yet.
    static const std::array<int, ParameterCount> of = EnvelopeOfEachRow();
    if (row < 0 || row >= ParameterCount)
        return -1;
    return of[static_cast<size_t>(row)];
}

RowContainer EnvelopeContainer(int envelope) {
    if (!IsEnvelope(envelope))
        return RowContainer::TabSheet_Filter1ADSR;
    // The container of the delay row stands for the whole envelope.
    return RunOfRow(Envelopes()[static_cast<size_t>(envelope)].StageRows[0])->container;
}

RowRect EnvelopePictureGeometry(int envelope, int dpi) {
    // The foot of a page of the sub-notebooks, above the note some pages carry there.
    constexpr int kFoot = 630;
    const RowContainer container = EnvelopeContainer(envelope);
    // Takes the lowest base line of any run on the container, not only this envelope's rows. On
    // TabSheet_Filter1ADSR, whose only run is rows 48-53 at 35, lowest is 35 + 35 × 5 = 210, top
    // is 280 and at 96 dpi the picture is 350 high.
    int lowest = 0;
    for (const ParameterRun &run : ParameterLayout)
        if (run.container == container)
            lowest = std::max(lowest, run.top + RowPitch * (run.last - run.first));
    const int top = lowest + 2 * RowPitch;
    return {Scaled(16, dpi), Scaled(top, dpi), Scaled(454, dpi), Scaled(kFoot - top, dpi)};
}

TEnvelopeShape EnvelopeShapeOf(int envelope, const TEnvelopeValues &values) {
    // Negative stage values count as 0 in the shape.
    const auto stage = [&](EnvelopeStage s) { return std::max(0, values[static_cast<size_t>(s)]); };
    const double sustain =
        std::min(1.0, stage(EnvelopeStage::Sustain) / double(SustainMax(envelope)));

    // Worked example: delay 0, attack 20, hold 0, decay 64, sustain 100 of 127 and release 30 give
    // (0,0), (0,0), (20,1), (20,1), (84,0.787), (148,0.787), (178,0), so Width() is 178.
    TEnvelopeShape shape{};
    double x = 0;
    shape.Points[0] = {x, 0};
    x += stage(EnvelopeStage::Delay);
    shape.Points[1] = {x, 0};
    x += stage(EnvelopeStage::Attack);
    shape.Points[2] = {x, 1};
    x += stage(EnvelopeStage::Hold);
    shape.Points[3] = {x, 1};
    x += stage(EnvelopeStage::Decay);
    shape.Points[4] = {x, sustain};
    // Sustain is a level, not a time, so it gets a fixed width.
    x += SustainStageWidth;
    shape.Points[5] = {x, sustain};
    x += stage(EnvelopeStage::Release);
    shape.Points[6] = {x, 0};
    return shape;
}

std::string EnvelopeDescription(int envelope, const TEnvelopeValues &values) {
    std::string text;
    for (int s = 0; s < EnvelopeStageCount; ++s) {
        std::string name = kStageNames[static_cast<size_t>(s)];
        if (s > 0) {
            text += ", ";
            // Shifts the capital to lower case, giving "attack" after the first comma.
            name[0] = static_cast<char>(name[0] - 'A' + 'a');
        }
        // Values are printed as given, without the clamp to 0 that the shape applies.
        text += name + " " + std::to_string(values[static_cast<size_t>(s)]);
        if (static_cast<EnvelopeStage>(s) == EnvelopeStage::Sustain)
            text += " of " + std::to_string(SustainMax(envelope));
    }
    return text + "; shape, not to time scale";
}

} // namespace tw
