#include "midi/rtmidiservice.h"

#include <RtMidi.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#ifdef TONEWRIGHT_ALSA_LOG
#include <alsa/asoundlib.h>
#endif
#ifdef TONEWRIGHT_JACK_LOG
#include <jack/jack.h>
#endif

#include "midi/midilog.h"

namespace tw {

namespace {

// Collects what RtMidi reports during one call, instead of letting it raise or print; its
// texts go to the MIDI log of the side the object serves.
struct ErrorSink {
    explicit ErrorSink(MidiLogSide s = MidiLogSide::Input) : side(s) {}
    MidiLogSide side;
    std::atomic<uint32_t> code{kMidiOk};
    uint32_t Take() { return code.exchange(kMidiOk); }
};

// The side an RtMidi object is being made for on this thread: the driver libraries' own lines
// say nothing of it.
thread_local MidiLogSide tMakingSide = MidiLogSide::Input;

#ifdef TONEWRIGHT_ALSA_LOG
void OnAlsaLine(const char *file, int line, const char *function, int err, const char *fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string entry = std::string("ALSA lib ") + (file ? file : "") + ":" + std::to_string(line) +
                        ":(" + (function ? function : "") + ") " + text;
    if (err != 0)
        entry += std::string(": ") + snd_strerror(err);
    AddMidiLogLine(tMakingSide, entry);
}
#endif

#ifdef TONEWRIGHT_JACK_LOG
void OnJackLine(const char *text) {
    AddMidiLogLine(tMakingSide, std::string("JACK: ") + (text ? text : ""));
}
#endif

// The driver libraries print on the terminal unless they are given a function of their own.
void RouteDriverLines() {
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef TONEWRIGHT_ALSA_LOG
        snd_lib_error_set_handler(&OnAlsaLine);
#endif
#ifdef TONEWRIGHT_JACK_LOG
        jack_set_error_function(&OnJackLine);
        jack_set_info_function(&OnJackLine);
#endif
    });
}

// RtMidi reports what goes wrong while an object is being made (no ALSA sequencer, no JACK
// server) before an error callback can be set, and prints it; those lines are caught here.
// Once made, the object reports through OnRtMidiError.
class TerminalCapture {
  public:
    explicit TerminalCapture(MidiLogSide side) : side_(side), outer_(tMakingSide) {
        RouteDriverLines();
        tMakingSide = side;
        old_ = std::cerr.rdbuf(text_.rdbuf());
    }
    ~TerminalCapture() {
        std::cerr.rdbuf(old_);
        tMakingSide = outer_;
        AddMidiLogLine(side_, text_.str());
    }
    TerminalCapture(const TerminalCapture &) = delete;
    TerminalCapture &operator=(const TerminalCapture &) = delete;

  private:
    MidiLogSide side_;
    MidiLogSide outer_;
    std::ostringstream text_;
    std::streambuf *old_;
};

template <typename T>
std::unique_ptr<T> MakeMidi(MidiLogSide side, RtMidi::Api api, const std::string &clientName) {
    TerminalCapture capture(side);
    return std::make_unique<T>(api, clientName);
}

uint32_t CodeOf(RtMidiError::Type type) {
    switch (type) {
    case RtMidiError::INVALID_DEVICE:
    case RtMidiError::NO_DEVICES_FOUND:
        return kMidiErrPortGone;
    case RtMidiError::INVALID_PARAMETER:
    case RtMidiError::INVALID_USE:
        return kMidiErrInvalidMessage;
    default:
        return kMidiErrDriver;
    }
}

void OnRtMidiError(RtMidiError::Type type, const std::string &text, void *user) {
    auto *sink = static_cast<ErrorSink *>(user);
    AddMidiLogLine(sink->side, text);
    // A warning still fails the call it comes from: getPortCount without a JACK server is one.
    if (type == RtMidiError::DEBUG_WARNING)
        return;
    sink->code.store(CodeOf(type));
}

bool ApiByName(const std::string &name, RtMidi::Api &api) {
    if (name.empty()) {
        api = RtMidi::UNSPECIFIED;
        return true;
    }
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    for (RtMidi::Api a : apis) {
        if (RtMidi::getApiName(a) == name) {
            api = a;
            return true;
        }
    }
    return false;
}

