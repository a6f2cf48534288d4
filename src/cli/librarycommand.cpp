// The library command: every patch in the .syx files under a folder.

#include <set>

#include "cli/commands.h"
#include "cli/json.h"
#include "files/filewrite.h"
#include "files/library.h"

namespace tw::cli {

namespace {

// Null when no device is known by this index; the JSON output writes null for it.
const char *DeviceNameOf(int device) {
    const DeviceInfo *info = DeviceByIndex(device);
    return info ? info->name : nullptr;
}

// Writes the folder, each file with a kept row (with its device, error and patches), and every
// duplicate group, as one JSON object.
void WriteJson(Env &env, const std::string &folder, const LibraryIndex &index,
               const std::vector<LibraryPlace> &rows,
               const std::vector<std::vector<LibraryPlace>> &groups) {
    // Rows in file order, so that each file is written once with its patches.
    std::set<std::pair<size_t, size_t>> kept;
    for (const LibraryPlace &row : rows)
        kept.insert({row.file, row.patch});
    JsonWriter json;
    json.BeginObject().Key("folder").String(folder);
    json.Key("files").BeginArray();
    // The outer loop does not advance it: the inner patch loop uses up every entry of file f and
    // stops at the next file's first entry.
    for (auto it = kept.begin(); it != kept.end();) {
        const size_t f = it->first;
        const LibraryFile &file = index.files[f];
        json.BeginObject().Key("path").String(file.path);
        json.Key("device");
        if (const char *name = DeviceNameOf(file.device))
            json.String(name);
        else
            json.Null();
        json.Key("error");
        if (file.error.empty())
            json.Null();
        else
            json.String(file.error);
        json.Key("patches").BeginArray();
        for (; it != kept.end() && it->first == f; ++it) {
            // A kFileRow entry only brings its file into the list; it has no patch, so the file's
            // patches array stays empty unless other rows of that file were kept.
            if (it->second == kFileRow)
                continue;
            const LibraryPatch &patch = file.patches[it->second];
            json.BeginObject().Key("index").Number(patch.index);
            json.Key("patch").Number(patch.patchNumber);
            json.Key("name").String(patch.name);
            json.Key("sound").String(SoundDigestText(patch.sound));
            json.EndObject();
        }
        json.EndArray().EndObject();
    }
    json.EndArray();
    // Written from the groups whether or not --duplicates was given, so the JSON lists the
    // duplicates among the filtered patches either way.
    json.Key("duplicates").BeginArray();
    for (const std::vector<LibraryPlace> &group : groups) {
        json.BeginArray();
        for (const LibraryPlace &place : group) {
            const LibraryFile &file = index.files[place.file];
            json.BeginObject().Key("path").String(file.path);
            json.Key("index").Number(file.patches[place.patch].index);
            json.EndObject();
        }
        json.EndArray();
    }
    json.EndArray().EndObject();
    env.out << json.Text();
}

void WriteRow(Env &env, const LibraryIndex &index, const LibraryPlace &row) {
    const LibraryFile &file = index.files[row.file];
    // A kFileRow place prints the file's error in place of the patch columns.
    if (row.patch == kFileRow) {
        env.out << file.path << "\terror: " << file.error << "\n";
        return;
    }
    const LibraryPatch &patch = file.patches[row.patch];
    env.out << file.path << "\t" << patch.index << "\t" << patch.patchNumber << "\t"
            << DeviceNameOf(file.device) << "\t" << patch.name << "\n";
}

} // namespace

int RunLibrary(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--json", false}, {"--find", true}, {"--duplicates", false}});
    if (options.Positional().size() != 1)
        throw CliError("library needs exactly one DIR (see library --help)");
    const std::string &argument = options.Positional()[0];
    const LibraryScan scan = IndexLibrary(env.Resolve(argument));
    if (!scan.folderError.empty())
        throw CliError(argument + ": the folder cannot be read: " + scan.folderError);
    const LibraryIndex &index = scan.index;

    LibraryFilter filter;
    // With no --find, the filter text is empty.
    filter.text = options.Value("--find").value_or("");
    filter.namesOnly = true;
    const bool duplicatesOnly = options.Has("--duplicates");
    // The groups feed both the --duplicates rows and the JSON's duplicates list, so they are
    // computed in every case.
    const std::vector<std::vector<LibraryPlace>> groups = FilteredDuplicateGroups(index, filter);
    std::vector<LibraryPlace> rows;
    if (duplicatesOnly) {
        // These concatenated rows matter only to the JSON output; the text output below walks the
        // groups themselves.
        for (const std::vector<LibraryPlace> &group : groups)
            rows.insert(rows.end(), group.begin(), group.end());
    } else {
        rows = FilterLibrary(index, filter);
    }

    if (options.Has("--json")) {
        WriteJson(env, argument, index, rows, groups);
        return kExitOk;
    }
    // Without --duplicates, each row is one line, in the order FilterLibrary returned.
    if (!duplicatesOnly) {
        for (const LibraryPlace &row : rows)
            WriteRow(env, index, row);
        return kExitOk;
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        // A blank line separates consecutive groups, with none before the first or after the last.
        if (g > 0)
            env.out << "\n";
        for (const LibraryPlace &place : groups[g])
            WriteRow(env, index, place);
    }
    return kExitOk;
}

} // namespace tw::cli
