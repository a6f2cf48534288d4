// Filling the collection: files and folders, and the module's RAM patches.

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <set>

#include "collection/collection.h"
#include "collection/kinds.h"
#include "collection/similarity.h"
#include "collection/statements.h"
#include "files/filewrite.h"
#include "files/library.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// The bytes the fingerprint is taken over (SoundFingerprint): what two dumps of one sound
// share.
bool SameSound(const uint8_t *a, const std::vector<uint8_t> &b) {
    // Compares bytes 4 and 5, and the span from just after PatchNumberOffset up to NameAreaOffset.
    // Everything else, such as the byte at PatchNumberOffset and the name area, is left out.
    // StoreDump calls this only after checking that the stored blob a is DumpSize bytes.
    return std::equal(a + 4, a + 6, b.begin() + 4) &&
           std::equal(a + PatchNumberOffset + 1, a + NameAreaOffset,
                      b.begin() + PatchNumberOffset + 1);
}

// The text form of the fingerprint is what a patch is looked up by and stored under, so equal
// sounds land on one row.
std::string FingerprintText(const std::vector<uint8_t> &dump) {
    return SoundDigestText(SoundFingerprint(dump));
}

// A size of -1 marks a stamp that could not be taken. ImportFile then neither skips the file as
// unchanged nor records a stamp for it.
struct FileStamp {
    int64_t size = -1;
    int64_t modified = 0;
};

FileStamp StampOf(const fs::path &file) {
    FileStamp stamp;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        return stamp;
    const fs::file_time_type time = fs::last_write_time(file, ec);
    if (ec)
        return stamp;
    stamp.size = static_cast<int64_t>(size);
    // The raw tick count of the file clock is only compared for equality with a stored one, so its
    // unit and epoch do not matter.
    stamp.modified = static_cast<int64_t>(time.time_since_epoch().count());
    return stamp;
}

} // namespace

// Stores one dump under its sound fingerprint and returns the patch's row key, or 0 with problem
// set when it is refused. A new fingerprint inserts the patch, dump, sound parameters and guessed
// kind tags. A known one keeps its single row and may rename it or gain aliases. Both callers run
// this inside an open transaction, so the several writes land together.
int64_t Collection::StoreDump(const std::vector<uint8_t> &dump, int device, const ListedName &name,
                              const PatchSource &source, const std::string &now, bool &added,
                              std::string &problem) {
    Statements &s = *statements_;
    const std::string fingerprint = FingerprintText(dump);
    int64_t key = 0;
    std::string keptName;
    auto keptOrigin = NameOrigin::Default;
    {
        StatementUse find(s.patchOfFingerprint);
        find->bind(1, fingerprint);
        // added is true when no patch has this fingerprint yet. Otherwise columns 0 to 2 give the
        // existing key, name and name origin.
        added = !find->executeStep();
        if (!added) {
            key = find->getColumn(0).getInt64();
            keptName = find->getColumn(1).getString();
            keptOrigin = static_cast<NameOrigin>(find->getColumn(2).getInt());
        }
    }

    if (added) {
        const std::vector<std::string> kinds = KindsFromName(name.text);
        {
            StatementUse insert(s.insertPatch);
            insert->bind(1, fingerprint);
            insert->bind(2, device);
            insert->bind(3, name.text);
            insert->bind(4, static_cast<int>(name.origin));
            insert->bind(5, now);
            insert->bind(6, SearchText(name.text, {}, "", kinds));
            insert->exec();
        }
        // The key must be read right after insertPatch, before any other insert moves the last
        // rowid. The dump, sound and tag rows all hang off it.
        key = db_->getLastInsertRowid();
        {
            StatementUse insert(s.insertDump);
            insert->bind(1, key);
            // bindNoCopy points at dump's own bytes, which stay alive until exec because dump is a
            // parameter held for the whole call.
            insert->bindNoCopy(2, dump.data(), static_cast<int>(dump.size()));
            insert->exec();
        }
        {
            // The parameters are kept in a named local so that the no-copy binding still points at
            // live bytes when exec runs.
            const std::vector<uint8_t> parameters = SoundParameters(dump, device);
            StatementUse insert(s.insertSound);
            insert->bind(1, key);
            insert->bind(2, device);
            insert->bindNoCopy(3, parameters.data(), static_cast<int>(parameters.size()));
            insert->exec();
        }
        // One rule tag row is written per guessed kind, so a name with no kind words gets none.
        for (const std::string &kind : kinds) {
            StatementUse insert(s.insertRuleTag);
            insert->bind(1, key);
            insert->bind(2, kind);
            insert->exec();
        }
    } else {
        // A 64-bit fingerprint shared by two sounds is all but impossible; should it happen,
        // the second is refused rather than taken for the first.
        {
            StatementUse stored(s.dumpOf);
            stored->bind(1, key);
            // The dump is refused when the stored blob is missing, is not DumpSize long, or
            // differs in the fingerprinted bytes. Returning 0 here also leaves no source row for
            // it.
            if (!stored->executeStep() || stored->getColumn(0).getBytes() != DumpSize ||
                !SameSound(static_cast<const uint8_t *>(stored->getColumn(0).getBlob()), dump)) {
                problem = "its fingerprint " + fingerprint +
                          " is that of another sound in the collection; not stored";
                return 0;
            }
        }
        bool namesChanged = false;
        const auto addAlias = [&](const std::string &alias) {
            StatementUse insert(s.insertAlias);
            insert->bind(1, key);
            insert->bind(2, alias);
            // exec is evaluated before the ||, so it always runs. A row count of 0 leaves
            // namesChanged as it was.
            namesChanged = insert->exec() > 0 || namesChanged;
        };
        // An empty incoming name, or the name already kept, changes nothing.
        if (!name.text.empty() && name.text != keptName) {
            // Only an origin ranked above the kept one, by the enum's order, replaces the kept
            // name, and the kept name becomes an alias. An equal or lower origin only adds the new
            // text as an alias.
            if (name.origin > keptOrigin) {
                if (!keptName.empty())
                    addAlias(keptName);
                {
                    // The new name is dropped from the aliases so it is not both the name and an
                    // alias.
                    StatementUse remove(s.deleteAlias);
                    remove->bind(1, key);
                    remove->bind(2, name.text);
                    remove->exec();
                }
                StatementUse rename(s.renamePatch);
                rename->bind(1, name.text);
                rename->bind(2, static_cast<int>(name.origin));
                rename->bind(3, key);
                rename->exec();
                namesChanged = true;
            } else {
                addAlias(name.text);
            }
        }
        // Rule tags and search text follow the names, so they are recomputed only when a name or
        // alias was actually added.
        if (namesChanged) {
            ApplyRules(key);
            RefreshSearch(key);
        }
    }

    // Every stored copy, new or not, gets its own source row: the file and place for files, or the
    // preset and date for the module.
    StatementUse insert(s.insertSource);
    insert->bind(1, key);
    insert->bind(2, source.file);
    insert->bind(3, source.place);
    insert->bind(4, source.date);
    insert->exec();
    return key;
}

