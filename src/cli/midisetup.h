#pragma once
// What the commands that talk to the module share: the MIDI service of one command (RtMidi, the
// --virtual-module ports, or the tests' service), the ports named on the command line, and the
// MIDI channel option.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace tw {
class AttachedVirtualModule;
class MidiService;
} // namespace tw

namespace tw::cli {

struct MidiSetup {
    std::shared_ptr<MidiService> service;
    std::unique_ptr<AttachedVirtualModule> module;
    std::string api;
    MidiSetup();
    MidiSetup(MidiSetup &&) noexcept;
    ~MidiSetup();
};

// The service that --midi-api and --virtual-module choose (or the context's).
MidiSetup MakeMidiSetup(const Options &options, const Env &env, int deviceIndex, uint8_t channel);
// A port by its index, its exact name, or a part of its name that only it contains; a CliError
// otherwise. kind: "input" or "output".
int FindPort(const std::vector<std::string> &names, const std::string &argument, const char *kind);
// --channel 1-16 as 0-15; 0 without it.
uint8_t ChannelOption(const Options &options);

} // namespace tw::cli
