#pragma once
// The kinds a musician files sounds under, and the rules that guess them from a patch's
// names. Kinds are tags like any other; the rules give a patch a kind only where the user has
// neither set nor removed it.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

inline constexpr std::array<std::string_view, 11> kKinds = {
    "bass",  "lead", "pad",        "brass", "strings", "keys",
    "organ", "bell", "percussion", "fx",    "sequence"};

bool IsKind(std::string_view tag);

// The kinds whose words appear in the text, in the order of kKinds. A word matches a word of
// the text whole, in any case ("Bass" and "BASS" match bass, "Bassoon" does not); words are
// separated by anything but letters and digits ("E.Piano" holds "piano").
std::vector<std::string> KindsFromName(std::string_view name);

// Changes with every change of the rule table, so that a collection made under other rules
// has them applied again.
std::string KindRulesSignature();

} // namespace tw
