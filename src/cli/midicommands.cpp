// The commands that talk to the module: ports, fetch and send. They use the window's
// messages, timeouts and pauses, and its receipt (ClassifySysEx) for what a message is:
//   fetch --all     the all-RAM-patches request on every open output; 14720 ms for the first
//                   dump; once dumps have begun, 1000 ms without one ends it, and so does the
//                   dump of patch 63;
//   fetch --patch   the single-patch request on every open output; 900 ms for the dump;
//   send            the dump (byte 8 = the preset, byte 6 = the channel) on every open
//                   output in index order, as one SysEx message each, without a pause; before
//                   it and after it the single-patch request for the preset, 900 ms for each
//                   answer (the first is what the preset held, the second the read-back); when
//                   the first gets no answer, nothing is sent and nothing more waited for;
//   --detect        every output opened (and 100 ms for the connections, as after every
//                   opening of ports here); on output j the single-patch request for patch j;
//                   25 ms per output port after the probes; 75 ms per output port plus
//                   100 ms plus one dump time (250 ms) in all for the answer, whose byte 8 names
//                   the output that reached the module and whose input port is the module's.
// Only a whole 670-byte patch dump for the chosen device is fetched, so a request echoed back
// by a MIDI thru port is not taken for the module's reply, nor a dump of the other device for
// one of its presets. The read-back takes any patch dump, so that one cut short or for another
// device is reported as such, but none from an input that has sent a request back.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#define TW_CLI_POSIX 1
#endif

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/midisetup.h"
#include "cli/modulelink.h"
#include "emulator/virtualmodule.h"
#include "files/filewrite.h"
#include "files/history.h"
#include "files/syxfiles.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "midi/rtmidiservice.h"
#include "synth/connection.h"
#include "synth/readback.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"
#include "synth/transferprogress.h"

namespace tw::cli {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// The window's timeouts: the whole bank, one patch, and the probe (which leaves room for one
// dump on a MIDI cable, so real hardware is found).
constexpr int kAllPatchesTimeoutMs = kDownloadAllTimeoutMs;
constexpr int kSinglePatchTimeoutMs = kSelectFetchTimeoutMs;
// After the last send, before the ports close, so that a driver that queues (JACK) has put
// the dump on its way: a little more than one dump's time on a MIDI cable (214.4 ms).
constexpr int kSendSettleMs = 250;
// After opening ports, before the first message: a MIDI system may make its connections a
// cycle later (JACK does), and a message sent before would be lost. The window has its ports
// open long before a request; a command opens them just before.
constexpr int kOpenSettleMs = 100;
constexpr int kRamPatches = 64;
// The window never opens this one by itself (it is a software synthesizer, not a module).
constexpr const char *kWavetableSynth = "Microsoft GS Wavetable Synth";

} // namespace

MidiSetup::MidiSetup() = default;
MidiSetup::MidiSetup(MidiSetup &&) noexcept = default;
MidiSetup::~MidiSetup() = default;

MidiSetup MakeMidiSetup(const Options &options, const Env &env, int deviceIndex, uint8_t channel) {
    MidiSetup setup;
    const auto api = options.Value("--midi-api");
    if (env.context.midiService) {
        setup.service = env.context.midiService;
        setup.api = "given";
        return setup;
    }
    if (options.Has("--virtual-module")) {
        if (api)
            throw CliError("--midi-api and --virtual-module exclude each other");
        auto local = std::make_shared<InMemoryMidiService>();
        VirtualModuleOptions moduleOptions;
        moduleOptions.deviceIndex = deviceIndex;
        moduleOptions.channel = channel;
        setup.module = std::make_unique<AttachedVirtualModule>(local, moduleOptions);
        setup.service = local;
        setup.api = "virtual module";
        return setup;
    }
    if (api) {
        const std::vector<std::string> names = RtMidiApiNames();
        if (std::find(names.begin(), names.end(), *api) == names.end()) {
            std::string known;
            for (const std::string &n : names)
                known += (known.empty() ? "" : ", ") + n;
            throw CliError("unknown MIDI API " + Quoted(*api) + " (available: " + known + ")");
        }
    }
    auto rtmidi = std::make_shared<RtMidiService>(api.value_or(""));
    setup.api = rtmidi->Started() ? rtmidi->ApiName() : "none";
    setup.service = rtmidi;
    return setup;
}

