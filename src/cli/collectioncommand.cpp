// The collection command: import, list, tag, untag, favourite, export and similar, over the
// collection's database.

#include <algorithm>
#include <cstdio>
#include <set>

#include "cli/collectionaccess.h"
#include "cli/json.h"
#include "collection/collection.h"
#include "collection/exportfile.h"
#include "collection/kinds.h"
#include "files/codepage.h"
#include "files/filewrite.h"
#include "files/syxfiles.h"

namespace tw::cli {

namespace fs = std::filesystem;

// Takes --collection relative to the working folder when given, and DefaultCollectionPath
// otherwise. The clock handed to the collection refers to env, so dates come from Env::Now (the
// context's clock when set), and env has to outlive any use of that clock.
std::unique_ptr<Collection> OpenCollection(const Options &options, Env &env, bool create) {
    const auto chosen = options.Value("--collection");
    const fs::path file = chosen ? env.Resolve(*chosen) : DefaultCollectionPath();
    CollectionOpenOptions open;
    open.create = create;
    open.clock = [&env] { return env.Now(); };
    CollectionOpen result = Collection::Open(file, open);
    // A null collection means the open failed or was refused; its error text becomes the one
    // status-2 line.
    if (!result.collection)
        throw CliError(result.error);
    return std::move(result.collection);
}

// Turns a failed Status into a CliError so the command ends with status 2, in the same way Checked
// does for results that carry a value.
void Check(const Status &status) {
    if (!status.ok())
        throw CliError(status.error);
}

// An index DeviceByIndex does not know prints as "?", so listings never stream a null pointer.
const char *DeviceNameOf(int device) {
    const DeviceInfo *info = DeviceByIndex(device);
    return info ? info->name : "?";
}

namespace {

// Puts the separator only between parts: {"a","b"} with "," gives "a,b", and an empty vector gives
// "".
std::string Joined(const std::vector<std::string> &parts, const char *between) {
    std::string text;
    for (const std::string &part : parts)
        text += (text.empty() ? "" : between) + part;
    return text;
}

// ID, device, name, kinds and tags, marks: the fields of a listed patch, tab-separated.
void WritePatchLine(Env &env, const CollectionPatch &patch) {
    // Kinds come first, then the user's tags, in one comma-joined column, so a line always has
    // five tab-separated fields even when tags and marks are empty.
    std::vector<std::string> tags = patch.kinds;
    tags.insert(tags.end(), patch.tags.begin(), patch.tags.end());
    std::vector<std::string> marks;
    if (patch.favourite)
        marks.push_back("favourite");
    if (patch.hidden)
        marks.push_back("hidden");
    if (patch.reviewed)
        marks.push_back("reviewed");
    // The name goes through ReadableText for the terminal, while the JSON form writes it as
    // stored.
    env.out << patch.Id() << "\t" << DeviceNameOf(patch.device) << "\t" << ReadableText(patch.name)
            << "\t" << Joined(tags, ",") << "\t" << Joined(marks, ",") << "\n";
}

void WriteStrings(JsonWriter &json, const char *key, const std::vector<std::string> &texts) {
    json.Key(key).BeginArray();
    for (const std::string &text : texts)
        json.String(text);
    json.EndArray();
}

void WritePatchJson(JsonWriter &json, const CollectionPatch &patch) {
    // One object per patch; unlike the tab line, kinds and tags stay separate arrays and the
    // aliases, comment and sources are included.
    json.BeginObject().Key("id").String(patch.Id());
    json.Key("fingerprint").String(patch.fingerprint);
    json.Key("device").String(DeviceNameOf(patch.device));
    json.Key("name").String(patch.name);
    WriteStrings(json, "aliases", patch.aliases);
    WriteStrings(json, "kinds", patch.kinds);
    WriteStrings(json, "tags", patch.tags);
    json.Key("favourite").Bool(patch.favourite);
    json.Key("hidden").Bool(patch.hidden);
    json.Key("reviewed").Bool(patch.reviewed);
    json.Key("comment").String(patch.comment);
    json.Key("added").String(patch.added);
    json.Key("sources").BeginArray();
    for (const PatchSource &source : patch.sources) {
        json.BeginObject();
        // For a module source, place is the preset number and a date is added; for a file source,
        // place is the patch's index in that file.
        if (source.FromModule()) {
            json.Key("module").Bool(true).Key("preset").Number(source.place);
            json.Key("date").String(source.date);
        } else {
            json.Key("file").String(source.file).Key("index").Number(source.place);
        }
        json.EndObject();
    }
    json.EndArray().EndObject();
}

// Asks for a single key; an empty answer means the key was not found at read time, reported as an
// error instead of calling front() on an empty vector.
CollectionPatch PatchOf(Collection &collection, int64_t key) {
    std::vector<CollectionPatch> patches = Checked(collection.Patches({key}));
    if (patches.empty())
        throw CliError("the patch is no longer in the collection");
    return patches.front();
}

// ---- The subcommands -------------------------------------------------------------------

int RunImport(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {kCollectionOption});
    if (options.Positional().empty())
        throw CliError("collection import needs at least one PATH (see collection --help)");
    std::vector<fs::path> paths;
    for (const std::string &argument : options.Positional())
        paths.push_back(env.Resolve(argument));
    // Import passes create as true, so a missing collection file is made here; the other
    // subcommands pass false.
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, true);