// Imports every dump of one file and counts the outcome in report. A file whose recorded size and
// time still match is skipped. Otherwise it is read and its dumps are stored in one transaction.
// The stamp is recorded only when no problem arose.
void Collection::ImportFile(const fs::path &file, const std::string &now, ImportReport &report) {
    const std::string label = PathText(file);
    // The stamp is taken before the bytes are read: a file changed meanwhile has a newer
    // one, and the next import reads it again.
    const FileStamp stamp = StampOf(file);
    // When no stamp could be taken, the lookup is skipped and the file is always read.
    if (stamp.size >= 0) {
        StatementUse known(statements_->fileStamp);
        known->bind(1, label);
        if (known->executeStep() && known->getColumn(0).getInt64() == stamp.size &&
            known->getColumn(1).getInt64() == stamp.modified) {
            ++report.filesUnchanged;
            return;
        }
    }
    // On a read failure nothing is stored and no stamp is kept, so the file is tried again next
    // import.
    const ReadResult read = ReadWholeFile(file);
    if (!read.ok) {
        report.problems.push_back({label, "cannot be read: " + read.error});
        return;
    }
    LibraryFile listing;
    std::vector<std::vector<uint8_t>> dumps;
    // The loop pairs dumps[i] with listing.patches[i], relying on ListFileDumps filling both in
    // the same order. A listing error found alongside dumps becomes the file's problem.
    ListFileDumps(read.bytes, listing, &dumps);
    std::string problem = listing.error;
    if (!dumps.empty()) {
        // Integer division: with a DumpSize of N, any size from N to 2N-1 bytes counts as alone,
        // which lets ListedPatchName use the file stem as the name.
        const bool alone = read.bytes.size() / DumpSize == 1;
        const std::string stem = PathText(file.stem());
        size_t stored = 0;
        // IMMEDIATE takes the write lock at the start. If an exception escapes before commit, the
        // transaction's destructor rolls back the whole file.
        SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
        for (size_t i = 0; i < dumps.size(); ++i) {
            const LibraryPatch &patch = listing.patches[i];
            bool added = false;
            std::string refused;
            if (StoreDump(dumps[i], listing.device, ListedPatchName(patch.name, stem, alone),
                          {label, patch.index, ""}, now, added, refused) != 0) {
                ++stored;
                report.patchesAdded += added ? 1 : 0;
            } else if (problem.empty()) {
                problem = "dump " + std::to_string(patch.index) + ": " + refused;
            }
        }
        // A file with a fault is read again next time, so that its fault is listed again.
        if (problem.empty() && stamp.size >= 0) {
            StatementUse store(statements_->storeFileStamp);
            store->bind(1, label);
            store->bind(2, stamp.size);
            store->bind(3, stamp.modified);
            store->exec();
        }
        transaction.commit();
        report.patchesRead += stored;
        // This counts a file with at least one dump even when every dump was refused.
        ++report.filesStored;
    }
    if (!problem.empty())
        report.problems.push_back({label, problem});
}

