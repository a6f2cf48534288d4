#pragma once
// The module on the command line: the ports one command opens, and the transfers that fetch,
// send and bank send are made of.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/midisetup.h"
#include "synth/readback.h"
#include "synth/sysexmemory.h"

namespace tw::cli {

struct FetchResult {
    TSysExMemory store{64}; // slot n: RAM preset n, as it came; empty where none came
    int received = 0;       // how many came
};

class ModuleLink {
  public:
    // The MIDI service the context or the options (--midi-api, --virtual-module) choose, with
    // the ports the options name (--in, --out-port, --detect) open, or else every output and,
    // where `needInput`, every input. A CliError when there is none to open.
    ModuleLink(const Options &options, Env &env, const DeviceInfo &device, uint8_t channel,
               bool needInput);
    ~ModuleLink();
    ModuleLink(const ModuleLink &) = delete;
    ModuleLink &operator=(const ModuleLink &) = delete;

    // fetch's transfer: the request for all 64 RAM patches (single < 0) or for one, and the
    // dumps for the device that came before the window's timeouts ran out.
    FetchResult Fetch(int single);
    // The single-patch request for the preset on every open output, and the first patch dump
    // that comes within 900 ms from an input that has not sent a request back.
    std::optional<std::vector<uint8_t>> FetchPreset(int preset);
    // The dump to every open output in turn, without a pause; the outputs' labels. A CliError
    // naming `label` when the driver fails.
    std::vector<std::string> SendDump(const std::vector<uint8_t> &dump, const std::string &label);
    // "; input 0 "Thru" sends back what it is sent, so its dumps do not count", for the line
    // that says no answer came; "" when no input did.
    std::string EchoingInputsNote() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// One guarded write, as send makes it: with fetchBefore, the preset is fetched first (what it
// held: the backup, and the request that shows a loopback input up), and without an answer
// nothing is sent; then `proceed` is called with what it held (nullopt without the fetch) and
// may keep the dump back (false); then the dump goes out, and with verify the preset is read
// back and compared.
struct PresetWrite {
    bool answeredBefore = true; // false: the fetch before brought nothing, nothing was sent
    bool sent = false;
    std::optional<std::vector<uint8_t>> before;
    std::vector<std::string> ports;         // the outputs the dump went to
    std::optional<ReadBackResult> readBack; // with verify, once sent
    std::optional<std::vector<uint8_t>> answer;
};
using ProceedWithWrite = std::function<bool(const std::optional<std::vector<uint8_t>> &held)>;
PresetWrite WritePreset(ModuleLink &link, int preset, const std::vector<uint8_t> &dump,
                        bool fetchBefore, bool verify, const ProceedWithWrite &proceed,
                        const std::string &label);

} // namespace tw::cli