    ImportOptions import;
    // Progress is only shown with showProgress. A line is written when done is a multiple of 100
    // and at the last file, each one starting with a carriage return so it overwrites the previous
    // one; the newline comes only once done equals found. With 250 files found it shows 100, 200
    // and 250.
    if (env.context.showProgress)
        import.progress = [&env](size_t done, size_t found) {
            if (done % 100 == 0 || done == found) env.err
            << "\rimporting: " << done << " of " << found << " files" << (done == found ? "\n" : "")
            << std::flush;
};
const ImportReport report = collection->Import(paths, import);
// Problems with single files are listed on the output stream before the summary and do not change
// the exit status by themselves.
for (const ImportProblem &problem : report.problems)
    env.out << ReadableText(problem.path) << "\terror: " << problem.reason << "\n";
env.out << report.filesStored << (report.filesStored == 1 ? " file" : " files") << " stored, "
        << report.filesUnchanged << " unchanged since the last import, " << report.problems.size()
        << " with problems; " << report.patchesRead
        << (report.patchesRead == 1 ? " patch" : " patches") << ", " << report.patchesAdded
        << " of them new to the collection\n";
// A report error means the import stopped. The status is 3 when some files were already stored and
// 2 when none were.
if (!report.error.empty()) {
    env.err << "tonewright-cli: " << report.error << "\n";
    return report.filesStored > 0 ? kExitIncomplete : kExitError;
}
return kExitOk;
} // namespace

int RunList(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {kCollectionOption,
                                 {"--find", true},
                                 {"--kind", true},
                                 {"--device", true},
                                 {"--favourite", false},
                                 {"--hidden", false},
                                 {"--json", false}});
    if (!options.Positional().empty())
        throw CliError("collection list takes no " + Quoted(options.Positional()[0]) +
                       " (see collection --help)");
    CollectionFilter filter;
    filter.text = options.Value("--find").value_or("");
    filter.kind = options.Value("--kind").value_or("");
    // An unknown kind is refused before the collection is opened, and the message lists every
    // entry of kKinds.
    if (!filter.kind.empty() && !IsKind(filter.kind)) {
        std::vector<std::string> kinds(kKinds.begin(), kKinds.end());
        throw CliError("no such kind " + Quoted(filter.kind) + " (" + Joined(kinds, ", ") + ")");
    }
    if (const DeviceInfo *device = DeviceOption(options))
        filter.device = device->index;
    filter.favouriteOnly = options.Has("--favourite");
    // Hidden patches are left out unless --hidden is given, which lists all of them.
    filter.hidden = options.Has("--hidden") ? HiddenFilter::All : HiddenFilter::Shown;

    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    // Find picks the keys that match the filter, and Patches reads their records; a fault in
    // either ends the command through Checked.
    const std::vector<CollectionPatch> patches =
        Checked(collection->Patches(Checked(collection->Find(filter))));
    // With --json, one JSON array of WritePatchJson objects replaces the tab-separated lines.
    if (options.Has("--json")) {
        JsonWriter json;
        json.BeginArray();
        for (const CollectionPatch &patch : patches)
            WritePatchJson(json, patch);
        json.EndArray();
        env.out << json.Text();
        return kExitOk;
    }
    for (const CollectionPatch &patch : patches)
        WritePatchLine(env, patch);
    return kExitOk;
}

// Serves both tag (add true) and untag (add false); the first positional argument is the ID and
// the rest are tags.
int RunTag(const std::vector<std::string> &args, Env &env, bool add) {
    const Options options(args, {kCollectionOption});
    const std::vector<std::string> &positional = options.Positional();
    const char *name = add ? "tag" : "untag";
    if (positional.size() < 2)
        throw CliError(std::string("collection ") + name +
                       " needs an ID and at least one TAG (see collection --help)");
    // Every tag is checked with NormalisedTag before the collection is opened, so a bad tag in any
    // position changes nothing. The normalised text itself is dropped here, and the tag is passed
    // to AddTag or RemoveTag as the user typed it.
    for (size_t i = 1; i < positional.size(); ++i) {
        std::string error;
        Collection::NormalisedTag(positional[i], error);
        if (!error.empty())
            throw CliError(error);
    }
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    const int64_t key = Checked(collection->KeyOfId(positional[0]));
    // Tags are applied one at a time in order. If a later one fails, Check throws, and the earlier
    // ones already applied are not undone here.
    for (size_t i = 1; i < positional.size(); ++i)
        Check(add ? collection->AddTag({key}, positional[i])
                  : collection->RemoveTag({key}, positional[i]));
    // Prints the patch's line again so the user sees its tags after the change.
    WritePatchLine(env, PatchOf(*collection, key));
    return kExitOk;
}