// Expands paths into a list of files with no repeats, walking folders for .syx files, then imports
// each file in turn with progress and cancel checks. One seen set holds files by path text,
// folders by path text plus "/", and problem paths, so no path is imported or reported twice.
ImportReport Collection::Import(const std::vector<fs::path> &paths, const ImportOptions &options) {
    ImportReport report;
    const std::string now = Now();
    // A file or folder named twice, or reached twice, is read and listed once.
    std::vector<fs::path> files;
    std::set<std::string> seen;
    const auto addFile = [&](const fs::path &file) {
        if (seen.insert(PathText(file)).second)
            files.push_back(file);
    };
    const auto addProblem = [&](const std::string &path, const std::string &reason) {
        if (seen.insert(path).second)
            report.problems.push_back({path, reason});
    };
    LibraryScanOptions walkOptions;
    walkOptions.cancel = options.cancel;
    for (const fs::path &path : paths) {
        std::error_code ec;
        // The path is made absolute and normalized so two spellings of one path meet the same seen
        // key. The label falls back to the given path when absolute fails.
        const fs::path full = fs::absolute(path, ec).lexically_normal();
        const std::string label = PathText(ec ? path : full);
        const fs::file_status status = fs::status(full, ec);
        if (fs::is_directory(status)) {
            // The trailing "/" keeps a folder's key apart from a file key with the same text.
            if (!seen.insert(PathText(full) + "/").second)
                continue;
            const SyxFileList list = FindSyxFiles(full, walkOptions);
            if (!list.folderError.empty())
                addProblem(label, "the folder cannot be read: " + list.folderError);
            for (const LibraryFile &folder : list.folderProblems)
                addProblem(PathText(full / folder.relativePath), folder.error);
            for (const fs::path &relative : list.files)
                addFile(full / relative);
        } else if (fs::exists(status)) {
            addFile(full);
        } else if (status.type() == fs::file_type::not_found) {
            addProblem(label, "no such file or folder");
        } else {
            addProblem(label, "cannot be reached: " + ec.message());
        }
    }
    // filesFound is the count after removing repeats, and progress reports against it from 0.
    report.filesFound = files.size();
    if (options.progress)
        options.progress(0, files.size());
    try {
        for (size_t i = 0; i < files.size(); ++i) {
            // Cancel is checked before each file, so a file once begun is finished. A relaxed load
            // is enough because only the flag itself is read.
            if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
                report.cancelled = true;
                break;
            }
            ImportFile(files[i], now, report);
            if (options.progress)
                options.progress(i + 1, files.size());
        }
    } catch (const std::exception &e) {
        // An exception stops the loop at that file. Files before it stay imported, since each
        // committed its own transaction.
        report.error = Fault(e);
    }
    // Cached ranks are emptied because the set of patches may have changed.
    orders_->ranks = {};
    return report;
}

// Stores one preset read from the module. It must be exactly DumpSize bytes and list as exactly
// one dump. A device of -1 accepts either device; otherwise the dump must match it. The name comes
// from the dump alone, and the source has no file, with the preset as its place and the download
// date.
int64_t Collection::StoreModuleDump(const std::vector<uint8_t> &dump, int device, int preset,
                                    const std::string &date, const std::string &now, bool &added,
                                    std::string &problem) {
    LibraryFile listing;
    std::vector<std::vector<uint8_t>> dumps;
    ListFileDumps(dump, listing, &dumps);
    if (dumps.size() != 1 || dump.size() != DumpSize) {
        // The listing's own error is preferred as the reason when it has one.
        problem = listing.error.empty() ? "not a single patch dump" : listing.error;
        return 0;
    }
    if (device >= 0 && listing.device != device) {
        problem = "a dump of the other device";
        return 0;
    }
    return StoreDump(dumps[0], listing.device, ListedPatchName(listing.patches[0].name, "", false),
                     {"", preset, date}, now, added, problem);
}

// Stores every preset in a single transaction, with the preset index as each one's place, so the
// module's RAM is added all at once.
ImportReport Collection::AddModulePatches(const std::vector<std::vector<uint8_t>> &presets,
                                          const LocalDateTime &downloaded) {
    ImportReport report;
    const std::string now = Now();
    const std::string date = CollectionDateText(downloaded);
    try {
        SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
        for (size_t preset = 0; preset < presets.size(); ++preset) {
            bool added = false;
            std::string refused;
            if (StoreModuleDump(presets[preset], -1, static_cast<int>(preset), date, now, added,
                                refused) != 0) {
                ++report.patchesRead;
                report.patchesAdded += added ? 1 : 0;
            } else {
                // A refused preset is reported by its index, and the others are still stored.
                report.problems.push_back({"module, preset " + std::to_string(preset), refused});
            }
        }
        transaction.commit();
    } catch (const std::exception &e) {
        // The transaction rolled back, so the counts are reset to zero. Problems listed before the
        // exception stay in the report.
        report.patchesRead = report.patchesAdded = 0;
        report.error = Fault(e);
    }
    orders_->ranks = {};
    return report;
}

} // namespace tw