namespace {

// The two port objects of one command and the SysEx messages they received, handed over
// from the service's thread.
class Session {
  public:
    struct Message {
        int port;
        std::vector<uint8_t> bytes;
    };

    explicit Session(std::shared_ptr<MidiService> service) : in(service), out(service) {
        in.SetOnSysExMessage([this](int port, MemoryStream &stream) {
            std::lock_guard<std::mutex> guard(lock_);
            received_.push_back({port, stream.Bytes()});
            wake_.notify_all();
        });
    }
    ~Session() {
        out.CloseAllPorts();
        in.CloseAllPorts();
    }

    // The next message, waiting until the deadline at most.
    std::optional<Message> Next(Clock::time_point deadline) {
        std::unique_lock<std::mutex> guard(lock_);
        if (!wake_.wait_until(guard, deadline, [this] { return !received_.empty(); }))
            return std::nullopt;
        Message m = std::move(received_.front());
        received_.pop_front();
        return m;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        received_.clear();
    }

  private:
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Message> received_;

  public:
    TMidiInput in;
    TMidiOutput out;
};

bool IsDumpFor(const std::vector<uint8_t> &message, const DeviceInfo &device) {
    return message.size() == DumpSize && CheckSysExHeader(&message, device.familyID).code == 0;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

int FindPort(const std::vector<std::string> &names, const std::string &argument, const char *kind) {
    if (!argument.empty() && std::all_of(argument.begin(), argument.end(),
                                         [](unsigned char c) { return std::isdigit(c) != 0; })) {
        if (argument.size() < 6 && std::stoi(argument) < static_cast<int>(names.size()))
            return std::stoi(argument);
        throw CliError(std::string("there is no MIDI ") + kind + " port " + argument + " (" +
                       std::to_string(names.size()) + " found; see ports)");
    }
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == argument)
            return static_cast<int>(i);
    int found = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        if (Lower(names[i]).find(Lower(argument)) == std::string::npos)
            continue;
        if (found >= 0)
            throw CliError(std::string("more than one MIDI ") + kind + " port matches " +
                           Quoted(argument) + "; give its number (see ports)");
        found = static_cast<int>(i);
    }
    if (found < 0)
        throw CliError(std::string("no MIDI ") + kind + " port matches " + Quoted(argument) +
                       " (see ports)");
    return found;
}

