#include "midi/compositeservice.h"

namespace tw {

CompositeMidiService::CompositeMidiService(std::shared_ptr<MidiService> platform,
                                           std::shared_ptr<MidiService> local)
    : platform_(std::move(platform)), local_(std::move(local)) {
    platformInputs_ = platform_ ? static_cast<int>(platform_->InputNames().size()) : 0;
    platformOutputs_ = platform_ ? static_cast<int>(platform_->OutputNames().size()) : 0;
}

std::vector<std::string> CompositeMidiService::InputNames() const {
    std::vector<std::string> names;
    if (platform_)
        names = platform_->InputNames();
    names.resize(static_cast<size_t>(platformInputs_));
    if (local_)
        for (auto &n : local_->InputNames())
            names.push_back(n);
    return names;
}

std::vector<std::string> CompositeMidiService::OutputNames() const {
    std::vector<std::string> names;
    if (platform_)
        names = platform_->OutputNames();
    names.resize(static_cast<size_t>(platformOutputs_));
    if (local_)
        for (auto &n : local_->OutputNames())
            names.push_back(n);
    return names;
}

MidiService *CompositeMidiService::Input(int index, int &localIndex) const {
    if (index < 0)
        return nullptr;
    if (index < platformInputs_) {
        localIndex = index;
        return platform_.get();
    }
    localIndex = index - platformInputs_;
    return local_.get();
}

MidiService *CompositeMidiService::Output(int index, int &localIndex) const {
    if (index < 0)
        return nullptr;
    if (index < platformOutputs_) {
        localIndex = index;
        return platform_.get();
    }
    localIndex = index - platformOutputs_;
    return local_.get();
}

uint32_t CompositeMidiService::OpenInput(int index, MidiReceiver receiver) {
    int li = 0;
    MidiService *s = Input(index, li);
    if (!s)
        return kMidiErrBadIndex;
    int offset = index - li;
    return s->OpenInput(
        li, [offset, receiver = std::move(receiver)](int port, const uint8_t *data, size_t size) {
            receiver(port + offset, data, size);
        });
}

uint32_t CompositeMidiService::CloseInput(int index) {
    int li = 0;
    MidiService *s = Input(index, li);
    return s ? s->CloseInput(li) : kMidiErrBadIndex;
}

uint32_t CompositeMidiService::OpenOutput(int index) {
    int li = 0;
    MidiService *s = Output(index, li);
    return s ? s->OpenOutput(li) : kMidiErrBadIndex;
}

uint32_t CompositeMidiService::CloseOutput(int index) {
    int li = 0;
    MidiService *s = Output(index, li);
    return s ? s->CloseOutput(li) : kMidiErrBadIndex;
}

uint32_t CompositeMidiService::SendShort(int index, uint8_t status, uint8_t data1, uint8_t data2) {
    int li = 0;
    MidiService *s = Output(index, li);
    return s ? s->SendShort(li, status, data1, data2) : kMidiErrBadIndex;
}

uint32_t CompositeMidiService::SendSysEx(int index, const uint8_t *data, size_t size) {
    int li = 0;
    MidiService *s = Output(index, li);
    return s ? s->SendSysEx(li, data, size) : kMidiErrBadIndex;
}

} // namespace tw