int RunFavourite(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {kCollectionOption, {"--off", false}});
    if (options.Positional().size() != 1)
        throw CliError("collection favourite needs exactly one ID (see collection --help)");
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    const int64_t key = Checked(collection->KeyOfId(options.Positional()[0]));
    // --off clears the mark and its absence sets it; giving the same state twice just sets that
    // value again.
    Check(collection->SetFavourite({key}, !options.Has("--off")));
    WritePatchLine(env, PatchOf(*collection, key));
    return kExitOk;
}

int RunExport(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {kCollectionOption, {"--out", true}});
    if (options.Positional().empty() || !options.Has("--out"))
        throw CliError("collection export needs at least one ID and --out DIR (see collection "
                       "--help)");
    const fs::path folder = env.Resolve(*options.Value("--out"));
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);

    // Every ID is found and every dump read before anything is written.
    std::vector<int64_t> keys;
    // IDs that repeat, or different IDs that lead to the same key, are exported once, in order of
    // first appearance: "a b a" gives two keys.
    for (const std::string &id : options.Positional()) {
        const int64_t key = Checked(collection->KeyOfId(id));
        if (std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    }
    // Every record and dump is held in memory first, so a bad ID or an unreadable dump stops the
    // command before the folder is made.
    std::vector<std::pair<CollectionPatch, std::vector<uint8_t>>> exports;
    for (const int64_t key : keys)
        exports.emplace_back(PatchOf(*collection, key), Checked(collection->Dump(key)));

    if (const WriteResult made = CreateFolder(folder); !made.ok)
        throw CliError(PathText(folder) + ": the folder cannot be made: " + made.error);
    // taken holds the paths written so far in this run and is passed to ExportPath so later
    // patches get distinct names. A write failure part way leaves the files already written in
    // place.
    std::set<std::string> taken;
    for (const auto &[patch, dump] : exports) {
        const fs::path path = ExportPath(folder, patch, dump, taken);
        if (const WriteResult written = ReplaceFileWithBytes(path, dump); !written.ok)
            throw CliError(PathText(path) + ": cannot be written: " + written.error);
        taken.insert(PathText(path));
        env.out << ReadableText(PathText(path)) << "\n";
    }
    return kExitOk;
}

int RunSimilar(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {kCollectionOption, {"--count", true}, {"--json", false}});
    if (options.Positional().size() != 1)
        throw CliError("collection similar needs exactly one ID (see collection --help)");
    // The default is 20 neighbours; --count accepts 1 to 10000.
    const int count = options.Has("--count")
                          ? NumberArgument(*options.Value("--count"), 1, 10000, "--count")
                          : 20;
    const std::unique_ptr<Collection> collection = OpenCollection(options, env, false);
    const int64_t key = Checked(collection->KeyOfId(options.Positional()[0]));
    const std::vector<SimilarPatch> similar =
        Checked(collection->Similar(key, static_cast<size_t>(count)));
    // The keys keep the order Similar returned, and Patches then reads their records.
    std::vector<int64_t> keys;
    for (const SimilarPatch &s : similar)
        keys.push_back(s.key);
    const std::vector<CollectionPatch> patches = Checked(collection->Patches(keys));
    // Four decimals: a distance of 0.5 prints as "0.5000".
    const auto distanceText = [](double distance) {
        char text[16];
        std::snprintf(text, sizeof text, "%.4f", distance);
        return std::string(text);
    };
    if (options.Has("--json")) {
        JsonWriter json;
        json.BeginArray();
        // Pairs patches[i] with similar[i] by position; the loop stops at the shorter of the two
        // vectors, so any extra entries in either are dropped.
        for (size_t i = 0; i < patches.size() && i < similar.size(); ++i) {
            json.BeginObject().Key("id").String(patches[i].Id());
            json.Key("device").String(DeviceNameOf(patches[i].device));
            json.Key("name").String(patches[i].name);
            json.Key("distance").Fixed(similar[i].distance, 4);
            json.EndObject();
        }
        json.EndArray();
        env.out << json.Text();
        return kExitOk;
    }
    for (size_t i = 0; i < patches.size() && i < similar.size(); ++i)
        env.out << patches[i].Id() << "\t" << DeviceNameOf(patches[i].device) << "\t"
                << ReadableText(patches[i].name) << "\t" << distanceText(similar[i].distance)
                << "\n";
    return kExitOk;
}

} // namespace tw::cli

// The first argument picks the subcommand and the remaining arguments are passed on; tag and untag
// share RunTag.
int RunCollection(const std::vector<std::string> &args, Env &env) {
    if (args.empty())
        throw CliError("collection needs a subcommand: import, list, tag, untag, favourite, "
                       "export or similar (see collection --help)");
    const std::string &sub = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (sub == "import")
        return RunImport(rest, env);
    if (sub == "list")
        return RunList(rest, env);
    if (sub == "tag")
        return RunTag(rest, env, true);
    if (sub == "untag")
        return RunTag(rest, env, false);
    if (sub == "favourite")
        return RunFavourite(rest, env);
    if (sub == "export")
        return RunExport(rest, env);
    if (sub == "similar")
        return RunSimilar(rest, env);
    // Any other word is a usage error that names it.
    throw CliError("collection has no subcommand " + Quoted(sub) + " (see collection --help)");
}

} // namespace tw::cli
