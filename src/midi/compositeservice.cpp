/*
 * Presents two MIDI services as one by keeping a joint port list for each direction, so that
 * indices never shift. Names extends a joint list with any ports a service has added since the
 * last call. Find maps a joint index back to the owning service and that service's own index.
 * Every open, close and send goes through Find and is then forwarded. Joint indices exist only
 * after a names call, which the constructor makes once.
 */
#include "midi/compositeservice.h"

namespace tw {

CompositeMidiService::CompositeMidiService(std::shared_ptr<MidiService> platform,
                                           std::shared_ptr<MidiService> local)
    : platform_(std::move(platform)), local_(std::move(local)) {
    // Builds both joint lists now, so every platform port present at start comes before any local
    // port.
    InputNames();
    OutputNames();
}

std::vector<std::string> CompositeMidiService::Names(Joint &joint, bool inputs) const {
    auto read = [inputs](const std::shared_ptr<MidiService> &s) {
        if (!s)
            return std::vector<std::string>{};
        return inputs ? s->InputNames() : s->OutputNames();
    };
    // Read outside the lock: the services take their own.
    const std::vector<std::string> platform = read(platform_);
    const std::vector<std::string> local = read(local_);
    std::lock_guard<std::mutex> guard(lock_);
    // The counts record how many ports of each service are already listed. With platform ports P0
    // and P1 and local port L0, the list is P0, P1, L0. If the platform later adds P2, it is
    // appended as index 3, and L0 keeps index 2.
    for (; joint.platformCount < platform.size(); ++joint.platformCount)
        joint.entries.push_back(Entry{platform_.get(), static_cast<int>(joint.platformCount)});
    for (; joint.localCount < local.size(); ++joint.localCount)
        joint.entries.push_back(Entry{local_.get(), static_cast<int>(joint.localCount)});
    std::vector<std::string> names;
    names.reserve(joint.entries.size());
    for (const Entry &e : joint.entries) {
        const std::vector<std::string> &from = e.service == platform_.get() ? platform : local;
        // An entry whose service now reports fewer names keeps its place and gets an empty name.
        names.push_back(static_cast<size_t>(e.index) < from.size()
                            ? from[static_cast<size_t>(e.index)]
                            : std::string());
    }
    return names;
}

std::vector<std::string> CompositeMidiService::InputNames() const {
    return Names(inputs_, true);
}

std::vector<std::string> CompositeMidiService::OutputNames() const {
    return Names(outputs_, false);
}

// Rescan does not touch the joint lists; new ports appear only at the next InputNames or
// OutputNames call.
void CompositeMidiService::Rescan() {
    if (platform_)
        platform_->Rescan();
    if (local_)
        local_->Rescan();
}

CompositeMidiService::Entry CompositeMidiService::Find(const Joint &joint, int index) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (index < 0 || static_cast<size_t>(index) >= joint.entries.size())
        return Entry{nullptr, 0};
    return joint.entries[static_cast<size_t>(index)];
}

uint32_t CompositeMidiService::OpenInput(int index, MidiReceiver receiver) {
    Entry e = Find(inputs_, index);
    if (!e.service)
        return kMidiErrBadIndex;
    // The wrapper replaces the service's own port index with the joint index, so the receiver sees
    // the same number that was opened.
    return e.service->OpenInput(
        e.index, [index, receiver = std::move(receiver)](int, const uint8_t *data, size_t size) {
            receiver(index, data, size);
        });
}

uint32_t CompositeMidiService::CloseInput(int index) {
    Entry e = Find(inputs_, index);
    return e.service ? e.service->CloseInput(e.index) : kMidiErrBadIndex;
}

uint32_t CompositeMidiService::OpenOutput(int index) {
    Entry e = Find(outputs_, index);
    return e.service ? e.service->OpenOutput(e.index) : kMidiErrBadIndex;
}

uint32_t CompositeMidiService::CloseOutput(int index) {
    Entry e = Find(outputs_, index);
    return e.service ? e.service->CloseOutput(e.index) : kMidiErrBadIndex;
}

uint32_t CompositeMidiService::SendShort(int index, uint8_t status, uint8_t data1, uint8_t data2) {
    Entry e = Find(outputs_, index);
    return e.service ? e.service->SendShort(e.index, status, data1, data2) : kMidiErrBadIndex;
}

uint32_t CompositeMidiService::SendSysEx(int index, const uint8_t *data, size_t size) {
    Entry e = Find(outputs_, index);
    return e.service ? e.service->SendSysEx(e.index, data, size) : kMidiErrBadIndex;
}

} // namespace tw
