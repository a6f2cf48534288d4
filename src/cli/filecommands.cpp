// The file commands: info, params, diff, rename, mutate, blend, climb, split, join and to-mid.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "cli/commands.h"
#include "cli/json.h"
#include "files/filewrite.h"
#include "files/smf.h"
#include "files/syxfiles.h"
#include "params/parameters.h"
#include "params/valuelabel.h"
#include "synth/blend.h"
#include "synth/breeding.h"
#include "synth/patchname.h"
#include "synth/sounddesign.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"

namespace tw::cli {
namespace fs = std::filesystem;

namespace {

// Formats into a 512-byte buffer, so snprintf cuts any longer text to 511 characters. The table
// rows printed below stay well under that.
std::string Format(const char *format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// What the window's slider and value label show for a row of this dump on this device.
struct RowView {
    int value;        // the decoded signed value
    std::string text; // the value label
};

// The label is computed from the control value after it is clamped to the row's range on this
// device, not from the signed value returned beside it. The two can therefore differ in form, such
// as slider position versus signed amount.
RowView ViewRow(const std::vector<uint8_t> &dump, int row, int deviceIndex) {
    const int slider = ClampToRow(row, ControlValueFromDump(dump, row), deviceIndex);
    return {ParameterValue(dump, row), ValueLabelText(ParameterNumber(row), slider, deviceIndex)};
}

// A single-patch file that is a dump for the device, as params, diff and rename need it.
struct SinglePatch {
    // The whole file as read; a single patch, so its bytes are the one dump.
    DumpFile file;
    // Null only until ReadSinglePatch sets it; afterwards it points at the device the dump was
    // checked against.
    const DeviceInfo *device = nullptr;
};

// The device must be known before CheckDump, which validates dump 0 against it. A device passed in
// wins over --device and the file's own family. This lets a second file be held to the first one's
// device.
SinglePatch ReadSinglePatch(Env &env, const std::string &argument, const Options &options,
                            const char *command, const DeviceInfo *device = nullptr) {
    SinglePatch patch{ReadDumpFile(env, argument), nullptr};
    RequireSinglePatch(patch.file, command);
    patch.device = device ? device : &ResolveDevice(options, patch.file);
    CheckDump(patch.file, 0, *patch.device);
    return patch;
}

// Writes through a temporary file; a failure is the command's error.
void WriteOutput(const fs::path &path, const std::string &label,
                 const std::vector<uint8_t> &bytes) {
    // Any failure, such as a missing folder or no permission, reaches the user as an error
    // prefixed with the label the user typed, not the resolved path.
    const WriteResult written = ReplaceFileWithBytes(path, bytes);
    if (!written.ok)
        throw CliError(label + ": cannot be written: " + written.error);
}

// The expected family for info's header code: --device, else the dump's own when it is one of
// the two devices; nullptr otherwise (the code is then -103 after the first four checks).
const DeviceInfo *InfoDevice(const DeviceInfo *chosen, const std::vector<uint8_t> &dump) {
    if (chosen)
        return chosen;
    // The dump's family text is compared with each device's familyID in index order, and the first
    // match is returned.
    const std::string family = FamilyText(dump);
    for (int i = 0; i < DeviceCount; ++i)
        if (family == DeviceByIndex(i)->familyID)
            return DeviceByIndex(i);
    return nullptr;
}

// One row of info's report. The offset is index times DumpSize, so dump 2 starts at 2 * DumpSize.
// The header is the check code, 0 when the header is good. The fault text is filled only for a
// non-zero code.
struct DumpInfo {
    size_t index;
    size_t offset;
    std::string family;
    std::string device;
    int channel;
    int patch;
    std::string name;
    int header;
    std::string fault;
};

DumpInfo ExamineDump(const DumpFile &file, size_t index, const DeviceInfo *chosen) {
    // A copy of dump `index`, so the fields below can be read by fixed offsets within a single
    // dump.
    const std::vector<uint8_t> dump = file.Dump(index);
    DumpInfo info{index,
                  index * DumpSize,
                  FamilyText(dump),
                  FamilyName(FamilyText(dump)),
                  dump[ChannelOffset],
                  dump[PatchNumberOffset],
                  PatchNameOf(dump),
                  0,
                  {}};
    const DeviceInfo *expected = InfoDevice(chosen, dump);
    // With no expected device an empty family is passed, so a dump of another family gets the
    // wrong-device code. The line below turns that code into a text of its own.
    const HeaderCheck check = CheckSysExHeader(&dump, expected ? expected->familyID : "");
    // A non-zero code stays in the report even when a fault text is also set. JSON output carries
    // only the code.
    info.header = check.code;
    if (check.code == SYSEX_CHECK_WRONG_DEVICE && !expected)
        info.fault = "not a dump for the Synth or the Bass II";
    else if (check.code != 0)
        // Without a device of its own the dump fails before the family check; the device is
        // then not part of the text, but a reference to one is still needed.
        info.fault =
            HeaderFault(check.code, dump, expected ? *expected : *DeviceByIndex(DeviceSynth));
    return info;
}

} // namespace

// ---- info ---------------------------------------------------------------------------------

int RunInfo(const std::vector<std::string> &args, Env &env) {
    // info accepts --json and --device; --device names the family every dump is checked against.
    const Options options(args, {{"--json", false}, {"--device", true}});
    if (options.Positional().empty())
        throw CliError("info needs at least one FILE (see info --help)");
    // Null when --device is not given; each dump then falls back to its own family in InfoDevice.
    const DeviceInfo *chosen = DeviceOption(options);
    std::vector<DumpFile> files;
    // Every file is read and checked before anything is printed. A bad file later in the list
    // therefore fails the command with no partial report.
    for (const std::string &argument : options.Positional()) {
        files.push_back(ReadDumpFile(env, argument));
        RequireDumps(files.back());
    }

    if (options.Has("--json")) {
        JsonWriter json;
        json.BeginArray();
        for (const DumpFile &file : files) {
            json.BeginObject().Key("file").String(file.label);
            json.Key("size").Number(static_cast<long long>(file.bytes.size()));
            json.Key("dumps").BeginArray();
            for (size_t i = 0; i < file.DumpCount(); ++i) {
                const DumpInfo d = ExamineDump(file, i, chosen);
                json.BeginObject();
                json.Key("index").Number(static_cast<long long>(d.index));
                json.Key("offset").Number(static_cast<long long>(d.offset));
                json.Key("family").String(d.family);
                json.Key("device").String(d.device);
                json.Key("channel").Number(d.channel);
                json.Key("patch").Number(d.patch);
                json.Key("name").String(d.name);
                json.Key("header").Number(d.header);
                json.EndObject();
            }
            json.EndArray();
            // The count of bytes past the last whole dump, 0 when the file divides evenly.
            json.Key("trailing").Number(static_cast<long long>(file.Trailing()));
            json.EndObject();
        }
        json.EndArray();
        env.out << json.Text();
        return kExitOk;
    }

    for (const DumpFile &file : files) {
        env.out << file.label << ": " << file.bytes.size() << " bytes, " << file.DumpCount()
                << (file.DumpCount() == 1 ? " dump" : " dumps") << "\n";
        for (size_t i = 0; i < file.DumpCount(); ++i) {
            const DumpInfo d = ExamineDump(file, i, chosen);
            // The channel byte's low nibble is shown 1-based, so a stored 0x03 prints as channel
            // 4. An empty device name prints as "unknown".
            env.out << Format("  %3zu  offset %-6zu %-8s (%s)  channel %-2d  patch %-3d  ", d.index,
                              d.offset, d.device.empty() ? "unknown" : d.device.c_str(),
                              d.family.c_str(), (d.channel & 0x0F) + 1, d.patch)
                    << Quoted(d.name) << "  "
                    << (d.header == 0 ? std::string("ok")
                                      : "header " + std::to_string(d.header) + ": " + d.fault)
                    << "\n";
        }
        // Leftover bytes are reported but not treated as an error.
        if (file.Trailing() > 0)
            env.out << "  " << file.Trailing() << " bytes after the last whole dump\n";
    }
    return kExitOk;
}

// ---- params ---------------------------------------------------------------------------------

int RunParams(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--json", false}, {"--device", true}});
    // Any other count of files, including none, is an error before the file is read.
    if (options.Positional().size() != 1)
        throw CliError("params needs exactly one FILE (see params --help)");
    const SinglePatch patch = ReadSinglePatch(env, options.Positional()[0], options, "params");
    const std::vector<uint8_t> &dump = patch.file.bytes;
    // The device index chooses the value labels and row ranges used by ViewRow.
    const int device = patch.device->index;
    const std::string name = PatchNameOf(dump);

    if (options.Has("--json")) {
        JsonWriter json;
        json.BeginObject().Key("file").String(patch.file.label);
        json.Key("device").String(patch.device->name);
        json.Key("patch").Number(dump[PatchNumberOffset]);
        json.Key("name").String(name);
        json.Key("parameters").BeginArray();
        // Every parameter row is listed, not only the changed ones, and in table order.
        for (int row = 0; row < ParameterCount; ++row) {
            const RowView view = ViewRow(dump, row, device);
            json.BeginObject().Key("row").Number(row);
            json.Key("name").String(ParameterTable[row].Name);
            json.Key("description").String(ParameterTable[row].Description);
            json.Key("value").Number(view.value);
            json.Key("text").String(view.text);
            json.EndObject();
        }
        json.EndArray();
        json.Key("modsource2").BeginArray();
        // The Mod Source 2 list uses parameter numbers, not dump rows, for its "number" key.
        for (int row = 0; row < ModSource2Count; ++row) {
            json.BeginObject().Key("row").Number(row);
            json.Key("number").Number(ModSource2ParameterNumber(row));
            json.Key("name").String(ModSource2Table[row].Name);
            json.Key("description").String(ModSource2Table[row].Description);
            // Only the first Mod Source 2 selection has a place in a dump (row 9's high nibble).
            if (row == CoupledModSource2Row) {
                const int value = ModSource2ValueFromDump(dump);
                json.Key("value").Number(value);
                json.Key("text").String(
                    ValueLabelText(ModSource2ParameterNumber(row), value, device));
            } else {
                // Rows without a place in the dump get JSON nulls, so every object has the same
                // keys.
                json.Key("value").Null();
                json.Key("text").Null();
            }
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
        env.out << json.Text();
        return kExitOk;
    }

    // The plain-text form prints the same data as the JSON above, as fixed-width columns under a
    // header line.
    env.out << patch.file.label << ": " << patch.device->name << ", patch "
            << static_cast<int>(dump[PatchNumberOffset]) << ", name " << Quoted(name) << "\n";
    env.out << "row  name            value  text                    description\n";
    for (int row = 0; row < ParameterCount; ++row) {
        const RowView view = ViewRow(dump, row, device);
        env.out << Format("%3d  %-15s %5d  %-22s  %s\n", row, ParameterTable[row].Name, view.value,
                          view.text.c_str(), ParameterTable[row].Description);
    }
    env.out << "Mod Source 2 (parameters 330-343; a dump carries only the first, in row 9):\n";
    for (int row = 0; row < ModSource2Count; ++row) {
        const int number = ModSource2ParameterNumber(row);
        if (row == CoupledModSource2Row) {
            const int value = ModSource2ValueFromDump(dump);
            env.out << Format("%3d  %-15s %5d  %-22s  %s\n", number, ModSource2Table[row].Name,
                              value, ValueLabelText(number, value, device).c_str(),
                              ModSource2Table[row].Description);
        } else {
            // A dash fills the value column and the text column is blank, since these rows have no
            // value in a dump.
            env.out << Format("%3d  %-15s %5s  %-22s  %s\n", number, ModSource2Table[row].Name, "-",
                              "", ModSource2Table[row].Description);
        }
    }
    return kExitOk;
}

// ---- diff -----------------------------------------------------------------------------------

int RunDiff(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--json", false}, {"--device", true}});
    if (options.Positional().size() != 2)
        throw CliError("diff needs two files, FILE_A and FILE_B (see diff --help)");
    // The first file's device comes from --device or its own family.
    const SinglePatch a = ReadSinglePatch(env, options.Positional()[0], options, "diff");
    // Both must be dumps for the same device, else their parameters do not mean the same.
    const SinglePatch b = ReadSinglePatch(env, options.Positional()[1], options, "diff", a.device);
    const int device = a.device->index;
    const std::string nameA = PatchNameOf(a.file.bytes);
    const std::string nameB = PatchNameOf(b.file.bytes);
    // Rows are compared by their decoded values. Rows whose bytes differ but decode to the same
    // value are not listed.
    std::vector<int> rows;
    for (int row = 0; row < ParameterCount; ++row)
        if (ParameterValue(a.file.bytes, row) != ParameterValue(b.file.bytes, row))
            rows.push_back(row);
    // A name change alone is enough to count as a difference, even when every row matches.
    const bool differ = !rows.empty() || nameA != nameB;

    if (options.Has("--json")) {
        JsonWriter json;
        json.BeginObject().Key("file_a").String(a.file.label);
        json.Key("file_b").String(b.file.label);
        json.Key("device").String(a.device->name);
        // The name is a plain string when both match and an object with "a" and "b" when they
        // differ. Readers must handle both shapes.
        json.Key("name");
        if (nameA == nameB)
            json.String(nameA);
        else
            json.BeginObject().Key("a").String(nameA).Key("b").String(nameB).EndObject();
        json.Key("differences").BeginArray();
        for (int row : rows) {
            const RowView va = ViewRow(a.file.bytes, row, device);
            const RowView vb = ViewRow(b.file.bytes, row, device);
            json.BeginObject().Key("row").Number(row);
            json.Key("name").String(ParameterTable[row].Name);
            json.Key("a").Number(va.value).Key("b").Number(vb.value);
            json.Key("a_text").String(va.text).Key("b_text").String(vb.text);
            json.EndObject();
        }
        json.EndArray().EndObject();
        env.out << json.Text();
        // A non-zero exit for differing patches lets scripts test the result without parsing the
        // output.
        return differ ? kExitDifferent : kExitOk;
    }

    if (nameA != nameB)
        env.out << "name: " << Quoted(nameA) << " -> " << Quoted(nameB) << "\n";
    for (int row : rows) {
        const RowView va = ViewRow(a.file.bytes, row, device);
        const RowView vb = ViewRow(b.file.bytes, row, device);
        env.out << Format("%3d  %-15s %5d %-22s -> %5d %s\n", row, ParameterTable[row].Name,
                          va.value, va.text.c_str(), vb.value, vb.text.c_str());
    }
    // The summary counts rows only; a changed name is added as a phrase, e.g. "3 parameters
    // differ, and the name".
    if (!differ)
        env.out << "no differences\n";
    else
        env.out << rows.size() << (rows.size() == 1 ? " parameter differs" : " parameters differ")
                << (nameA != nameB ? ", and the name\n" : "\n");
    return differ ? kExitDifferent : kExitOk;
}

// ---- rename ---------------------------------------------------------------------------------

int RunRename(const std::vector<std::string> &args, Env &env) {
    // Without --out the input file itself is overwritten.
    const Options options(args, {{"--out", true}, {"--device", true}});
    if (options.Positional().size() != 2)
        throw CliError("rename needs a FILE and a NAME (see rename --help)");
    const std::string &newName = options.Positional()[1];
    // A code below 32 ends a name when it is read back, so such a name would not survive.
    for (char c : newName)
        if (static_cast<unsigned char>(c) < 0x20)
            throw CliError("the name holds a control character; a patch name cannot keep it");
    // The name is checked before the file is read, so a bad name fails without touching the file.
    SinglePatch patch = ReadSinglePatch(env, options.Positional()[0], options, "rename");

    // A one-slot store holds the dump so the same name writing as the window's store applies,
    // including any fitting of the name.
    TSysExMemory store(1);
    store.FillSlot(0, patch.file.bytes);
    if (store.SetPatchName(0, newName) != PATCHNAME_OK)
        throw CliError(patch.file.label + ": the name could not be written");
    std::string written;
    // The name is read back from the slot, so the message shows what the dump now holds rather
    // than what was typed.
    store.GetPatchName(0, written);

    const std::string outLabel = options.Value("--out").value_or(patch.file.label);
    WriteOutput(env.Resolve(outLabel), outLabel, store.Slot(0));
    env.out << outLabel << ": name " << Quoted(written);
    // A fitted name shorter than the given one means it was cut. The note then gives the byte
    // limit.
    if (FitPatchName(newName).size() < newName.size())
        env.out << " (cut to " << NameMaxBytes << " bytes)";
    env.out << "\n";
    return kExitOk;
}

// ---- mutate ---------------------------------------------------------------------------------

int RunMutate(const std::vector<std::string> &args, Env &env) {
    const Options options(
        args, {{"--amount", true}, {"--seed", true}, {"--out", true}, {"--device", true}});
    if (options.Positional().size() != 1)
        throw CliError("mutate needs exactly one FILE (see mutate --help)");
    // Both required options are checked for presence before either value is parsed, so a missing
    // one is reported first.
    const auto amountText = options.Value("--amount");
    if (!amountText)
        throw CliError("mutate needs --amount N, 1-100 (see mutate --help)");
    const auto out = options.Value("--out");
    if (!out)
        throw CliError("mutate needs --out FILE (see mutate --help)");
    // The amount must be a whole number from MutateAmountMin to MutateAmountMax. Anything else
    // fails before the file is read.
    const int amount = NumberArgument(*amountText, MutateAmountMin, MutateAmountMax, "--amount");
    const auto seedText = options.Value("--seed");
    // Without --seed a fresh seed is drawn. It is printed below so the same mutation can be made
    // again.
    const uint32_t seed = seedText ? SeedArgument(*seedText) : NewMutationSeed();
    const SinglePatch patch = ReadSinglePatch(env, options.Positional()[0], options, "mutate");

    // The mutation works on a copy of the input; the input file is left as it was.
    const TMutation mutation = MutateSound(patch.file.bytes, amount, seed, patch.device->index);
    WriteOutput(env.Resolve(*out), *out, mutation.dump);
    // The count of changed parameters the mutation reports, printed as "N parameters moved".
    const size_t moved = mutation.changes.size();
    env.out << *out << ": " << moved << (moved == 1 ? " parameter" : " parameters")
            << " moved by at most " << amount << " %, seed " << seed << " (--seed " << seed
            << " repeats it)\n";
    return kExitOk;
}

// ---- blend and climb -----------------------------------------------------------------------

namespace {

// --keep-tuning-and-volume: the locks of the preset, else none.
TParameterLocks LocksOption(const Options &options) {
    TParameterLocks locks;
    if (options.Has("--keep-tuning-and-volume"))
        locks.SetLocked(TuningAndVolumeNumbers(), true);
    return locks;
}

// A number from 0 to 1 as given to blend's --amount: "0.3", ".3", "1".
double FractionArgument(const std::string &text, const std::string &what) {
    double value = 0;
    const char *end = text.data() + text.size();
    // The whole text must parse. "0.3x" stops at 'x' and fails, and "nan" or "inf" fail the finite
    // check. A leading '+' is not accepted by from_chars.
    const auto [at, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || at != end || !std::isfinite(value) || value < 0 ||
        value > 1)
        throw CliError(what + " must be a number from 0 to 1 (got " + Quoted(text) + ")");
    return value;
}

// The parameters whose sliders would move from `from` to `to`, reserved rows aside.
size_t SoundDifferences(const std::vector<uint8_t> &from, const std::vector<uint8_t> &to,
                        int deviceIndex) {
    size_t n = 0;
    // A change counts when its number lies past the parameter rows, such as Mod Source 2, or when
    // its row is not reserved. The bool adds 0 or 1.
    for (const TParameterChange &c : CompareSounds(from, to, deviceIndex))
        n += c.parameterNumber >= ParameterCount || !IsReservedRow(c.parameterNumber);
    return n;
}

// Pluralises a count for the messages, e.g. 1 gives "1 parameter" and 4 gives "4 parameters".
std::string Parameters(size_t n) {
    return std::to_string(n) + (n == 1 ? " parameter" : " parameters");
}

} // namespace

// A blend of A toward B. It is written to --out, with two counts of how far the result lies from
// each input.
int RunBlend(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--amount", true},
                                 {"--out", true},
                                 {"--keep-tuning-and-volume", false},
                                 {"--device", true}});
    if (options.Positional().size() != 2)
        throw CliError("blend needs two FILEs, A and B (see blend --help)");
    const auto amountText = options.Value("--amount");
    if (!amountText)
        throw CliError("blend needs --amount, 0-1 (see blend --help)");
    const auto out = options.Value("--out");
    if (!out)
        throw CliError("blend needs --out FILE (see blend --help)");
    // The amount is parsed before any file is read, so a bad --amount fails first.
    const double amount = FractionArgument(*amountText, "--amount");
    const SinglePatch a = ReadSinglePatch(env, options.Positional()[0], options, "blend");
    // B is checked against A's device, so both dumps' rows mean the same parameters.
    const SinglePatch b = ReadSinglePatch(env, options.Positional()[1], options, "blend", a.device);

