/*
 * Keeps the patch collection in an SQLite database. Open checks a file before SQLite touches it,
 * refuses other programs' databases and newer schemas, migrates older ones in one transaction and
 * reapplies changed kind rules. Queries run through the prepared statements held in Statements.
 * The public reading and writing methods catch exceptions and turn them into the error text of
 * their result through Fault. Each patch row carries a search column, a case-folded join of name,
 * aliases, comment and visible tags, which RefreshSearch rebuilds after any change to these; tag
 * origin 0 marks tags from the kind rules, 1 tags the user added, 2 kinds the user removed.
 */
#include "collection/collection.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unordered_set>

#include "collection/kinds.h"
#include "collection/schema.h"
#include "collection/similarity.h"
#include "collection/statements.h"
#include "files/codepage.h"
#include "files/filewrite.h"
#include "files/library.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// The meta key under which the signature of the kind rules last applied is stored.
constexpr const char *kRulesKey = "kind rules";
// Tags longer than this many bytes are refused by NormalisedTag.
constexpr size_t kLongestTag = 40;

std::string EnvironmentText(const char *name) {
    // An unset variable and an empty one both give "".
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Why the file cannot be this program's database, before SQLite opens it: a file that does
// not begin with SQLite's header is never handed to SQLite, which could take it for an empty
// database and write to it. An empty file is an empty database.
std::string HeaderProblem(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    // A path that exists but cannot be opened for reading is refused with the reason.
    if (!in)
        return "cannot be read: " + FileReadProblem(file);
    // Sixteen bytes: the fifteen visible characters and the terminating zero, as SQLite's file
    // header carries them.
    static constexpr char kHeader[16] = "SQLite format 3";
    char header[sizeof kHeader] = {};
    in.read(header, sizeof header);
    const std::streamsize got = in.gcount();
    // A zero-length file has nothing to read and is let through, since SQLite opens it as a new
    // database.
    if (got == 0)
        return "";
    // A file shorter than the header, for example 10 bytes, is refused just like one with
    // different first bytes.
    if (got < static_cast<std::streamsize>(sizeof header) ||
        !std::equal(header, header + sizeof header, kHeader))
        return "not a collection: the file is not a database";
    return "";
}

std::string ReasonOf(const SQLite::Exception &e) {
    // Busy and locked share one message, as do read-only and permission errors; any other code
    // shows SQLite's own text.
    switch (e.getErrorCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "in use by another program (the database is locked); try again when it is "
               "closed";
    case SQLITE_NOTADB:
        return "not a collection: the file is not a database";
    case SQLITE_CORRUPT:
        return "the database is damaged (" + std::string(e.what()) + ")";
    case SQLITE_FULL:
        return "the disk is full";
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return "cannot be written (" + std::string(e.what()) + ")";
    case SQLITE_CANTOPEN:
        return "cannot be opened (" + std::string(e.what()) + ")";
    default:
        return e.what();
    }
}

bool IsHexDigit(char c) {
    // Lower case only: KeyOfId lowers A-F before checking, so mixed-case IDs still pass.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::string JoinedLines(const std::vector<std::string> &parts) {
    // Parts are joined by newlines: {"a", "", "b"} gives "a\n\nb", while an empty first part adds
    // nothing, so {"", "b"} gives "b".
    std::string text;
    for (const std::string &part : parts) {
        if (!text.empty())
            text += '\n';
        text += part;
    }
    return text;
}

} // namespace

fs::path DefaultCollectionPath() {
    fs::path base;
#if defined(_WIN32)
    base = PathFromText(EnvironmentText("APPDATA"));
#else
    const std::string dataHome = EnvironmentText("XDG_DATA_HOME");
    // XDG_DATA_HOME wins when set; otherwise HOME/.local/share is used, rooted at / when HOME is
    // unset too.
    if (!dataHome.empty()) {
        base = dataHome;
    } else {
        const std::string home = EnvironmentText("HOME");
        base = fs::path(home.empty() ? "/" : home) / ".local" / "share";
    }
#endif
    return base / "Tonewright" / "Tonewright" / "collection.sqlite";
}

std::string CollectionDateText(const LocalDateTime &t) {
    char text[32];
    // Fixed zero-padded widths make the texts sort in time order as plain strings, which the Added
    // sort relies on.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::string SourceText(const PatchSource &source) {
    // A module source names the preset and the date; a file source names the file and the dump's
    // place in it.
    if (source.FromModule())
        return "module, preset " + std::to_string(source.place) + ", " + source.date;
    return ReadableText(source.file) + ", dump " + std::to_string(source.place);
}

