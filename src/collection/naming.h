#pragma once
// Which of a sound's names the collection shows. A name the musician gave wins over a default
// one; every other name the sound came with is kept as an alias.

#include <string>
#include <string_view>

namespace tw {

// An empty (or blank) name, or one the program makes up where a patch has none: the device's
// file-name base and a preset number, "Peavey Spectrum Synth Sound 012".
bool IsDefaultPatchName(std::string_view name);

// Where a name comes from, weakest first: a sound keeps the strongest name it came with.
enum class NameOrigin { Default = 0, FileName = 1, Dump = 2 };

struct ListedName {
    std::string text;
    NameOrigin origin = NameOrigin::Default;
};

// The name a patch is listed under: the name in its dump; for a dump without one, alone in
// its file, the file's name (without folder and extension), since that is where a musician
// names a sound saved by a program that keeps no name in the dump. The program's own saved
// files ("Peavey Spectrum Synth Sound 003 Pad  Lead.syx") give what follows the number.
// fileStem "" for a patch that came from the module.
ListedName ListedPatchName(const std::string &dumpName, const std::string &fileStem,
                           bool aloneInFile);

} // namespace tw
