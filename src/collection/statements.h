#pragma once
// The statements the collection runs again and again, prepared once per open file. Every
// value from outside (names, tags, search text, paths) goes in through a bound parameter.

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "collection/collection.h"

namespace tw {

struct Collection::Statements {
    explicit Statements(SQLite::Database &db);

    SQLite::Statement patchOfFingerprint; // id, name, name_origin
    SQLite::Statement insertPatch;
    SQLite::Statement insertDump;
    SQLite::Statement insertSound;
    SQLite::Statement dumpOf;
    SQLite::Statement insertAlias;
    SQLite::Statement deleteAlias;
    SQLite::Statement renamePatch;
    SQLite::Statement insertSource;
    SQLite::Statement insertRuleTag;
    SQLite::Statement clearRuleTags;
    SQLite::Statement setTag; // inserts or changes the origin
    SQLite::Statement deleteTag;
    SQLite::Statement fileStamp;
    SQLite::Statement storeFileStamp;
    SQLite::Statement patchRow;
    SQLite::Statement aliasesOf;
    SQLite::Statement tagsOf; // shown ones, with their origin
    SQLite::Statement sourcesOf;
    SQLite::Statement setSearch;
    SQLite::Statement setFavourite;
    SQLite::Statement setHidden;
    SQLite::Statement setReviewed;
    SQLite::Statement setComment;
};

// The orders of the whole list, kept between filters while nothing changed.
struct Collection::Orders {
    int64_t dataVersion = -1;
    std::array<std::vector<uint32_t>, 3> ranks; // by CollectionSort; empty until asked for
};

// A change the collection refuses (a bank name taken, a patch of the other device); its text
// is the whole message, without the file's name.
class CollectionRefusal : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The text trimmed of blanks at both ends and checked: not empty, UTF-8, no control
// characters (with oneWord no blanks or commas either), at most `longest` bytes; "" and the
// reason in error otherwise. `what` begins the reason: "a tag".
std::string TrimmedLabel(const std::string &text, const std::string &what, bool oneWord,
                         size_t longest, std::string &error);

// Resets a statement when it goes out of use, so that no half-read query keeps a read
// transaction open.
class StatementUse {
  public:
    explicit StatementUse(SQLite::Statement &statement) : statement_(statement) {
        statement_.reset();
    }
    ~StatementUse() { statement_.tryReset(); }
    StatementUse(const StatementUse &) = delete;
    StatementUse &operator=(const StatementUse &) = delete;
    SQLite::Statement *operator->() { return &statement_; }
    SQLite::Statement &operator*() { return statement_; }

  private:
    SQLite::Statement &statement_;
};

} // namespace tw
