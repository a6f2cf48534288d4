#pragma once
// tonewright-cli: inspect, compare, rename, mutate, split, join and convert .syx patch files, list
// every patch under a folder, keep every patch in the collection, and fetch patches from or
// send them to the module, from the command line.
//
// Exit status: 0 done; 1 diff found a difference, or ports found no port; 2 an error (one
// line on the error stream naming the file and the reason; no output file is written or
// changed); 3 fetch or bank new --from-module got only part of what it asked for (what arrived
// is written), or collection import stopped part way (the files before are stored); 4 send or
// bank send wrote a preset, but the module holds something else or did not answer the
// read-back, or the module did not answer the request before the write and nothing was sent; 5
// selftest: a step differed from what the program expects (selftest gives 2 when no module
// answered).

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "files/datetime.h"

namespace tw {
class MidiService;
}

namespace tw::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitDifferent = 1;
inline constexpr int kExitError = 2;
inline constexpr int kExitIncomplete = 3;
inline constexpr int kExitNotVerified = 4;

struct CliContext {
    // When set, ports, fetch and send use this service (tests attach a virtual module to it)
    // instead of RtMidi or the --virtual-module ports.
    std::shared_ptr<MidiService> midiService;
    // Folder that relative paths and split's default subfolder are taken from; empty: the
    // process's current folder.
    std::filesystem::path workingFolder;
    // The clock read for split's dated subfolder and the collection's dates; empty: the
    // local clock.
    std::function<LocalDateTime()> clock;
    // The clock the self-test times the module's answers with; empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> steadyClock;
    // collection import shows how many files it has done on the error stream (a terminal).
    bool showProgress = false;
};

// Runs one command line (args without the program name). Output goes to out, error lines
// to err; returns the exit status.
int RunCli(const std::vector<std::string> &args, std::ostream &out, std::ostream &err,
           const CliContext &context = {});

} // namespace tw::cli
