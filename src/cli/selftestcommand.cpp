// selftest: the self-test against the module, its report on standard output (text or JSON)
// and, with --report, in a file. Before --write puts a test patch into a preset, what the
// preset held goes into the history of overwritten presets that the window's undo reads (or
// --backup DIR), so that it is not lost should the test be cut off half way.

#include <optional>

#include "cli/commands.h"
#include "cli/json.h"
#include "cli/midisetup.h"
#include "collection/collection.h"
#include "files/filewrite.h"
#include "files/history.h"
#include "midi/mididevices.h"
#include "selftest/selftest.h"
#include "synth/transfer.h"

namespace tw::cli {
namespace fs = std::filesystem;

namespace {

// Builds the JSON form of the report with its keys in a fixed order. Each list is written as an
// array, so an empty list gives [] rather than a missing key, and a value the report lacks is
// written as null rather than left out.
std::string ReportJson(const SelfTestReport &r) {
    JsonWriter json;
    // Writes `key` followed by an array holding the texts in their order.
    auto strings = [&json](const char *key, const std::vector<std::string> &texts) {
        json.Key(key).BeginArray();
        for (const std::string &t : texts)
            json.String(t);
        json.EndArray();
    };
    json.BeginObject();
    json.Key("program").String(r.program);
    json.Key("operatingSystem").String(r.operatingSystem);
    json.Key("midiSystem").String(r.midiSystem);
    strings("inputs", r.inputs);
    strings("outputs", r.outputs);
    json.Key("device").String(r.device).Key("channel").Number(r.channel);
    json.Key("moduleInput").Number(r.moduleInput).Key("moduleOutput").Number(r.moduleOutput);
    json.Key("writePreset");
    // RunSelfTest sets writePreset to -1 when there is no --write, and that case is written as
    // null rather than as a number.
    if (r.writePreset >= 0)
        json.Number(r.writePreset);
    else
        json.Null();
    json.Key("steps").BeginArray();
    for (const SelfTestStep &s : r.steps) {
        json.BeginObject().Key("name").String(s.name);
        json.Key("result").String(SelfTestResultText(s.result));
        json.Key("latencyMs");
        // A step's latency is optional; a step that measured none is written as null rather than
        // as zero.
        if (s.latency)
            json.Number(s.latency->count());
        else
            json.Null();
        json.Key("programWaitsMs").Number(s.programWaitsMs);
        strings("details", s.details);
        strings("differences", s.differences);
        json.EndObject();
    }
    json.EndArray();
    json.Key("bankDownloadMs");
    if (r.bankTime)
        json.Number(r.bankTime->count());
    else
        json.Null();
    json.Key("bankWireTimeMs").Number(r.bankWireTime.count());
    // The same status that RunSelfTest returns as the process's exit status, so the file and the
    // exit code agree.
    json.Key("exitStatus").Number(SelfTestExitStatus(r));
    json.EndObject();
    return json.Text();
}

} // namespace

// Checks the options first, so a bad command line fails before any MIDI port opens. It then opens
// the service, feeds every SysEx message into the inbox, runs the test and closes the ports before
// printing. The exit status comes from the report, not kExitOk.
int RunSelfTest(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--detect", false},
                                 {"--in", true},
                                 {"--out-port", true},
                                 {"--device", true},
                                 {"--channel", true},
                                 {"--write", true},
                                 {"--backup", true},
                                 {"--report", true},
                                 {"--json", false},
                                 {"--midi-api", true},
                                 {"--virtual-module", false}});
    if (!options.Positional().empty())
        throw CliError("selftest takes no FILE (see selftest --help)");
    // --in and --out-port must come together, and never with --detect.
    const bool named = options.Has("--in") || options.Has("--out-port");
    if (named && options.Has("--detect"))
        throw CliError("--detect finds the ports itself; leave out --in and --out-port");
    if (named && !(options.Has("--in") && options.Has("--out-port")))
        throw CliError("selftest needs both --in PORT and --out-port PORT, or --detect");
    const DeviceInfo *chosen = DeviceOption(options);
    // Without --device the test addresses the DeviceSynth entry.
    const DeviceInfo &device = chosen ? *chosen : *DeviceByIndex(DeviceSynth);
    const uint8_t channel = ChannelOption(options);
    const auto write = options.Value("--write");
    // A preset from 0 to kRamPatchCount-1, or -1 when nothing is to be written.
    const int preset = write ? NumberArgument(*write, 0, kRamPatchCount - 1, "--write") : -1;
    // A relative --backup is resolved against the environment. Without --backup the history folder
    // sits beside the default collection.
    const fs::path backupFolder = options.Value("--backup")
                                      ? env.Resolve(*options.Value("--backup"))
                                      : DefaultCollectionPath().parent_path() / "history";
    const auto reportFile = options.Value("--report");

    // `setup` is declared before the inbox and the ports, so it outlives them. Both ports share
    // its service.
    MidiSetup setup = MakeMidiSetup(options, env, device.index, channel);
    TSelfTestInbox inbox(env.context.steadyClock);
    TMidiInput in(setup.service);
    TMidiOutput out(setup.service);
    // Every SysEx message from any input reaches the inbox with its port number. The lambda holds
    // the inbox by reference, which works because `inbox` is declared before `in` and so outlives
    // it.
    in.SetOnSysExMessage(
        [&inbox](int port, MemoryStream &stream) { inbox.Received(port, stream.Bytes()); });

    SelfTestOptions o;
    o.device = &device;
    o.channel = channel;
    o.writePreset = preset;
    o.midiSystem = setup.api;
    // FindPort throws a CliError when a name matches no port, or more than one.
    if (named) {
        o.inPort = FindPort(in.DeviceList(), *options.Value("--in"), "input");
        o.outPort = FindPort(out.DeviceList(), *options.Value("--out-port"), "output");
    }
    // Called with the preset and its current dump before the test patch is written. A failed
    // backup returns false with a message saying that nothing was written.
    o.keepOriginal = [&](int p, const std::vector<uint8_t> &dump) {
        const BackupResult kept = WriteBackup(backupFolder, env.Now(), p, dump);
        if (!kept.ok)
            return SelfTestOptions::Kept{false, kept.message + "; nothing was written"};
        // The report is meant to be posted: it names the file, the user's own folders stay
        // on the terminal.
        env.err << "selftest: the original of preset " << p << " is kept in " << PathText(kept.file)
                << std::endl;
        return SelfTestOptions::Kept{true, "kept as " + PathText(kept.file.filename())};
    };
    // Progress lines go to standard error, and only when the context asks for them. A step with an
    // empty description prints nothing.
    if (env.context.showProgress)
        o.onStepBegin = [&env](const std::string &, const std::string &doing) {
            if (!doing.empty())
                env.err << "selftest: " << doing << " ..." << std::endl;
        };
    const SelfTestReport report = RunSelfTest(in, out, inbox, o);
    // The ports are closed before the report is printed or written.
    in.CloseAllPorts();
    out.CloseAllPorts();

    // The same text goes to standard output and to the --report file.
    const std::string text =
        options.Has("--json") ? ReportJson(report) : SelfTestReportText(report);
    env.out << text;
    // A report file that cannot be written is only a warning; the exit status stays the test's
    // own.
    if (reportFile) {
        const WriteResult written = ReplaceFileWithBytes(
            env.Resolve(*reportFile), std::vector<uint8_t>(text.begin(), text.end()));
        if (!written.ok)
            env.err << "tonewright-cli: " << *reportFile
                    << ": the report cannot be written: " << written.error << "\n";
    }
    return SelfTestExitStatus(report);
}

} // namespace tw::cli
