#pragma once
// The MIDI ports the window works on, handed to every part that sends or listens: the
// program's input and output (made on their first use, on the service chosen at start-up,
// so they are reached only when asked for), and the sends to every open output. A short
// message goes out through MIDI thru's record, so that thru knows its echo.

#include <cstdint>
#include <string>
#include <vector>

#include "midi/mididevices.h"

class TPorts {
  public:
    tw::TMidiInput &In() const { return tw::MidiInput(); }
    tw::TMidiOutput &Out() const { return tw::MidiOutput(); }

    // f(port) for every open output, lowest first.
    template <class F> void ForEachOpenOutput(F &&f) const {
        tw::TMidiOutput &out = Out();
        for (int port = 0; port < out.Count(); ++port)
            if (out.IsPortOpen(port))
                f(port);
    }
    std::vector<int> OpenOutputs() const;
    bool AnyOutputOpen() const;
    // One SysEx message, given as text or as bytes, to every open output.
    void SendSysExTextToOpenOutputs(const std::string &text) const;
    void SendSysExStreamToOpenOutputs(const std::vector<uint8_t> &bytes) const;
    // One short message on output `port` (nothing on a closed one), remembered by MIDI thru.
    void SendShortMessage(int port, uint8_t status, uint8_t data1, uint8_t data2) const;
};
