#pragma once
// The platform's MIDI ports through RtMidi: ALSA or JACK on Linux, WinMM on Windows,
// CoreMIDI on macOS.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/midiservice.h"

namespace tw {

// The API names RtMidi was built with ("alsa", "jack", ...), in RtMidi's order.
std::vector<std::string> RtMidiApiNames();

class RtMidiService : public MidiService {
  public:
    // apiName: "" for RtMidi's default (or, where that cannot start, the first API that can),
    // otherwise one of RtMidiApiNames(). A service that
    // cannot start (an unknown name, no ALSA sequencer, no JACK server) has empty lists;
    // nothing is raised or printed.
    explicit RtMidiService(const std::string &apiName = "");
    ~RtMidiService() override;

    bool Started() const { return started_; }
    // The API actually in use ("alsa", "jack", ...), or "" when the service did not start.
    const std::string &ApiName() const { return apiName_; }

    // The lists as read at start-up and at each Rescan, without the program's own ports. A
    // port is opened by this name, looked up again at the moment of opening, because the
    // platform's own numbering shifts while ports come and go.
    std::vector<std::string> InputNames() const override;
    std::vector<std::string> OutputNames() const override;
    void Rescan() override;
    uint32_t OpenInput(int index, MidiReceiver receiver) override;
    uint32_t CloseInput(int index) override;
    uint32_t OpenOutput(int index) override;
    uint32_t CloseOutput(int index) override;
    uint32_t SendShort(int index, uint8_t status, uint8_t data1, uint8_t data2) override;
    uint32_t SendSysEx(int index, const uint8_t *data, size_t size) override;

    // The client name under which the program's own ports appear on the platform.
    static const char *ClientName();

  private:
    bool TryStart(int api); // an RtMidi::Api value
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool started_ = false;
    std::string apiName_;
    // Every name an entry has had; the lists show the entries whose port is there now. Both
    // are guarded by the port tables' lock.
    std::vector<std::string> inputNames_;
    std::vector<std::string> outputNames_;
    std::vector<bool> inputsPresent_;
    std::vector<bool> outputsPresent_;
};

// A virtual input and output port pair on the platform, named for other programs to
// connect to (what the stand-alone virtual module opens). Sends are serialised.
class RtMidiVirtualPorts {
  public:
    using Receiver = std::function<void(const uint8_t *data, size_t size)>;
    // Returns nullptr and sets error when the API cannot give virtual ports.
    static std::unique_ptr<RtMidiVirtualPorts> Open(const std::string &apiName,
                                                    const std::string &portName, Receiver receiver,
                                                    std::string &error);
    ~RtMidiVirtualPorts();
    uint32_t Send(const uint8_t *data, size_t size);
    const std::string &ApiName() const { return apiName_; }

  private:
    RtMidiVirtualPorts();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string apiName_;
};

} // namespace tw
