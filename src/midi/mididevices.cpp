#include "midi/mididevices.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "midi/rtmidiservice.h"

namespace tw {

size_t ShortMessageLength(uint8_t status) {
    if (status < 0x80)
        return 0;
    if (status < 0xC0)
        return 3; // note off/on, poly pressure, control change
    if (status < 0xE0)
        return 2; // program change, channel pressure
    if (status < 0xF0)
        return 3; // pitch bend
    switch (status) {
    case 0xF0:
        return 0; // SysEx goes through SendSysEx
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1; // F4-F7 and the real-time bytes F8-FF
    }
}

// ---------------------------------------------------------------------------------------
// SysEx text

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

void SysExTextToStream(const std::string &text, std::vector<uint8_t> &out) {
    if (text.size() % 2 != 0)
        throw SysExTextError("SysEx string corrupted");
    if (text.size() < 10)
        throw SysExTextError("SysEx string too short");
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            continue;
        // A stray character would otherwise become a 00 byte inside the message.
        if (HexValue(c) < 0)
            throw SysExTextError("SysEx string corrupted");
        digits.push_back(c);
    }
    // An odd count of digits after the blanks are gone leaves the last digit unpaired; it is
    // ignored, as the bytes are read in pairs.
    std::vector<uint8_t> bytes(digits.size() / 2);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<uint8_t>(HexValue(digits[2 * k]) * 16 + HexValue(digits[2 * k + 1]));
    out = std::move(bytes);
}

void SysExTextToStream(const std::string &text, MemoryStream &stream) {
    std::vector<uint8_t> bytes;
    SysExTextToStream(text, bytes);
    stream.Assign(std::move(bytes));
}

// ---------------------------------------------------------------------------------------
// TMidiDevices

TMidiDevices::TMidiDevices(std::shared_ptr<MidiService> service, std::vector<std::string> names)
    : service_(std::move(service)), names_(std::move(names)) {
    if (names_.size() > static_cast<size_t>(kMaxMidiPorts))
        names_.resize(static_cast<size_t>(kMaxMidiPorts));
    for (size_t i = 0; i < names_.size(); ++i)
        ports_[i] = std::make_unique<PortState>();
    count_.store(static_cast<int>(names_.size()), std::memory_order_release);
}

TMidiDevices::~TMidiDevices() = default;

std::vector<std::string> TMidiDevices::DeviceList() const {
    std::lock_guard<std::mutex> guard(namesLock_);
    return names_;
}

std::string TMidiDevices::PortName(int index) const {
    std::lock_guard<std::mutex> guard(namesLock_);
    return index >= 0 && index < static_cast<int>(names_.size())
               ? names_[static_cast<size_t>(index)]
               : std::string();
}

bool TMidiDevices::Rescan() {
    std::vector<std::string> now = ServiceNames();
    if (now.size() > static_cast<size_t>(kMaxMidiPorts))
        now.resize(static_cast<size_t>(kMaxMidiPorts));
    const int old = Count();
    if (now.size() < static_cast<size_t>(old))
        now.resize(static_cast<size_t>(old)); // an entry is never dropped
    bool changed = false;
    for (int i = 0; i < old; ++i) {
        const std::string was = PortName(i);
        if (was == now[static_cast<size_t>(i)])
            continue;
        changed = true;
        // Closed while the entry still names it: nothing more goes to or comes from a port
        // that is not there.
        if (!was.empty())
            ClosePort(i);
    }
    for (int i = old; i < static_cast<int>(now.size()); ++i) {
        ports_[static_cast<size_t>(i)] = std::make_unique<PortState>();
        AddEntry(i);
        changed = true;
    }
    {
        std::lock_guard<std::mutex> guard(namesLock_);
        names_ = std::move(now);
        count_.store(static_cast<int>(names_.size()), std::memory_order_release);
    }
    return changed;
}

MidiHandle TMidiDevices::PortHandle(int index) const {
    if (!ValidIndex(index))
        return kNoHandle;
    PortState &port = Port(index);
    std::lock_guard<std::mutex> guard(port.lock);
    return port.handle;
}

void TMidiDevices::CloseAllPorts() {
    for (int i = 0; i < Count(); ++i)
        ClosePort(i);
}

// ---------------------------------------------------------------------------------------
// TMidiInput

