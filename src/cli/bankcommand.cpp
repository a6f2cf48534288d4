// The bank command: list, show, new, set, move, empty, delete, send and export, over the
// banks of the collection's database.

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "cli/collectionaccess.h"
#include "cli/json.h"
#include "cli/modulelink.h"
#include "collection/banksend.h"
#include "files/codepage.h"
#include "files/filewrite.h"
#include "files/history.h"
#include "files/library.h"
#include "synth/presetwriting.h"
#include "synth/sysex.h"
#include "synth/transfer.h"
#include "synth/transferprogress.h"

namespace tw::cli {

namespace fs = std::filesystem;

namespace {

// The --device option of show, new and export; its value is read through DeviceOption.
constexpr OptionDef kDevice{"--device", true};

// The subcommand's own options, and those of the subcommands that may talk to the module.
std::vector<OptionDef> WithModuleOptions(std::vector<OptionDef> own) {
    // The module link's options are appended after the subcommand's own; only new and send are
    // built with them.
    own.insert(own.end(), {{"--download", false},
                           {"--in", true},
                           {"--out-port", true},
                           {"--detect", false},
                           {"--channel", true},
                           {"--midi-api", true},
                           {"--virtual-module", false}});
    return own;
}

std::string TrimmedName(const std::string &name) {
    // Trims spaces only, not tabs. For "  Live  ", first is 2 and the last non-space is at 5, so
    // substr(2, 4) gives "Live". A name made only of spaces gives "".
    const size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : name.substr(first, name.find_last_not_of(' ') - first + 1);
}

bool IsModuleName(const std::string &name) {
    // Both sides are trimmed and case-folded, so any spacing or case of kModuleBankName names the
    // module's record, never a bank of the musician's.
    return FoldCase(TrimmedName(name)) == FoldCase(kModuleBankName);
}

// The bank a NAME argument names: the musician's bank of that name, or the module's record of
// --device (the Synth without it).
Bank NamedBank(Collection &collection, const Options &options, const std::string &name) {
    // The record belongs to a device, so --device picks which one; without it, the Synth's record
    // is taken.
    if (IsModuleName(name)) {
        const DeviceInfo *device = DeviceOption(options);
        return Checked(collection.ModuleBank(device ? device->index : DeviceSynth));
    }
    // The bank is found by name first, then loaded by the key found, with each result passed
    // through Checked.
    return Checked(collection.LoadBank(Checked(collection.FindBank(name))));
}

// A bank of the musician's, to change or send: not the module's record.
Bank OwnBank(Collection &collection, const Options &options, const std::string &name,
             const char *what) {
    // The record is refused before any lookup; what supplies the verb of the message: "change",
    // "send" or "delete".
    if (IsModuleName(name))
        throw CliError(std::string("\"") + kModuleBankName +
                       "\" is the record of what the module holds; " + what +
                       " a bank of your own (bank new NAME --from-module makes one of it)");
    return NamedBank(collection, options, name);
}

int SlotArgument(const std::string &text) {
    // Accepts 0 to kBankSlots - 1, the range that every slot index below relies on.
    return NumberArgument(text, 0, kBankSlots - 1, "a slot");
}

// "12 of 64 slots filled", "64 of 64 presets known", for the list and the summaries.
std::string FilledText(const Bank &bank) {
    // A record counts the presets it knows, and a musician's bank counts the slots it fills, both
    // out of kBankSlots.
    return std::to_string(bank.Filled()) + " of " + std::to_string(kBankSlots) +
           (bank.module ? " presets known" : " slots filled");
}

std::string BankLabel(const Bank &bank) {
    return ReadableText(bank.name) + " (" + DeviceNameOf(bank.device) + ")";
}

// The patches of the bank's slots, by key.
std::map<int64_t, CollectionPatch> PatchesOf(Collection &collection, const Bank &bank) {
    // Empty slots are left out, and all keys go into one Patches call. A key held in two slots
    // gives one map entry, since emplace keeps the first.
    std::vector<int64_t> keys;
    for (const int64_t key : bank.slots)
        if (key != kEmptySlot)
            keys.push_back(key);
    std::map<int64_t, CollectionPatch> patches;
    for (CollectionPatch &patch : Checked(collection.Patches(keys)))
        patches.emplace(patch.key, std::move(patch));
    return patches;
}

// How slot s of a bank stands against the module's record: "same", "differs", "not known";
// "" for an empty slot or the record itself.
std::string OnTheModule(const Bank &bank, const Bank &record, int slot) {
    // Both banks are indexed by the same slot, so it must lie in 0..kBankSlots-1. The checks run
    // in order: the record itself or an empty slot gives ""; a slot the record does not know gives
    // "not known"; otherwise the keys are compared. Key 17 against a held 17 is "same"; against 23
    // it "differs".
    const int64_t key = bank.slots[static_cast<size_t>(slot)];
    const int64_t held = record.slots[static_cast<size_t>(slot)];
    if (bank.module || key == kEmptySlot)
        return "";
    if (held == kEmptySlot)
        return "not known";
    return held == key ? "same" : "differs";
}

// Slot, ID, name and how it stands against the module's record, tab-separated.
std::string SlotLine(const Bank &bank, const Bank &record,
                     const std::map<int64_t, CollectionPatch> &patches, int slot) {
    // A key not among the patches, kEmptySlot included, gives "-" for the ID. The trailing tab
    // keeps four columns, as in the other lines.
    const auto patch = patches.find(bank.slots[static_cast<size_t>(slot)]);
    if (patch == patches.end())
        return std::to_string(slot) + "\t-\t" + (bank.module ? "(not known)" : "(empty)") + "\t\n";
    return std::to_string(slot) + "\t" + patch->second.Id() + "\t" +
           ReadableText(patch->second.name) + "\t" + OnTheModule(bank, record, slot) + "\n";
}

// ---- list, show ------------------------------------------------------------------------

int BankList(const std::vector<std::string> &args, Env &env) {
    // list takes no NAME; a positional argument is refused before the collection is opened.
    const Options options(args, {kCollectionOption, {"--json", false}});
    if (!options.Positional().empty())
        throw CliError("bank list takes no " + Quoted(options.Positional()[0]) +
                       " (see bank --help)");
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    const std::vector<Bank> banks = Checked(collection->Banks());
    // With --json, one object per bank with the name as stored; without it, tab-separated lines
    // with the name passed through ReadableText.
    if (options.Has("--json")) {
        JsonWriter json;
        json.BeginArray();
        for (const Bank &bank : banks) {
            json.BeginObject().Key("name").String(bank.name);
            json.Key("device").String(DeviceNameOf(bank.device));
            // Filled counts known presets for the record and filled slots for a musician's bank,
            // as in FilledText.
            json.Key("module").Bool(bank.module).Key("filled").Number(bank.Filled());
            json.Key("changed").String(bank.changed).EndObject();
        }
        json.EndArray();
        env.out << json.Text();
        return kExitOk;
    }
    for (const Bank &bank : banks)
        env.out << ReadableText(bank.name) << "\t" << DeviceNameOf(bank.device) << "\t"
                << FilledText(bank) << "\t" << bank.changed << "\n";
    return kExitOk;
}

int BankShow(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {kCollectionOption, kDevice, {"--json", false}});
    // The record compared against belongs to the named bank's own device; --device matters only
    // when NAME is the record.
    if (options.Positional().size() != 1)
        throw CliError("bank show needs exactly one NAME (see bank --help)");
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    const Bank bank = NamedBank(*collection, options, options.Positional()[0]);
    const Bank record = Checked(collection->ModuleBank(bank.device));
    const std::map<int64_t, CollectionPatch> patches = PatchesOf(*collection, bank);
    // Of the comparison, only the count of differing slots is used, in the text summary.
    const BankComparison comparison = CompareWithModule(bank, record);

