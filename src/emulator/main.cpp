// tonewright-module: the virtual module on the platform's own MIDI ports, for the program
// and for any other MIDI software on this machine; with --echo a loopback port instead.

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>

#include "emulator/virtualmodule.h"
#include "midi/rtmidiservice.h"

namespace {

// Printed to stderr after every command-line error, and to stdout for --help, which then also
// lists the MIDI services by name.
const char *kUsage =
    "Usage: tonewright-module [options]\n"
    "Opens a virtual MIDI input and output port that answer like the module, and runs until\n"
    "it is stopped (Ctrl+C, SIGTERM).\n"
    "\n"
    "  --device synth|bass2  the module to be (default synth)\n"
    "  --channel N           its MIDI channel, 1-16 (default 1)\n"
    "  --midi-api NAME       the MIDI service: one of the names below (default: RtMidi's choice)\n"
    "  --cable-speed         send at MIDI cable speed, 320 us a byte (one dump takes 214.4 ms)\n"
    "  --port-name NAME      name of both ports (default \"Tonewright Virtual Module\")\n"
    "  --log                 print every received message as hex digits, one per line\n"
    "  --echo                be no module but a loopback port: every message received goes\n"
    "                        straight back out unchanged, as the system's \"Midi Through\"\n"
    "                        port does (--device, --channel and --cable-speed do not apply)\n"
    "  --fault NAME          misbehave, to try the program's self-test on: wrong-family (dumps\n"
    "                        carry the model byte 0A), short-dump (dumps cut to 512 bytes),\n"
    "                        late-answer (every answer comes late), forgetful-preset (a dump\n"
    "                        sent, or a store, changes no preset)\n"
    "  --late-ms N           how late a late answer is, in ms (default 1500)\n"
    "  --help                show this text\n";

// Exit status 2 marks a bad command line, apart from 1 when the ports cannot be opened and 0 for a
// normal stop or --help.
int Usage(const std::string &error) {
    std::cerr << "tonewright-module: " << error << "\n\n" << kUsage;
    return 2;
}

// Two upper-case digits per byte with no separator: F0 7F gives "F07F".
std::string Hex(const std::vector<uint8_t> &bytes) {
    static const char *digits = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0F]);
    }
    return text;
}

} // namespace

