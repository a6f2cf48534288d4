#pragma once
// The program's MIDI ports: one process-wide input object and one output object, reached
// through MidiInput() and MidiOutput(). Ports are addressed by their index in DeviceList,
// the position in the service's lists. An index stays with its port for the whole run: a port
// that goes keeps its entry with an empty name, one that comes back under the same name gets
// its old entry, and a new one is added at the end (Rescan).
//
// Threads: received messages are handed to OnShortMessage / OnSysExMessage on the MIDI
// service's thread. The handlers must only copy what they need and hand it over (post it to
// the GUI thread), or send (MIDI thru). Sends may come from any thread: each output port has
// its own lock, so a SysEx message is never cut by a short message sent from another thread
// (MIDI thru from the input thread while the GUI sends a dump).
//
// Closing an input port, and changing a handler, wait for a handler call already running on
// another thread: once they return, the old handler is not running and will not be called
// again, so the object it points into may go. Called from inside a handler (on the MIDI
// thread) they do not wait, as a handler waiting for handlers could wait for itself.
//
// Lock order of the port layer, outermost first. No lock of this layer, nor of a service, is
// held while a handler, a receiver or a peer is called, so a callback may send, open, close or
// reach the process-wide objects without a cycle.
//   1. the creation lock of MidiInput() / MidiOutput(): held only to read or set the objects
//      and the chosen service; nothing is called under it;
//   2. an output port's lock: held across the service call that sends on that port, so that
//      two senders never interleave (opening and closing are not done under it);
//   3. an input port's lock and the handler lock: held only to read or change the port's
//      own state, never across a call;
//   4. a service's own locks (innermost): held only inside the service's calls.
// As close and handler change wait for a running handler, never call them while holding a
// lock that a handler may take.
//
// No driver failure raises or shows anything: each service call's result ends in
// LastResult (0 = success), and the operation goes on.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "midi/memorystream.h"
#include "midi/midiservice.h"