    if (options.Has("--json")) {
        JsonWriter json;
        json.BeginObject().Key("name").String(bank.name);
        json.Key("device").String(DeviceNameOf(bank.device)).Key("module").Bool(bank.module);
        json.Key("changed").String(bank.changed).Key("slots").BeginArray();
        for (int slot = 0; slot < kBankSlots; ++slot) {
            json.BeginObject().Key("slot").Number(slot);
            const auto patch = patches.find(bank.slots[static_cast<size_t>(slot)]);
            // An empty or unknown slot has a null ID and no name. A filled slot of a musician's
            // bank also says how it stands against the module.
            if (patch == patches.end()) {
                json.Key("id").Null();
            } else {
                json.Key("id").String(patch->second.Id()).Key("name").String(patch->second.name);
                if (!bank.module)
                    json.Key("module").String(OnTheModule(bank, record, slot));
            }
            json.EndObject();
        }
        json.EndArray().EndObject();
        env.out << json.Text();
        return kExitOk;
    }
    env.out << BankLabel(bank) << ": " << FilledText(bank);
    // A record with id 0 has never been stored. For a musician's bank, the summary then says the
    // module's presets are not known instead of counting what to send.
    if (bank.module)
        env.out << (bank.id == 0 ? ", never downloaded or written" : ", as of " + bank.changed);
    else if (record.id == 0)
        env.out << "; the module's presets are not known yet";
    else
        env.out << "; " << comparison.differing.size() << " to send to the module (its presets as "
                << "of " << record.changed << ")";
    env.out << "\n";
    for (int slot = 0; slot < kBankSlots; ++slot)
        env.out << SlotLine(bank, record, patches, slot);
    return kExitOk;
}

// ---- The module's presets --------------------------------------------------------------

// Downloads the module's 64 RAM presets over the link into its record, as fetch --all does;
// a CliError when nothing came. Says on the output what came; `missing` gets the line that
// names what did not.
void DownloadModule(ModuleLink &link, Collection &collection, const DeviceInfo &device, Env &env,
                    std::string &missing) {
    // Fetch(-1) asks for the whole set. A result with nothing received is an error, and nothing is
    // recorded.
    const FetchResult fetched = link.Fetch(-1);
    if (fetched.received == 0)
        throw CliError("no patch dump came from the module within " +
                       std::to_string(kDownloadAllTimeoutMs) +
                       " ms (check the ports, the MIDI channel and the device); its presets "
                       "are not known");
    std::vector<std::vector<uint8_t>> presets;
    // All kRamPatchCount slots of the store go to the record, whether or not each one was
    // received.
    for (uint16_t p = 0; p < kRamPatchCount; ++p)
        presets.push_back(fetched.store.Slot(p));
    Check(collection.RecordModuleDownload(device.index, presets, env.Now()));
    env.out << "downloaded the module's presets: " << DownloadMissingText(fetched.store) << "\n";
    // missing stays empty when every preset came, so the caller reports an incomplete result only
    // after a partial download.
    if (fetched.received < kRamPatchCount)
        missing = DownloadMissingText(fetched.store);
}

// Whether the options ask to talk to the module.
bool NamesModulePorts(const Options &options) {
    // --channel is not among these options: a channel alone does not call for the link.
    for (const char *name :
         {"--download", "--detect", "--in", "--out-port", "--midi-api", "--virtual-module"})
        if (options.Has(name))
            return true;
    return false;
}

// ---- new -------------------------------------------------------------------------------

int BankNew(const std::vector<std::string> &args, Env &env) {
    // For new, the NAME, the single source and the options tied to a source are all checked before
    // the collection is opened.
    const Options options(args, WithModuleOptions({kCollectionOption,
                                                   kDevice,
                                                   {"--from-module", false},
                                                   {"--from-file", true},
                                                   {"--from-bank", true},
                                                   {"--from-filter", true},
                                                   {"--random", false},
                                                   {"--seed", true}}));
    if (options.Positional().size() != 1)
        throw CliError("bank new needs exactly one NAME (see bank --help)");
    const std::string name = options.Positional()[0];
    std::string nameError;
    // Only the error of the normalisation is used here; the name is passed on as given.
    Collection::NormalisedBankName(name, nameError);
    if (!nameError.empty())
        throw CliError(nameError);
    int sources = 0;
    for (const char *source : {"--from-module", "--from-file", "--from-bank", "--from-filter"})
        sources += options.Has(source) ? 1 : 0;
    if (sources > 1)
        throw CliError("bank new takes one of --from-module, --from-file, --from-bank and "
                       "--from-filter");
    // --random and --seed need --from-filter, and --seed needs --random, so a seed is never given
    // without a draw to use it.
    if ((options.Has("--random") || options.Has("--seed")) && !options.Has("--from-filter"))
        throw CliError("--random and --seed go with --from-filter");
    if (options.Has("--seed") && !options.Has("--random"))
        throw CliError("--seed goes with --random");
    if (NamesModulePorts(options) && !options.Has("--from-module"))
        throw CliError("the MIDI options go with --from-module");
    // There is no seed without --random. With it, the seed is the one given by --seed or one drawn
    // from random_device; the message below prints it, so the same draw can be asked for again.
    const std::optional<uint32_t> seed =
        !options.Has("--random")  ? std::nullopt
        : options.Value("--seed") ? std::optional(SeedArgument(*options.Value("--seed")))
                                  : std::optional(static_cast<uint32_t>(std::random_device{}()));
    const DeviceInfo *chosen = DeviceOption(options);
    // Without --device, the device is the Synth, though --from-file passes -1 in that case
    // instead.
    const DeviceInfo &device = chosen ? *chosen : *DeviceByIndex(DeviceSynth);

    const std::unique_ptr<Collection> collection = OpenCollection(options, env, true);
    // Before anything is downloaded or stored for it.
    if (collection->FindBank(name).ok())
        throw CliError("there is a bank named " + Quoted(TrimmedName(name)) + " already");
    std::string from;
    std::string missing;
    int64_t id = 0;
    // Exactly one branch runs, since at most one source was allowed; with no source, an empty bank
    // is made.
    if (const auto file = options.Value("--from-file")) {
        // The file's dumps decide the device, unless --device is given.
        std::error_code ec;
        // The error_code form of exists reports a path it cannot check as not existing, instead of
        // throwing.
        if (!fs::exists(env.Resolve(*file), ec))
            throw CliError(*file + ": no such file");
        id = Checked(
            collection->CreateBankFromFile(name, env.Resolve(*file), chosen ? chosen->index : -1));
        from = "from " + *file;
    } else if (const auto source = options.Value("--from-bank")) {
        const Bank other = NamedBank(*collection, options, *source);
        // --device, when given, must match the copied bank's device; the copy takes that bank's
        // device and its slots.
        if (chosen && chosen->index != other.device)
            throw CliError("bank " + Quoted(*source) + " is for the " + DeviceNameOf(other.device) +
                           ", not the " + chosen->name);
        id = Checked(collection->CreateBank(name, other.device, other.slots));
        from = "a copy of " + BankLabel(other);
    } else if (options.Has("--from-module")) {
        Bank record = Checked(collection->ModuleBank(device.index));
        // The record as it stands is what the module held at its last download or write; a
        // download is made where the options name the module's ports, or ask for one, and
        // where the record does not know every preset.
        if (NamesModulePorts(options) || record.Filled() < kBankSlots) {
            ModuleLink link(options, env, device, ChannelOption(options), true);
            DownloadModule(link, *collection, device, env, missing);
            // The record is read again after the download, so the new bank copies the slots just
            // recorded.
            record = Checked(collection->ModuleBank(device.index));
            from = "from the module's presets as downloaded now";
        } else {
            from = "from the module's presets as of " + record.changed;
        }
        // The new bank takes the record's slot keys as they stand, so it shares patches with the
        // record.
        id = Checked(collection->CreateBank(name, device.index, record.slots));
    } else if (const auto text = options.Value("--from-filter")) {
        CollectionFilter filter;
        filter.text = *text;
        id = Checked(collection->CreateBank(
            name, device.index, Checked(collection->SlotsFromFilter(filter, device.index, seed))));
        // The message names the seed, or says the first patches in name order were taken when
        // there was no draw.
        from = "from the patches of the " + std::string(device.name) + " that hold " +
               Quoted(*text) +
               (seed ? ", drawn at random (seed " + std::to_string(*seed) + "; --seed " +
                           std::to_string(*seed) + " draws them again)"
                     : ", the first in name order");
    } else {
        id = Checked(collection->CreateBank(name, device.index));
        from = "empty";
    }
    const Bank bank = Checked(collection->LoadBank(id));
    env.out << BankLabel(bank) << ": " << FilledText(bank) << ", " << from << "\n";
    // The bank is made even so, and the different exit code tells a partial download apart from
    // full success.
    if (!missing.empty()) {
        env.err << "tonewright-cli: " << missing << "; those slots are empty\n";
        return kExitIncomplete;
    }
    return kExitOk;
}

// ---- set, move, empty, delete ----------------------------------------------------------

// The slots' lines of a bank as it is now, as show writes them.
void WriteSlotLines(Env &env, Collection &collection, int64_t id,
                    std::initializer_list<int> slots) {
    // The bank is loaded again after the change, together with its device's record, so each line
    // shows the slot as it is now stored.
    const Bank bank = Checked(collection.LoadBank(id));
    const Bank record = Checked(collection.ModuleBank(bank.device));
    const std::map<int64_t, CollectionPatch> patches = PatchesOf(collection, bank);
    for (const int slot : slots)
        env.out << SlotLine(bank, record, patches, slot);
}

int BankSet(const std::vector<std::string> &args, Env &env) {
    // The slot is parsed before the collection is opened, so a bad slot fails first.
    const Options options(args, {kCollectionOption});
    if (options.Positional().size() != 3)
        throw CliError("bank set needs NAME SLOT ID (see bank --help)");
    const int slot = SlotArgument(options.Positional()[1]);
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    const Bank bank = OwnBank(*collection, options, options.Positional()[0], "change");
    // The third argument is a patch ID; KeyOfId turns it into the key that the slot holds.
    Check(collection->SetBankSlot(bank.id, slot,
                                  Checked(collection->KeyOfId(options.Positional()[2]))));
    WriteSlotLines(env, *collection, bank.id, {slot});
    return kExitOk;
}

int BankMove(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {kCollectionOption});
    if (options.Positional().size() != 3)
        throw CliError("bank move needs NAME FROM TO (see bank --help)");
    // Both slots are checked first. Afterwards, the line of the target slot is written before the
    // source's.
    const int from = SlotArgument(options.Positional()[1]);
    const int to = SlotArgument(options.Positional()[2]);
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    const Bank bank = OwnBank(*collection, options, options.Positional()[0], "change");
    Check(collection->MoveBankSlot(bank.id, from, to));
    WriteSlotLines(env, *collection, bank.id, {to, from});
    return kExitOk;
}

