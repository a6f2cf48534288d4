#include "collection/schema.h"

namespace tw {

const std::vector<std::string_view> &CollectionMigrations() {
    static const std::vector<std::string_view> steps = {
        // Version 1.
        //
        // patches: one row per sound. name_origin is a NameOrigin. search holds the name, the
        // aliases, the comment and the tags, case-folded, one a line, for the text filter.
        // dumps and sounds are apart from patches so that a filter reads only short rows:
        // dumps keeps the bytes as first seen (a name at the older place moved), sounds the
        // compared parameters of collection/similarity.h.
        // tags: origin 0 given by the name rules, 1 set by the user, 2 a kind the user removed
        // (not shown; it keeps the rules from giving it again).
        // sources: file "" and date set for the module's presets, place the dump's index in
        // the file or the preset.
        // imported_files: the files stored whole, by size and modification time, so that an
        // import skips them while they are unchanged.
        "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE patches("
        "  id INTEGER PRIMARY KEY,"
        "  fingerprint TEXT NOT NULL UNIQUE,"
        "  device INTEGER NOT NULL,"
        "  name TEXT NOT NULL,"
        "  name_origin INTEGER NOT NULL,"
        "  added TEXT NOT NULL,"
        "  favourite INTEGER NOT NULL DEFAULT 0,"
        "  hidden INTEGER NOT NULL DEFAULT 0,"
        "  reviewed INTEGER NOT NULL DEFAULT 0,"
        "  comment TEXT NOT NULL DEFAULT '',"
        "  search TEXT NOT NULL DEFAULT '');"
        "CREATE INDEX patches_by_name ON patches(name COLLATE NOCASE);"
        "CREATE TABLE dumps(patch INTEGER PRIMARY KEY REFERENCES patches(id),"
        "  bytes BLOB NOT NULL);"
        "CREATE TABLE sounds(patch INTEGER PRIMARY KEY REFERENCES patches(id),"
        "  device INTEGER NOT NULL, parameters BLOB NOT NULL);"
        "CREATE TABLE aliases(patch INTEGER NOT NULL REFERENCES patches(id),"
        "  name TEXT NOT NULL, PRIMARY KEY(patch, name)) WITHOUT ROWID;"
        "CREATE TABLE tags(patch INTEGER NOT NULL REFERENCES patches(id), tag TEXT NOT NULL,"
        "  origin INTEGER NOT NULL, PRIMARY KEY(patch, tag)) WITHOUT ROWID;"
        "CREATE TABLE sources(patch INTEGER NOT NULL REFERENCES patches(id),"
        "  file TEXT NOT NULL, place INTEGER NOT NULL, date TEXT NOT NULL,"
        "  PRIMARY KEY(patch, file, place, date)) WITHOUT ROWID;"
        "CREATE TABLE imported_files(path TEXT PRIMARY KEY, size INTEGER NOT NULL,"
        "  modified INTEGER NOT NULL) WITHOUT ROWID;",

        // Version 2: banks.
        //
        // banks: a named list of 64 slots for one device; module 1 for the record of what the
        // module's RAM presets hold (one per device, named "The module"), 0 for the musician's
        // own. folded is the name case-folded, so that two banks are never named alike.
        // changed: the last change, for the module's record its last download or write.
        // bank_slots: one row per slot that holds a patch; a slot without a row is empty (in
        // the module's record: not known).
        "CREATE TABLE banks("
        "  id INTEGER PRIMARY KEY,"
        "  name TEXT NOT NULL,"
        "  folded TEXT NOT NULL,"
        "  device INTEGER NOT NULL,"
        "  module INTEGER NOT NULL DEFAULT 0,"
        "  changed TEXT NOT NULL);"
        "CREATE UNIQUE INDEX banks_by_name ON banks(folded) WHERE module = 0;"
        "CREATE UNIQUE INDEX module_banks ON banks(device) WHERE module = 1;"
        "CREATE TABLE bank_slots(bank INTEGER NOT NULL REFERENCES banks(id),"
        "  slot INTEGER NOT NULL CHECK(slot BETWEEN 0 AND 63),"
        "  patch INTEGER NOT NULL REFERENCES patches(id),"
        "  PRIMARY KEY(bank, slot)) WITHOUT ROWID;",
    };
    return steps;
}

} // namespace tw