// The program's own ports carry its client name, possibly with a number the platform added
// to keep client names apart ("Tonewright-01").
bool IsOwnPort(const std::string &portName) {
    const std::string own = RtMidiService::ClientName();
    size_t colon = portName.find(':');
    std::string client = colon == std::string::npos ? portName : portName.substr(0, colon);
    if (client == own)
        return true;
    if (client.size() > own.size() + 1 && client.compare(0, own.size(), own) == 0 &&
        client[own.size()] == '-') {
        return std::all_of(client.begin() + static_cast<std::ptrdiff_t>(own.size()) + 1,
                           client.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    }
    return false;
}

// False when the service itself does not answer (no JACK server, for one).
template <typename T> bool ReadNames(T &midi, ErrorSink &sink, std::vector<std::string> &names) {
    names.clear();
    unsigned count = midi.getPortCount();
    if (sink.Take() != kMidiOk)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        std::string name = midi.getPortName(i);
        // A port whose name cannot be read cannot be found again when it is opened.
        if (sink.Take() != kMidiOk || name.empty())
            continue;
        if (!IsOwnPort(name))
            names.push_back(name);
    }
    return true;
}

template <typename T> int FindPort(T &midi, ErrorSink &sink, const std::string &name) {
    unsigned count = midi.getPortCount();
    if (sink.Take() != kMidiOk)
        return -1;
    for (unsigned i = 0; i < count; ++i) {
        std::string n = midi.getPortName(i);
        if (sink.Take() == kMidiOk && n == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Opens the port called `name` on `midi`. The number is looked up on the same object that
// opens it, and read back afterwards: RtMidi turns the number into a port again inside
// openPort, and when ports come or go in between (other programs, or ports of this program
// being closed) the number would name another port. Then the opening is undone and tried again.
template <typename T>
uint32_t OpenByName(T &midi, ErrorSink &sink, const std::string &name, const char *ownPortName) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int current = FindPort(midi, sink, name);
        if (current < 0)
            return kMidiErrPortGone;
        midi.openPort(static_cast<unsigned>(current), ownPortName);
        if (uint32_t result = sink.Take(); result != kMidiOk)
            return result;
        if (!midi.isPortOpen())
            return kMidiErrOpenFailed;
        std::string opened = midi.getPortName(static_cast<unsigned>(current));
        if (sink.Take() == kMidiOk && opened == name)
            return kMidiOk;
        midi.closePort();
        sink.Take();
    }
    return kMidiErrPortGone;
}

struct InputCallback {
    int index;
    MidiReceiver receiver;
};

void OnRtMidiInput(double /*deltaTime*/, std::vector<unsigned char> *message, void *user) {
    if (!message || message->empty())
        return;
    auto *cb = static_cast<InputCallback *>(user);
    cb->receiver(cb->index, message->data(), message->size());
}

} // namespace

std::vector<std::string> RtMidiApiNames() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    std::vector<std::string> names;
    for (RtMidi::Api a : apis)
        names.push_back(RtMidi::getApiName(a));
    return names;
}

const char *RtMidiService::ClientName() {
    return "Tonewright";
}

struct RtMidiService::Impl {
    RtMidi::Api api = RtMidi::UNSPECIFIED;
    // Guards the port tables; held only to read or change an entry, never across a call
    // into RtMidi.
    std::mutex lock;
    std::mutex probeLock; // guards the probes and their sink
    ErrorSink probeErrors{MidiLogSide::Input};
    ErrorSink outProbeErrors{MidiLogSide::Output};
    std::unique_ptr<RtMidiIn> inProbe;
    std::unique_ptr<RtMidiOut> outProbe;

    struct In {
        ErrorSink errors;
        std::unique_ptr<InputCallback> callback;
        std::unique_ptr<RtMidiIn> midi;
    };
    struct Out {
        ErrorSink errors{MidiLogSide::Output};
        std::unique_ptr<RtMidiOut> midi;
    };
    std::vector<std::unique_ptr<In>> inputs;
    std::vector<std::unique_ptr<Out>> outputs;
};

RtMidiService::RtMidiService(const std::string &apiName) : impl_(std::make_unique<Impl>()) {
    RtMidi::Api api;
    if (!ApiByName(apiName, api))
        return;
    if (TryStart(api))
        return;
    // RtMidi's own choice gives up when its first API cannot start (no ALSA sequencer), even
    // where a later one could (a JACK server); the program then tries them in order itself.
    if (api == RtMidi::UNSPECIFIED) {
        std::vector<RtMidi::Api> apis;
        RtMidi::getCompiledApi(apis);
        for (RtMidi::Api a : apis)
            if (TryStart(a))
                return;
    }
}