namespace {

std::string PortLabel(const TMidiDevices &devices, int index) {
    return std::to_string(index) + " " + Quoted(devices.DeviceList()[static_cast<size_t>(index)]);
}

std::vector<int> OpenPorts(const TMidiDevices &devices) {
    std::vector<int> open;
    for (int i = 0; i < devices.Count(); ++i)
        if (devices.IsPortOpen(i))
            open.push_back(i);
    return open;
}

struct Detected {
    int in = -1;
    int out = -1;
};

// The window's connection detection; every input is open already.
Detected DetectModule(Session &s, const DeviceInfo &device, uint8_t channel) {
    const int outputs = s.out.Count();
    for (int j = 0; j < outputs; ++j)
        s.out.OpenPort(j);
    std::this_thread::sleep_for(milliseconds(kOpenSettleMs));
    const Clock::time_point deadline = Clock::now() + milliseconds(ProbeTimeoutMs(outputs));
    s.Clear();
    Detected found;
    auto take = [&](const Session::Message &m) {
        if (IsDumpFor(m.bytes, device) && m.bytes[PatchNumberOffset] < outputs) {
            found.in = m.port;
            found.out = m.bytes[PatchNumberOffset];
        }
    };
    for (int j = 0; j < outputs && found.out < 0; ++j) {
        // The probe's patch number is the port index; a data byte holds at most 127.
        if (!s.out.IsPortOpen(j) || j > 127)
            continue;
        s.out.SendSysExText(j, SYSEXstr_DumpRequest_singleRAMpatch(device.familyID, channel,
                                                                   static_cast<uint8_t>(j)));
        while (found.out < 0) {
            const auto m = s.Next(Clock::now());
            if (!m)
                break;
            take(*m);
        }
    }
    std::this_thread::sleep_for(milliseconds(ProbeSettleMs(outputs)));
    while (found.out < 0) {
        const auto m = s.Next(deadline);
        if (!m)
            break;
        take(*m);
    }
    if (found.out < 0)
        throw CliError("no module answered the connection probe on " + std::to_string(outputs) +
                       " MIDI output ports within " + std::to_string(ProbeTimeoutMs(outputs)) +
                       " ms (is it a " + device.name + " on this MIDI channel?)");
    for (int j = 0; j < outputs; ++j)
        if (j != found.out)
            s.out.ClosePort(j);
    for (int i = 0; i < s.in.Count(); ++i)
        if (i != found.in)
            s.in.ClosePort(i);
    s.Clear();
    return found;
}

struct PortChoice {
    std::optional<std::string> in;
    std::optional<std::string> out;
    bool detect = false;
};

// Opens the ports as the options say: the ones named, the module's found by detection, or
// (as the window does at start) every input and every output but the wavetable synthesizer.
void OpenSessionPorts(Session &s, const PortChoice &choice, bool needInput,
                      const DeviceInfo &device, uint8_t channel, std::ostream &out) {
    if (choice.detect && (choice.in || choice.out))
        throw CliError("--detect finds the ports itself; leave out --in and --out-port");
    if (needInput || choice.detect) {
        if (choice.in) {
            s.in.OpenPort(FindPort(s.in.DeviceList(), *choice.in, "input"));
        } else {
            for (int i = 0; i < s.in.Count(); ++i)
                s.in.OpenPort(i);
        }
        if (OpenPorts(s.in).empty())
            throw CliError(s.in.Count() == 0 ? "this machine has no MIDI input port"
                                             : "no MIDI input port could be opened");
    }
    if (choice.detect) {
        const Detected found = DetectModule(s, device, channel);
        out << "module found: output " << PortLabel(s.out, found.out) << ", input "
            << PortLabel(s.in, found.in) << "\n";
    } else if (choice.out) {
        s.out.OpenPort(FindPort(s.out.DeviceList(), *choice.out, "output"));
    } else {
        for (int i = 0; i < s.out.Count(); ++i)
            if (s.out.DeviceList()[static_cast<size_t>(i)] != kWavetableSynth)
                s.out.OpenPort(i);
    }
    if (OpenPorts(s.out).empty())
        throw CliError(s.out.Count() == 0 ? "this machine has no MIDI output port"
                                          : "no MIDI output port could be opened");
    if (!choice.detect)
        std::this_thread::sleep_for(milliseconds(kOpenSettleMs));
}

} // namespace

uint8_t ChannelOption(const Options &options) {
    const auto value = options.Value("--channel");
    return value ? static_cast<uint8_t>(NumberArgument(*value, 1, 16, "--channel") - 1) : 0;
}

namespace {

PortChoice PortOptions(const Options &options) {
    PortChoice choice;
    choice.in = options.Value("--in");
    choice.out = options.Value("--out-port");
    choice.detect = options.Has("--detect");
    return choice;
}

// The first patch dump that comes from an input that does not send back what it is sent, by
// the deadline. The echoes of the requests met on the way mark their inputs.
std::optional<std::vector<uint8_t>> NextAnswer(Session &s, TEchoingInputs &echoes,
                                               Clock::time_point deadline) {
    for (;;) {
        const auto m = s.Next(deadline);
        if (!m)
            return std::nullopt;
        if (echoes.Check(m->port, m->bytes) || echoes.Echoes(m->port))
            continue;
        if (IsPatchDumpMessage(m->bytes))
            return m->bytes;
    }
}

} // namespace

// ---- The link to the module -----------------------------------------------------------------

struct ModuleLink::Impl {
    Impl(MidiSetup chosen, const DeviceInfo &device, uint8_t channel)
        : setup(std::move(chosen)), s(setup.service), device(device), channel(channel) {}
    MidiSetup setup;
    Session s;
    TEchoingInputs echoes;
    const DeviceInfo &device;
    uint8_t channel;
};

ModuleLink::ModuleLink(const Options &options, Env &env, const DeviceInfo &device, uint8_t channel,
                       bool needInput)
    : impl_(std::make_unique<Impl>(MakeMidiSetup(options, env, device.index, channel), device,
                                   channel)) {
    OpenSessionPorts(impl_->s, PortOptions(options), needInput, device, channel, env.out);
}

ModuleLink::~ModuleLink() = default;