// ---- Opening ---------------------------------------------------------------------------

Collection::Statements::Statements(SQLite::Database &db)
    : patchOfFingerprint(db, "SELECT id, name, name_origin FROM patches WHERE fingerprint = ?"),
      insertPatch(db, "INSERT INTO patches(fingerprint, device, name, name_origin, added, search)"
                      " VALUES(?, ?, ?, ?, ?, ?)"),
      insertDump(db, "INSERT INTO dumps(patch, bytes) VALUES(?, ?)"),
      insertSound(db, "INSERT INTO sounds(patch, device, parameters) VALUES(?, ?, ?)"),
      dumpOf(db, "SELECT d.bytes, p.name, p.name_origin FROM dumps d"
                 " JOIN patches p ON p.id = d.patch WHERE d.patch = ?"),
      insertAlias(db, "INSERT OR IGNORE INTO aliases(patch, name) VALUES(?, ?)"),
      deleteAlias(db, "DELETE FROM aliases WHERE patch = ? AND name = ?"),
      renamePatch(db, "UPDATE patches SET name = ?, name_origin = ? WHERE id = ?"),
      insertSource(db, "INSERT OR IGNORE INTO sources(patch, file, place, date)"
                       " VALUES(?, ?, ?, ?)"),
      insertRuleTag(db, "INSERT OR IGNORE INTO tags(patch, tag, origin) VALUES(?, ?, 0)"),
      clearRuleTags(db, "DELETE FROM tags WHERE patch = ? AND origin = 0"),
      setTag(db, "INSERT INTO tags(patch, tag, origin) VALUES(?, ?, ?)"
                 " ON CONFLICT(patch, tag) DO UPDATE SET origin = excluded.origin"),
      deleteTag(db, "DELETE FROM tags WHERE patch = ? AND tag = ?"),
      fileStamp(db, "SELECT size, modified FROM imported_files WHERE path = ?"),
      storeFileStamp(db, "INSERT OR REPLACE INTO imported_files(path, size, modified)"
                         " VALUES(?, ?, ?)"),
      patchRow(db, "SELECT fingerprint, device, name, name_origin, favourite, hidden, reviewed,"
                   " comment, added FROM patches WHERE id = ?"),
      aliasesOf(db, "SELECT name FROM aliases WHERE patch = ? ORDER BY name"),
      tagsOf(db, "SELECT tag FROM tags WHERE patch = ? AND origin < 2 ORDER BY tag"),
      sourcesOf(db, "SELECT file, place, date FROM sources WHERE patch = ?"
                    " ORDER BY file = '', file, place, date"),
      setSearch(db, "UPDATE patches SET search = ? WHERE id = ?"),
      setFavourite(db, "UPDATE patches SET favourite = ? WHERE id = ?"),
      setHidden(db, "UPDATE patches SET hidden = ? WHERE id = ?"),
      setReviewed(db, "UPDATE patches SET reviewed = ? WHERE id = ?"),
      setComment(db, "UPDATE patches SET comment = ? WHERE id = ?") {}

// statements_ is prepared against *db_, so db_ must be initialised first. An empty clock in the
// options falls back to the current local time.
Collection::Collection(fs::path file, std::unique_ptr<SQLite::Database> db,
                       const CollectionOpenOptions &options)
    : file_(std::move(file)), db_(std::move(db)), statements_(std::make_unique<Statements>(*db_)),
      orders_(std::make_unique<Orders>()),
      clock_(options.clock ? options.clock : CurrentLocalDateTime) {}

Collection::~Collection() = default;

