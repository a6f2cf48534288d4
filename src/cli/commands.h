#pragma once
// What the commands share: the option parser, the error that ends a command with status 2,
// and the reading and checking of .syx input files.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "synth/devices.h"

namespace tw::cli {

// Ends the command with exit status 2; the text is the one line shown on the error stream
// (the file first, then the reason).
class CliError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct OptionDef {
    const char *name; // with the leading dashes: "--out"
    bool takesValue;
};

// Options of one command: "--name value", "--name=value" or a flag; everything else is a
// positional argument ("--" ends the options). Unknown and repeated options, and an option
// without its value, are usage errors.
class Options {
  public:
    Options(const std::vector<std::string> &args, const std::vector<OptionDef> &defs);
    bool Has(const std::string &name) const { return values_.count(name) > 0; }
    std::optional<std::string> Value(const std::string &name) const;
    const std::vector<std::string> &Positional() const { return positional_; }

  private:
    std::map<std::string, std::string> values_;
    std::vector<std::string> positional_;
};

struct Env {
    std::ostream &out;
    std::ostream &err;
    const CliContext &context;

    // A path argument, taken relative to the working folder.
    std::filesystem::path Resolve(const std::string &argument) const;
    LocalDateTime Now() const;
};

// A .syx file read whole: back-to-back dumps of 670 bytes, possibly followed by the rest of
// a dump that was cut off.
struct DumpFile {
    std::string label; // the file as the user named it, for messages and listings
    std::filesystem::path path;
    std::vector<uint8_t> bytes;

    size_t DumpCount() const;
    size_t Trailing() const; // bytes after the last whole dump
    std::vector<uint8_t> Dump(size_t index) const;
};

// Reads the file; a missing or unreadable file is a CliError.
DumpFile ReadDumpFile(const Env &env, const std::string &argument);
// Too short for one dump: a CliError.
void RequireDumps(const DumpFile &file);
// Exactly one dump, else a CliError (too short, or how many patches the file holds).
void RequireSinglePatch(const DumpFile &file, const char *command);

// --device synth|bass2; nullptr when not given.
const DeviceInfo *DeviceOption(const Options &options);
// The device of --device, or else the one whose family bytes the file's first dump carries;
// a CliError when neither names the Synth or the Bass II.
const DeviceInfo &ResolveDevice(const Options &options, const DumpFile &file);
// The header check of dump `index` against the device; a CliError naming the file (and the
// dump, in a file of several) when it fails.
void CheckDump(const DumpFile &file, size_t index, const DeviceInfo &device);

// Bytes 4-5 as four upper-case hex digits ("0209"); "" when the dump is too short.
std::string FamilyText(const std::vector<uint8_t> &dump);
// The patch name as the window reads it (a name at the older place is moved in a copy
// first); "" for anything but a whole dump.
std::string PatchNameOf(const std::vector<uint8_t> &dump);
// The reason of a failed header check, for a one-line message.
std::string HeaderFault(int code, const std::vector<uint8_t> &dump, const DeviceInfo &device);

// A whole number argument in [low, high]; a usage CliError naming the option otherwise.
int NumberArgument(const std::string &text, int low, int high, const std::string &what);

// A seed as given to --seed: 0 to 4294967295; a usage CliError otherwise.
uint32_t SeedArgument(const std::string &text);

// The quoted file name for messages.
std::string Quoted(const std::string &text);

int RunInfo(const std::vector<std::string> &args, Env &env);
int RunParams(const std::vector<std::string> &args, Env &env);
int RunDiff(const std::vector<std::string> &args, Env &env);
int RunRename(const std::vector<std::string> &args, Env &env);
int RunMutate(const std::vector<std::string> &args, Env &env);
int RunBlend(const std::vector<std::string> &args, Env &env);
int RunClimb(const std::vector<std::string> &args, Env &env);
int RunSplit(const std::vector<std::string> &args, Env &env);
int RunJoin(const std::vector<std::string> &args, Env &env);
int RunToMid(const std::vector<std::string> &args, Env &env);
int RunPorts(const std::vector<std::string> &args, Env &env);
int RunFetch(const std::vector<std::string> &args, Env &env);
int RunSend(const std::vector<std::string> &args, Env &env);
int RunLibrary(const std::vector<std::string> &args, Env &env);
int RunCollection(const std::vector<std::string> &args, Env &env);
int RunSelfTest(const std::vector<std::string> &args, Env &env);
int RunSheet(const std::vector<std::string> &args, Env &env);
int RunBankList(const std::vector<std::string> &args, Env &env);
int RunBank(const std::vector<std::string> &args, Env &env);

} // namespace tw::cli