FetchResult ModuleLink::Fetch(int single) {
    Session &s = impl_->s;
    const DeviceInfo &device = impl_->device;
    const bool all = single < 0;
    FetchResult result;
    s.Clear();
    Clock::time_point deadline =
        Clock::now() + milliseconds(all ? kAllPatchesTimeoutMs : kSinglePatchTimeoutMs);
    const std::string request =
        all ? SYSEXstr_DumpRequest_All_64_RAMpatches(device.familyID, impl_->channel)
            : SYSEXstr_DumpRequest_singleRAMpatch(device.familyID, impl_->channel,
                                                  static_cast<uint8_t>(single));
    for (int port : OpenPorts(s.out))
        s.out.SendSysExText(port, request);
    // The window's receipt decides what each message is: only a whole dump of the device
    // is stored, and once the download's dumps have begun, its silence ends it.
    const uint8_t expected = all ? SYSEX_msg_ALL_RAM_PATCHES : SYSEX_msg_SINGLE_PATCH;
    SysExContext context;
    context.FamilyID = device.familyID;
    context.RequestedPatchNr = single;
    for (;;) {
        const auto m = s.Next(deadline);
        if (!m)
            break;
        const SysExDecision d = ClassifySysEx(expected, false, m->bytes, context);
        if (d.Action == SysExAction::StoreBankDump) {
            result.store.FillSlotByPatchNumber(m->bytes);
            result.received = kRamPatches - static_cast<int>(MissingPatches(result.store).size());
        } else if (d.Action == SysExAction::KeepSinglePatch) {
            // As in the window, the requested preset's slot, whatever byte 8 says.
            result.store.FillSlot(static_cast<uint16_t>(single), m->bytes);
            result.received = 1;
        }
        if (d.RestartTimeoutMs > 0)
            deadline = Clock::now() + milliseconds(d.RestartTimeoutMs);
        if (d.CompletionKind != 0)
            break;
    }
    return result;
}

std::optional<std::vector<uint8_t>> ModuleLink::FetchPreset(int preset) {
    Session &s = impl_->s;
    const std::string request = SYSEXstr_DumpRequest_singleRAMpatch(
        impl_->device.familyID, impl_->channel, static_cast<uint8_t>(preset));
    std::vector<uint8_t> bytes;
    SysExTextToStream(request, bytes);
    impl_->echoes.RequestSent(bytes);
    for (int port : OpenPorts(s.out))
        s.out.SendSysExText(port, request);
    return NextAnswer(s, impl_->echoes, Clock::now() + milliseconds(kSinglePatchTimeoutMs));
}

std::vector<std::string> ModuleLink::SendDump(const std::vector<uint8_t> &dump,
                                              const std::string &label) {
    Session &s = impl_->s;
    std::vector<std::string> sent;
    for (int port : OpenPorts(s.out)) {
        s.out.CheckResult(kMidiOk);
        s.out.SendSysExStream(port, dump);
        if (s.out.LastResult() != kMidiOk)
            throw CliError("sending " + label + " to MIDI output " + PortLabel(s.out, port) +
                           " failed (driver code " + std::to_string(s.out.LastResult()) + ")");
        sent.push_back(PortLabel(s.out, port));
    }
    return sent;
}

std::string ModuleLink::EchoingInputsNote() const {
    const Session &s = impl_->s;
    std::string names;
    for (int port : OpenPorts(s.in))
        if (impl_->echoes.Echoes(port))
            names += (names.empty() ? "" : ", ") + PortLabel(s.in, port);
    if (names.empty())
        return {};
    return "; input " + names + " sends back what it is sent, so its dumps do not count";
}

PresetWrite WritePreset(ModuleLink &link, int preset, const std::vector<uint8_t> &dump,
                        bool fetchBefore, bool verify, const ProceedWithWrite &proceed,
                        const std::string &label) {
    PresetWrite write;
    if (fetchBefore) {
        write.before = link.FetchPreset(preset);
        // No module is listening: the dump is not sent, and its read-back not waited for.
        write.answeredBefore = DecideWriteAfterFetch(preset, write.before).Write;
        if (!write.answeredBefore)
            return write;
    }
    if (proceed && !proceed(write.before))
        return write;
    write.ports = link.SendDump(dump, label);
    write.sent = true;
    if (verify) {
        // The request follows the dump on each output, so the answer comes once it is stored.
        write.answer = link.FetchPreset(preset);
        write.readBack =
            write.answer ? CompareReadBack(preset, dump, *write.answer) : NoReadBackAnswer(preset);
    }
    return write;
}