    const int device = a.device->index;
    const std::vector<uint8_t> blend =
        BlendTwo(a.file.bytes, b.file.bytes, amount, device, LocksOption(options));
    WriteOutput(env.Resolve(*out), *out, blend);
    // The amount is echoed as typed, e.g. ".3", not as the parsed double.
    env.out << *out << ": " << *amountText << " of the way from " << a.file.label << " to "
            << b.file.label << "; " << Parameters(SoundDifferences(a.file.bytes, blend, device))
            << " differ from " << a.file.label << ", "
            << Parameters(SoundDifferences(b.file.bytes, blend, device)) << " from " << b.file.label
            << "\n";
    return kExitOk;
}

int RunClimb(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--count", true},
                                 {"--amount", true},
                                 {"--seed", true},
                                 {"--out", true},
                                 {"--keep-tuning-and-volume", false},
                                 {"--device", true}});
    // The files come best first. Their order decides the device, the base patch and the labels
    // printed for each candidate.
    const auto &files = options.Positional();
    // MaxPicks bounds the list; none at all is also an error.
    if (files.empty() || files.size() > MaxPicks)
        throw CliError("climb needs one to three FILEs, best first (see climb --help)");
    const auto amountText = options.Value("--amount");
    if (!amountText)
        throw CliError("climb needs --amount N, 1-100 (see climb --help)");
    const auto out = options.Value("--out");
    if (!out)
        throw CliError("climb needs --out DIR (see climb --help)");
    TBreeding breeding;
    breeding.amountPercent =
        NumberArgument(*amountText, MutateAmountMin, MutateAmountMax, "--amount");
    // Without --count the count is GenerationSize; any given value must lie from 1 to
    // MaxGenerationSize.
    breeding.count =
        NumberArgument(options.Value("--count").value_or(std::to_string(GenerationSize)), 1,
                       MaxGenerationSize, "--count");
    const auto seedText = options.Value("--seed");
    // Without --seed a fresh seed is drawn. It is printed at the end so the same generation can be
    // bred again.
    breeding.seed = seedText ? SeedArgument(*seedText) : NewMutationSeed();
    breeding.locks = LocksOption(options);

    std::vector<SinglePatch> patches;
    for (const std::string &file : files)
        patches.push_back(ReadSinglePatch(env, file, options, "climb",
                                          patches.empty() ? nullptr : patches.front().device));
    breeding.deviceIndex = patches.front().device->index;
    // One file is the patch in the editor, bred as the first generation; two or three are the
    // picks, and the best of them is the patch the candidates are written on.
    std::vector<std::vector<uint8_t>> picks;
    // With one file the picks stay empty. That empty list is how BreedGeneration is told to breed
    // from the patch alone.
    if (patches.size() > 1)
        for (const SinglePatch &p : patches)
            picks.push_back(p.file.bytes);
    const std::vector<TCandidate> candidates =
        BreedGeneration(patches.front().file.bytes, picks, breeding);

    const fs::path folder = env.Resolve(*out);
    // The folder is made before any candidate is written, so a failure here leaves no files
    // behind.
    const WriteResult made = CreateFolder(folder);
    if (!made.ok)
        throw CliError(*out + ": the folder cannot be made: " + made.error);
    // A negative pick index maps to the first file, so the label lookup never indexes before the
    // start.
    auto label = [&](int pick) {
        return patches[static_cast<size_t>(std::max(pick, 0))].file.label;
    };
    for (size_t i = 0; i < candidates.size(); ++i) {
        const TCandidate &c = candidates[i];
        // Candidates are numbered from 1, giving "Candidate 1.syx", "Candidate 2.syx" and so on.
        const fs::path target = PathInFolder(folder, "Candidate " + std::to_string(i + 1) + ".syx");
        // The path shown is --out as typed joined with the file name, not the resolved absolute
        // path.
        const std::string shown = PathText(PathFromText(*out) / target.filename());
        WriteOutput(target, shown, c.dump);
        env.out << shown << ": ";
        switch (c.kind) {
        case BreedKind::Mutation:
            env.out << "mutation of " << label(c.better);
            break;
        case BreedKind::Crossing:
            env.out << "crossing of " << label(c.better) << " and " << label(c.worse);
            break;
        case BreedKind::Beyond:
            env.out << "beyond " << label(c.better) << ", away from " << label(c.worse);
            break;
        }
        env.out << "\n";
    }
    // Prints the count written, the amount in percent and the seed, with the --seed option that
    // repeats them.
    env.out << candidates.size() << " candidates at " << breeding.amountPercent << " %, seed "
            << breeding.seed << " (--seed " << breeding.seed << " repeats them)\n";
    return kExitOk;
}

