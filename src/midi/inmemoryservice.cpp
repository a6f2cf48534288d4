/*
 * Runs program-made MIDI ports on a worker thread. Sends and fed inputs are pushed onto one queue
 * under lock_, and Run pops them one at a time and calls the input's receiver or the output's peer
 * with the lock released. Receivers and peers are held in shared_ptr, so Run's own copy stays
 * alive through a call even while another thread swaps it out. Calls that remove a receiver or
 * peer then wait on delivered_ until Run has left that port, except on Run's own thread. WaitIdle
 * waits on idle_, which Run signals when the queue runs empty.
 */
#include "midi/inmemoryservice.h"

namespace tw {

InMemoryMidiService::InMemoryMidiService() {
    // The thread is started in the body, after every member is constructed, because Run uses
    // lock_, queue_ and the condition variables at once.
    thread_ = std::thread([this] { Run(); });
}

InMemoryMidiService::~InMemoryMidiService() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // stop_ is set under the lock so Run cannot miss it between testing its wait predicate and
        // sleeping. Run exits at its next wake without delivering items still queued.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

namespace {
// The entry of a port called `name` that has gone, or -1.
template <typename Ports> int GoneEntry(const Ports &ports, const std::string &name) {
    for (size_t i = 0; i < ports.size(); ++i)
        if (!ports[i].present && ports[i].name == name)
            return static_cast<int>(i);
    return -1;
}
} // namespace

int InMemoryMidiService::AddInputPort(const std::string &name) {
    std::lock_guard<std::mutex> guard(lock_);
    // A name seen before gets back its old index, as a device plugged in again would. A second
    // port with the name of one still present gets a new entry.
    if (int gone = GoneEntry(inputs_, name); gone >= 0) {
        inputs_[static_cast<size_t>(gone)].present = true;
        return gone;
    }
    inputs_.push_back(InPort{name, true, nullptr});
    return static_cast<int>(inputs_.size()) - 1;
}

int InMemoryMidiService::AddOutputPort(const std::string &name) {
    std::lock_guard<std::mutex> guard(lock_);
    if (int gone = GoneEntry(outputs_, name); gone >= 0) {
        outputs_[static_cast<size_t>(gone)].present = true;
        return gone;
    }
    outputs_.push_back(OutPort{name, true, false, nullptr, {}});
    return static_cast<int>(outputs_.size()) - 1;
}

void InMemoryMidiService::RemoveInputPort(int index) {
    std::shared_ptr<MidiReceiver> old;
    std::unique_lock<std::mutex> guard(lock_);
    if (index < 0 || index >= static_cast<int>(inputs_.size()))
        return;
    inputs_[static_cast<size_t>(index)].present = false;
    // The receiver is moved into old so that it is destroyed when the function returns, after the
    // lock is released.
    old.swap(inputs_[static_cast<size_t>(index)].receiver);
    // This wait is skipped on the service thread, because a receiver removing its own port would
    // otherwise wait for its own call to end.
    if (std::this_thread::get_id() != thread_.get_id())
        delivered_.wait(guard, [&] { return deliveringInput_ != index; });
    guard.unlock();
}

void InMemoryMidiService::RemoveOutputPort(int index) {
    std::unique_lock<std::mutex> guard(lock_);
    if (index < 0 || index >= static_cast<int>(outputs_.size()))
        return;
    OutPort &port = outputs_[static_cast<size_t>(index)];
    port.present = false;
    // Clearing open as well means a port that comes back must be opened again before it sends.
    port.open = false;
    // The peer stays: it is the device behind the port, there again when the port comes back.
    // What is queued for it is dropped as it comes up.
    if (std::this_thread::get_id() != thread_.get_id())
        delivered_.wait(guard, [&] { return deliveringPeer_ != index; });
    guard.unlock();
}

void InMemoryMidiService::SetOutputPeer(int outputIndex, PeerReceiver peer) {
    // The function object is wrapped before the lock is taken. An empty peer becomes nullptr,
    // which clears the port's peer.
    auto made = peer ? std::make_shared<PeerReceiver>(std::move(peer)) : nullptr;
    std::unique_lock<std::mutex> guard(lock_);
    if (outputIndex < 0 || outputIndex >= static_cast<int>(outputs_.size()))
        return;
    outputs_[static_cast<size_t>(outputIndex)].peer.swap(made);
    // As with CloseInput: once this returns, the old peer is not being called.
    if (std::this_thread::get_id() != thread_.get_id())
        delivered_.wait(guard, [&] { return deliveringPeer_ != outputIndex; });
    guard.unlock();
    // The old peer (in made) is freed here, outside the lock.
}

void InMemoryMidiService::FeedInput(int inputIndex, std::vector<uint8_t> message) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The index is not checked here; Run drops an item whose input is out of range or has no
        // receiver.
        queue_.push_back(Item{true, inputIndex, std::move(message)});
    }
    wake_.notify_all();
}