namespace {

// While it lives, what the MIDI drivers print by themselves on the error stream (ALSA and
// JACK report a missing server there) goes nowhere, so that --quiet prints nothing.
#ifdef TW_CLI_POSIX
class SilencedDriverOutput {
  public:
    SilencedDriverOutput() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~SilencedDriverOutput() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    SilencedDriverOutput(const SilencedDriverOutput &) = delete;
    SilencedDriverOutput &operator=(const SilencedDriverOutput &) = delete;

  private:
    int saved_ = -1;
};
#else
// Windows' MIDI drivers print nothing of their own.
struct SilencedDriverOutput {
    SilencedDriverOutput() {}
};
#endif

} // namespace

// ---- ports ----------------------------------------------------------------------------------

int RunPorts(const std::vector<std::string> &args, Env &env) {
    const Options options(
        args,
        {{"--midi-api", true}, {"--virtual-module", false}, {"--quiet", false}, {"--json", false}});
    if (!options.Positional().empty())
        throw CliError("ports takes no FILE (see ports --help)");
    if (options.Has("--quiet")) {
        const SilencedDriverOutput silence;
        const MidiSetup setup = MakeMidiSetup(options, env, DeviceSynth, 0);
        return setup.service->InputNames().empty() && setup.service->OutputNames().empty()
                   ? kExitDifferent
                   : kExitOk;
    }
    const MidiSetup setup = MakeMidiSetup(options, env, DeviceSynth, 0);
    const std::vector<std::string> inputs = setup.service->InputNames();
    const std::vector<std::string> outputs = setup.service->OutputNames();
    const int status = inputs.empty() && outputs.empty() ? kExitDifferent : kExitOk;
    if (options.Has("--json")) {
        JsonWriter json;
        json.BeginObject().Key("api").String(setup.api);
        json.Key("inputs").BeginArray();
        for (const std::string &name : inputs)
            json.String(name);
        json.EndArray().Key("outputs").BeginArray();
        for (const std::string &name : outputs)
            json.String(name);
        json.EndArray().EndObject();
        env.out << json.Text();
        return status;
    }
    env.out << "MIDI API: " << setup.api << "\n";
    env.out << "inputs:" << (inputs.empty() ? " none\n" : "\n");
    for (size_t i = 0; i < inputs.size(); ++i)
        env.out << "  " << i << "  " << inputs[i] << "\n";
    env.out << "outputs:" << (outputs.empty() ? " none\n" : "\n");
    for (size_t i = 0; i < outputs.size(); ++i)
        env.out << "  " << i << "  " << outputs[i] << "\n";
    return status;
}

// ---- fetch ----------------------------------------------------------------------------------

int RunFetch(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--all", false},
                                 {"--patch", true},
                                 {"--out", true},
                                 {"--in", true},
                                 {"--out-port", true},
                                 {"--detect", false},
                                 {"--device", true},
                                 {"--channel", true},
                                 {"--midi-api", true},
                                 {"--virtual-module", false}});
    if (!options.Positional().empty())
        throw CliError("fetch takes no FILE; the files go into --out DIR (see fetch --help)");
    if (options.Has("--all") == options.Has("--patch"))
        throw CliError("fetch needs either --all or --patch N (see fetch --help)");
    const auto outDir = options.Value("--out");
    if (!outDir)
        throw CliError("fetch needs --out DIR (see fetch --help)");
    const fs::path folder = env.Resolve(*outDir);
    std::error_code ec;
    if (fs::exists(folder, ec) && !fs::is_directory(folder, ec))
        throw CliError(*outDir + ": is not a folder");
    const bool all = options.Has("--all");
    const int single =
        all ? -1 : NumberArgument(*options.Value("--patch"), 0, kRamPatches - 1, "--patch");
    const DeviceInfo *chosen = DeviceOption(options);
    const DeviceInfo &device = chosen ? *chosen : *DeviceByIndex(DeviceSynth);
    const uint8_t channel = ChannelOption(options);

    FetchResult fetched;
    {
        ModuleLink link(options, env, device, channel, true);
        fetched = link.Fetch(single);
    }
    const TSysExMemory &store = fetched.store;
    const int received = fetched.received;
    const int timeoutMs = all ? kAllPatchesTimeoutMs : kSinglePatchTimeoutMs;
    if (received == 0)
        throw CliError("no patch dump came from the module within " + std::to_string(timeoutMs) +
                       " ms (check the ports, the MIDI channel and the device)");

    const WriteResult made = CreateFolder(folder);
    if (!made.ok)
        throw CliError(*outDir + ": the folder cannot be made: " + made.error);
    const std::string deviceBase = DeviceBaseName(device.familyID);
    for (uint16_t i = 0; i < kRamPatches; ++i) {
        if (!store.HasDump(i))
            continue;
        const std::string name = PatchNameOf(store.Slot(i));
        const fs::path file = PathInFolder(folder, SavedPatchFileName(deviceBase, i, name));
        const std::string label = PathText(PathFromText(*outDir) / file.filename());
        const WriteResult written = ReplaceFileWithBytes(file, store.Slot(i));
        if (!written.ok)
            throw CliError(label + ": cannot be written: " + written.error);
        env.out << label << "\n";
    }
    if (all && received < kRamPatches) {
        env.err << "tonewright-cli: " << DownloadMissingText(store) << "; those were written\n";
        return kExitIncomplete;
    }
    return kExitOk;
}