// ---- split ----------------------------------------------------------------------------------

int RunSplit(const std::vector<std::string> &args, Env &env) {
    // split takes only --out; without it the files go where the window would put them.
    const Options options(args, {{"--out", true}});
    if (options.Positional().size() != 1)
        throw CliError("split needs exactly one FILE (see split --help)");
    const DumpFile file = ReadDumpFile(env, options.Positional()[0]);
    // The file must hold at least one dump. Trailing bytes are not an error and are reported at
    // the end.
    RequireDumps(file);
    std::vector<std::string> written;

    if (const auto out = options.Value("--out")) {
        // The files go straight into the folder named, under the names the window gives them.
        const fs::path folder = env.Resolve(*out);
        const WriteResult made = CreateFolder(folder);
        if (!made.ok)
            throw CliError(*out + ": the folder cannot be made: " + made.error);
        // Files are named after the input's stem plus a zero-padded index: dump 7 of "bank.syx"
        // becomes "bank 07.syx". Past 99 the index simply grows wider.
        const std::string base = PathText(file.path.filename().stem());
        for (size_t i = 0; i < file.DumpCount(); ++i) {
            const std::string name = base + " " + Format("%02zu", i) + ".syx";
            const fs::path target = PathInFolder(folder, name);
            // The label used for errors and the line printed are both built from --out as typed.
            WriteOutput(target, PathText(PathFromText(*out) / target.filename()), file.Dump(i));
            written.push_back(PathText(PathFromText(*out) / target.filename()));
        }
    } else {
        // As the window does: a subfolder "date base" in the working folder.
        const fs::path here =
            env.context.workingFolder.empty() ? fs::current_path() : env.context.workingFolder;
        // The current time is passed in for the subfolder's date. A non-zero code means the split
        // failed.
        const SplitResult split = SplitMultiPatchSyxFile(here, file.path, file.bytes, env.Now());
        if (split.code != 0) {
            std::string reason = split.message;
            // Carriage returns in the message become spaces, so the error prints on one line.
            std::replace(reason.begin(), reason.end(), '\r', ' ');
            throw CliError(file.label + ": split failed: " + reason);
        }
        // Printed paths are relative to the working folder: subfolder name plus file name.
        for (const fs::path &f : split.files)
            written.push_back(PathText(fs::path(split.subfolderName) / f.filename()));
    }
    for (const std::string &w : written)
        env.out << w << "\n";
    if (file.Trailing() > 0)
        env.out << file.label << ": the " << file.Trailing()
                << " bytes after the last whole dump were left out\n";
    return kExitOk;
}