CollectionOpen Collection::Open(const fs::path &file, const CollectionOpenOptions &options) {
    CollectionOpen result;
    // Every refusal drops the collection and puts the path before the reason.
    const auto refuse = [&](const std::string &reason) {
        result.collection.reset();
        result.error = PathText(file) + ": " + reason;
        return std::move(result);
    };
    std::error_code ec;
    // The error_code form keeps an unreachable path from throwing; it then counts as not existing.
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status))
            return refuse("not a collection: not a regular file");
        if (const std::string problem = HeaderProblem(file); !problem.empty())
            return refuse(problem);
    } else if (!options.create) {
        return refuse("there is no collection yet (an import makes it)");
    } else if (file.has_parent_path()) {
        // A folder is made only for a new file, and only when create was asked for.
        if (const WriteResult made = CreateFolder(file.parent_path()); !made.ok)
            return refuse("its folder cannot be made: " + made.error);
    }

    try {
        // OPEN_CREATE makes the file when it is absent; an existing file reaches here only after
        // its header check.
        auto db = std::make_unique<SQLite::Database>(
            PathText(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, options.busyTimeoutMs);
        // Nothing is written before the file is known to be one this program may write.
        const int applicationId = db->execAndGet("PRAGMA application_id").getInt();
        const int version = db->execAndGet("PRAGMA user_version").getInt();
        const int objects = db->execAndGet("SELECT count(*) FROM sqlite_master").getInt();
        // An application_id of 0 is accepted only when the database has no objects, that is a new
        // or empty file, which migration then claims. Any other foreign id is refused.
        if (applicationId != kCollectionApplicationId && (applicationId != 0 || objects > 0))
            return refuse("not a collection: a database of another program");
        if (version > kCollectionSchemaVersion)
            return refuse("made by a newer version of Tonewright (collection version " +
                          std::to_string(version) + "; this one reads up to " +
                          std::to_string(kCollectionSchemaVersion) + "); it is left as it is");

        // Write-ahead log: a commit appends to the log, so an import killed at any point
        // leaves the database as of its last commit. NORMAL syncs the log at checkpoints
        // only: a killed program loses nothing committed, a power cut at most the last
        // commits, never the database's consistency.
        db->exec("PRAGMA journal_mode = WAL");
        db->exec("PRAGMA synchronous = NORMAL");
        // A negative cache_size counts KiB, so this is 32 MiB.
        db->exec("PRAGMA cache_size = -32768");
        // Checkpoints every 128 MB of log rather than every 4 MB: an import writes each
        // index page many times over, and a checkpoint copies it once.
        db->exec("PRAGMA wal_autocheckpoint = 32768");

        // Migration steps are indexed by the version they start from, so a version-2 file runs
        // steps 2 up to kCollectionSchemaVersion − 1. One transaction holds them all, so a failed
        // step leaves the file at its old version.
        if (version < kCollectionSchemaVersion) {
            SQLite::Transaction migration(*db, SQLite::TransactionBehavior::IMMEDIATE);
            const std::vector<std::string_view> &steps = CollectionMigrations();
            for (int v = version; v < kCollectionSchemaVersion; ++v)
                db->exec(std::string(steps[static_cast<size_t>(v)]));
            db->exec("PRAGMA application_id = " + std::to_string(kCollectionApplicationId));
            db->exec("PRAGMA user_version = " + std::to_string(kCollectionSchemaVersion));
            migration.commit();
        }

        std::unique_ptr<Collection> collection(new Collection(file, std::move(db), options));
        // Taking the write lock once here tells at once when another program holds it.
        SQLite::Transaction check(*collection->db_, SQLite::TransactionBehavior::IMMEDIATE);
        // The rules are reapplied inside this transaction, so a change of rules is written
        // completely or not at all.
        collection->ApplyChangedRules();
        check.commit();
        result.collection = std::move(collection);
        return result;
    } catch (const SQLite::Exception &e) {
        // SQLite exceptions are caught first so their code picks the message; an uncommitted
        // Transaction rolls back as it is destroyed.
        return refuse(ReasonOf(e));
    } catch (const std::exception &e) {
        return refuse(e.what());
    }
}

std::string Collection::Now() const {
    return CollectionDateText(clock_());
}

std::string Collection::Fault(const std::exception &e) const {
    // Refusals already carry their full text; SQLite faults get the path and ReasonOf's wording,
    // and anything else gets the path and what().
    if (dynamic_cast<const CollectionRefusal *>(&e))
        return e.what();
    if (const auto *sqlite = dynamic_cast<const SQLite::Exception *>(&e))
        return PathText(file_) + ": " + ReasonOf(*sqlite);
    return PathText(file_) + ": " + e.what();
}

// ---- Kinds, names and the search text --------------------------------------------------