int main(int argc, char **argv) {
    tw::VirtualModuleOptions options;
    std::string api;
    std::string portName = tw::kVirtualModulePortName;
    bool log = false;
    bool echo = false;

    // Options are read left to right; a repeated option keeps its last value, and the first bad
    // one ends the program with the usage text.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the value and moves i past it, so the loop never reads a
        // value as an option; false when the option is the last argument.
        auto value = [&](std::string &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage << "\nMIDI services:";
            for (const auto &name : tw::RtMidiApiNames())
                std::cout << ' ' << name;
            std::cout << '\n';
            return 0;
        } else if (arg == "--device") {
            if (!value(v))
                return Usage("--device needs a value");
            if (v == "synth")
                options.deviceIndex = 0;
            else if (v == "bass2")
                options.deviceIndex = 1;
            else
                return Usage("unknown device \"" + v + "\" (synth or bass2)");
        } else if (arg == "--channel") {
            if (!value(v))
                return Usage("--channel needs a value");
            char *end = nullptr;
            long ch = std::strtol(v.c_str(), &end, 10);
            // end must reach the end of the text, so "3x" and "" are both refused.
            if (v.empty() || *end != '\0' || ch < 1 || ch > 16)
                return Usage("the channel must be 1 to 16");
            // Kept 0-based: --channel 16 gives 15.
            options.channel = static_cast<uint8_t>(ch - 1);
        } else if (arg == "--midi-api") {
            if (!value(api))
                return Usage("--midi-api needs a value");
        } else if (arg == "--cable-speed") {
            options.cableSpeed = true;
        } else if (arg == "--port-name") {
            // An empty name counts as a missing one.
            if (!value(portName) || portName.empty())
                return Usage("--port-name needs a name");
        } else if (arg == "--fault") {
            if (!value(v))
                return Usage("--fault needs a value");
            // On an unknown name ModuleFaultByName returns false and leaves options.fault as it
            // was.
            if (!tw::ModuleFaultByName(v, options.fault))
                return Usage("unknown fault \"" + v +
                             "\" (wrong-family, short-dump, late-answer or forgetful-preset)");
        } else if (arg == "--late-ms") {
            if (!value(v))
                return Usage("--late-ms needs a value");
            char *end = nullptr;
            long ms = std::strtol(v.c_str(), &end, 10);
            // The same full-text check as for --channel; 0 means an answer that is not held back.
            if (v.empty() || *end != '\0' || ms < 0 || ms > 60000)
                return Usage("--late-ms must be 0 to 60000");
            options.lateBy = std::chrono::milliseconds(ms);
        } else if (arg == "--log") {
            log = true;
        } else if (arg == "--echo") {
            echo = true;
        } else {
            return Usage("unknown option \"" + arg + "\"");
        }
    }
    // Real ports need a pause between the dumps of a bank answer (see VirtualModuleOptions).
    if (!options.cableSpeed)
        options.bankGap = std::chrono::milliseconds(10);

    // The signals are taken by sigwait below; every thread started from here on blocks them.
    sigset_t stopSignals;
    // Blocked before the VirtualModule starts its thread and before the ports open, so SIGINT and
    // SIGTERM reach only the sigwait below.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Guards ports, which the module's sender reads.
    std::mutex portsLock; // the module's thread sends while the main thread opens and closes
    std::unique_ptr<tw::RtMidiVirtualPorts> ports;
    std::unique_ptr<tw::VirtualModule> module;
    if (!echo) {
        // The sender runs on the module's thread; while ports is null (before the open and after
        // the reset) an answer is dropped.
        module = std::make_unique<tw::VirtualModule>(options, [&](const std::vector<uint8_t> &m) {
            std::lock_guard<std::mutex> guard(portsLock);
            if (ports)
                ports->Send(m.data(), m.size());
        });
        if (log) {
            // The observer prints each message the module receives, on the module's thread, before
            // the module handles it.
            module->SetObserver(
                [](const std::vector<uint8_t> &m) { std::cout << Hex(m) << std::endl; });
        }
    }
    // The loopback sends back from the input's own thread, without the lock: closing the ports
    // ends the input, and with it the last call of the receiver, before the output goes.
    std::atomic<tw::RtMidiVirtualPorts *> loopback{nullptr};
    // Called for each incoming message; with a module the message is only queued, so this returns
    // without waiting for the answer.
    auto receive = [&](const uint8_t *data, size_t size) {
        if (module) {
            module->Receive(data, size);
            return;
        }
        if (log)
            std::cout << Hex(std::vector<uint8_t>(data, data + size)) << std::endl;
        // loopback stays null until the ports are open, so nothing received before then is echoed.
        if (tw::RtMidiVirtualPorts *p = loopback.load())
            p->Send(data, size);
    };
    std::string error;
    // receive is captured by reference and lives in main; ports is reset before main returns, so
    // the receiver never outlives what it refers to.
    auto opened = tw::RtMidiVirtualPorts::Open(api, portName, receive, error);
    if (!opened) {
        std::cerr << "tonewright-module: cannot open virtual MIDI ports: " << error << '\n';
        return 1;
    }
    // Read from opened before it is moved into ports.
    const std::string apiName = opened->ApiName();
    if (echo)
        loopback.store(opened.get());
    {
        std::lock_guard<std::mutex> guard(portsLock);
        // Under the lock, since the module's thread may already be in its sender reading ports.
        ports = std::move(opened);
    }
    std::cerr << "tonewright-module: ";
    if (echo)
        std::cerr << "loopback";
    else
        std::cerr << (options.deviceIndex == 1 ? "Bass II" : "Synth") << " on channel "
                  << int(options.channel) + 1;
    std::cerr << ", ports \"" << portName << "\" on " << apiName
              << (options.cableSpeed && !echo ? ", cable speed" : "");
    if (options.fault != tw::ModuleFault::None && !echo)
        std::cerr << ", fault " << tw::ModuleFaultName(options.fault);
    std::cerr << "; ready" << std::endl;

    int signal = 0;
    // Waits until SIGINT or SIGTERM arrives; which one does not change the shutdown.
    sigwait(&stopSignals, &signal);
    std::lock_guard<std::mutex> guard(portsLock);
    // The guard is declared last, so on return it is released before the module is destroyed; a
    // sender waiting on the lock can then finish and the module can join its thread.
    ports.reset(); // no more input, no more output; then the module (if any) stops
    return 0;
}