void InMemoryMidiService::WaitIdle() {
    std::unique_lock<std::mutex> guard(lock_);
    // busy_ covers the item Run has popped but not finished, so an empty queue alone is not
    // enough. Called from a receiver or peer, this would wait on the very call it is part of.
    idle_.wait(guard, [this] { return queue_.empty() && !busy_; });
}

void InMemoryMidiService::SetRecording(bool on) {
    std::lock_guard<std::mutex> guard(lock_);
    recording_ = on;
}

std::vector<std::vector<uint8_t>> InMemoryMidiService::Sent(int outputIndex) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (outputIndex < 0 || outputIndex >= static_cast<int>(outputs_.size()))
        return {};
    // Returns a copy, so the caller's vector is unaffected by later sends or by ClearSent.
    return outputs_[static_cast<size_t>(outputIndex)].sent;
}

void InMemoryMidiService::ClearSent() {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto &o : outputs_)
        o.sent.clear();
}

bool InMemoryMidiService::IsInputOpen(int index) const {
    std::lock_guard<std::mutex> guard(lock_);
    // An input counts as open while it holds a receiver, which is the same test CloseInput uses.
    return index >= 0 && index < static_cast<int>(inputs_.size()) &&
           inputs_[static_cast<size_t>(index)].receiver;
}

bool InMemoryMidiService::IsOutputOpen(int index) const {
    std::lock_guard<std::mutex> guard(lock_);
    return index >= 0 && index < static_cast<int>(outputs_.size()) &&
           outputs_[static_cast<size_t>(index)].open;
}

std::vector<std::string> InMemoryMidiService::InputNames() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> names;
    for (const auto &p : inputs_)
        names.push_back(p.present ? p.name : std::string());
    return names;
}

std::vector<std::string> InMemoryMidiService::OutputNames() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> names;
    for (const auto &p : outputs_)
        names.push_back(p.present ? p.name : std::string());
    return names;
}

uint32_t InMemoryMidiService::OpenInput(int index, MidiReceiver receiver) {
    std::lock_guard<std::mutex> guard(lock_);
    if (index < 0 || index >= static_cast<int>(inputs_.size()))
        return kMidiErrBadIndex;
    if (!inputs_[static_cast<size_t>(index)].present)
        return kMidiErrPortGone;
    inputs_[static_cast<size_t>(index)].receiver =
        std::make_shared<MidiReceiver>(std::move(receiver));
    return kMidiOk;
}

uint32_t InMemoryMidiService::CloseInput(int index) {
    std::shared_ptr<MidiReceiver> old;
    std::unique_lock<std::mutex> guard(lock_);
    if (index < 0 || index >= static_cast<int>(inputs_.size()))
        return kMidiErrBadIndex;
    if (!inputs_[static_cast<size_t>(index)].receiver)
        return kMidiErrNotOpen;
    old.swap(inputs_[static_cast<size_t>(index)].receiver);
    // Wait for a delivery that may still be running with the old receiver, unless this is
    // that delivery itself.
    if (std::this_thread::get_id() != thread_.get_id())
        delivered_.wait(guard, [&] { return deliveringInput_ != index; });
    guard.unlock();
    return kMidiOk;
}

