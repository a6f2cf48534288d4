/*
 * Implements the helpers the commands share. A command parses its arguments with Options, reads
 * each input through ReadDumpFile, picks a device with ResolveDevice, and checks each dump with
 * CheckDump, which turns a header-check code into a sentence through HeaderFault. A .syx file is
 * treated as back-to-back blocks of DumpSize bytes. Every fault throws CliError, which ends the
 * command with status 2.
 */
#include <cstdint>
#include <cstdio>

#include "cli/commands.h"
#include "files/filewrite.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"

namespace tw::cli {
namespace fs = std::filesystem;

// An argument not starting with "--" is positional, which includes "-" and "-x", and after a bare
// "--" everything is positional. For "--out=dir a", values_ gets "--out" mapped to "dir" and the
// positional list is ["a"].
Options::Options(const std::vector<std::string> &args, const std::vector<OptionDef> &defs) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            positional_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Splits at the first '=' only, so "--find=a=b" gives the name "--find" and the value
        // "a=b".
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const OptionDef *def = nullptr;
        for (const OptionDef &s : defs)
            if (name == s.name)
                def = &s;
        if (!def)
            throw CliError("unknown option " + name + " (see --help)");
        if (values_.count(name))
            throw CliError(name + " is given twice");
        // A flag stores "" so that Has finds it; Value returns "" for it.
        if (!def->takesValue) {
            if (inlineValue)
                throw CliError(name + " takes no value");
            values_[name] = "";
        } else if (inlineValue) {
            values_[name] = *inlineValue;
        } else {
            // The next argument is taken as the value even when it starts with "--": "--out
            // --json" stores "--json" as the value of --out.
            if (i + 1 >= args.size())
                throw CliError(name + " needs a value");
            values_[name] = args[++i];
        }
    }
}