int BankEmpty(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {kCollectionOption});
    if (options.Positional().size() < 2)
        throw CliError("bank empty needs NAME and at least one SLOT (see bank --help)");
    // Every slot is parsed before the bank is loaded. A slot named twice just sets kEmptySlot
    // twice.
    std::vector<int> slots;
    for (size_t i = 1; i < options.Positional().size(); ++i)
        slots.push_back(SlotArgument(options.Positional()[i]));
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    Bank bank = OwnBank(*collection, options, options.Positional()[0], "change");
    for (const int slot : slots)
        bank.slots[static_cast<size_t>(slot)] = kEmptySlot;
    // All slots go back in one SetBankSlots call, not one call per slot.
    Check(collection->SetBankSlots(bank.id, bank.slots));
    env.out << BankLabel(bank) << ": " << FilledText(bank) << "\n";
    return kExitOk;
}

int BankDelete(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {kCollectionOption});
    if (options.Positional().size() != 1)
        throw CliError("bank delete needs exactly one NAME (see bank --help)");
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    // Deleting needs a musician's bank; the record cannot be deleted.
    const Bank bank = OwnBank(*collection, options, options.Positional()[0], "delete");
    Check(collection->DeleteBank(bank.id));
    env.out << BankLabel(bank) << ": deleted (its patches stay in the collection)\n";
    return kExitOk;
}