namespace tw {

// A handle attached to an open port; kNoHandle marks a closed port.
using MidiHandle = uint32_t;
inline constexpr MidiHandle kNoHandle = 0;

inline constexpr size_t kSysExBufferSize = 2048;
// The most entries a port list holds: the detection names an output by one 7-bit byte.
inline constexpr int kMaxMidiPorts = 128;
inline constexpr uint32_t kSysExBufferDone = 1;

// Raised by SysExTextToStream (and so by SendSysExText) with the text "SysEx string
// corrupted" or "SysEx string too short".
class SysExTextError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Turns SysEx text (hexadecimal digit pairs, upper or lower case, blanks allowed between
// them) into bytes. A text of odd length, or one holding a character that is neither a
// hexadecimal digit nor a blank, is "SysEx string corrupted"; a text below 10 characters is
// "SysEx string too short". Both length tests look at the text before the blanks are removed.
void SysExTextToStream(const std::string &text, std::vector<uint8_t> &out);
void SysExTextToStream(const std::string &text, MemoryStream &stream); // position 0 after

// One SysEx receive buffer of an input port. A received SysEx message is copied into Data
// in pieces of at most 2048 bytes; each piece is appended to Stream and handed to the
// handler by itself, so a message longer than 2048 bytes arrives in several pieces.
struct TSysExData {
    MemoryStream Stream;
    std::array<uint8_t, kSysExBufferSize> Data{};
    uint32_t BytesRecorded = 0;
    uint32_t Flags = 0;
};

class TMidiDevices {
  public:
    virtual ~TMidiDevices();
    TMidiDevices(const TMidiDevices &) = delete;
    TMidiDevices &operator=(const TMidiDevices &) = delete;

    // Opening an open port and closing a closed port do nothing. An index outside the list
    // opens nothing and leaves a non-zero LastResult.
    virtual void OpenPort(int index) = 0;
    virtual void ClosePort(int index) = 0;

    void CheckResult(uint32_t code) { lastResult_.store(code); }
    uint32_t LastResult() const { return lastResult_.load(); }

    // The port names, one per index ("" for a port that has gone), as of the last Rescan.
    std::vector<std::string> DeviceList() const;
    std::string PortName(int index) const; // "" outside the list
    int Count() const { return count_.load(std::memory_order_acquire); }

    // Reads the service's list again (call the service's own Rescan first, see
    // RescanMidiPorts). A port that has gone, or whose entry names another port now, is closed;
    // the other ports stay as they are, open or not. Returns whether the list changed.
    // GUI thread; it may wait for a handler call, like ClosePort.
    bool Rescan();

    // kNoHandle for a closed port and for any index outside the list (nothing is raised).
    MidiHandle PortHandle(int index) const;
    bool IsPortOpen(int index) const { return PortHandle(index) != kNoHandle; }
    void CloseAllPorts();

    MidiService &Service() const { return *service_; }

  protected:
    TMidiDevices(std::shared_ptr<MidiService> service, std::vector<std::string> names);
    virtual std::vector<std::string> ServiceNames() const = 0;
    // A new entry is being added; it is not counted yet.
    virtual void AddEntry(int /*index*/) {}

    struct PortState {
        std::mutex lock; // guards the fields below; on an output, also serialises the sends
        MidiHandle handle = kNoHandle;
        // Output: the port is being opened or closed at the service (the lock is not held
        // during that call). Input: a handler call for this port is running (one at a time per
        // port), and the number of deliveries begun, so that a waiter can tell a later one from
        // the one it saw.
        bool changing = false;
        bool delivering = false;
        uint64_t deliveries = 0;
        std::condition_variable settled; // signalled when changing or delivering ends
    };
    bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
    PortState &Port(int index) const { return *ports_[static_cast<size_t>(index)]; }
    MidiHandle NextHandle() { return nextHandle_.fetch_add(1); }

    std::shared_ptr<MidiService> service_;

  private:
    mutable std::mutex namesLock_; // guards names_ only, never held across a call
    std::vector<std::string> names_;
    // Entries are made once and never moved, so that another thread may reach an entry below
    // Count() while the list grows.
    std::array<std::unique_ptr<PortState>, kMaxMidiPorts> ports_;
    std::atomic<int> count_{0};
    std::atomic<uint32_t> lastResult_{0};
    std::atomic<MidiHandle> nextHandle_{1};
};

using ShortMessageHandler =
    std::function<void(int port, uint8_t status, uint8_t data1, uint8_t data2)>;
// The stream is positioned at 0 and holds one SysEx message (or one piece of at most 2048
// bytes of a longer one); it is emptied as soon as the handler returns.
using SysExMessageHandler = std::function<void(int port, MemoryStream &stream)>;

class TMidiInput : public TMidiDevices {
  public:
    explicit TMidiInput(std::shared_ptr<MidiService> service);
    // Closes at the service whatever is still open, so no message can reach a freed object.
    ~TMidiInput() override;

    void OpenPort(int index) override;
    // Returns once no handler call runs for the port (see the top of this file).
    void ClosePort(int index) override;

    // Set them before the ports are opened. A change takes effect from the next message; it
    // returns once the old handler is no longer running (see the top of this file).
    void SetOnShortMessage(ShortMessageHandler handler);
    void SetOnSysExMessage(SysExMessageHandler handler);

    // The receive buffer of a port (one per entry of DeviceList), for inspection in tests.
    const TSysExData &SysExBuffer(int index) const { return *buffers_[static_cast<size_t>(index)]; }

  private:
    std::vector<std::string> ServiceNames() const override;
    void AddEntry(int index) override;
    void Deliver(int index, MidiHandle handle, const uint8_t *data, size_t size);
    void HandleSysExBuffer(int index);
    // Waits until every handler call begun before this one has ended.
    void WaitForRunningHandlers();
    // True on a thread that is inside a handler call of this object.
    bool InsideHandler() const;

    std::array<std::unique_ptr<TSysExData>, kMaxMidiPorts> buffers_;
    mutable std::mutex handlersLock_;
    std::shared_ptr<const ShortMessageHandler> onShort_;
    std::shared_ptr<const SysExMessageHandler> onSysEx_;
};

class TMidiOutput : public TMidiDevices {
  public:
    explicit TMidiOutput(std::shared_ptr<MidiService> service);
    ~TMidiOutput() override;

    void OpenPort(int index) override;
    void ClosePort(int index) override;

    // Each send does nothing on a closed port or an index outside the list.
    void SendShortMessage(int index, uint8_t status, uint8_t data1, uint8_t data2);
    // Converts first (a SysExTextError reaches the caller, and nothing is sent), then sends.
    void SendSysExText(int index, const std::string &text);
    // All bytes as one SysEx message, unchanged; returns when they have been handed over.
    void SendSysExStream(int index, const std::vector<uint8_t> &bytes);
    void SendSysExStream(int index, const MemoryStream &stream);
    // B0+channel 78 00 (All Sound Off); channel 0-15.
    void SendAllSoundOff(int index, uint8_t channel);
    // The single byte FF.
    void SendSystemReset(int index);

  private:
    std::vector<std::string> ServiceNames() const override;
};

// Chooses the service the two objects are created on. Takes effect only before the first
// call of MidiInput() / MidiOutput(); returns false (and changes nothing) afterwards.
// Without a choice the RtMidi service with RtMidi's default API is used.
bool SetMidiService(std::shared_ptr<MidiService> service);
// The service chosen (or the default one, created on this call if needed).
std::shared_ptr<MidiService> CurrentMidiService();

// The process-wide objects, created on first use.
TMidiInput &MidiInput();
TMidiOutput &MidiOutput();

// Asks the service for its lists again, then both objects (TMidiDevices::Rescan). Returns
// whether either list changed. GUI thread.
bool RescanMidiPorts();

// For tests: closes every port, frees both objects and forgets the chosen service, so the
// next test starts as a fresh process would.
void ResetMidiForTests();

} // namespace tw