void Collection::ApplyChangedRules() {
    // Only when the stored signature differs from the current rules are every patch's rule tags
    // and search text rebuilt.
    const std::string signature = KindRulesSignature();
    SQLite::Statement stored(*db_, "SELECT value FROM meta WHERE key = ?");
    stored.bind(1, kRulesKey);
    if (stored.executeStep() && stored.getColumn(0).getString() == signature)
        return;
    // The pending read of stored is ended before the writes below.
    stored.reset();
    // Keys are gathered first, so the patches table is not being read while ApplyRules and
    // RefreshSearch update it.
    std::vector<int64_t> keys;
    SQLite::Statement all(*db_, "SELECT id FROM patches");
    while (all.executeStep())
        keys.push_back(all.getColumn(0).getInt64());
    for (const int64_t key : keys) {
        ApplyRules(key);
        RefreshSearch(key);
    }
    // The signature is stored last, so a pass that fails is rolled back with Open's transaction
    // and runs again on the next open.
    SQLite::Statement store(*db_, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)");
    store.bind(1, kRulesKey);
    store.bind(2, signature);
    store.exec();
}

std::vector<std::string> Collection::NamesOf(int64_t key) {
    std::vector<std::string> names;
    {
        // The patch's own name comes first, then its aliases in name order; the block ends the use
        // of patchRow before aliasesOf runs.
        StatementUse row(statements_->patchRow);
        row->bind(1, key);
        if (row->executeStep())
            names.push_back(row->getColumn(2).getString());
    }
    StatementUse aliases(statements_->aliasesOf);
    aliases->bind(1, key);
    while (aliases->executeStep())
        names.push_back(aliases->getColumn(0).getString());
    return names;
}

void Collection::ApplyRules(int64_t key) {
    {
        // Only origin-0 tags are cleared, so user tags and removed kinds stay. INSERT OR IGNORE
        // then lets an existing user entry for the same tag win over the rule's.
        StatementUse clear(statements_->clearRuleTags);
        clear->bind(1, key);
        clear->exec();
    }
    for (const std::string &name : NamesOf(key))
        for (const std::string &kind : KindsFromName(name)) {
            StatementUse insert(statements_->insertRuleTag);
            insert->bind(1, key);
            insert->bind(2, kind);
            insert->exec();
        }
}

std::string Collection::SearchText(const std::string &name, const std::vector<std::string> &aliases,
                                   const std::string &comment,
                                   const std::vector<std::string> &tags) {
    std::vector<std::string> parts{name};
    parts.insert(parts.end(), aliases.begin(), aliases.end());
    parts.push_back(comment);
    parts.insert(parts.end(), tags.begin(), tags.end());
    // Folding here and folding the query in Find makes the instr match ignore case.
    return FoldCase(JoinedLines(parts));
}

void Collection::RefreshSearch(int64_t key) {
    std::string name, comment;
    {
        StatementUse row(statements_->patchRow);
        row->bind(1, key);
        // A key with no patch row leaves everything unchanged.
        if (!row->executeStep())
            return;
        name = row->getColumn(2).getString();
        comment = row->getColumn(7).getString();
    }
    std::vector<std::string> aliases, tags;
    {
        StatementUse use(statements_->aliasesOf);
        use->bind(1, key);
        while (use->executeStep())
            aliases.push_back(use->getColumn(0).getString());
    }
    {
        // tagsOf skips origin 2, so kinds the user removed do not match searches.
        StatementUse use(statements_->tagsOf);
        use->bind(1, key);
        while (use->executeStep())
            tags.push_back(use->getColumn(0).getString());
    }
    StatementUse set(statements_->setSearch);
    set->bind(1, SearchText(name, aliases, comment, tags));
    set->bind(2, key);
    set->exec();
}

// ---- Reading ---------------------------------------------------------------------------

CollectionResult<size_t> Collection::Count() {
    CollectionResult<size_t> result;
    try {
        result.value =
            static_cast<size_t>(db_->execAndGet("SELECT count(*) FROM patches").getInt64());
    } catch (const std::exception &e) {
        result.error = Fault(e);
    }
    return result;
}