bool RtMidiService::TryStart(int apiValue) {
    auto api = static_cast<RtMidi::Api>(apiValue);
    try {
        impl_->inProbe = MakeMidi<RtMidiIn>(MidiLogSide::Input, api, ClientName());
        impl_->inProbe->setErrorCallback(&OnRtMidiError, &impl_->probeErrors);
        impl_->outProbe =
            MakeMidi<RtMidiOut>(MidiLogSide::Output, impl_->inProbe->getCurrentApi(), ClientName());
        impl_->outProbe->setErrorCallback(&OnRtMidiError, &impl_->outProbeErrors);
        impl_->api = impl_->inProbe->getCurrentApi();
        if (!ReadNames(*impl_->inProbe, impl_->probeErrors, inputNames_) ||
            !ReadNames(*impl_->outProbe, impl_->outProbeErrors, outputNames_))
            throw std::runtime_error("no MIDI service");
        // The probes stay for Rescan; each port is opened on an object of its own.
    } catch (...) {
        impl_->inProbe.reset();
        impl_->outProbe.reset();
        impl_->probeErrors.Take();
        impl_->outProbeErrors.Take();
        inputNames_.clear();
        outputNames_.clear();
        return false;
    }
    inputsPresent_.assign(inputNames_.size(), true);
    outputsPresent_.assign(outputNames_.size(), true);
    impl_->inputs.resize(inputNames_.size());
    impl_->outputs.resize(outputNames_.size());
    started_ = true;
    apiName_ = RtMidi::getApiName(impl_->api);
    return true;
}

namespace {
// Brings a list of entries up to the names read now: an entry is there while a port of its
// name is, a name no entry has had gets a new entry at the end.
void MergeNames(std::vector<std::string> &names, std::vector<bool> &present,
                const std::vector<std::string> &now) {
    present.assign(names.size(), false);
    for (const std::string &name : now) {
        auto taken = std::find(names.begin(), names.end(), name);
        while (taken != names.end() && present[static_cast<size_t>(taken - names.begin())])
            taken = std::find(taken + 1, names.end(), name);
        if (taken != names.end()) {
            present[static_cast<size_t>(taken - names.begin())] = true;
        } else {
            names.push_back(name);
            present.push_back(true);
        }
    }
}

std::vector<std::string> Shown(const std::vector<std::string> &names,
                               const std::vector<bool> &present) {
    std::vector<std::string> shown(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        if (present[i])
            shown[i] = names[i];
    return shown;
}
} // namespace

std::vector<std::string> RtMidiService::InputNames() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return Shown(inputNames_, inputsPresent_);
}

std::vector<std::string> RtMidiService::OutputNames() const {
    std::lock_guard<std::mutex> guard(impl_->lock);
    return Shown(outputNames_, outputsPresent_);
}

void RtMidiService::Rescan() {
    if (!started_)
        return;
    std::vector<std::string> inputs, outputs;
    {
        std::lock_guard<std::mutex> guard(impl_->probeLock);
        // A service that no longer answers (the JACK server has stopped) has no ports.
        try {
            if (!ReadNames(*impl_->inProbe, impl_->probeErrors, inputs) ||
                !ReadNames(*impl_->outProbe, impl_->outProbeErrors, outputs)) {
                inputs.clear();
                outputs.clear();
            }
        } catch (...) {
            inputs.clear();
            outputs.clear();
        }
    }
    std::lock_guard<std::mutex> guard(impl_->lock);
    MergeNames(inputNames_, inputsPresent_, inputs);
    MergeNames(outputNames_, outputsPresent_, outputs);
    impl_->inputs.resize(inputNames_.size());
    impl_->outputs.resize(outputNames_.size());
}

RtMidiService::~RtMidiService() {
    for (size_t i = 0; i < impl_->inputs.size(); ++i)
        CloseInput(static_cast<int>(i));
    for (size_t i = 0; i < impl_->outputs.size(); ++i)
        CloseOutput(static_cast<int>(i));
}

