#pragma once
// MIDI ports made by the program itself: for tests, and for a virtual module living inside
// the program. What the program sends on an output goes to that output's peer; what a peer
// feeds into an input reaches the program if it has that input open. Every message travels
// through one queue, delivered in order on the service's own thread, as a driver would; no
// lock of the service is held while a receiver or a peer runs, so they may call the service.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "midi/midiservice.h"

namespace tw {

class InMemoryMidiService : public MidiService {
  public:
    InMemoryMidiService();
    ~InMemoryMidiService() override;

    // Adds a port to the program's input or output list and returns its index there: the
    // entry of a port of that name that has gone, else a new one at the end.
    int AddInputPort(const std::string &name);
    int AddOutputPort(const std::string &name);
    // The port goes, as a cable pulled out: its entry stays with an empty name, an open port
    // receives and sends nothing more, and a message queued for it is dropped. Once the call
    // returns, its receiver or peer is no longer being called.
    void RemoveInputPort(int index);
    void RemoveOutputPort(int index);

    // Receives, on the service's thread, every message the program sends on this output.
    // Once the call returns, a peer set before is no longer being called.
    using PeerReceiver = std::function<void(const std::vector<uint8_t> &message)>;
    void SetOutputPeer(int outputIndex, PeerReceiver peer);

    // Queues one complete message for the program's input port. Any thread; never blocks.
    // A message that finds the input closed when its turn comes is dropped.
    void FeedInput(int inputIndex, std::vector<uint8_t> message);

    // Returns when every queued message has been delivered and nothing is being delivered.
    void WaitIdle();

    // Recording of what the program sends (off at first, so a long run keeps nothing).
    void SetRecording(bool on);
    std::vector<std::vector<uint8_t>> Sent(int outputIndex) const;
    void ClearSent();

    bool IsInputOpen(int index) const;
    bool IsOutputOpen(int index) const;

    std::vector<std::string> InputNames() const override;
    std::vector<std::string> OutputNames() const override;
    uint32_t OpenInput(int index, MidiReceiver receiver) override;
    uint32_t CloseInput(int index) override;
    uint32_t OpenOutput(int index) override;
    uint32_t CloseOutput(int index) override;
    uint32_t SendShort(int index, uint8_t status, uint8_t data1, uint8_t data2) override;
    uint32_t SendSysEx(int index, const uint8_t *data, size_t size) override;

  private:
    struct Item {
        bool toInput; // true: to the program's input; false: to an output's peer
        int index;
        std::vector<uint8_t> bytes;
    };
    uint32_t SendBytes(int index, std::vector<uint8_t> bytes);
    void Run();

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Item> queue_;
    bool busy_ = false;
    bool stop_ = false;

    struct InPort {
        std::string name;
        bool present = true;
        std::shared_ptr<MidiReceiver> receiver;
    };
    struct OutPort {
        std::string name;
        bool present = true;
        bool open = false;
        std::shared_ptr<PeerReceiver> peer;
        std::vector<std::vector<uint8_t>> sent;
    };
    std::vector<InPort> inputs_;
    std::vector<OutPort> outputs_;
    bool recording_ = false;

    // The input and the output whose receiver or peer is running now (-1: none), so that
    // CloseInput and SetOutputPeer from another thread wait for that call to end.
    int deliveringInput_ = -1;
    int deliveringPeer_ = -1;
    std::condition_variable delivered_;
    std::thread thread_;
};

} // namespace tw