TMidiInput::TMidiInput(std::shared_ptr<MidiService> service)
    : TMidiDevices(service, service ? service->InputNames() : std::vector<std::string>{}) {
    for (int i = 0; i < Count(); ++i)
        AddEntry(i);
}

std::vector<std::string> TMidiInput::ServiceNames() const {
    return service_ ? service_->InputNames() : std::vector<std::string>{};
}

void TMidiInput::AddEntry(int index) {
    buffers_[static_cast<size_t>(index)] = std::make_unique<TSysExData>();
}

TMidiInput::~TMidiInput() {
    for (int i = 0; i < Count(); ++i) {
        if (IsPortOpen(i))
            ClosePort(i);
    }
}

namespace {
// The input object whose handler the current thread is running, if any.
thread_local const TMidiInput *tInsideHandlerOf = nullptr;

struct HandlerScope {
    const TMidiInput *outer;
    explicit HandlerScope(const TMidiInput *input) : outer(tInsideHandlerOf) {
        tInsideHandlerOf = input;
    }
    ~HandlerScope() { tInsideHandlerOf = outer; }
};
} // namespace

bool TMidiInput::InsideHandler() const {
    return tInsideHandlerOf == this;
}

void TMidiInput::WaitForRunningHandlers() {
    if (InsideHandler())
        return;
    for (int i = 0; i < Count(); ++i) {
        PortState &port = Port(i);
        std::unique_lock<std::mutex> guard(port.lock);
        // A delivery begun after this look takes the handler set before it.
        const uint64_t seen = port.deliveries;
        port.settled.wait(guard, [&] { return !port.delivering || port.deliveries != seen; });
    }
}

void TMidiInput::SetOnShortMessage(ShortMessageHandler handler) {
    auto h = handler ? std::make_shared<const ShortMessageHandler>(std::move(handler)) : nullptr;
    {
        std::lock_guard<std::mutex> guard(handlersLock_);
        onShort_.swap(h);
    }
    WaitForRunningHandlers();
    // The old handler (in h) is freed here, outside every lock.
}

void TMidiInput::SetOnSysExMessage(SysExMessageHandler handler) {
    auto h = handler ? std::make_shared<const SysExMessageHandler>(std::move(handler)) : nullptr;
    {
        std::lock_guard<std::mutex> guard(handlersLock_);
        onSysEx_.swap(h);
    }
    WaitForRunningHandlers();
}

void TMidiInput::OpenPort(int index) {
    if (!ValidIndex(index)) {
        CheckResult(kMidiErrBadIndex);
        return;
    }
    PortState &port = Port(index);
    MidiHandle handle = NextHandle();
    {
        std::lock_guard<std::mutex> guard(port.lock);
        if (port.handle != kNoHandle)
            return;
        TSysExData &buffer = *buffers_[static_cast<size_t>(index)];
        buffer.Flags = 0;
        buffer.BytesRecorded = 0;
        buffer.Stream.Clear();
        // Attached before the service is asked, so that the first message is taken; the port
        // lock is not held during the call (no call is made under it).
        port.handle = handle;
    }
    // The receiver carries the handle of this opening, so that a message still on its way
    // from an earlier opening of the port is not taken as one of this one.
    uint32_t result =
        service_->OpenInput(index, [this, handle](int port, const uint8_t *data, size_t size) {
            Deliver(port, handle, data, size);
        });
    CheckResult(result);
    if (result != kMidiOk) {
        std::lock_guard<std::mutex> guard(port.lock);
        if (port.handle == handle)
            port.handle = kNoHandle;
    }
}

void TMidiInput::ClosePort(int index) {
    if (!ValidIndex(index))
        return;
    PortState &port = Port(index);
    {
        std::unique_lock<std::mutex> guard(port.lock);
        if (port.handle == kNoHandle)
            return;
        // Once the handle is gone no handler call starts for this port; one that runs already
        // is waited for, unless it is the caller.
        port.handle = kNoHandle;
        if (!InsideHandler())
            port.settled.wait(guard, [&] { return !port.delivering; });
    }
    CheckResult(service_->CloseInput(index));
}