// ---- send -----------------------------------------------------------------------------------

int RunSend(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--preset", true},
                                 {"--no-verify", false},
                                 {"--backup", true},
                                 {"--in", true},
                                 {"--out-port", true},
                                 {"--detect", false},
                                 {"--device", true},
                                 {"--channel", true},
                                 {"--midi-api", true},
                                 {"--virtual-module", false}});
    if (options.Positional().size() != 1)
        throw CliError("send needs exactly one FILE (see send --help)");
    const auto presetText = options.Value("--preset");
    if (!presetText)
        throw CliError("send needs --preset N, the RAM preset 0-63 to write (see send --help)");
    const int preset = NumberArgument(*presetText, 0, kRamPatches - 1, "--preset");
    const uint8_t channel = ChannelOption(options);
    const bool verify = !options.Has("--no-verify");
    const auto backupOption = options.Value("--backup");
    const DumpFile file = ReadDumpFile(env, options.Positional()[0]);
    RequireSinglePatch(file, "send");
    const DeviceInfo &device = ResolveDevice(options, file);
    CheckDump(file, 0, device);
    // The window's load: the dump goes to the preset (byte 8) on the module's channel (byte 6).
    const SyxLoad load = ExamineSyxBytes(file.bytes, file.label, device.familyID,
                                         static_cast<uint8_t>(preset), channel);
    if (load.kind != SyxLoadKind::Patch)
        throw CliError(file.label + ": cannot be sent (code " + std::to_string(load.code) + ")");
    fs::path backupFolder;
    if (backupOption) {
        backupFolder = env.Resolve(*backupOption);
        const WriteResult made = CreateFolder(backupFolder);
        if (!made.ok)
            throw CliError(*backupOption + ": the folder cannot be made: " + made.error);
    }

    // Reading back needs the module's answer, and so an input.
    const bool answers = verify || backupOption.has_value();
    ModuleLink link(options, env, device, channel, answers);
    const PresetWrite write = WritePreset(
        link, preset, load.bytes, answers, verify,
        [&](const std::optional<std::vector<uint8_t>> &before) {
            if (backupOption && before) {
                const BackupResult kept = WriteBackup(backupFolder, env.Now(), preset, *before);
                if (!kept.ok)
                    throw CliError(kept.message + "; nothing was sent");
                env.out << "preset " << preset << " was backed up as "
                        << PathText(PathFromText(*backupOption) / kept.file.filename()) << "\n";
            }
            return true;
        },
        file.label);
    if (!write.answeredBefore) {
        env.err << "tonewright-cli: " << file.label << ": " << NoAnswerNotWrittenText(preset)
                << " (nothing came within " << kSinglePatchTimeoutMs << " ms of the request for it"
                << link.EchoingInputsNote() << ")\n";
        return kExitNotVerified;
    }
    if (!verify)
        std::this_thread::sleep_for(milliseconds(kSendSettleMs));
    for (const std::string &port : write.ports)
        env.out << file.label << ": sent to preset " << preset << " on output " << port << "\n";
    if (!verify)
        return kExitOk;
    const ReadBackResult &readBack = *write.readBack;
    if (readBack.Verified()) {
        env.out << ReadBackText(readBack) << "\n";
        return kExitOk;
    }
    env.err << "tonewright-cli: " << file.label << ": " << ReadBackText(readBack);
    if (!write.answer)
        env.err << " within " << kSinglePatchTimeoutMs << " ms" << link.EchoingInputsNote();
    env.err << "\n";
    return kExitNotVerified;
}

} // namespace tw::cli