std::optional<std::string> Options::Value(const std::string &name) const {
    const auto it = values_.find(name);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

// An absolute path, or any path when no working folder is set, passes through unchanged, so it is
// later taken relative to the process's current folder.
fs::path Env::Resolve(const std::string &argument) const {
    const fs::path path = PathFromText(argument);
    if (path.is_absolute() || context.workingFolder.empty())
        return path;
    return context.workingFolder / path;
}

LocalDateTime Env::Now() const {
    return context.clock ? context.clock() : CurrentLocalDateTime();
}

// Whole dumps only: a file of 2*DumpSize+60 bytes gives DumpCount 2 and Trailing 60.
size_t DumpFile::DumpCount() const {
    return bytes.size() / DumpSize;
}
size_t DumpFile::Trailing() const {
    return bytes.size() % DumpSize;
}

// No bounds check is made; the caller must pass an index below DumpCount().
std::vector<uint8_t> DumpFile::Dump(size_t index) const {
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(index * DumpSize);
    return std::vector<uint8_t>(first, first + static_cast<std::ptrdiff_t>(DumpSize));
}

std::string Quoted(const std::string &text) {
    return "\"" + text + "\"";
}

// Existence is tested first so that a missing file gets its own message. The error_code form makes
// a failing test count as missing rather than throw.
DumpFile ReadDumpFile(const Env &env, const std::string &argument) {
    DumpFile file;
    file.label = argument;
    file.path = env.Resolve(argument);
    std::error_code ec;
    if (!fs::exists(file.path, ec))
        throw CliError(argument + ": no such file");
    ReadResult read = ReadWholeFile(file.path);
    if (!read.ok)
        throw CliError(argument + ": cannot be read: " + read.error);
    file.bytes = std::move(read.bytes);
    return file;
}

void RequireDumps(const DumpFile &file) {
    if (file.bytes.size() < DumpSize)
        throw CliError(file.label + ": too short for a patch dump (" +
                       std::to_string(file.bytes.size()) + " bytes, a dump has " +
                       std::to_string(DumpSize) + ")");
}

// RequireDumps runs first so a short file gets the too-short message; a longer one reports its
// count, so 2*DumpSize+60 bytes "holds 2 patches".
void RequireSinglePatch(const DumpFile &file, const char *command) {
    RequireDumps(file);
    if (file.bytes.size() != DumpSize)
        throw CliError(file.label + ": holds " + std::to_string(file.DumpCount()) + " patches in " +
                       std::to_string(file.bytes.size()) + " bytes; " + command +
                       " needs a single-patch file of " + std::to_string(DumpSize) +
                       " bytes (split it first)");
}

const DeviceInfo *DeviceOption(const Options &options) {
    const auto value = options.Value("--device");
    if (!value)
        return nullptr;
    if (*value == "synth")
        return DeviceByIndex(DeviceSynth);
    if (*value == "bass2")
        return DeviceByIndex(DeviceBass2);
    throw CliError("unknown device " + Quoted(*value) + " (synth or bass2)");
}

std::string FamilyText(const std::vector<uint8_t> &dump) {
    if (dump.size() < 6)
        return {};
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X", dump[4], dump[5]);
    return text;
}

// --device takes precedence over the file's own bytes. Otherwise bytes 4-5 of the file are
// compared with each device's familyID, and a file shorter than 6 bytes gives "", which the
// message shows as "missing".
const DeviceInfo &ResolveDevice(const Options &options, const DumpFile &file) {
    if (const DeviceInfo *chosen = DeviceOption(options))
        return *chosen;
    const std::string family = FamilyText(file.bytes);
    for (int i = 0; i < DeviceCount; ++i) {
        const DeviceInfo *device = DeviceByIndex(i);
        if (family == device->familyID)
            return *device;
    }
    const std::string name = FamilyName(family);
    throw CliError(file.label + ": not a dump for the Synth or the Bass II (family bytes " +
                   (family.empty() ? std::string("missing") : family) +
                   (name.empty() ? std::string() : ", " + name) + ")");
}

std::string HeaderFault(int code, const std::vector<uint8_t> &dump, const DeviceInfo &device) {
    switch (code) {
    case SYSEX_CHECK_NO_STREAM:
    case SYSEX_CHECK_TOO_SHORT:
        return "too short for a patch dump";
    case SYSEX_CHECK_NO_STATUS:
        return "not a SysEx dump (it does not start with F0)";
    case SYSEX_CHECK_MANUFACTURER:
        return "not a Peavey dump (wrong manufacturer ID)";
    case SYSEX_CHECK_KEYBOARD_FAMILY:
        return "wrong keyboard family ID";
    case SYSEX_CHECK_WRONG_DEVICE: {
        const std::string family = FamilyText(dump);
        const std::string name = FamilyName(family);
        return "not a dump for the " + std::string(device.name) + " (family bytes " + family +
               (name.empty() ? std::string() : ", a dump for the " + name) + ")";
    }
    case SYSEX_CHECK_COMMAND:
        return "not a patch dump (wrong command byte)";
    default:
        return "header check failed (code " + std::to_string(code) + ")";
    }
}

// The message gives the dump's index and offset only when the file holds several dumps; dump 2
// sits at offset 2*DumpSize.
void CheckDump(const DumpFile &file, size_t index, const DeviceInfo &device) {
    const std::vector<uint8_t> dump = file.Dump(index);
    const HeaderCheck check = CheckSysExHeader(&dump, device.familyID);
    if (check.code == 0)
        return;
    std::string where = file.label;
    if (file.DumpCount() > 1)
        where += " (dump " + std::to_string(index) + " at offset " +
                 std::to_string(index * DumpSize) + ")";
    throw CliError(where + ": " + HeaderFault(check.code, dump, device));
}

// The dump is filled into a one-slot memory; a dump that slot refuses gives "".
std::string PatchNameOf(const std::vector<uint8_t> &dump) {
    TSysExMemory one(1);
    if (!one.FillSlot(0, dump))
        return {};
    std::string name;
    one.GetPatchName(0, name);
    return name;
}

// Only digits, at most six of them, are accepted, so signs, spaces and "1e3" are refused and stol
// never overflows; "007" with a range of 1 to 10 gives 7.
int NumberArgument(const std::string &text, int low, int high, const std::string &what) {
    long value = 0;
    bool ok = !text.empty() && text.size() <= 6;
    for (char c : text)
        ok = ok && c >= '0' && c <= '9';
    if (ok)
        value = std::stol(text);
    if (!ok || value < low || value > high)
        throw CliError(what + " must be a number from " + std::to_string(low) + " to " +
                       std::to_string(high) + " (got " + Quoted(text) + ")");
    return static_cast<int>(value);
}

// Ten digits always fit an unsigned long long, and the value is then compared with UINT32_MAX, so
// "4294967296" is refused.
uint32_t SeedArgument(const std::string &text) {
    bool ok = !text.empty() && text.size() <= 10;
    for (char c : text)
        ok = ok && c >= '0' && c <= '9';
    if (ok && std::stoull(text) <= UINT32_MAX)
        return static_cast<uint32_t>(std::stoull(text));
    throw CliError("--seed must be a number from 0 to 4294967295 (got " + Quoted(text) + ")");
}

} // namespace tw::cli