void TMidiInput::Deliver(int index, MidiHandle handle, const uint8_t *data, size_t size) {
    if (!ValidIndex(index) || size == 0)
        return;
    PortState &port = Port(index);
    {
        std::unique_lock<std::mutex> guard(port.lock);
        // One delivery at a time per port: the port has one receive buffer. A service delivers
        // a port's messages on one thread, so this wait is for a service that would not.
        port.settled.wait(guard, [&] { return !port.delivering || port.handle != handle; });
        if (port.handle != handle)
            return;
        port.delivering = true;
        ++port.deliveries;
    }
    struct Done {
        PortState &port;
        ~Done() {
            {
                std::lock_guard<std::mutex> guard(port.lock);
                port.delivering = false;
            }
            port.settled.notify_all();
        }
    } done{port};
    HandlerScope inside(this);

    if (data[0] != 0xF0) {
        std::shared_ptr<const ShortMessageHandler> handler;
        {
            std::lock_guard<std::mutex> hg(handlersLock_);
            handler = onShort_;
        }
        if (handler && *handler)
            (*handler)(index, data[0], size > 1 ? data[1] : 0, size > 2 ? data[2] : 0);
        return;
    }
    TSysExData &buffer = *buffers_[static_cast<size_t>(index)];
    for (size_t offset = 0; offset < size; offset += kSysExBufferSize) {
        size_t piece = std::min(kSysExBufferSize, size - offset);
        std::memcpy(buffer.Data.data(), data + offset, piece);
        buffer.BytesRecorded = static_cast<uint32_t>(piece);
        buffer.Flags = kSysExBufferDone;
        HandleSysExBuffer(index);
    }
}

void TMidiInput::HandleSysExBuffer(int index) {
    TSysExData &buffer = *buffers_[static_cast<size_t>(index)];
    if (buffer.BytesRecorded == 0)
        return;
    buffer.Stream.Write(buffer.Data.data(), buffer.BytesRecorded);
    if (buffer.Flags & kSysExBufferDone) {
        buffer.Stream.Seek(0);
        std::shared_ptr<const SysExMessageHandler> handler;
        {
            std::lock_guard<std::mutex> hg(handlersLock_);
            handler = onSysEx_;
        }
        if (handler && *handler)
            (*handler)(index, buffer.Stream);
        buffer.Stream.Clear();
    }
    buffer.BytesRecorded = 0;
    buffer.Flags = 0;
}

// ---------------------------------------------------------------------------------------
// TMidiOutput

TMidiOutput::TMidiOutput(std::shared_ptr<MidiService> service)
    : TMidiDevices(service, service ? service->OutputNames() : std::vector<std::string>{}) {}

std::vector<std::string> TMidiOutput::ServiceNames() const {
    return service_ ? service_->OutputNames() : std::vector<std::string>{};
}

TMidiOutput::~TMidiOutput() {
    for (int i = 0; i < Count(); ++i) {
        if (IsPortOpen(i))
            ClosePort(i);
    }
}

void TMidiOutput::OpenPort(int index) {
    if (!ValidIndex(index)) {
        CheckResult(kMidiErrBadIndex);
        return;
    }
    PortState &port = Port(index);
    std::unique_lock<std::mutex> guard(port.lock);
    port.settled.wait(guard, [&] { return !port.changing; });
    if (port.handle != kNoHandle)
        return;
    // The service is asked without the lock: opening a platform port may take a while, and
    // MIDI thru (IsPortOpen) must not wait on it meanwhile.
    port.changing = true;
    guard.unlock();
    uint32_t result = service_->OpenOutput(index);
    guard.lock();
    CheckResult(result);
    if (result == kMidiOk)
        port.handle = NextHandle();
    port.changing = false;
    guard.unlock();
    port.settled.notify_all();
}

void TMidiOutput::ClosePort(int index) {
    if (!ValidIndex(index))
        return;
    PortState &port = Port(index);
    std::unique_lock<std::mutex> guard(port.lock); // waits for a send in progress
    port.settled.wait(guard, [&] { return !port.changing; });
    if (port.handle == kNoHandle)
        return;
    // From here on every send finds the port closed.
    port.handle = kNoHandle;
    port.changing = true;
    guard.unlock();
    uint32_t result = service_->CloseOutput(index);
    guard.lock();
    CheckResult(result);
    port.changing = false;
    guard.unlock();
    port.settled.notify_all();
}