// ---- join -----------------------------------------------------------------------------------

int RunJoin(const std::vector<std::string> &args, Env &env) {
    // join accepts --out and --device; without --device the first file decides the device.
    const Options options(args, {{"--out", true}, {"--device", true}});
    // --out is checked before the file list, so its absence is reported first.
    const auto out = options.Value("--out");
    if (!out)
        throw CliError("join needs --out FILE (see join --help)");
    if (options.Positional().empty())
        throw CliError("join needs at least one FILE (see join --help)");
    std::vector<uint8_t> bank;
    const DeviceInfo *device = nullptr;
    // Every file must be a single patch checked against the first file's device. One bad file
    // stops the command before anything is written.
    for (const std::string &argument : options.Positional()) {
        const DumpFile file = ReadDumpFile(env, argument);
        RequireSinglePatch(file, "join");
        if (!device)
            device = &ResolveDevice(options, file);
        CheckDump(file, 0, *device);
        // The file's bytes are appended as they are, so the bank holds the patches in argument
        // order.
        bank.insert(bank.end(), file.bytes.begin(), file.bytes.end());
    }
    // The bank is written once, after every input passed; an existing --out file is replaced.
    WriteOutput(env.Resolve(*out), *out, bank);
    // The count printed is the number of files given, one patch each.
    env.out << *out << ": " << options.Positional().size()
            << (options.Positional().size() == 1 ? " patch\n" : " patches\n");
    return kExitOk;
}

