#pragma once
// A model of the module as the program sees it over MIDI, for running the program, its tests
// and other programs without the hardware.
//
// The model: 64 RAM presets (0-63) and 192 ROM presets (64-255), each one 670-byte patch
// dump; an edit buffer, which is the sound the module plays; the selected program; one MIDI
// channel and one device (Synth, family bytes 02 09, or Bass II, 02 0E). It answers only
// SysEx messages with its own family bytes and channel, and channel messages on its channel.
//
//   F0 00 00 1B 02 mm cc 01 pp F7   dump request: the dump of patch pp (any number 0-255,
//                                   the ROM presets included), byte 8 = pp;
//                                   pp = 7F asks for the 64 RAM dumps, 0 to 63 in order.
//   F0 .. cc 10 F7                  edit-buffer request: the edit buffer as a dump whose byte 8
//                                   is the selected program, the preset a store would write.
//   F0 .. cc 00 pp <data> F7        a whole 670-byte dump: stored as RAM preset pp (0-63);
//                                   other numbers and other lengths are ignored.
//   F0 .. cc 08 nh nl vh vl F7      parameter change of parameter nh*128+nl to the value
//                                   vh*16+vl in the edit buffer, which is then marked edited.
//                                   Rows 0-273 take their own byte pair; 330 (Mod Source 2 of
//                                   row 9, 16-31) the high nibble of row 9, whose low nibble is
//                                   Mod Source 1 (a change of row 9 keeps the high nibble);
//                                   331-343 are kept by the model alone, as no dump byte holds
//                                   them. Other numbers are ignored.
//   F0 .. cc 07 00 F7               store: the edit buffer is written into the selected RAM
//                                   preset and the edited mark is cleared (nothing happens
//                                   while a ROM preset is selected).
//   Bn 00 00, Bn 20 b, Cn p         bank select and program change select patch b*128+p. The
//                                   edit buffer is loaded with that patch, unless it is marked
//                                   edited: then the edited sound stays, and becomes the sound
//                                   a store writes into the newly selected preset. This is how
//                                   an edited sound, or a ROM patch touched by one parameter
//                                   change, is copied into a RAM preset.
//
// Patch numbers 128-255 in byte 8 are no MIDI data bytes: they pass unchanged through the
// in-memory ports and JACK, which carry bytes as they are, but ALSA would cut the message
// there. The program itself asks for RAM presets and probe numbers only, all below 128.
//
// The ROM presets (and the RAM presets at power-up) are generated: the same bytes on every
// run, every parameter inside its range, no names.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw {

class InMemoryMidiService;
class MidiService;

inline constexpr size_t kModuleDumpSize = 670;
inline constexpr int kModuleRamPatches = 64;
inline constexpr int kModulePatches = 256;
inline constexpr const char *kVirtualModulePortName = "Tonewright Virtual Module";
// A MIDI cable carries 31250 bit/s, 10 bits a byte.
inline constexpr std::chrono::microseconds kCableByteTime{320};

// Ways the model misbehaves on request, so that the program's self-test can be tried against
// a module that does not do what the program expects. Each touches only what it names:
//   WrongFamily      every dump it sends carries the model byte 0A (no known device);
//   ShortDump        every dump it sends is cut to kShortDumpSize bytes, F7 last;
//   LateAnswer       the first message of every answer comes lateBy after the request;
//   ForgetfulPreset  a dump sent to it, and the store command, change no RAM preset.
enum class ModuleFault { None, WrongFamily, ShortDump, LateAnswer, ForgetfulPreset };
inline constexpr size_t kShortDumpSize = 512;
inline constexpr uint8_t kWrongModelByte = 0x0A;

// "wrong-family", "short-dump", "late-answer", "forgetful-preset"; "none" for None.
const char *ModuleFaultName(ModuleFault fault);
// The fault of that name; false for a name that is none.
bool ModuleFaultByName(const std::string &name, ModuleFault &fault);

struct VirtualModuleOptions {
    int deviceIndex = 0;     // 0 Synth, 1 Bass II
    uint8_t channel = 0;     // 0-15
    bool cableSpeed = false; // every byte sent costs kCableByteTime, as on a DIN cable
    // Pause between the messages of a bank answer when cableSpeed is off. Real ports need one:
    // a driver queue (JACK's) drops dumps sent back to back without telling the sender.
    std::chrono::milliseconds bankGap{0};
    ModuleFault fault = ModuleFault::None;
    std::chrono::milliseconds lateBy{1500}; // LateAnswer: how late
    // LateAnswer: the module's clock. Empty: the module's thread waits lateBy itself. Tests
    // hand in one that moves their own clock on instead, so that the answer is late by that
    // clock without a pause.
    std::function<void(std::chrono::milliseconds)> passTime{};
};