CollectionResult<std::vector<int64_t>> Collection::Find(const CollectionFilter &filter) {
    CollectionResult<std::vector<int64_t>> result;
    // An unknown kind is refused before any query, rather than giving an empty list.
    if (!filter.kind.empty() && !IsKind(filter.kind)) {
        result.error = "no such kind: \"" + filter.kind + "\"";
        return result;
    }
    // Only fixed pieces go into the text; every value is bound.
    std::string sql = "SELECT p.id FROM patches p WHERE 1";
    if (!filter.text.empty())
        sql += " AND instr(p.search, ?) > 0";
    if (filter.device >= 0)
        sql += " AND p.device = ?";
    if (!filter.kind.empty())
        sql += " AND EXISTS (SELECT 1 FROM tags t WHERE t.patch = p.id AND t.tag = ?"
               " AND t.origin < 2)";
    if (filter.favouriteOnly)
        sql += " AND p.favourite = 1";
    if (filter.hidden == HiddenFilter::Shown)
        sql += " AND p.hidden = 0";
    else if (filter.hidden == HiddenFilter::OnlyHidden)
        sql += " AND p.hidden = 1";
    if (filter.otherNamesOnly)
        sql += " AND EXISTS (SELECT 1 FROM aliases a WHERE a.patch = p.id)";
    try {
        SQLite::Statement query(*db_, sql);
        // index follows the order in which placeholders were appended, so the binds below must
        // test the same conditions in the same order.
        int index = 0;
        if (!filter.text.empty())
            query.bind(++index, FoldCase(filter.text));
        if (filter.device >= 0)
            query.bind(++index, filter.device);
        if (!filter.kind.empty())
            query.bind(++index, filter.kind);
        while (query.executeStep())
            result.value.push_back(query.getColumn(0).getInt64());
        // Sorting the keys by their place in the whole list costs a fraction of sorting the
        // rows by their names each time.
        const std::vector<uint32_t> &rank = Ranks(filter.sort);
        // Keys outside the rank table or without a rank get UINT32_MAX and sort after every ranked
        // key.
        const auto place = [&rank](int64_t key) {
            return key >= 0 && static_cast<size_t>(key) < rank.size()
                       ? rank[static_cast<size_t>(key)]
                       : UINT32_MAX;
        };
        std::sort(result.value.begin(), result.value.end(),
                  [&](int64_t a, int64_t b) { return place(a) < place(b); });
        if (filter.descending)
            std::reverse(result.value.begin(), result.value.end());
    } catch (const std::exception &e) {
        result.value.clear();
        result.error = Fault(e);
    }
    return result;
}

const std::vector<uint32_t> &Collection::Ranks(CollectionSort sort) {
    // Another connection's commit (an import in a second thread or program) changes the
    // data version; this one's own imports clear the ranks themselves.
    const int64_t version = db_->execAndGet("PRAGMA data_version").getInt64();
    // Any change of data_version drops every cached order, not just the one asked for.
    if (version != orders_->dataVersion) {
        orders_->ranks = {};
        orders_->dataVersion = version;
    }
    std::vector<uint32_t> &rank = orders_->ranks[static_cast<size_t>(sort)];
    // An empty vector means not yet built; even an empty collection yields one entry, so each
    // order is built once per version.
    if (!rank.empty())
        return rank;
    const char *order = "";
    switch (sort) {
    case CollectionSort::Name:
        order = "name COLLATE NOCASE, id";
        break;
    case CollectionSort::Device:
        order = "device, name COLLATE NOCASE, id";
        break;
    case CollectionSort::Added:
        order = "added, id";
        break;
    }
    // The table is indexed by patch id from 0 to the largest id, with UINT32_MAX where no row
    // exists. With ids 1, 2 and 5 sorted as 5, 1, 2, it becomes {max, 1, 2, max, max, 0}.
    const int64_t last = db_->execAndGet("SELECT ifnull(max(id), 0) FROM patches").getInt64();
    rank.assign(static_cast<size_t>(last) + 1, UINT32_MAX);
    SQLite::Statement query(*db_, std::string("SELECT id FROM patches ORDER BY ") + order);
    uint32_t next = 0;
    while (query.executeStep())
        rank[static_cast<size_t>(query.getColumn(0).getInt64())] = next++;
    return rank;
}