uint32_t InMemoryMidiService::OpenOutput(int index) {
    std::lock_guard<std::mutex> guard(lock_);
    if (index < 0 || index >= static_cast<int>(outputs_.size()))
        return kMidiErrBadIndex;
    if (!outputs_[static_cast<size_t>(index)].present)
        return kMidiErrPortGone;
    outputs_[static_cast<size_t>(index)].open = true;
    return kMidiOk;
}

uint32_t InMemoryMidiService::CloseOutput(int index) {
    std::lock_guard<std::mutex> guard(lock_);
    if (index < 0 || index >= static_cast<int>(outputs_.size()))
        return kMidiErrBadIndex;
    if (!outputs_[static_cast<size_t>(index)].open)
        return kMidiErrNotOpen;
    outputs_[static_cast<size_t>(index)].open = false;
    return kMidiOk;
}

uint32_t InMemoryMidiService::SendShort(int index, uint8_t status, uint8_t data1, uint8_t data2) {
    size_t n = ShortMessageLength(status);
    if (n == 0)
        return kMidiErrInvalidMessage;
    std::vector<uint8_t> bytes{status, data1, data2};
    // ShortMessageLength decides how many of the three bytes are sent. A length of 2 keeps status
    // and data1 and drops data2.
    bytes.resize(n);
    return SendBytes(index, std::move(bytes));
}

uint32_t InMemoryMidiService::SendSysEx(int index, const uint8_t *data, size_t size) {
    if (size == 0)
        return kMidiErrInvalidMessage;
    return SendBytes(index, std::vector<uint8_t>(data, data + size));
}

uint32_t InMemoryMidiService::SendBytes(int index, std::vector<uint8_t> bytes) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (index < 0 || index >= static_cast<int>(outputs_.size()))
            return kMidiErrBadIndex;
        OutPort &port = outputs_[static_cast<size_t>(index)];
        if (!port.present)
            return kMidiErrPortGone;
        if (!port.open)
            return kMidiErrNotOpen;
        // The copy is recorded before the bytes move into the queue, so Sent shows a message even
        // before its peer has run.
        if (recording_)
            port.sent.push_back(bytes);
        queue_.push_back(Item{false, index, std::move(bytes)});
    }
    wake_.notify_all();
    return kMidiOk;
}

void InMemoryMidiService::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return stop_ || !queue_.empty(); });
        if (stop_)
            break;
        Item item = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        std::shared_ptr<MidiReceiver> receiver;
        std::shared_ptr<PeerReceiver> peer;
        // deliveringInput_ and deliveringPeer_ are set only when there is something to call. A
        // wait in CloseInput or SetOutputPeer for a port with nothing to call is therefore
        // released at once.
        if (item.toInput) {
            if (item.index >= 0 && item.index < static_cast<int>(inputs_.size()))
                receiver = inputs_[static_cast<size_t>(item.index)].receiver;
            if (receiver)
                deliveringInput_ = item.index;
        } else if (item.index >= 0 && item.index < static_cast<int>(outputs_.size()) &&
                   outputs_[static_cast<size_t>(item.index)].present) {
            // This is reached only for a present output. An item queued before RemoveOutputPort
            // finds the port absent and is dropped.
            peer = outputs_[static_cast<size_t>(item.index)].peer;
            if (peer)
                deliveringPeer_ = item.index;
        }
        // Delivered without the lock: a receiver may send, and a peer may feed an input.
        guard.unlock();
        if (receiver && *receiver)
            (*receiver)(item.index, item.bytes.data(), item.bytes.size());
        if (peer && *peer)
            (*peer)(item.bytes);
        // The local copies are released before relocking, so a receiver or peer already swapped
        // out elsewhere is destroyed without the lock held.
        receiver.reset();
        peer.reset();
        guard.lock();
        deliveringInput_ = -1;
        deliveringPeer_ = -1;
        busy_ = false;
        // Wakes every waiter in CloseInput, RemoveInputPort, RemoveOutputPort and SetOutputPeer;
        // each one rechecks whether its port is still being delivered.
        delivered_.notify_all();
        if (queue_.empty())
            idle_.notify_all();
    }
}

} // namespace tw
