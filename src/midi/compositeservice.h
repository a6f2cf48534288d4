#pragma once
// The platform's ports first, then the program's own in-memory ones, so that a platform
// port keeps the index it has on its own.

#include <memory>

#include "midi/midiservice.h"

namespace tw {

class CompositeMidiService : public MidiService {
  public:
    CompositeMidiService(std::shared_ptr<MidiService> platform, std::shared_ptr<MidiService> local);

    std::vector<std::string> InputNames() const override;
    std::vector<std::string> OutputNames() const override;
    uint32_t OpenInput(int index, MidiReceiver receiver) override;
    uint32_t CloseInput(int index) override;
    uint32_t OpenOutput(int index) override;
    uint32_t CloseOutput(int index) override;
    uint32_t SendShort(int index, uint8_t status, uint8_t data1, uint8_t data2) override;
    uint32_t SendSysEx(int index, const uint8_t *data, size_t size) override;

  private:
    // Which service serves this index, and the index there; nullptr when there is none.
    MidiService *Input(int index, int &localIndex) const;
    MidiService *Output(int index, int &localIndex) const;

    std::shared_ptr<MidiService> platform_;
    std::shared_ptr<MidiService> local_;
    int platformInputs_;
    int platformOutputs_;
};

} // namespace tw
