/*
 * Checks the banks a collection keeps. A bank is 64 slots, each holding a patch key or kEmptySlot.
 * Banks are created, edited, renamed and deleted through Db(), and can also be built from a .syx
 * file or from a filter. Besides them sits one record for each device of what the module holds.
 * Each test stores patches through the BankTest fixture, takes their keys with KeyOf and reads
 * banks back with Load and Module. The refusal tests check that a refused change leaves the slots,
 * the names and the module's record as they were. The last test turns a file back to the first
 * schema version and checks that opening it brings it up to version two.
 */
#include <SQLiteCpp/SQLiteCpp.h>

#include <set>

#include "bankfixture.h"
#include "collection/schema.h"

namespace {

using namespace twtest;
using tw::kEmptySlot;

// The slots of a bank with these (slot, key) pairs filled.
std::vector<int64_t> Slots(std::initializer_list<std::pair<int, int64_t>> filled) {
    // All kBankSlots slots start empty, and only the pairs given are filled. The slot is cast to
    // size_t and used as an index, so every slot passed must be 0-63.
    std::vector<int64_t> slots(tw::kBankSlots, kEmptySlot);
    for (const auto &[slot, key] : filled)
        slots[static_cast<size_t>(slot)] = key;
    return slots;
}

TEST_F(BankTest, ABankKeepsItsSlotsAndSurvivesARestart) {
    // Store(4) makes four Synth patches, and their keys come back in the order they were made.
    const std::vector<int64_t> keys = KeysOf(Store(4));
    // The two keys fill slots 0 and 1 in order; the other 62 slots stay empty.
    const int64_t live = Create("Live set", {keys[0], keys[1]});
    ASSERT_TRUE(Db().SetBankSlot(live, 63, keys[2]).ok());
    ASSERT_TRUE(Db().SetBankSlot(live, 1, kEmptySlot).ok());
    // A move onto a filled slot swaps the two, onto an empty one leaves its slot empty.
    ASSERT_TRUE(Db().MoveBankSlot(live, 0, 63).ok());
    ASSERT_TRUE(Db().MoveBankSlot(live, 63, 10).ok());
    // Traced: slots 0 and 1 start with keys[0] and keys[1]. Then 63 gets keys[2] and 1 is emptied.
    // Moving 0 to 63 swaps them, so keys[2] is in 0 and keys[0] in 63. Moving 63 to the empty 10
    // carries keys[0] there and empties 63.
    const std::vector<int64_t> expected = Slots({{0, keys[2]}, {10, keys[0]}});
    EXPECT_EQ(Load(live).slots, expected);
    // Create also takes a full 64-slot vector.
    const int64_t studio = Create("Studio", Slots({{5, keys[3]}}));
    // A bank renamed keeps its slots; a name may change its case only.
    ASSERT_TRUE(Db().RenameBank(studio, " studio ").ok());
    // A Bass II download with no presets still makes that device's record appear in Banks().
    ASSERT_TRUE(Db().RecordModuleDownload(tw::DeviceBass2, {}, {2024, 3, 1, 10, 0, 0}).ok());

    Close();
    const tw::Bank bank = Load(live);
    EXPECT_EQ(bank.name, "Live set");
    EXPECT_EQ(bank.device, tw::DeviceSynth);
    // module is false for a bank the user made.
    EXPECT_FALSE(bank.module);
    EXPECT_EQ(bank.changed, "2024-03-09 20:15:00");
    EXPECT_EQ(bank.slots, expected);
    // Filled counts the slots that are not kEmptySlot: slots 0 and 10 here.
    EXPECT_EQ(bank.Filled(), 2);
    // The module's records first, then the banks by name in any case.
    std::vector<std::string> names;
    for (const tw::Bank &b : Db().Banks().value)
        names.push_back(b.name + (b.module ? " (module)" : ""));
    // The module's record comes first, then the banks sorted without regard to case, so "Live set"
    // comes before "studio".
    EXPECT_EQ(names, (std::vector<std::string>{"The module (module)", "Live set", "studio"}));
    // FindBank trims the spaces and ignores case to find the bank.
    EXPECT_EQ(Db().FindBank("  LIVE SET ").value, live);

    // An undo puts back all 64 at once; a deleted bank is gone with its slots.
    ASSERT_TRUE(Db().SetBankSlots(live, Slots({{0, keys[0]}, {1, keys[1]}})).ok());
    EXPECT_EQ(Load(live).slots, Slots({{0, keys[0]}, {1, keys[1]}}));
    ASSERT_TRUE(Db().DeleteBank(studio).ok());
    EXPECT_EQ(Db().LoadBank(studio).error, "no such bank in the collection");
    EXPECT_EQ(Db().FindBank("studio").error, "there is no bank named \"studio\"");
    // Once a bank is deleted, its name can be taken again.
    EXPECT_EQ(Db().CreateBank("Studio", tw::DeviceSynth).error, "");
}

TEST_F(BankTest, WhatCannotGoIntoABankIsRefusedAndChangesNothing) {
    // Two Synth patches and one Bass II patch, so a patch of the other device is at hand.
    const std::vector<int64_t> synth = KeysOf(Store(2));
    const std::vector<int64_t> bass = KeysOf(Store(1, "Bass", kBass));
    const int64_t live = Create("Live", {synth[0]});
    // Keys go by sound, so this unnamed dump of seed 1 records the key of the stored "Synth 001",
    // which is synth[0].
    ASSERT_TRUE(Db().RecordModulePreset(tw::DeviceSynth, 0, MakeDump(kSynth, 1)).ok());
    // The record's id is used below as a bank id, to check that it is refused as one.
    const int64_t module = Module().id;
    const struct {
        const char *what;
        std::function<tw::Status()> change;
        std::string error;
    } cases[] = {
        {"a name taken in another case",
         [&] { return tw::Status{Db().CreateBank("LIVE", tw::DeviceSynth).error}; },
         "there is a bank named \"LIVE\" already"},
        {"the module's name",
         [&] { return tw::Status{Db().CreateBank("the Module", tw::DeviceSynth).error}; },
         "\"The module\" is the record of what the module holds; give the bank another name"},
        {"a blank name", [&] { return tw::Status{Db().CreateBank("  ", tw::DeviceSynth).error}; },
         "a bank name needs at least one letter"},
        {"a line break",
         [&] { return tw::Status{Db().CreateBank("Live\nset", tw::DeviceSynth).error}; },
         "a bank name is one line of text, without control characters"},
        {"65 bytes",
         [&] { return tw::Status{Db().CreateBank(std::string(65, 'x'), tw::DeviceSynth).error}; },
         "a bank name has at most 64 bytes"},
        {"65 slots",
         [&] {
             // 65 slots of zero: the count is refused before any slot's content matters.
             return tw::Status{
                 Db().CreateBank("Long", tw::DeviceSynth, std::vector<int64_t>(65)).error};
         },
         "a bank has 64 slots, not 65"},
        {"slot 64", [&] { return Db().SetBankSlot(live, 64, synth[1]); },
         "there is no slot 64 (a bank's slots are 0-63)"},
        {"slot -1", [&] { return Db().MoveBankSlot(live, 0, -1); },
         "there is no slot -1 (a bank's slots are 0-63)"},
        {"a Bass II patch", [&] { return Db().SetBankSlot(live, 1, bass[0]); },
         "a patch of the Bass II cannot go into a bank of the Synth"},
        {"no such patch", [&] { return Db().SetBankSlot(live, 1, 99999); },
         "no such patch in the collection"},
        {"no such bank", [&] { return Db().SetBankSlot(99999, 1, synth[1]); },
         "no such bank in the collection"},
        {"the module's record", [&] { return Db().SetBankSlot(module, 1, synth[1]); },
         "\"The module\" records what the module holds and changes only with it"},
        {"deleting the module's record", [&] { return Db().DeleteBank(module); },
         "\"The module\" records what the module holds"},
        {"a rename onto another bank's name",
         [&] {
             // The bank is made and deleted inside the case, so the count of banks checked after
             // each case is still 2.
             const int64_t other = Create("Other");
             const tw::Status status = Db().RenameBank(other, "live");
             EXPECT_TRUE(Db().DeleteBank(other).ok());
             return status;
         },
         "there is a bank named \"live\" already"},
        {"a rename to no name", [&] { return Db().RenameBank(live, " "); },
         "a bank name needs at least one letter"},
        {"renaming the module's record", [&] { return Db().RenameBank(module, "Mine"); },
         "\"The module\" records what the module holds"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const tw::Status status = c.change();
        // rfind at position 0 checks only that the error starts with the expected text; more may
        // follow after it.
        EXPECT_EQ(status.error.rfind(c.error, 0), 0u) << status.error;
        EXPECT_EQ(Load(live).slots, Slots({{0, synth[0]}}));
        EXPECT_EQ(Load(live).name, "Live");
        // Two entries: the Synth module's record and "Live".
        EXPECT_EQ(Db().Banks().value.size(), 2u);
        EXPECT_EQ(Module().slots, Slots({{0, synth[0]}}));
    }
}

TEST_F(BankTest, ABankFromAFileStoresItsDumpsAndPlacesThemByTheirPatchNumbers) {
    // A bank saved with gaps: each dump goes back to the slot its byte 8 names.
    const auto a = MakeDump(kSynth, 11, "A", 5), b = MakeDump(kSynth, 12, "B", 9),
               c = MakeDump(kSynth, 13, "", 0);
    // The dumps carry patch numbers 5, 9 and 0, so they land in those slots.
    auto saved = Db().CreateBankFromFile("Saved", Write("saved.syx", Concat({a, b, c})));
    ASSERT_EQ(saved.error, "");
    EXPECT_EQ(Load(saved.value).slots, Slots({{5, KeyOf(a)}, {9, KeyOf(b)}, {0, KeyOf(c)}}));
    // The dumps are in the collection, each with its place in the file.
    const std::vector<tw::CollectionPatch> patches = All();
    ASSERT_EQ(patches.size(), 3u);
    for (const tw::CollectionPatch &p : patches) {
        ASSERT_EQ(p.sources.size(), 1u);
        EXPECT_EQ(p.sources[0].file, tw::PathText(Path("saved.syx")));
    }
    // Dumps that name the same preset (single files joined) fill the slots in file order.
    auto joined = Db().CreateBankFromFile(
        "Joined", Write("joined.syx", Concat({a, MakeDump(kSynth, 14, "D"), c})));
    ASSERT_EQ(joined.error, "");
    // Even a, which names 5, lands in slot 0 here, because the slots follow the order of the file.
    EXPECT_EQ(Load(joined.value).slots,
              Slots({{0, KeyOf(a)}, {1, KeyOf(MakeDump(kSynth, 14))}, {2, KeyOf(c)}}));
    EXPECT_EQ(Load(joined.value).device, tw::DeviceSynth);
    auto bass = Db().CreateBankFromFile("Bass", Write("bass.syx", MakeDump(kBass, 3, "Low")));
    ASSERT_EQ(bass.error, "");
    // The bank's device is taken from its dumps: this single Bass II dump makes a Bass II bank.
    EXPECT_EQ(Load(bass.value).device, tw::DeviceBass2);
    // Patches returns the stored name of the patch in slot 0.
    EXPECT_EQ(Db().Patches({Load(bass.value).slots[0]}).value.at(0).name, "Low");
}

TEST_F(BankTest, AFileThatCannotBeABankLeavesTheCollectionAsItWas) {
    // 65 dumps, one over the limit, with patch numbers i % 64 so that each dump is well formed.
    std::vector<uint8_t> many;
    for (int i = 0; i < 65; ++i) {
        const auto dump = MakeDump(kSynth, 100 + i, "", static_cast<uint8_t>(i % 64));
        many.insert(many.end(), dump.begin(), dump.end());
    }
    std::vector<uint8_t> faulty = Concat({MakeDump(kSynth, 1, "Good"), MakeDump(kSynth, 2)});
    // Byte 3 of the second dump is changed, and the error names dump 1 at offset 670, so the
    // offset counts bytes from the start of the file.
    faulty[tw::DumpSize + 3] = 0x41;
    // With "Taken" in place, the name check is case-blind, and the count of banks stays 1
    // throughout.
    Create("Taken");
    const struct {
        const char *what;
        std::string name;
        std::vector<uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"65 dumps", "Many", many, "holds 65 dumps; a bank takes at most 64"},
        {"a faulty dump", "Faulty", faulty, "dump 1 at offset 670: "},
        {"mixed devices", "Mixed", Concat({MakeDump(kSynth, 3), MakeDump(kBass, 4)}),
         "dump 1 at offset 670: "},
        {"no dump", "Empty", {0xF0, 0xF7}, "too short"},
        {"a name taken", "taken", MakeDump(kSynth, 5), "there is a bank named \"taken\" already"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto made = Db().CreateBankFromFile(c.name, Write("bad.syx", c.bytes));
        // find only requires that the expected text appears somewhere in the error.
        EXPECT_NE(made.error.find(c.error), std::string::npos) << made.error;
        // Nothing of a refused file stays in the collection, not even the good first dump.
        EXPECT_EQ(Db().Count().value, 0u);
        EXPECT_EQ(Db().Banks().value.size(), 1u);
    }
    // A file that is missing is refused with a read error.
    EXPECT_NE(Db().CreateBankFromFile("Gone", Path("missing.syx")).error.find("cannot be read"),
              std::string::npos);
}

TEST_F(BankTest, TheFilterGivesTheFirst64OrADrawThatTheSeedRepeats) {
    // The filter text "pad" matches these 70 names and not the Leads. The "Pad bass" patches are
    // left out for the Synth by their device.
    const std::vector<int64_t> pads = KeysOf(Store(70, "Pad"));
    Store(3, "Lead", kSynth, 200);
    Store(2, "Pad bass", kBass, 300);
    tw::CollectionFilter filter;
    filter.text = "pad";
    auto first = Db().SlotsFromFilter(filter, tw::DeviceSynth);
    ASSERT_EQ(first.error, "");
    // Without a seed, the first 64 of the matches come in the order they were stored.
    EXPECT_EQ(first.value, std::vector<int64_t>(pads.begin(), pads.begin() + 64));

    // With a seed, 64 distinct patches are drawn from the 70 matches.
    auto drawn = Db().SlotsFromFilter(filter, tw::DeviceSynth, 7u);
    ASSERT_EQ(drawn.value.size(), 64u);
    const std::set<int64_t> distinct(drawn.value.begin(), drawn.value.end());
    EXPECT_EQ(distinct.size(), 64u);
    for (const int64_t key : distinct)
        EXPECT_NE(std::find(pads.begin(), pads.end(), key), pads.end());
    EXPECT_NE(drawn.value, first.value);
    // The same seed repeats the same draw; another seed gives another.
    EXPECT_EQ(Db().SlotsFromFilter(filter, tw::DeviceSynth, 7u).value, drawn.value);
    EXPECT_NE(Db().SlotsFromFilter(filter, tw::DeviceSynth, 8u).value, drawn.value);

    // Fewer than 64: all of them, and the rest of the slots empty.
    filter.text = "lead";
    auto leads = Db().SlotsFromFilter(filter, tw::DeviceSynth, 1u);
    // Three leads fill three slots, so 61 stay empty.
    EXPECT_EQ(std::count(leads.value.begin(), leads.value.end(), kEmptySlot), 61);
    filter.text = "pad bass";
    EXPECT_EQ(Db().SlotsFromFilter(filter, tw::DeviceSynth).value,
              std::vector<int64_t>(64, kEmptySlot));
    const std::vector<int64_t> basses = Db().SlotsFromFilter(filter, tw::DeviceBass2).value;
    // The two Bass II matches leave 62 of 64 slots empty.
    EXPECT_EQ(std::count(basses.begin(), basses.end(), kEmptySlot), 62);
}

TEST_F(BankTest, TheModulesRecordIsWhatCameAndAPresetNotKnownIsEmpty) {
    // Before any download, the record has id 0, the fixed name and no filled slots.
    const tw::Bank none = Module(tw::DeviceSynth);
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.name, "The module");
    EXPECT_TRUE(none.module);
    EXPECT_EQ(none.Filled(), 0);

    std::vector<std::vector<uint8_t>> presets;
    for (int p = 0; p < 64; ++p)
        presets.push_back(MakeDump(kSynth, 400 + p, "", static_cast<uint8_t>(p)));
    presets[7].clear();                         // did not come
    presets[9] = MakeDump(kBass, 9, "Bass", 9); // the other device's
    presets[10].resize(300);                    // cut short
    ASSERT_TRUE(Db().RecordModuleDownload(tw::DeviceSynth, presets, {2024, 3, 1, 10, 0, 0}).ok());
    tw::Bank record = Module();
    EXPECT_EQ(record.changed, "2024-03-01 10:00:00");
    // 64 presets less the three dropped (7, 9 and 10) leave 61.
    EXPECT_EQ(record.Filled(), 61);
    for (int p : {7, 9, 10})
        EXPECT_EQ(record.slots[static_cast<size_t>(p)], kEmptySlot) << p;
    EXPECT_EQ(record.slots[63], KeyOf(presets[63]));
    const tw::CollectionPatch stored = Db().Patches({record.slots[63]}).value.at(0);
    ASSERT_EQ(stored.sources.size(), 1u);
    // The source text names the module, the preset and the download time.
    EXPECT_EQ(tw::SourceText(stored.sources[0]), "module, preset 63, 2024-03-01 10:00:00");

    // One preset at a time: what the module answered, or not known.
    const auto lead = MakeDump(kSynth, 3, "Lead", 7);
    ASSERT_TRUE(Db().RecordModulePreset(tw::DeviceSynth, 7, lead).ok());
    // A preset with no answer empties its slot in the record.
    ASSERT_TRUE(Db().RecordModulePreset(tw::DeviceSynth, 8, std::nullopt).ok());
    record = Module();
    EXPECT_EQ(record.slots[7], KeyOf(lead));
    EXPECT_EQ(record.slots[8], kEmptySlot);
    // After a single preset is recorded, the record's changed time is no longer the download time
    // given above.
    EXPECT_EQ(record.changed, "2024-03-09 20:15:00");
    // The Bass II record is still not stored, so its id stays 0.
    EXPECT_EQ(Module(tw::DeviceBass2).id, 0);
    // Preset 64 is outside 0-63 and is refused.
    EXPECT_FALSE(Db().RecordModulePreset(tw::DeviceSynth, 64, lead).ok());
}

TEST_F(BankTest, AVersionOneCollectionIsBroughtToVersionTwoWithEverythingInIt) {
    const std::vector<int64_t> keys = KeysOf(Store(3));
    Close();
    // The file as the first version left it: its tables, nothing of the banks.
    {
        // The file is opened directly: the bank tables are dropped and user_version is set to 1.
        SQLite::Database raw(file_.string(), SQLite::OPEN_READWRITE);
        raw.exec("DROP TABLE bank_slots; DROP TABLE banks; PRAGMA user_version = 1");
        SQLite::Database fresh(":memory:", SQLite::OPEN_READWRITE);
        // A fresh in-memory database built from the first migration gives the version-one schema
        // to compare against.
        fresh.exec(std::string(tw::CollectionMigrations()[0]));
        const char *schema = "SELECT group_concat(sql, ';') FROM"
                             " (SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name)";
        // Both schemas are joined in name order, so the same tables and indexes compare equal
        // whatever order they were created in.
        ASSERT_EQ(raw.execAndGet(schema).getString(), fresh.execAndGet(schema).getString());
    }
    // The next Db() opens the version-one file and keeps all three patches; the module's record
    // starts empty.
    EXPECT_EQ(Db().Count().value, 3u);
    EXPECT_EQ(Module().Filled(), 0);
    const int64_t bank = Create("After the upgrade", keys);
    EXPECT_EQ(Load(bank).Filled(), 3);
    Close();
    SQLite::Database raw(file_.string());
    // The file now says version 2 and passes SQLite's integrity check.
    EXPECT_EQ(raw.execAndGet("PRAGMA user_version").getInt(), 2);
    EXPECT_EQ(raw.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

} // namespace