CollectionResult<std::vector<CollectionPatch>>
Collection::Patches(const std::vector<int64_t> &keys) {
    CollectionResult<std::vector<CollectionPatch>> result;
    try {
        for (const int64_t key : keys) {
            CollectionPatch patch;
            patch.key = key;
            {
                StatementUse row(statements_->patchRow);
                row->bind(1, key);
                // Keys without a row are skipped, so the result can be shorter than the keys asked
                // for.
                if (!row->executeStep())
                    continue;
                patch.fingerprint = row->getColumn(0).getString();
                patch.device = row->getColumn(1).getInt();
                patch.name = row->getColumn(2).getString();
                patch.nameOrigin = static_cast<NameOrigin>(row->getColumn(3).getInt());
                patch.favourite = row->getColumn(4).getInt() != 0;
                patch.hidden = row->getColumn(5).getInt() != 0;
                patch.reviewed = row->getColumn(6).getInt() != 0;
                patch.comment = row->getColumn(7).getString();
                patch.added = row->getColumn(8).getString();
            }
            {
                StatementUse use(statements_->aliasesOf);
                use->bind(1, key);
                while (use->executeStep())
                    patch.aliases.push_back(use->getColumn(0).getString());
            }
            {
                StatementUse use(statements_->tagsOf);
                use->bind(1, key);
                while (use->executeStep()) {
                    std::string tag = use->getColumn(0).getString();
                    (IsKind(tag) ? patch.kinds : patch.tags).push_back(std::move(tag));
                }
            }
            {
                StatementUse use(statements_->sourcesOf);
                use->bind(1, key);
                while (use->executeStep())
                    patch.sources.push_back({use->getColumn(0).getString(),
                                             use->getColumn(1).getInt(),
                                             use->getColumn(2).getString()});
            }
            result.value.push_back(std::move(patch));
        }
    } catch (const std::exception &e) {
        // Any fault drops the partial list, so the caller sees all patches or none.
        result.value.clear();
        result.error = Fault(e);
    }
    return result;
}

std::vector<std::vector<std::string>>
Collection::KindsOfSounds(const std::vector<std::vector<uint8_t>> &dumps) {
    // One entry per dump, in the same order; empty dumps, sounds the collection does not hold and
    // failed lookups all leave an empty list.
    std::vector<std::vector<std::string>> kinds(dumps.size());
    for (size_t i = 0; i < dumps.size(); ++i) {
        if (dumps[i].empty())
            continue;
        // The sound's digest text is looked up as a patch ID, through the same prefix search a
        // user's ID goes through.
        const auto key = KeyOfId(SoundDigestText(SoundFingerprint(dumps[i])));
        if (!key.ok())
            continue; // a sound the collection does not hold
        auto patches = Patches({key.value});
        if (patches.ok() && !patches.value.empty())
            kinds[i] = patches.value.front().kinds;
    }
    return kinds;
}

CollectionResult<int64_t> Collection::KeyOfId(const std::string &id) {
    CollectionResult<int64_t> result;
    std::string prefix = id;
    // Only A-F are lowered; any other character stays and fails the hex check.
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c + 32) : c; });
    if (prefix.size() < kShortestIdPrefix || prefix.size() > 16 ||
        !std::all_of(prefix.begin(), prefix.end(), IsHexDigit)) {
        result.error = "\"" + ReadableText(id) + "\" is no patch ID (6 to 16 hex digits)";
        return result;
    }
    try {
        // Every fingerprint that begins with the prefix sorts between it and the prefix
        // followed by a letter above f.
        SQLite::Statement query(*db_, "SELECT id FROM patches WHERE fingerprint >= ?"
                                      " AND fingerprint < ? LIMIT 2");
        // LIMIT 2 is enough to tell no match, one match and several apart.
        query.bind(1, prefix);
        query.bind(2, prefix + "g");
        int found = 0;
        while (query.executeStep()) {
            // With several matches, value holds the last one read, but the error marks the result
            // as failed.
            result.value = query.getColumn(0).getInt64();
            ++found;
        }
        if (found == 0)
            result.error = "no patch with the ID " + prefix + " in the collection";
        else if (found > 1)
            result.error =
                "more than one patch has an ID beginning " + prefix + "; give more of its digits";
    } catch (const std::exception &e) {
        result.error = Fault(e);
    }
    return result;
}

CollectionResult<std::vector<uint8_t>> Collection::Dump(int64_t key) {
    CollectionResult<std::vector<uint8_t>> result;
    try {
        StatementUse use(statements_->dumpOf);
        use->bind(1, key);
        if (!use->executeStep()) {
            result.error = "no such patch in the collection";
            return result;
        }
        const SQLite::Column bytes = use->getColumn(0);
        const auto *data = static_cast<const uint8_t *>(bytes.getBlob());
        result.value.assign(data, data + bytes.getBytes());
        // The stored bytes come back as they are only for a Default name origin; for any other
        // origin, the collection's name is encoded into the returned copy.
        if (static_cast<NameOrigin>(use->getColumn(2).getInt()) != NameOrigin::Default)
            EncodePatchName(result.value, use->getColumn(1).getString());
    } catch (const std::exception &e) {
        result.value.clear();
        result.error = Fault(e);
    }
    return result;
}

