#pragma once
// The platform's ports first, then the program's own in-memory ones, so that a platform
// port keeps the index it has on its own. A port either service adds later is added at the
// end of the joint list, wherever it comes from, so that no index moves.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "midi/midiservice.h"

namespace tw {

class CompositeMidiService : public MidiService {
  public:
    CompositeMidiService(std::shared_ptr<MidiService> platform, std::shared_ptr<MidiService> local);

    std::vector<std::string> InputNames() const override;
    std::vector<std::string> OutputNames() const override;
    void Rescan() override;
    uint32_t OpenInput(int index, MidiReceiver receiver) override;
    uint32_t CloseInput(int index) override;
    uint32_t OpenOutput(int index) override;
    uint32_t CloseOutput(int index) override;
    uint32_t SendShort(int index, uint8_t status, uint8_t data1, uint8_t data2) override;
    uint32_t SendSysEx(int index, const uint8_t *data, size_t size) override;

  private:
    // One entry of the joint list: the service that has the port and its index there.
    struct Entry {
        MidiService *service;
        int index;
    };
    // The joint list, made longer by the entries the two services have added since.
    struct Joint {
        std::vector<Entry> entries;
        size_t platformCount = 0;
        size_t localCount = 0;
    };
    std::vector<std::string> Names(Joint &joint, bool inputs) const;
    // The entry of this index (nullptr service when there is none).
    Entry Find(const Joint &joint, int index) const;

    std::shared_ptr<MidiService> platform_;
    std::shared_ptr<MidiService> local_;
    mutable std::mutex lock_; // guards the two joint lists; held across no other call
    mutable Joint inputs_;
    mutable Joint outputs_;
};

} // namespace tw
