#pragma once
// MIDI thru's record of what the window sends. Like the port objects it is one for the whole
// process: every short message the window sends goes out through SendShortMessage, which
// remembers it first, so that thru knows its echo when a loopback brings it back.

#include <cstdint>

#include "synth/midithru.h"

namespace tw {

TMidiThru &MidiThru();

// Sends one short message on an output port (nothing on a closed one), remembered first.
void SendShortMessage(int port, uint8_t status, uint8_t data1, uint8_t data2);

} // namespace tw