namespace {

// The patches of the device nearest to the values own (SoundParameters), nearest first, the
// patch `self` and hidden ones left out.
std::vector<SimilarPatch> NearestSounds(SQLite::Database &db, const std::vector<uint8_t> &own,
                                        int device, int64_t self, size_t count) {
    std::vector<SimilarPatch> nearest;
    // Values of the wrong count give no neighbours.
    if (own.size() != SoundParameterCount())
        return nearest;
    // Hidden ids are read once into a set and checked per row.
    std::unordered_set<int64_t> hidden;
    {
        SQLite::Statement query(db, "SELECT id FROM patches WHERE hidden = 1");
        while (query.executeStep())
            hidden.insert(query.getColumn(0).getInt64());
    }
    std::vector<std::pair<double, int64_t>> near;
    SQLite::Statement query(db, "SELECT patch, parameters FROM sounds"
                                " WHERE device = ? AND patch <> ?");
    query.bind(1, device);
    query.bind(2, self);
    while (query.executeStep()) {
        const int64_t other = query.getColumn(0).getInt64();
        const SQLite::Column values = query.getColumn(1);
        // Rows whose parameter blob differs in size from own are skipped.
        if (static_cast<size_t>(values.getBytes()) != own.size() || hidden.count(other))
            continue;
        near.emplace_back(SquaredSoundDistance(
                              own.data(), static_cast<const uint8_t *>(values.getBlob()), device),
                          other);
    }
    const size_t kept = std::min(count, near.size());
    // Only the first kept entries are ordered, by squared distance and then by id for ties; square
    // roots are taken only for those returned.
    std::partial_sort(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(kept), near.end());
    for (size_t i = 0; i < kept; ++i)
        nearest.push_back({near[i].second, std::sqrt(near[i].first)});
    return nearest;
}

} // namespace

CollectionResult<std::vector<SimilarPatch>> Collection::Similar(int64_t key, size_t count) {
    CollectionResult<std::vector<SimilarPatch>> result;
    try {
        int device = 0;
        std::vector<uint8_t> own;
        {
            SQLite::Statement query(*db_, "SELECT device, parameters FROM sounds WHERE patch = ?");
            query.bind(1, key);
            // A patch without a sounds row is reported as not held.
            if (!query.executeStep()) {
                result.error = "no such patch in the collection";
                return result;
            }
            device = query.getColumn(0).getInt();
            const SQLite::Column values = query.getColumn(1);
            const auto *data = static_cast<const uint8_t *>(values.getBlob());
            own.assign(data, data + values.getBytes());
        }
        // Passing key as self leaves the patch out of its own neighbours.
        result.value = NearestSounds(*db_, own, device, key, count);
    } catch (const std::exception &e) {
        result.value.clear();
        result.error = Fault(e);
    }
    return result;
}

CollectionResult<std::vector<SimilarPatch>> Collection::SimilarTo(const std::vector<uint8_t> &dump,
                                                                  size_t count) {
    CollectionResult<std::vector<SimilarPatch>> result;
    LibraryFile listing;
    std::vector<std::vector<uint8_t>> dumps;
    ListFileDumps(dump, listing, &dumps);
    // The bytes must parse as exactly one dump and be exactly DumpSize long; the listing's own
    // error, if any, is shown instead of the generic one.
    if (dumps.size() != 1 || dump.size() != DumpSize) {
        result.error = listing.error.empty() ? "not a single patch dump" : listing.error;
        return result;
    }
    try {
        // When the collection holds this sound, its patch is left out of the neighbours; otherwise
        // self stays 0.
        int64_t self = 0;
        {
            StatementUse use(statements_->patchOfFingerprint);
            use->bind(1, SoundDigestText(SoundFingerprint(dump)));
            if (use->executeStep())
                self = use->getColumn(0).getInt64();
        }
        result.value =
            NearestSounds(*db_, SoundParameters(dump, listing.device), listing.device, self, count);
    } catch (const std::exception &e) {
        result.value.clear();
        result.error = Fault(e);
    }
    return result;
}

// ---- Marks -----------------------------------------------------------------------------

Status Collection::SetFlag(SQLite::Statement &update, const std::vector<int64_t> &keys, bool on) {
    Status status;
    try {
        // All keys change in one transaction, so a fault on any key leaves none of them changed.
        SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
        for (const int64_t key : keys) {
            StatementUse use(update);
            // Every statement passed here binds the flag first and the key second.
            use->bind(1, on ? 1 : 0);
            use->bind(2, key);
            use->exec();
        }
        transaction.commit();
    } catch (const std::exception &e) {
        status.error = Fault(e);
    }
    return status;
}

