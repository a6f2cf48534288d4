/*
 * Builds the parameter sections once, in the order of the window's editing pages. Every row's
 * geometry from the layout table is first sorted by base line. The sorted rows are then walked
 * once per entry of kPages, and each row goes under the header strip found above it on its
 * container. Consecutive rows with the same page name and strip title form one section, so a
 * page's left side and its right-hand panel share a section only where their titles match. The
 * result is kept in a function-local static and handed out by reference.
 */
#include "sheets/parametergroups.h"

#include <algorithm>
#include <utility>

#include "params/parameterlayout.h"
#include "params/parameters.h"

namespace tw {

namespace {

using C = RowContainer;

// The containers that carry rows, in the order of the window's tabs; a page's left side
// comes before its right-hand panel.
struct ContainerPage {
    RowContainer container;
    const char *page;
};
// Two entries share a page name where a tab has a right-hand panel. A row whose container appears
// in no entry ends up in no section.
constexpr ContainerPage kPages[] = {
    {C::TabSheet_General, "General Settings"},
    {C::Panel_General, "General Settings"},
    {C::TabSheet_OSC12_Main, "OSC 1 + OSC 2 > OSC1/2 main parameters"},
    {C::TabSheet_OSC12, "OSC 1 + OSC 2 > OSC + DCA 1/2"},
    {C::Panel_OSC12, "OSC 1 + OSC 2 > OSC + DCA 1/2"},
    {C::Filter1, "OSC 1 + OSC 2 > Filter OSC1/2"},
    {C::TabSheet_Filter1ADSR, "OSC 1 + OSC 2 > Filter 1 ADSR"},
    {C::Panel_Filter1ADSR, "OSC 1 + OSC 2 > Filter 1 ADSR"},
    {C::TabSheet_Amp1Env, "OSC 1 + OSC 2 > Amp1EnvBlk"},
    {C::Panel_Amp1Env, "OSC 1 + OSC 2 > Amp1EnvBlk"},
    {C::TabSheet_AuxEnv1Blk, "OSC 1 + OSC 2 > Aux Env 1"},
    {C::Panel_AuxEnv1Blk, "OSC 1 + OSC 2 > Aux Env 1"},
    {C::TabSheet_LFO12, "OSC 1 + OSC 2 > LFO"},
    {C::TabSheet_OSC34_Main, "OSC 3 + OSC 4 > OSC3/4 main parameters"},
    {C::TabSheet_OSC34, "OSC 3 + OSC 4 > OSC + DCA 3/4"},
    {C::Panel_OSC34, "OSC 3 + OSC 4 > OSC + DCA 3/4"},
    {C::Filter2, "OSC 3 + OSC 4 > Filter OSC3/4"},
    {C::TabSheet_Filter2ADSR, "OSC 3 + OSC 4 > Filter 2 ADSR"},
    {C::Panel_Filter2ADSR, "OSC 3 + OSC 4 > Filter 2 ADSR"},
    {C::TabSheet_Amp2Env, "OSC 3 + OSC 4 > Amp2EnvBlk"},
    {C::Panel_Amp2Env, "OSC 3 + OSC 4 > Amp2EnvBlk"},
    {C::TabSheet_AuxEnv2Blk, "OSC 3 + OSC 4 > Aux Env 2"},
    {C::Panel_AuxEnv2Blk, "OSC 3 + OSC 4 > Aux Env 2"},
    {C::TabSheet_LFO34, "OSC 3 + OSC 4 > LFO"},
    {C::TabSheet_Reserved, "Reserved"},
    {C::Panel_Reserved, "Reserved"},
};

// The header strips of the editing pages: a row belongs to the last strip above it on its
// container. The oscillator rows stand above the DCA strips without a strip of their own; the
// sheets name them after their oscillator.
struct HeaderStrip {
    RowContainer container;
    // Compared against a row's base line in TitleAbove, so it is measured in the same units on the
    // same container.
    int top;
    const char *title;
};
// Both reserved containers use this same title, so their rows can merge into one section.
constexpr const char *kReservedTitle = "This are the \"reserved\" parmeters, not in use at all ..";
// The order of the entries does not affect lookup: TitleAbove looks for the highest strip at or
// above a row, not the first one it meets.
constexpr HeaderStrip kHeaders[] = {
    {C::TabSheet_General, 16, "Global Parameters"},
    {C::TabSheet_General, 192, "Portamento"},
    {C::TabSheet_General, 366, "X-Fade"},
    {C::Panel_General, 16, "Sample & Hold"},
    {C::TabSheet_OSC12_Main, 16, "Volume + Pan"},
    {C::TabSheet_OSC12, 0, "OSC 1"},
    {C::TabSheet_OSC12, 402, "DCA section of OSC 1"},
    {C::Panel_OSC12, 0, "OSC 2"},
    {C::Panel_OSC12, 402, "DCA section of OSC 2"},
    {C::Filter1, 16, "Filter Section"},
    {C::TabSheet_Filter1ADSR, 16, "Filter ADSR"},
    {C::Panel_Filter1ADSR, 16, "Filter Envelope Modulation Sources"},
    {C::TabSheet_Amp1Env, 16, "Amplitude Envelope ADSR"},
    {C::Panel_Amp1Env, 16, "Amplitude Envelope Modulation Sources"},
    {C::TabSheet_AuxEnv1Blk, 16, "Auxiliary Envelope ADSR"},
    {C::Panel_AuxEnv1Blk, 16, "Auxiliary Envelope Modulation Sources"},
    {C::TabSheet_LFO12, 16, "LFO"},
    {C::TabSheet_OSC34_Main, 16, "Volume + Pan"},
    {C::TabSheet_OSC34, 0, "OSC 3"},
    {C::TabSheet_OSC34, 402, "DCA section of OSC 3"},
    {C::Panel_OSC34, 0, "OSC 4"},
    {C::Panel_OSC34, 402, "DCA section of OSC 4"},
    {C::Filter2, 16, "Filter Section"},
    {C::TabSheet_Filter2ADSR, 16, "Filter ADSR"},
    {C::Panel_Filter2ADSR, 16, "Filter Envelope Modulation Sources"},
    {C::TabSheet_Amp2Env, 16, "Amplitude Envelope ADSR"},
    {C::Panel_Amp2Env, 16, "Amplitude Envelope Modulation Sources"},
    {C::TabSheet_AuxEnv2Blk, 16, "Auxiliary Envelope ADSR"},
    {C::Panel_AuxEnv2Blk, 16, "Auxiliary Envelope Modulation Sources"},
    {C::TabSheet_LFO34, 16, "LFO"},
    {C::TabSheet_Reserved, 16, kReservedTitle},
    {C::Panel_Reserved, 16, kReservedTitle},
};

// The title of the strip above base line y on the container; the page's name where the
// container has no strip above it.
std::string TitleAbove(RowContainer container, int y, const char *page) {
    const HeaderStrip *above = nullptr;
    for (const HeaderStrip &strip : kHeaders)
        if (strip.container == container && strip.top <= y && (!above || strip.top > above->top))
            above = &strip;
    return above ? above->title : page;
}

std::vector<ParameterSection> BuildSections() {
    struct Placed {
        int number;
        RowGeometry geometry;
    };
    std::vector<Placed> placed;
    // Each layout row, in row order, with its parameter number and its geometry.
    for (int row = 0; row < ParameterCount; ++row)
        placed.push_back({ParameterNumber(row), ParameterRowGeometry(row, 96)});
    // Only this one Mod Source 2 row is added beside the ordinary rows.
    placed.push_back({ModSource2ParameterNumber(CoupledModSource2Row),
                      ModSource2RowGeometry(CoupledModSource2Row, 96)});
    // The sort is stable, so rows on the same base line keep their row order. It spans all
    // containers at once; each container's rows are picked out later.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        return a.geometry.baseLine < b.geometry.baseLine;
    });

    std::vector<ParameterSection> sections;
    // For each page entry the inner loop scans the full list, which costs pages times rows. That
    // cost is paid once, on the first call.
    for (const ContainerPage &page : kPages) {
        for (const Placed &p : placed) {
            if (p.geometry.container != page.container)
                continue;
            std::string title = TitleAbove(page.container, p.geometry.baseLine, page.page);
            // The two sides of a page under the same strip title make one section.
            if (sections.empty() || sections.back().page != page.page ||
                sections.back().title != title)
                sections.push_back({page.page, std::move(title), {}});
            sections.back().numbers.push_back(p.number);
        }
    }
    return sections;
}

} // namespace

const std::vector<ParameterSection> &ParameterSections() {
    // Built on the first call; since C++11 this initialisation runs once even when several threads
    // call at the same time.
    static const std::vector<ParameterSection> sections = BuildSections();
    return sections;
}

} // namespace tw
