/*
 * Tests how a collection file is opened, created and refused. A new collection gets the
 * application id, the schema version and the WAL journal. Text, another program's database, a
 * newer collection or a locked file is turned away with a reason that starts with the path, and
 * the file's bytes stay as they were. DatabaseTest opens through tw::Collection::Open with a 50 ms
 * busy timeout, so lock cases fail quickly instead of waiting. Each case builds the file with the
 * fixture's Write or a raw SQLiteCpp connection before the open. The last test checks the default
 * collection path against the data-folder environment variables and sets them back afterwards.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "collection/schema.h"
#include "collectionfixture.h"
#include "environment.h"

namespace {

using namespace twtest;

class DatabaseTest : public CollectionTest {
  protected:
    // Opens file_ directly rather than through the fixture's cached Db(), so a refused open leaves
    // collection_ as it was; create false asks Open not to make a missing file.
    tw::CollectionOpen OpenQuickly(bool create = true) {
        tw::CollectionOpenOptions options;
        options.create = create;
        // With a lock held by another connection, the open or the write waits at most about this
        // long before giving up with an error.
        options.busyTimeoutMs = 50;
        return tw::Collection::Open(file_, options);
    }

    // The refusal leaves the file byte for byte as it was, and no log beside it.
    void ExpectRefused(const std::string &reason) {
        // Taken before the open, so that comparing afterwards shows the refusal wrote nothing.
        const std::vector<uint8_t> before = ReadBytes(file_);
        // A -wal file that was already there, as in the lock test, may stay; only when none
        // existed is its appearance after the open a failure.
        const bool hadWal = fs::exists(file_.string() + "-wal");
        const tw::CollectionOpen open = OpenQuickly();
        EXPECT_EQ(open.collection, nullptr);
        // rfind from position 0 succeeds only when the error begins with the path text followed by
        // a colon and a space.
        EXPECT_EQ(open.error.rfind(tw::PathText(file_) + ": ", 0), 0u) << open.error;
        EXPECT_NE(open.error.find(reason), std::string::npos) << open.error;
        EXPECT_EQ(ReadBytes(file_), before);
        if (!hadWal) {
            EXPECT_FALSE(fs::exists(file_.string() + "-wal"));
        }
    }
};

TEST_F(DatabaseTest, ANewCollectionIsMarkedVersionedAndInWalMode) {
    // The folders do not exist yet, so Open has to create them for the file.
    file_ = Path("deeper/folder/collection.sqlite");
    Db();
    Close();
    SQLite::Database raw(file_.string());
    EXPECT_EQ(raw.execAndGet("PRAGMA application_id").getInt(), tw::kCollectionApplicationId);
    EXPECT_EQ(raw.execAndGet("PRAGMA user_version").getInt(), tw::kCollectionSchemaVersion);
    EXPECT_EQ(raw.execAndGet("PRAGMA journal_mode").getString(), "wal");
    // One migration per schema version: their count must equal the version written into a new
    // file.
    EXPECT_EQ(static_cast<size_t>(tw::kCollectionSchemaVersion), tw::CollectionMigrations().size());
}

TEST_F(DatabaseTest, FilesThatAreNoCollectionOfOursAreRefusedAndLeftAsTheyAre) {
    struct Case {
        const char *what;
        std::function<void(const fs::path &)> make;
        const char *reason;
    };
    // Each case makes the file in its own way; reason is a part that must appear in the error
    // text.
    const Case cases[] = {
        {"text",
         [this](const fs::path &) {
             Write("collection.sqlite", {'n', 'o', 't', ' ', 'a'});
         },
         "not a collection: the file is not a database"},
        {"a long text",
         [this](const fs::path &) { Write("collection.sqlite", std::vector<uint8_t>(5000, 'x')); },
         "not a collection: the file is not a database"},
        {"another program's database",
         [](const fs::path &file) {
             SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
             raw.exec("CREATE TABLE accounts(id INTEGER)");
         },
         "a database of another program"},
        {"a newer collection",
         [this](const fs::path &file) {
             Db();
             Close();
             SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
             // A user_version above what this build reads (2, per the expected text) marks the
             // file as a newer collection.
             raw.exec("PRAGMA user_version = 7");
         },
         "newer version of Tonewright (collection version 7; this one reads up to 2)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file and its WAL and shared-memory companions left by the previous case, so
        // each case starts from nothing.
        for (const char *suffix : {"", "-wal", "-shm"})
            fs::remove(file_.string() + suffix);
        c.make(file_);
        ExpectRefused(c.reason);
    }
}

TEST_F(DatabaseTest, ACollectionInUseByAnotherProgramIsRefusedUntilItIsFree) {
    Db();
    Close();
    {
        SQLite::Database other(file_.string(), SQLite::OPEN_READWRITE);
        // EXCLUSIVE locking mode together with BEGIN EXCLUSIVE holds the lock for as long as this
        // connection lives; the end of the block releases it for the final open.
        other.exec("PRAGMA locking_mode = EXCLUSIVE");
        other.exec("BEGIN EXCLUSIVE");
        ExpectRefused("in use by another program");
    }
    EXPECT_NE(OpenQuickly().collection, nullptr);
}

TEST_F(DatabaseTest, AWriteLockTakenAfterTheOpenStopsTheImportWithItsReason) {
    Write("in/a.syx", MakeDump(kSynth, 1, "A"));
    // The open succeeds first, so it is the import's write that meets the lock taken next.
    tw::CollectionOpen open = OpenQuickly();
    ASSERT_NE(open.collection, nullptr);
    SQLite::Database other(file_.string(), SQLite::OPEN_READWRITE);
    // BEGIN IMMEDIATE takes the write lock at once without writing anything.
    other.exec("BEGIN IMMEDIATE");
    const tw::ImportReport report = open.collection->Import({Path("in")});
    EXPECT_NE(report.error.find("in use by another program"), std::string::npos) << report.error;
    other.exec("ROLLBACK");
    // After ROLLBACK the same collection object imports the file, so the earlier failure left it
    // usable.
    EXPECT_EQ(open.collection->Import({Path("in")}).patchesAdded, 1u);
}

TEST_F(DatabaseTest, WithoutCreateAMissingCollectionIsNotMade) {
    const tw::CollectionOpen open = OpenQuickly(false);
    EXPECT_EQ(open.collection, nullptr);
    EXPECT_NE(open.error.find("no collection yet"), std::string::npos) << open.error;
    // Without create, Open leaves no empty file behind.
    EXPECT_FALSE(fs::exists(file_));
}

// The folder the window's toolkit gives as its application data folder for organisation and
// application "Tonewright".
TEST(CollectionPath, IsInTheApplicationDataFolder) {
#ifdef _WIN32
    // Saved here so it can be set back after the check.
    const std::optional<std::string> appData = twtest::EnvironmentValue("APPDATA");
    // A user name beyond the letters of the system's code page.
    twtest::SetEnvironment("APPDATA", "C:\\Users\\Zoë Ωμέγα\\AppData\\Roaming");
    // The expected text uses forward slashes, as PathText gives them.
    EXPECT_EQ(tw::PathText(tw::DefaultCollectionPath()),
              "C:/Users/Zoë Ωμέγα/AppData/Roaming/Tonewright/Tonewright/collection.sqlite");
    twtest::SetEnvironment("APPDATA", appData);
#else
    const std::optional<std::string> dataHome = twtest::EnvironmentValue("XDG_DATA_HOME"),
                                     home = twtest::EnvironmentValue("HOME");
    twtest::SetEnvironment("HOME", "/home/player");
    twtest::SetEnvironment("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(tw::DefaultCollectionPath(), "/data/xdg/Tonewright/Tonewright/collection.sqlite");
    // An empty XDG_DATA_HOME gives the same fallback under HOME as an unset one.
    twtest::SetEnvironment("XDG_DATA_HOME", "");
    EXPECT_EQ(tw::DefaultCollectionPath(),
              "/home/player/.local/share/Tonewright/Tonewright/collection.sqlite");
    twtest::SetEnvironment("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(tw::DefaultCollectionPath(),
              "/home/player/.local/share/Tonewright/Tonewright/collection.sqlite");
    twtest::SetEnvironment("XDG_DATA_HOME", dataHome);
    twtest::SetEnvironment("HOME", home);
#endif
}

} // namespace
