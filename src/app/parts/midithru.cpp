/*
 * Keeps one thru record for the whole process in a function-local static; a short message for an
 * open port is recorded first and then sent.
 */
#include "app/parts/midithru.h"

#include "midi/mididevices.h"

namespace tw {

TMidiThru &MidiThru() {
    static TMidiThru thru;
    return thru;
}

void SendShortMessage(int port, uint8_t status, uint8_t data1, uint8_t data2) {
    TMidiOutput &out = MidiOutput();
    if (!out.IsPortOpen(port))
        return;
    MidiThru().RecordSent(status, data1, data2);
    out.SendShortMessage(port, status, data1, data2);
}

} // namespace tw