uint32_t RtMidiService::OpenInput(int index, MidiReceiver receiver) {
    if (!started_)
        return kMidiErrNoService;
    std::string name;
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        if (index < 0 || index >= static_cast<int>(inputNames_.size()))
            return kMidiErrBadIndex;
        if (impl_->inputs[static_cast<size_t>(index)])
            return kMidiOk;
        if (!inputsPresent_[static_cast<size_t>(index)])
            return kMidiErrPortGone;
        name = inputNames_[static_cast<size_t>(index)];
    }
    // Opened without the table lock: RtMidi may start its input thread (and JACK its process
    // callback) inside openPort, and that thread reaches this service when MIDI thru sends.
    auto port = std::make_unique<Impl::In>();
    port->callback = std::make_unique<InputCallback>(InputCallback{index, std::move(receiver)});
    uint32_t result = kMidiOk;
    try {
        port->midi = MakeMidi<RtMidiIn>(MidiLogSide::Input, impl_->api, ClientName());
        port->midi->setErrorCallback(&OnRtMidiError, &port->errors);
        port->midi->ignoreTypes(false, false, false);
        port->midi->setCallback(&OnRtMidiInput, port->callback.get());
        result = OpenByName(*port->midi, port->errors, name, "Tonewright In");
    } catch (...) {
        result = kMidiErrOpenFailed;
    }
    if (result != kMidiOk)
        return result;
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        if (!impl_->inputs[static_cast<size_t>(index)]) {
            impl_->inputs[static_cast<size_t>(index)] = std::move(port);
            return kMidiOk;
        }
    }
    // Opened by another thread meanwhile: this opening is undone, the first one stays.
    try {
        port->midi->cancelCallback();
        port->midi.reset();
    } catch (...) {
    }
    return kMidiOk;
}

uint32_t RtMidiService::CloseInput(int index) {
    std::unique_ptr<Impl::In> port;
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        if (index < 0 || index >= static_cast<int>(impl_->inputs.size()))
            return kMidiErrBadIndex;
        port = std::move(impl_->inputs[static_cast<size_t>(index)]);
    }
    if (!port)
        return kMidiErrNotOpen;
    uint32_t result = kMidiOk;
    try {
        port->midi->cancelCallback();
        port->midi->closePort();
        result = port->errors.Take();
        port->midi.reset(); // ends RtMidi's input thread; no callback comes after this
    } catch (...) {
        result = kMidiErrDriver;
    }
    return result;
}

uint32_t RtMidiService::OpenOutput(int index) {
    if (!started_)
        return kMidiErrNoService;
    std::string name;
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        if (index < 0 || index >= static_cast<int>(outputNames_.size()))
            return kMidiErrBadIndex;
        if (impl_->outputs[static_cast<size_t>(index)])
            return kMidiOk;
        if (!outputsPresent_[static_cast<size_t>(index)])
            return kMidiErrPortGone;
        name = outputNames_[static_cast<size_t>(index)];
    }
    // As for inputs, the port is opened without the table lock.
    auto port = std::make_unique<Impl::Out>();
    uint32_t result = kMidiOk;
    try {
        port->midi = MakeMidi<RtMidiOut>(MidiLogSide::Output, impl_->api, ClientName());
        port->midi->setErrorCallback(&OnRtMidiError, &port->errors);
        result = OpenByName(*port->midi, port->errors, name, "Tonewright Out");
    } catch (...) {
        result = kMidiErrOpenFailed;
    }
    if (result != kMidiOk)
        return result;
    std::lock_guard<std::mutex> guard(impl_->lock);
    if (!impl_->outputs[static_cast<size_t>(index)])
        impl_->outputs[static_cast<size_t>(index)] = std::move(port);
    return kMidiOk; // a port opened twice at once is closed again as `port` goes
}

uint32_t RtMidiService::CloseOutput(int index) {
    std::unique_ptr<Impl::Out> port;
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        if (index < 0 || index >= static_cast<int>(impl_->outputs.size()))
            return kMidiErrBadIndex;
        port = std::move(impl_->outputs[static_cast<size_t>(index)]);
    }
    if (!port)
        return kMidiErrNotOpen;
    try {
        port->midi->closePort();
        uint32_t result = port->errors.Take();
        port->midi.reset();
        return result;
    } catch (...) {
        return kMidiErrDriver;
    }
}

uint32_t RtMidiService::SendShort(int index, uint8_t status, uint8_t data1, uint8_t data2) {
    size_t n = ShortMessageLength(status);
    if (n == 0)
        return kMidiErrInvalidMessage;
    const uint8_t bytes[3] = {status, data1, data2};
    return SendSysEx(index, bytes, n);
}

uint32_t RtMidiService::SendSysEx(int index, const uint8_t *data, size_t size) {
    if (size == 0)
        return kMidiErrInvalidMessage;
    // The caller (TMidiOutput) holds this port's own lock, so the port cannot be closed
    // meanwhile; the table lock is held only to read the entry.
    Impl::Out *port = nullptr;
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        if (index < 0 || index >= static_cast<int>(impl_->outputs.size()))
            return kMidiErrBadIndex;
        port = impl_->outputs[static_cast<size_t>(index)].get();
    }
    if (!port)
        return kMidiErrNotOpen;
    try {
        port->midi->sendMessage(data, size);
    } catch (...) {
        return kMidiErrSendFailed;
    }
    uint32_t result = port->errors.Take();
    return result == kMidiOk ? kMidiOk : kMidiErrSendFailed;
}