// The dump a module of this device holds for patch 0-255 before anything is written to it.
std::vector<uint8_t> GeneratedPatch(int deviceIndex, int patch);

class VirtualModule {
  public:
    using Sender = std::function<void(const std::vector<uint8_t> &message)>;
    using Observer = std::function<void(const std::vector<uint8_t> &message)>;

    // The sender puts one message on the module's output; it is called from the module's
    // own thread only.
    VirtualModule(VirtualModuleOptions options, Sender sender);
    ~VirtualModule();
    VirtualModule(const VirtualModule &) = delete;
    VirtualModule &operator=(const VirtualModule &) = delete;

    // Any thread (a MIDI driver's callback): copies the message and queues it; it is handled,
    // and answered, on the module's thread.
    void Receive(const uint8_t *data, size_t size);
    // Sees every received message, on the module's thread, before it is handled.
    void SetObserver(Observer observer);
    // Returns when every queued message has been handled and its answers sent.
    void WaitIdle();

    // The model without the thread: handles one message and returns the answers in order.
    std::vector<std::vector<uint8_t>> Process(const std::vector<uint8_t> &message);

    // State, for tests and tools.
    std::vector<uint8_t> PatchDump(int patch) const; // what a dump request for it answers
    std::vector<uint8_t> EditBufferDump() const;
    bool EditBufferEdited() const;
    int SelectedProgram() const;
    int ModSource2Value(int modSource2Row) const; // 16-31; row 0 is read from row 9
    const VirtualModuleOptions &Options() const { return options_; }
    std::string FamilyID() const;

  private:
    std::vector<uint8_t> DumpOf(const std::vector<uint8_t> &data, int patch) const;
    void Misshape(std::vector<std::vector<uint8_t>> &answers) const;
    std::vector<std::vector<uint8_t>> ProcessLocked(const std::vector<uint8_t> &message);
    void ProcessShort(const std::vector<uint8_t> &message);
    void SelectProgram(int patch);
    void Run();
    void SendPaced(const std::vector<std::vector<uint8_t>> &answers);

    VirtualModuleOptions options_;
    Sender sender_;
    uint8_t modelByte_;

    mutable std::mutex stateLock_;
    std::vector<std::vector<uint8_t>> ram_;
    std::vector<uint8_t> editBuffer_;
    bool edited_ = false;
    int selected_ = 0;
    int bankMsb_ = 0;
    int bankLsb_ = 0;
    int modSource2_[14];

    std::mutex queueLock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::vector<uint8_t>> queue_;
    bool busy_ = false;
    bool stop_ = false;
    Observer observer_;
    std::chrono::steady_clock::time_point cableFree_{};
    std::thread thread_;
};

// The module inside the program: adds an output port (the program sends to the module) and
// an input port (the module answers), both called `name`, to the in-memory service. The
// module keeps the service alive; destroying it detaches it from the ports.
class AttachedVirtualModule {
  public:
    AttachedVirtualModule(std::shared_ptr<InMemoryMidiService> service,
                          VirtualModuleOptions options,
                          const std::string &name = kVirtualModulePortName);
    ~AttachedVirtualModule();
    VirtualModule &Module() { return *module_; }
    int InputIndex() const { return inputIndex_; }   // the program's input the module answers on
    int OutputIndex() const { return outputIndex_; } // the program's output that reaches it
    // Returns when the module and the service have nothing left to do.
    void WaitIdle();

  private:
    std::shared_ptr<InMemoryMidiService> service_;
    int inputIndex_;
    int outputIndex_;
    std::unique_ptr<VirtualModule> module_;
};

// The service of `tonewright --virtual-module`: the platform's ports through RtMidi (apiName
// as for RtMidiService), then the module's two in-memory ports. Choose it with
// SetMidiService(setup.service) before the first use of MidiInput() / MidiOutput(), and keep
// `module` alive as long as the ports are used.
struct VirtualModuleSetup {
    std::shared_ptr<MidiService> service;
    std::unique_ptr<AttachedVirtualModule> module;
};
VirtualModuleSetup MakeServiceWithVirtualModule(const std::string &apiName,
                                                VirtualModuleOptions options);

} // namespace tw
