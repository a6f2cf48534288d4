// tonewright-cli collection import, killed (SIGKILL) while it runs: the database stays whole
// with every file stored before the kill, and the next import completes it.

#include <SQLiteCpp/SQLiteCpp.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <set>
#include <thread>

#include "clifixture.h"
#include "collection/collection.h"
#include "files/library.h"

extern char **environ;

namespace {

using twtest::CliTest;
namespace fs = std::filesystem;

class CollectionKillTest : public CliTest {
  protected:
    // Files 0 .. count-1 of one patch each, every one a sound of its own.
    void MakeFiles(int from, int count) {
        for (int i = from; i < from + count; ++i) {
            auto dump = MakeDump(0x09, static_cast<uint8_t>(i % 64), "Patch " + std::to_string(i));
            tw::SetParameterValue(dump, 40, static_cast<int8_t>(i % 100));
            tw::SetParameterValue(dump, 41, static_cast<int8_t>(i / 100));
            Write("in/" + std::to_string(i) + ".syx", dump);
            sounds_.insert(tw::SoundDigestText(tw::SoundFingerprint(dump)));
        }
        files_ = from + count;
    }

    // Starts the import in a child process and kills it once the database holds more than
    // `stored` files. The number stored at the kill; -1 when the import ended before.
    int ImportAndKill(int stored) {
        std::vector<std::string> args{TONEWRIGHT_CLI_PATH, "collection",   "import",
                                      Path("in").string(), "--collection", db_.string()};
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0)
            return -1;

        for (;;) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return -1; // ended by itself
            if (StoredFiles() > stored) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                EXPECT_TRUE(WIFSIGNALED(status));
                return StoredFiles();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The files the database says it holds whole; 0 while it is being made.
    int StoredFiles() const {
        try {
            SQLite::Database db(db_.string(), SQLite::OPEN_READONLY);
            return db.execAndGet("SELECT count(*) FROM imported_files").getInt();
        } catch (const std::exception &) {
            return 0;
        }
    }

    // The database after a kill: whole, and every file in it whole: each stored file has its
    // patch and no patch comes from a file that is not stored.
    void ExpectWhole(int stored) {
        SQLite::Database db(db_.string(), SQLite::OPEN_READWRITE);
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM imported_files").getInt(), stored);
        EXPECT_EQ(db.execAndGet("SELECT count(DISTINCT file) FROM sources").getInt(), stored);
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM patches").getInt(), stored);
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM imported_files f WHERE NOT EXISTS"
                                " (SELECT 1 FROM sources s WHERE s.file = f.path)")
                      .getInt(),
                  0);
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM patches p WHERE NOT EXISTS"
                                " (SELECT 1 FROM dumps d WHERE d.patch = p.id)")
                      .getInt(),
                  0);
    }

    fs::path db_ = Path("db/collection.sqlite");
    std::set<std::string> sounds_;
    int files_ = 0;
};

TEST_F(CollectionKillTest, AKilledImportLeavesTheFilesBeforeItAndTheNextOneCompletesIt) {
    // The folder grows until the import is still running when the first file is stored.
    MakeFiles(0, 200);
    int first = -1;
    for (int round = 0; round < 5 && first < 0; ++round) {
        first = ImportAndKill(0);
        if (first < 0) {
            fs::remove_all(Path("db"));
            MakeFiles(files_, files_);
        }
    }
    ASSERT_GT(first, 0) << "every import of " << files_ << " files ended before it was killed";
    ASSERT_LT(first, files_);
    ExpectWhole(first);

    // Killed once more further on, then left to finish.
    const int second = ImportAndKill(first);
    if (second >= 0) {
        EXPECT_GT(second, first);
        ExpectWhole(second);
    }
    const Result last = Run({"collection", "import", "in", "--collection", "db/collection.sqlite"});
    EXPECT_EQ(last.status, 0) << last.err;
    const int before = second >= 0 ? second : files_; // the second import may have finished
    EXPECT_NE(last.out.find(std::to_string(files_ - before) + " files stored, " +
                            std::to_string(before) + " unchanged since the last import"),
              std::string::npos)
        << last.out << " (second kill at " << second << ")";
    ExpectWhole(files_);

    std::set<std::string> stored;
    SQLite::Database db(db_.string(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db, "SELECT fingerprint FROM patches");
    while (query.executeStep())
        stored.insert(query.getColumn(0).getString());
    EXPECT_EQ(stored, sounds_);
}

} // namespace