// ---- export ----------------------------------------------------------------------------

int BankExport(const std::vector<std::string> &args, Env &env) {
    // Unlike set, move, empty, delete and send, export accepts the module's record, through
    // NamedBank.
    const Options options(args, {kCollectionOption, kDevice, {"--out", true}});
    if (options.Positional().size() != 1 || !options.Has("--out"))
        throw CliError("bank export needs NAME and --out FILE (see bank --help)");
    const std::string out = *options.Value("--out");
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    const Bank bank = NamedBank(*collection, options, options.Positional()[0]);
    // BankFileBytes fills empty with the numbers of the empty slots, which the summary lists as
    // left out.
    std::vector<uint8_t> empty;
    const std::vector<uint8_t> bytes = Checked(collection->BankFileBytes(bank, empty));
    // A bank with no patches writes no file at all.
    if (bytes.empty())
        throw CliError(BankLabel(bank) + " is empty; nothing was written");
    const fs::path file = env.Resolve(out);
    if (const WriteResult written = ReplaceFileWithBytes(file, bytes); !written.ok)
        throw CliError(out + ": cannot be written: " + written.error);
    env.out << out << ": " << bank.Filled() << (bank.Filled() == 1 ? " patch" : " patches")
            << " of " << BankLabel(bank) << " in slot order";
    if (!empty.empty())
        env.out << "; empty, and left out: " << (empty.size() == 1 ? "slot " : "slots ")
                << PatchRangesText(empty);
    env.out << "\n";
    return kExitOk;
}

