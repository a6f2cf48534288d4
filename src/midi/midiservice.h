#pragma once
// The seam between the port objects (TMidiInput / TMidiOutput) and a MIDI service: the
// platform's ports through RtMidi, ports made by the program itself, or both together.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw {

// Result codes of the service calls; they end in TMidiDevices::LastResult. 0 is success.
enum MidiResult : uint32_t {
    kMidiOk = 0,
    kMidiErrBadIndex = 1,       // the index is not an entry of the service's list
    kMidiErrPortGone = 2,       // the port listed at start-up is no longer there
    kMidiErrOpenFailed = 3,     // the driver refused to open the port
    kMidiErrNotOpen = 4,        // the call needs an open port
    kMidiErrInvalidMessage = 5, // empty message, or a status byte below 80
    kMidiErrSendFailed = 6,     // the driver reported a failure while sending
    kMidiErrNoService = 7,      // the service could not start (no sequencer, no server)
    kMidiErrDriver = 8,         // any other failure reported by the driver
};

// Number of bytes a short message with this status byte has on the wire (1-3), or 0 for a
// byte that is no status of a short message (data bytes below 80, and F0).
size_t ShortMessageLength(uint8_t status);

// Called for every complete message that arrives on an open input port: one short message,
// or one whole SysEx message from F0 to F7. Runs on the service's thread; the bytes are
// valid only during the call.
using MidiReceiver = std::function<void(int port, const uint8_t *data, size_t size)>;

class MidiService {
  public:
    virtual ~MidiService() = default;

    // Port names in list order. The list position is the port's index everywhere in the
    // program and stays the port's for the whole run: a port that has gone keeps its entry
    // with an empty name, one that comes back under its old name gets its old entry again,
    // and a new one is added at the end. No entry is ever dropped.
    virtual std::vector<std::string> InputNames() const = 0;
    virtual std::vector<std::string> OutputNames() const = 0;
    // Reads the platform's lists again (they are read when the service starts, and a
    // platform tells of no port that comes or goes). A service whose lists follow its
    // ports by themselves does nothing.
    virtual void Rescan() {}

    // After OpenInput returns 0, every received message goes to the receiver with the port's
    // index. After CloseInput returns, the receiver is not called for that port any more
    // (unless CloseInput is called from inside the receiver itself).
    virtual uint32_t OpenInput(int index, MidiReceiver receiver) = 0;
    virtual uint32_t CloseInput(int index) = 0;
    virtual uint32_t OpenOutput(int index) = 0;
    virtual uint32_t CloseOutput(int index) = 0;

    // Sends one short message: as many bytes of status, data1, data2 as the status needs.
    virtual uint32_t SendShort(int index, uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // Sends the bytes unchanged as one SysEx message; returns when they have been handed
    // over completely, so the caller may free them.
    virtual uint32_t SendSysEx(int index, const uint8_t *data, size_t size) = 0;
};

} // namespace tw