// ---------------------------------------------------------------------------------------

struct RtMidiVirtualPorts::Impl {
    ErrorSink inErrors{MidiLogSide::Input};
    ErrorSink outErrors{MidiLogSide::Output};
    std::mutex sendLock;
    Receiver receiver;
    std::unique_ptr<RtMidiIn> in;
    std::unique_ptr<RtMidiOut> out;
};

namespace {
void OnVirtualInput(double, std::vector<unsigned char> *message, void *user) {
    if (!message || message->empty())
        return;
    auto *r = static_cast<RtMidiVirtualPorts::Receiver *>(user);
    (*r)(message->data(), message->size());
}
} // namespace

RtMidiVirtualPorts::RtMidiVirtualPorts() : impl_(std::make_unique<Impl>()) {}

RtMidiVirtualPorts::~RtMidiVirtualPorts() {
    try {
        if (impl_->in)
            impl_->in->cancelCallback();
        impl_->in.reset();
        impl_->out.reset();
    } catch (...) {
    }
}

namespace {
bool OpenVirtual(RtMidiVirtualPorts::Receiver *&receiverSlot, std::unique_ptr<RtMidiIn> &in,
                 std::unique_ptr<RtMidiOut> &out, ErrorSink &inErrors, ErrorSink &outErrors,
                 RtMidi::Api api, const std::string &portName, std::string &error) {
    try {
        in = MakeMidi<RtMidiIn>(MidiLogSide::Input, api, portName);
        in->setErrorCallback(&OnRtMidiError, &inErrors);
        in->ignoreTypes(false, false, false);
        in->setCallback(&OnVirtualInput, receiverSlot);
        in->openVirtualPort(portName);
        api = in->getCurrentApi();
        out = MakeMidi<RtMidiOut>(MidiLogSide::Output, api, portName);
        out->setErrorCallback(&OnRtMidiError, &outErrors);
        out->openVirtualPort(portName);
    } catch (const RtMidiError &e) {
        error = e.getMessage();
        in.reset();
        out.reset();
        return false;
    } catch (...) {
        error = "the MIDI service could not start";
        in.reset();
        out.reset();
        return false;
    }
    // RtMidi does not count a virtual port as open (isPortOpen), so only its reports tell.
    if (inErrors.Take() != kMidiOk || outErrors.Take() != kMidiOk) {
        error = "the MIDI service (" + RtMidi::getApiName(api) + ") cannot give virtual ports";
        in.reset();
        out.reset();
        return false;
    }
    return true;
}
} // namespace

std::unique_ptr<RtMidiVirtualPorts> RtMidiVirtualPorts::Open(const std::string &apiName,
                                                             const std::string &portName,
                                                             Receiver receiver,
                                                             std::string &error) {
    RtMidi::Api api;
    if (!ApiByName(apiName, api)) {
        error = "unknown MIDI API \"" + apiName + "\"";
        return nullptr;
    }
    std::unique_ptr<RtMidiVirtualPorts> ports(new RtMidiVirtualPorts());
    Impl &d = *ports->impl_;
    d.receiver = std::move(receiver);
    Receiver *slot = &d.receiver;
    std::vector<RtMidi::Api> tries{api};
    if (api == RtMidi::UNSPECIFIED) { // as RtMidiService does
        std::vector<RtMidi::Api> compiled;
        RtMidi::getCompiledApi(compiled);
        tries.insert(tries.end(), compiled.begin(), compiled.end());
    }
    for (RtMidi::Api a : tries) {
        if (OpenVirtual(slot, d.in, d.out, d.inErrors, d.outErrors, a, portName, error)) {
            ports->apiName_ = RtMidi::getApiName(d.in->getCurrentApi());
            error.clear();
            return ports;
        }
    }
    return nullptr;
}

uint32_t RtMidiVirtualPorts::Send(const uint8_t *data, size_t size) {
    if (size == 0)
        return kMidiErrInvalidMessage;
    std::lock_guard<std::mutex> guard(impl_->sendLock);
    try {
        impl_->out->sendMessage(data, size);
    } catch (...) {
        return kMidiErrSendFailed;
    }
    return impl_->outErrors.Take() == kMidiOk ? kMidiOk : kMidiErrSendFailed;
}

} // namespace tw