// ---- send ------------------------------------------------------------------------------

int BankSend(const std::vector<std::string> &args, Env &env) {
    // send takes a musician's bank only and writes it preset by preset, with read-back unless
    // --no-verify is given.
    const Options options(
        args, WithModuleOptions({kCollectionOption, {"--no-verify", false}, {"--backup", true}}));
    if (options.Positional().size() != 1)
        throw CliError("bank send needs exactly one NAME (see bank --help)");
    const bool verify = !options.Has("--no-verify");
    const auto backupOption = options.Value("--backup");
    const uint8_t channel = ChannelOption(options);
    fs::path backupFolder;
    // The backup folder is made before the collection is opened, so a folder that cannot be made
    // stops the command before anything is sent.
    if (backupOption) {
        backupFolder = env.Resolve(*backupOption);
        if (const WriteResult made = CreateFolder(backupFolder); !made.ok)
            throw CliError(*backupOption + ": the folder cannot be made: " + made.error);
    }
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    const Bank bank = OwnBank(*collection, options, options.Positional()[0], "send");
    const DeviceInfo &device = *DeviceByIndex(bank.device);
    // True when each preset must be fetched before its write, either to verify it or to back it
    // up; it is handed to both the link and WritePreset.
    const bool fetchBefore = verify || backupOption.has_value();
    Bank record = Checked(collection->ModuleBank(bank.device));
    // Where the record of the module's presets is not made yet, a download makes it; one that
    // does not know every preset is taken as it is, since each preset written is fetched first.
    // A virtual module is made by this command, so no record is of it.
    const bool download =
        options.Has("--download") || options.Has("--virtual-module") || record.id == 0;

    ModuleLink link(options, env, device, channel, fetchBefore || download);
    if (download) {
        // What did not come is not reported here; the send goes on with the record as downloaded.
        std::string missing;
        DownloadModule(link, *collection, device, env, missing);
        record = Checked(collection->ModuleBank(bank.device));
    } else {
        env.out << "the module's presets as of " << record.changed << ": " << FilledText(record)
                << "\n";
    }
    BankSendOptions sendOptions;
    sendOptions.channel = channel;
    sendOptions.verify = verify;
    // The send object steps through the bank against the record; Done, Preset and Dump tell the
    // loop what to write next.
    TBankSend send(*collection, bank, record, sendOptions);
    // One preset per turn: the progress line first, then the write, then the outcome.
    while (!send.Done()) {
        if (env.context.showProgress)
            env.err << "\r" << send.ProgressText() << "    " << std::flush;
        const int preset = send.Preset();
        // ": "Warm Pad"" after the preset's line; nothing for a patch without a name.
        const std::string patchName = ReadableText(PatchNameOf(send.Dump()));
        const std::string name = patchName.empty() ? "" : ": " + Quoted(patchName);
        const std::string label = "preset " + std::to_string(preset);
        PresetWrite write;
        // A CliError from the write, or from the backup inside the callback, marks the send as
        // failed and ends the loop, so no later preset is written.
        try {
            write = WritePreset(
                link, preset, send.Dump(), fetchBefore, verify,
                [&](const std::optional<std::vector<uint8_t>> &held) {
                    // held is what the module holds in the preset now, when it was fetched.
                    // ReadyToWrite may refuse the write, and a backup is kept only when something
                    // was held.
                    if (!send.ReadyToWrite(held))
                        return false;
                    if (backupOption && held) {
                        const BackupResult kept =
                            WriteBackup(backupFolder, env.Now(), preset, *held);
                        if (!kept.ok)
                            throw CliError(kept.message + "; nothing was sent");
                        env.out << "preset " << preset << " was backed up as "
                                << PathText(PathFromText(*backupOption) / kept.file.filename())
                                << "\n";
                    }
                    return true;
                },
                label);
        } catch (const CliError &e) {
            send.SendFailed(e.what());
            break;
        }
        // With no answer, the send object is told and the loop goes on.
        if (!write.answeredBefore) {
            send.NoAnswer();
            continue;
        }
        // Not sent, with no error set on the send, means the module already held this patch.
        if (!write.sent) {
            if (send.Error().empty())
                env.out << "Preset " << preset << " holds its patch already" << name << "\n";
            continue;
        }
        if (!verify)
            std::this_thread::sleep_for(std::chrono::milliseconds(AfterDumpSentMs(DumpSize)));
        send.Written(write.readBack, write.answer);
        // A read-back that failed to verify prints nothing here.
        if (!write.readBack)
            env.out << "Preset " << preset << " written" << name << "\n";
        else if (write.readBack->Verified())
            env.out << ReadBackText(*write.readBack) << name << "\n";
    }
    // Forty spaces between two carriage returns blank the progress line.
    if (env.context.showProgress)
        env.err << "\r" << std::string(40, ' ') << "\r" << std::flush;
    env.out << send.EndText() << "\n";
    for (const std::string &problem : send.Problems())
        env.err << "tonewright-cli: " << problem << "\n";
    // An error on the send gives kExitError; otherwise kExitNotVerified when the send did not
    // succeed.
    if (!send.Error().empty())
        return kExitError;
    return send.Succeeded() ? kExitOk : kExitNotVerified;
}

} // namespace

int RunBank(const std::vector<std::string> &args, Env &env) {
    // The first argument picks the subcommand, which gets the remaining arguments; an unknown name
    // is an error that quotes it.
    if (args.empty())
        throw CliError("bank needs a subcommand: list, show, new, set, move, empty, delete, send "
                       "or export (see bank --help)");
    using Subcommand = int (*)(const std::vector<std::string> &, Env &);
    static const std::pair<const char *, Subcommand> kSubcommands[] = {
        {"list", BankList},     {"show", BankShow}, {"new", BankNew},
        {"set", BankSet},       {"move", BankMove}, {"empty", BankEmpty},
        {"delete", BankDelete}, {"send", BankSend}, {"export", BankExport}};
    const std::string &sub = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    for (const auto &[name, run] : kSubcommands)
        if (sub == name)
            return run(rest, env);
    throw CliError("bank has no subcommand " + Quoted(sub) + " (see bank --help)");
}

} // namespace tw::cli