void TMidiOutput::SendShortMessage(int index, uint8_t status, uint8_t data1, uint8_t data2) {
    if (!ValidIndex(index))
        return;
    PortState &port = Port(index);
    std::lock_guard<std::mutex> guard(port.lock);
    if (port.handle == kNoHandle)
        return;
    CheckResult(service_->SendShort(index, status, data1, data2));
}

void TMidiOutput::SendSysExText(int index, const std::string &text) {
    std::vector<uint8_t> bytes;
    SysExTextToStream(text, bytes);
    SendSysExStream(index, bytes);
}

void TMidiOutput::SendSysExStream(int index, const std::vector<uint8_t> &bytes) {
    if (!ValidIndex(index))
        return;
    PortState &port = Port(index);
    std::lock_guard<std::mutex> guard(port.lock);
    if (port.handle == kNoHandle)
        return;
    CheckResult(service_->SendSysEx(index, bytes.data(), bytes.size()));
}

void TMidiOutput::SendSysExStream(int index, const MemoryStream &stream) {
    SendSysExStream(index, stream.Bytes());
}

void TMidiOutput::SendAllSoundOff(int index, uint8_t channel) {
    SendShortMessage(index, static_cast<uint8_t>(0xB0 | (channel & 0x0F)), 0x78, 0x00);
}

void TMidiOutput::SendSystemReset(int index) {
    SendShortMessage(index, 0xFF, 0, 0);
}

// ---------------------------------------------------------------------------------------
// The process-wide objects

namespace {
struct Globals {
    std::mutex lock; // the creation lock: nothing is called while it is held
    std::shared_ptr<MidiService> service;
    std::unique_ptr<TMidiInput> input;
    std::unique_ptr<TMidiOutput> output;
    ~Globals() {
        // At process end the input goes first, then the output; the ports should have been
        // closed by the program, and the objects close at the service whatever is left.
        input.reset();
        output.reset();
    }
};
Globals &G() {
    static Globals g;
    return g;
}

// The chosen service, or the default one. It is made outside the creation lock; of two
// threads making it at once, the first to set it wins and the other's is dropped.
std::shared_ptr<MidiService> ChosenService(Globals &g) {
    {
        std::lock_guard<std::mutex> guard(g.lock);
        if (g.service)
            return g.service;
    }
    auto made = std::make_shared<RtMidiService>();
    std::lock_guard<std::mutex> guard(g.lock);
    if (!g.service)
        g.service = std::move(made);
    return g.service;
}

// The object in `slot`, made on first use. Making it reads the service's port list, so that
// is done outside the creation lock (a service's thread may be delivering into MIDI thru,
// which reaches MidiOutput()); of two made at once, the first set is kept.
template <typename T> T &Object(Globals &g, std::unique_ptr<T> &slot) {
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(g.lock);
            if (slot)
                return *slot;
        }
        std::shared_ptr<MidiService> service = ChosenService(g);
        auto made = std::make_unique<T>(service);
        std::lock_guard<std::mutex> guard(g.lock);
        if (slot)
            return *slot;
        // A reset in between (tests only) may have changed the service: make it again.
        if (g.service != service)
            continue;
        slot = std::move(made);
        return *slot;
    }
}
} // namespace

bool SetMidiService(std::shared_ptr<MidiService> service) {
    Globals &g = G();
    std::lock_guard<std::mutex> guard(g.lock);
    if (g.input || g.output)
        return false;
    g.service = std::move(service);
    return true;
}

std::shared_ptr<MidiService> CurrentMidiService() {
    return ChosenService(G());
}

TMidiInput &MidiInput() {
    Globals &g = G();
    return Object(g, g.input);
}

TMidiOutput &MidiOutput() {
    Globals &g = G();
    return Object(g, g.output);
}

bool RescanMidiPorts() {
    CurrentMidiService()->Rescan();
    const bool inputs = MidiInput().Rescan();
    const bool outputs = MidiOutput().Rescan();
    return inputs || outputs;
}

void ResetMidiForTests() {
    Globals &g = G();
    std::unique_ptr<TMidiInput> input;
    std::unique_ptr<TMidiOutput> output;
    std::shared_ptr<MidiService> service;
    {
        std::lock_guard<std::mutex> guard(g.lock);
        input = std::move(g.input);
        output = std::move(g.output);
        service = std::move(g.service);
    }
    if (input)
        input->CloseAllPorts();
    if (output)
        output->CloseAllPorts();
}

} // namespace tw
