#pragma once
// The parameters as the window's editing pages group them: each page (a tab, or a tab of a
// tab) holds sections under header strips, and each section its rows top-down, the left side
// of a page before its right-hand panel. Taken from the layout table of the editing pages, so
// that a sheet lists the parameters where the musician finds them in the window.

#include <string>
#include <vector>

namespace tw {

struct ParameterSection {
    std::string page;         // "OSC 1 + OSC 2 > OSC + DCA 1/2"; "General Settings"
    std::string title;        // the header strip above the rows: "DCA section of OSC 1"
    std::vector<int> numbers; // parameter numbers, top-down
};

// Every parameter a dump holds once: rows 0-273 and Mod Source 2 of oscillator 1 (330, kept
// in row 9). The other 13 Mod Source 2 parameters have no place in a dump and are left out.
// In the window's order: the pages as the tabs stand, the sections of a page top-down.
const std::vector<ParameterSection> &ParameterSections();

} // namespace tw