Status Collection::SetFavourite(const std::vector<int64_t> &keys, bool on) {
    return SetFlag(statements_->setFavourite, keys, on);
}

Status Collection::SetHidden(const std::vector<int64_t> &keys, bool on) {
    return SetFlag(statements_->setHidden, keys, on);
}

Status Collection::SetReviewed(const std::vector<int64_t> &keys, bool on) {
    return SetFlag(statements_->setReviewed, keys, on);
}

Status Collection::SetComment(const std::vector<int64_t> &keys, const std::string &comment) {
    Status status;
    try {
        SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
        for (const int64_t key : keys) {
            {
                StatementUse use(statements_->setComment);
                use->bind(1, comment);
                use->bind(2, key);
                use->exec();
            }
            // The search text includes the comment, so it is rebuilt in the same transaction.
            RefreshSearch(key);
        }
        transaction.commit();
    } catch (const std::exception &e) {
        status.error = Fault(e);
    }
    return status;
}

std::string TrimmedLabel(const std::string &text, const std::string &what, bool oneWord,
                         size_t longest, std::string &error) {
    // error is cleared first, and every "" return sets it, so an empty result always comes with a
    // reason.
    error.clear();
    size_t first = 0, end = text.size();
    // Only spaces are trimmed; tabs and other control characters are refused below instead.
    while (first < end && text[first] == ' ')
        ++first;
    while (end > first && text[end - 1] == ' ')
        --end;
    const std::string word = text.substr(first, end - first);
    if (word.empty()) {
        error = what + " needs at least one letter";
        return "";
    }
    for (size_t i = 0; i < word.size();) {
        const auto c = static_cast<unsigned char>(word[i]);
        // In one-word mode blanks and commas are refused too, for example "pad, warm".
        if (c < ' ' || c == 0x7F || (oneWord && (c == ' ' || c == ','))) {
            error = what +
                    (oneWord ? " is one word, without blanks or commas: \""
                             : " is one line of text, without control characters: \"") +
                    ReadableText(word) + "\"";
            return "";
        }
        // Multi-byte characters are stepped over by their UTF-8 length; a length of 0 is taken as
        // invalid text.
        const size_t length = c < 0x80 ? 1 : Utf8SequenceLength(word, i);
        if (length == 0) {
            error = what + " must be UTF-8 text: \"" + ReadableText(word) + "\"";
            return "";
        }
        i += length;
    }
    // The limit counts bytes, not characters, and is checked only after the content checks.
    if (word.size() > longest) {
        error = what + " has at most " + std::to_string(longest) + " bytes: \"" + word + "\"";
        return "";
    }
    return word;
}

std::string Collection::NormalisedTag(const std::string &text, std::string &error) {
    const std::string word = TrimmedLabel(text, "a tag", true, kLongestTag, error);
    // Tags are stored folded, so "Pad" and "pad" are one tag.
    return word.empty() ? word : FoldCase(word);
}

Status Collection::ChangeTag(const std::vector<int64_t> &keys, const std::string &text, bool add) {
    Status status;
    const std::string tag = NormalisedTag(text, status.error);
    if (!status.ok())
        return status;
    // Removing a kind is kept as a choice of its own, so that the rules never give it back.
    const bool kind = IsKind(tag);
    try {
        SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
        for (const int64_t key : keys) {
            // Adding sets origin 1, and the upsert turns a rule-given kind into a user's one that
            // ApplyRules no longer clears. Removing a kind stores origin 2, which the rules'
            // INSERT OR IGNORE cannot overwrite; other tags are deleted.
            if (add || kind) {
                StatementUse use(statements_->setTag);
                use->bind(1, key);
                use->bind(2, tag);
                use->bind(3, add ? 1 : 2);
                use->exec();
            } else {
                StatementUse use(statements_->deleteTag);
                use->bind(1, key);
                use->bind(2, tag);
                use->exec();
            }
            // The search text includes the visible tags, so it is rebuilt for each key in the same
            // transaction.
            RefreshSearch(key);
        }
        transaction.commit();
    } catch (const std::exception &e) {
        status.error = Fault(e);
    }
    return status;
}

Status Collection::AddTag(const std::vector<int64_t> &keys, const std::string &tag) {
    return ChangeTag(keys, tag, true);
}

Status Collection::RemoveTag(const std::vector<int64_t> &keys, const std::string &tag) {
    return ChangeTag(keys, tag, false);
}

} // namespace tw