// ---- to-mid ---------------------------------------------------------------------------------

int RunToMid(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--out", true}, {"--per-patch", false}, {"--device", true}});
    const auto out = options.Value("--out");
    if (!out)
        throw CliError("to-mid needs --out FILE.mid (see to-mid --help)");
    if (options.Positional().empty())
        throw CliError("to-mid needs at least one FILE (see to-mid --help)");
    // Every dump from every file, in argument order, followed by each file's dumps in their own
    // order.
    std::vector<std::vector<uint8_t>> dumps;
    // Notes about dropped trailing bytes are gathered here and printed after the written paths.
    std::vector<std::string> notes;
    const DeviceInfo *device = nullptr;
    for (const std::string &argument : options.Positional()) {
        const DumpFile file = ReadDumpFile(env, argument);
        RequireDumps(file);
        // The first file decides the device, and every dump of every file is checked against it.
        if (!device)
            device = &ResolveDevice(options, file);
        for (size_t i = 0; i < file.DumpCount(); ++i) {
            CheckDump(file, i, *device);
            dumps.push_back(file.Dump(i));
        }
        if (file.Trailing() > 0)
            notes.push_back(file.label + ": the " + std::to_string(file.Trailing()) +
                            " bytes after the last whole dump were left out");
    }
    // Slots are addressed by a 16-bit count. Capping at 65535 keeps the casts below exact.
    if (dumps.size() > 0xFFFF)
        throw CliError("to-mid takes at most 65535 patches");
    // One slot per dump in the order given, as the window's store holds presets 0, 1, ...
    TSysExMemory store(static_cast<uint16_t>(dumps.size()));
    for (size_t i = 0; i < dumps.size(); ++i)
        store.FillSlot(static_cast<uint16_t>(i), dumps[i]);

    // The writers take a base path without ".mid". The extension is compared in lower case, so
    // "Bank.MID" becomes "Bank", while "bank.syx" is passed on unchanged.
    fs::path base = env.Resolve(*out);
    std::string ext = PathText(base.extension());
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".mid")
        base.replace_extension();
    // --per-patch writes one MIDI file per stored patch; otherwise all patches go into a single
    // file.
    const SmfWriteResult result = options.Has("--per-patch")
                                      ? WriteSmfFilePerPatch(base, store, kSmfExportTitle, DumpSize)
                                      : WriteSmfFile(base, store, kSmfExportTitle, DumpSize);
    // A result below 1 is a failure. An empty message falls back to a generic text, and carriage
    // returns are flattened to keep one line.
    if (result.result < 1) {
        std::string reason =
            result.message.empty() ? "the MIDI file could not be written" : result.message;
        std::replace(reason.begin(), reason.end(), '\r', ' ');
        throw CliError(*out + ": " + reason);
    }
    for (const fs::path &f : result.files)
        env.out << PathText(PathFromText(*out).parent_path() / f.filename()) << "\n";
    for (const std::string &note : notes)
        env.out << note << "\n";
    return kExitOk;
}

} // namespace tw::cli
