#pragma once
// The program's MIDI ports: one process-wide input object and one output object, reached
// through MidiInput() and MidiOutput(). Ports are addressed by their index in DeviceList,
// the position in the service's lists read at start-up.
//
// Threads: received messages are handed to OnShortMessage / OnSysExMessage on the MIDI
// service's thread. The handlers must only copy what they need and hand it over (post it to
// the GUI thread); they must not open or close ports. Sends may come from any thread: each
// output port has its own lock, so a SysEx message is never cut by a short message sent
// from another thread (MIDI thru from the input thread while the GUI sends a dump).
//
// No driver failure raises or shows anything: each service call's result ends in
// LastResult (0 = success), and the operation goes on.

#include <array>
#include <atomic>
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

    // The port names, one per index, read once at creation.
    const std::vector<std::string> &DeviceList() const { return names_; }
    int Count() const { return static_cast<int>(names_.size()); }

    // kNoHandle for a closed port and for any index outside the list (nothing is raised).
    MidiHandle PortHandle(int index) const;
    bool IsPortOpen(int index) const { return PortHandle(index) != kNoHandle; }
    void CloseAllPorts();

    MidiService &Service() const { return *service_; }

  protected:
    TMidiDevices(std::shared_ptr<MidiService> service, std::vector<std::string> names);

    struct PortState {
        std::mutex lock; // guards handle, and serialises delivery (input) or sends (output)
        MidiHandle handle = kNoHandle;
    };
    bool ValidIndex(int index) const { return index >= 0 && index < Count(); }
    PortState &Port(int index) const { return *ports_[static_cast<size_t>(index)]; }
    MidiHandle NextHandle() { return nextHandle_.fetch_add(1); }

    std::shared_ptr<MidiService> service_;

  private:
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<PortState>> ports_;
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
    void ClosePort(int index) override;

    // Set them before the ports are opened (they may be changed later; a change takes effect
    // from the next message).
    void SetOnShortMessage(ShortMessageHandler handler);
    void SetOnSysExMessage(SysExMessageHandler handler);

    // The receive buffer of a port (one per entry of DeviceList), for inspection in tests.
    const TSysExData &SysExBuffer(int index) const { return *buffers_[static_cast<size_t>(index)]; }

  private:
    void Deliver(int index, MidiHandle handle, const uint8_t *data, size_t size);
    void HandleSysExBuffer(int index);

    std::vector<std::unique_ptr<TSysExData>> buffers_;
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

// For tests: closes every port, frees both objects and forgets the chosen service, so the
// next test starts as a fresh process would.
void ResetMidiForTests();

} // namespace tw
