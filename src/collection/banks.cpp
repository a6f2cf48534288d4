// The banks: named lists of 64 slots of the collection's patches, and the record of what the
// module's RAM presets hold.

#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <random>

#include "collection/collection.h"
#include "collection/statements.h"
#include "files/codepage.h"
#include "files/filewrite.h"
#include "files/library.h"
#include "synth/devices.h"
#include "synth/sysex.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// The longest name TrimmedLabel accepts for a bank.
constexpr size_t kLongestBankName = 64;

// Throws a refusal. Inside a transaction of ChangeSlots this rolls the whole change back.
void RequireSlot(int slot) {
    if (slot < 0 || slot >= kBankSlots)
        throw CollectionRefusal("there is no slot " + std::to_string(slot) +
                                " (a bank's slots are 0-63)");
}

void RequireDevice(int device) {
    if (!DeviceByIndex(device))
        throw CollectionRefusal("no such device: " + std::to_string(device));
}

// The slots given, filled up to kBankSlots with empty ones.
std::vector<int64_t> AllSlots(const std::vector<int64_t> &slots) {
    // More than 64 slots are refused, and fewer are padded with kEmptySlot. For example, 3 keys
    // fill slots 0-2 and leave slots 3-63 empty.
    if (slots.size() > static_cast<size_t>(kBankSlots))
        throw CollectionRefusal("a bank has " + std::to_string(kBankSlots) + " slots, not " +
                                std::to_string(slots.size()));
    std::vector<int64_t> all = slots;
    all.resize(kBankSlots, kEmptySlot);
    return all;
}

// Where the dumps of a file go: to the slots their patch numbers name when those are all
// different and below 64 (a bank saved from the module, or by a bank's export), else in order.
std::vector<int> SlotsOfDumps(const std::vector<LibraryPatch> &patches) {
    // Stops at the first number that is 64 or above, or that repeats. For example, 5, 2, 9 go to
    // slots 5, 2 and 9, while 0, 0 breaks at the second 0 and falls back to slots 0 and 1.
    std::vector<int> slots;
    std::vector<bool> taken(kBankSlots, false);
    for (const LibraryPatch &patch : patches) {
        if (patch.patchNumber >= kBankSlots || taken[static_cast<size_t>(patch.patchNumber)])
            break;
        taken[static_cast<size_t>(patch.patchNumber)] = true;
        slots.push_back(patch.patchNumber);
    }
    // Equal sizes only when the loop never broke, that is, when every patch number was usable.
    if (slots.size() == patches.size())
        return slots;
    slots.clear();
    for (size_t i = 0; i < patches.size(); ++i)
        slots.push_back(static_cast<int>(i));
    return slots;
}

} // namespace

// Counts the slots that hold a patch key.
int Bank::Filled() const {
    return static_cast<int>(
        std::count_if(slots.begin(), slots.end(), [](int64_t key) { return key != kEmptySlot; }));
}

// On failure `error` is set and "" is returned, so callers must check `error` rather than the
// name. The module record's name is refused whatever its case.
std::string Collection::NormalisedBankName(const std::string &text, std::string &error) {
    const std::string name = TrimmedLabel(text, "a bank name", false, kLongestBankName, error);
    if (!name.empty() && FoldCase(name) == FoldCase(kModuleBankName)) {
        error = std::string("\"") + kModuleBankName +
                "\" is the record of what the module holds; give the bank another name";
        return "";
    }
    return name;
}

// ---- Inside a transaction of the caller's ----------------------------------------------

std::optional<Bank> Collection::ReadBank(int64_t id) {
    // Returns nullopt for an unknown id. Slot rows outside 0-63 are ignored, and slots without a
    // row keep the value Bank starts with.
    SQLite::Statement row(*db_, "SELECT name, device, module, changed FROM banks WHERE id = ?");
    row.bind(1, id);
    if (!row.executeStep())
        return std::nullopt;
    Bank bank;
    bank.id = id;
    bank.name = row.getColumn(0).getString();
    bank.device = row.getColumn(1).getInt();
    bank.module = row.getColumn(2).getInt() != 0;
    bank.changed = row.getColumn(3).getString();
    SQLite::Statement slots(*db_, "SELECT slot, patch FROM bank_slots WHERE bank = ?");
    slots.bind(1, id);
    while (slots.executeStep()) {
        const int slot = slots.getColumn(0).getInt();
        if (slot >= 0 && slot < kBankSlots)
            bank.slots[static_cast<size_t>(slot)] = slots.getColumn(1).getInt64();
    }
    return bank;
}

// Used as the first step inside a transaction. Its refusal, whether for an unknown bank or for the
// module record, therefore undoes everything.
Bank Collection::BankToChange(int64_t id) {
    std::optional<Bank> bank = ReadBank(id);
    if (!bank)
        throw CollectionRefusal("no such bank in the collection");
    if (bank->module)
        throw CollectionRefusal(std::string("\"") + kModuleBankName +
                                "\" records what the module holds and changes only with it; "
                                "make a bank of it and change that");
    return *bank;
}

void Collection::WriteSlots(const Bank &bank, const std::string &changed) {
    {
        // Every key is checked before any row is deleted. A missing patch, or a patch of another
        // device, is refused with the old slot rows untouched.
        SQLite::Statement check(*db_, "SELECT device FROM patches WHERE id = ?");
        for (const int64_t key : bank.slots) {
            if (key == kEmptySlot)
                continue;
            // The one prepared statement is reset and rebound for each key.
            check.reset();
            check.bind(1, key);
            if (!check.executeStep())
                throw CollectionRefusal("no such patch in the collection");
            if (check.getColumn(0).getInt() != bank.device)
                throw CollectionRefusal(std::string("a patch of the ") +
                                        DeviceByIndex(check.getColumn(0).getInt())->name +
                                        " cannot go into a bank of the " +
                                        DeviceByIndex(bank.device)->name);
        }
    }
    // The slot rows are replaced wholesale, and only filled slots get a row. An empty slot has no
    // row, which is how ReadBank reads it back.
    SQLite::Statement clear(*db_, "DELETE FROM bank_slots WHERE bank = ?");
    clear.bind(1, bank.id);
    clear.exec();
    SQLite::Statement insert(*db_, "INSERT INTO bank_slots(bank, slot, patch) VALUES(?, ?, ?)");
    for (int slot = 0; slot < kBankSlots; ++slot) {
        const int64_t key = bank.slots[static_cast<size_t>(slot)];
        if (key == kEmptySlot)
            continue;
        insert.reset();
        insert.bind(1, bank.id);
        insert.bind(2, slot);
        insert.bind(3, key);
        insert.exec();
    }
    // Stamps the bank's change time with `changed`, whatever the slots held before.
    SQLite::Statement stamp(*db_, "UPDATE banks SET changed = ? WHERE id = ?");
    stamp.bind(1, changed);
    stamp.bind(2, bank.id);
    stamp.exec();
}

// Normalises the name and refuses it when another ordinary bank already has the same folded name.
// The bank whose id is `except` is left out of the comparison, so a bank keeps its own name or
// changes only its case on rename.
std::string Collection::FreeBankName(const std::string &text, int64_t except) {
    std::string error;
    const std::string name = NormalisedBankName(text, error);
    if (!error.empty())
        throw CollectionRefusal(error);
    SQLite::Statement taken(*db_,
                            "SELECT 1 FROM banks WHERE module = 0 AND folded = ? AND id <> ?");
    taken.bind(1, FoldCase(name));
    taken.bind(2, except);
    if (taken.executeStep())
        throw CollectionRefusal("there is a bank named \"" + name + "\" already");
    return name;
}

// The name is checked before the device. The bank starts with an empty `changed`, which WriteSlots
// then stamps.
int64_t Collection::InsertBank(const std::string &text, int device) {
    const std::string name = FreeBankName(text);
    RequireDevice(device);
    SQLite::Statement insert(
        *db_, "INSERT INTO banks(name, folded, device, module, changed) VALUES(?, ?, ?, 0, '')");
    insert.bind(1, name);
    insert.bind(2, FoldCase(name));
    insert.bind(3, device);
    insert.exec();
    return db_->getLastInsertRowid();
}

// Each device has at most one module record. It is found by the module flag and the device, and is
// created the first time it is needed, with `now` as its change time.
Bank Collection::ModuleRecord(int device, const std::string &now) {
    RequireDevice(device);
    SQLite::Statement find(*db_, "SELECT id FROM banks WHERE module = 1 AND device = ?");
    find.bind(1, device);
    if (find.executeStep())
        return *ReadBank(find.getColumn(0).getInt64());
    SQLite::Statement insert(
        *db_, "INSERT INTO banks(name, folded, device, module, changed) VALUES(?, ?, ?, 1, ?)");
    insert.bind(1, kModuleBankName);
    insert.bind(2, FoldCase(kModuleBankName));
    insert.bind(3, device);
    insert.bind(4, now);
    insert.exec();
    return *ReadBank(db_->getLastInsertRowid());
}

// ---- Reading ---------------------------------------------------------------------------

CollectionResult<std::vector<Bank>> Collection::Banks() {
    CollectionResult<std::vector<Bank>> result;
    try {
        // The ids are collected before any bank is read, so ReadBank runs its own statements after
        // this query is done. Module records come first, ordered by device; for ordinary banks
        // module*device is 0, so they sort by folded name and then id.
        std::vector<int64_t> ids;
        SQLite::Statement all(*db_, "SELECT id FROM banks"
                                    " ORDER BY module DESC, module * device, folded, id");
        while (all.executeStep())
            ids.push_back(all.getColumn(0).getInt64());
        for (const int64_t id : ids)
            if (std::optional<Bank> bank = ReadBank(id))
                result.value.push_back(std::move(*bank));
    } catch (const std::exception &e) {
        // A failure partway clears the list, so a caller never gets part of the banks.
        result.value.clear();
        result.error = Fault(e);
    }
    return result;
}

CollectionResult<Bank> Collection::LoadBank(int64_t id) {
    CollectionResult<Bank> result;
    try {
        std::optional<Bank> bank = ReadBank(id);
        if (bank)
            result.value = std::move(*bank);
        else
            result.error = "no such bank in the collection";
    } catch (const std::exception &e) {
        result.error = Fault(e);
    }
    return result;
}

// Only reads and never creates a record. A device without one yet gets an unsaved, empty module
// bank with its name, device and flag set.
CollectionResult<Bank> Collection::ModuleBank(int device) {
    CollectionResult<Bank> result;
    try {
        RequireDevice(device);
        SQLite::Statement find(*db_, "SELECT id FROM banks WHERE module = 1 AND device = ?");
        find.bind(1, device);
        if (find.executeStep()) {
            result.value = *ReadBank(find.getColumn(0).getInt64());
        } else {
            result.value.name = kModuleBankName;
            result.value.device = device;
            result.value.module = true;
        }
    } catch (const std::exception &e) {
        result.error = Fault(e);
    }
    return result;
}

CollectionResult<int64_t> Collection::FindBank(const std::string &name) {
    CollectionResult<int64_t> result;
    std::string error;
    // Trimmed and folded as names are stored, but without the length limit. Only ordinary banks
    // are searched, never the module record.
    const std::string trimmed = TrimmedLabel(name, "a bank name", false, SIZE_MAX, error);
    try {
        SQLite::Statement find(*db_, "SELECT id FROM banks WHERE module = 0 AND folded = ?");
        find.bind(1, FoldCase(trimmed));
        if (find.executeStep())
            result.value = find.getColumn(0).getInt64();
        else
            result.error = "there is no bank named \"" + ReadableText(name) + "\"";
    } catch (const std::exception &e) {
        result.error = Fault(e);
    }
    return result;
}

// The filter's device is replaced by `device`. At most the first 64 keys found are kept, padded
// with empty slots up to 64.
CollectionResult<std::vector<int64_t>>
Collection::SlotsFromFilter(CollectionFilter filter, int device, std::optional<uint32_t> seed) {
    CollectionResult<std::vector<int64_t>> result;
    filter.device = device;
    CollectionResult<std::vector<int64_t>> found = Find(filter);
    if (!found.ok()) {
        result.error = found.error;
        return result;
    }
    std::vector<int64_t> &keys = found.value;
    const size_t taken = std::min(keys.size(), static_cast<size_t>(kBankSlots));
    if (seed) {
        // A partial shuffle on the generator's raw numbers (a standard distribution gives other
        // numbers in another library), so that a seed draws the same patches everywhere. The
        // modulo's bias over fewer than 2^32 patches is too small to matter.
        std::mt19937 draw(*seed);
        // Each step swaps position i with a random position from i up to the end. For example,
        // with 100 keys, step 0 picks from indexes 0-99 and step 1 from 1-99, so 64 steps draw 64
        // distinct keys.
        for (size_t i = 0; i < taken; ++i)
            std::swap(keys[i], keys[i + draw() % (keys.size() - i)]);
    }
    keys.resize(taken);
    keys.resize(kBankSlots, kEmptySlot);
    result.value = std::move(keys);
    return result;
}

// Concatenates the dumps of the filled slots in slot order. Each dump's patch-number byte is set
// to its slot, so that SlotsOfDumps places the dumps back where they were. `empty` receives the
// numbers of the empty slots.
CollectionResult<std::vector<uint8_t>> Collection::BankFileBytes(const Bank &bank,
                                                                 std::vector<uint8_t> &empty) {
    CollectionResult<std::vector<uint8_t>> result;
    empty.clear();
    for (int slot = 0; slot < kBankSlots; ++slot) {
        const int64_t key = bank.slots[static_cast<size_t>(slot)];
        if (key == kEmptySlot) {
            empty.push_back(static_cast<uint8_t>(slot));
            continue;
        }
        CollectionResult<std::vector<uint8_t>> dump = Dump(key);
        // On a dump that cannot be read, the bytes are cleared; `empty` keeps the slots listed up
        // to then.
        if (!dump.ok()) {
            result.value.clear();
            result.error = dump.error;
            return result;
        }
        dump.value[PatchNumberOffset] = static_cast<uint8_t>(slot);
        result.value.insert(result.value.end(), dump.value.begin(), dump.value.end());
    }
    return result;
}

// ---- Changing --------------------------------------------------------------------------

CollectionResult<int64_t> Collection::CreateBank(const std::string &name, int device,
                                                 const std::vector<int64_t> &slots) {
    CollectionResult<int64_t> result;
    try {
        // Inserting the bank and writing its slots happen in one transaction. A refusal in either
        // leaves no bank behind.
        SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
        Bank bank;
        bank.id = InsertBank(name, device);
        bank.device = device;
        bank.slots = AllSlots(slots);
        WriteSlots(bank, Now());
        transaction.commit();
        result.value = bank.id;
    } catch (const std::exception &e) {
        result.error = Fault(e);
    }
    return result;
}

// Reading and listing the file happen before the transaction opens. A negative `device` accepts
// whatever device the file holds. The label is the absolute normal path, or the path as given when
// it cannot be made absolute.
CollectionResult<int64_t> Collection::CreateBankFromFile(const std::string &name,
                                                         const fs::path &file, int device) {
    CollectionResult<int64_t> result;
    std::error_code ec;
    const fs::path full = fs::absolute(file, ec).lexically_normal();
    const std::string label = PathText(ec ? file : full);
    const ReadResult read = ReadWholeFile(file);
    if (!read.ok) {
        result.error = label + ": cannot be read: " + read.error;
        return result;
    }
    LibraryFile listing;
    std::vector<std::vector<uint8_t>> dumps;
    ListFileDumps(read.bytes, listing, &dumps);
    if (!listing.error.empty()) {
        result.error = label + ": " + listing.error;
        return result;
    }
    if (device >= 0 && listing.device != device) {
        result.error = label + ": holds dumps of the " + DeviceByIndex(listing.device)->name +
                       ", not of the " + DeviceByIndex(device)->name;
        return result;
    }
    if (dumps.size() > static_cast<size_t>(kBankSlots)) {
        result.error = label + ": holds " + std::to_string(dumps.size()) +
                       " dumps; a bank takes at most " + std::to_string(kBankSlots);
        return result;
    }
    // The slot of each dump is decided before anything is stored.
    const std::vector<int> places = SlotsOfDumps(listing.patches);
    const bool alone = dumps.size() == 1;
    const std::string stem = PathText(file.stem());
    const std::string now = Now();
    try {
        SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
        Bank bank;
        bank.id = InsertBank(name, listing.device);
        bank.device = listing.device;
        for (size_t i = 0; i < dumps.size(); ++i) {
            const LibraryPatch &patch = listing.patches[i];
            bool added = false;
            std::string problem;
            const int64_t key =
                StoreDump(dumps[i], listing.device, ListedPatchName(patch.name, stem, alone),
                          {label, patch.index, ""}, now, added, problem);
            // A key of 0 means StoreDump refused the dump. The throw rolls back the bank and every
            // dump stored before it.
            if (key == 0)
                throw CollectionRefusal(label + ": dump " + std::to_string(patch.index) + ": " +
                                        problem);
            bank.slots[static_cast<size_t>(places[i])] = key;
        }
        WriteSlots(bank, now);
        transaction.commit();
        result.value = bank.id;
    } catch (const std::exception &e) {
        result.error = Fault(e);
    }
    // Cleared whether or not the transaction committed.
    orders_->ranks = {};
    return result;
}

// Reading, changing and writing the bank happen in one transaction. An exception from any of them,
// including a refusal inside `change`, rolls everything back and becomes the status error.
Status Collection::ChangeSlots(const std::function<Bank()> &bank,
                               const std::function<void(Bank &)> &change,
                               const std::string &changed) {
    Status status;
    try {
        SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
        Bank changing = bank();
        change(changing);
        WriteSlots(changing, changed);
        transaction.commit();
    } catch (const std::exception &e) {
        status.error = Fault(e);
    }
    orders_->ranks = {};
    return status;
}

// Stamps the change with the current time. The module record is refused through BankToChange.
Status Collection::ChangeBank(int64_t id, const std::function<void(Bank &)> &change) {
    return ChangeSlots([&] { return BankToChange(id); }, change, Now());
}

// WriteSlots checks the key, so a patch of another device is refused, while kEmptySlot clears the
// slot.
Status Collection::SetBankSlot(int64_t bank, int slot, int64_t key) {
    return ChangeBank(bank, [&](Bank &b) {
        RequireSlot(slot);
        b.slots[static_cast<size_t>(slot)] = key;
    });
}

// A swap, so moving onto a filled slot exchanges the two. Moving a slot onto itself changes
// nothing but the stamp.
Status Collection::MoveBankSlot(int64_t bank, int from, int to) {
    return ChangeBank(bank, [&](Bank &b) {
        RequireSlot(from);
        RequireSlot(to);
        std::swap(b.slots[static_cast<size_t>(from)], b.slots[static_cast<size_t>(to)]);
    });
}

Status Collection::SetBankSlots(int64_t bank, const std::vector<int64_t> &slots) {
    return ChangeBank(bank, [&](Bank &b) { b.slots = AllSlots(slots); });
}

// The bank must exist and must not be the module record. Its `changed` stamp is left as it was.
Status Collection::RenameBank(int64_t id, const std::string &text) {
    Status status;
    try {
        SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
        BankToChange(id);
        const std::string name = FreeBankName(text, id);
        SQLite::Statement rename(*db_, "UPDATE banks SET name = ?, folded = ? WHERE id = ?");
        rename.bind(1, name);
        rename.bind(2, FoldCase(name));
        rename.bind(3, id);
        rename.exec();
        transaction.commit();
    } catch (const std::exception &e) {
        status.error = Fault(e);
    }
    return status;
}

// Deletes the slot rows before the bank row, both in one transaction.
Status Collection::DeleteBank(int64_t id) {
    Status status;
    try {
        SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
        BankToChange(id);
        SQLite::Statement slots(*db_, "DELETE FROM bank_slots WHERE bank = ?");
        slots.bind(1, id);
        slots.exec();
        SQLite::Statement bank(*db_, "DELETE FROM banks WHERE id = ?");
        bank.bind(1, id);
        bank.exec();
        transaction.commit();
    } catch (const std::exception &e) {
        status.error = Fault(e);
    }
    return status;
}

// ---- The module's record ---------------------------------------------------------------

Status Collection::RecordModuleDownload(int device,
                                        const std::vector<std::vector<uint8_t>> &presets,
                                        const LocalDateTime &downloaded) {
    // The record carries the download date. A new record is created with that date, and all 64
    // slots are rewritten. A slot with no preset in the list, or with an empty dump, becomes
    // empty.
    const std::string date = CollectionDateText(downloaded);
    const std::string now = Now();
    return ChangeSlots([&] { return ModuleRecord(device, date); },
                       [&](Bank &record) {
                           for (size_t p = 0; p < record.slots.size(); ++p) {
                               bool added = false;
                               std::string problem;
                               record.slots[p] =
                                   p < presets.size() && !presets[p].empty()
                                       ? StoreModuleDump(presets[p], device, static_cast<int>(p),
                                                         date, now, added, problem)
                                       : kEmptySlot;
                           }
                       },
                       date);
}

// nullopt empties the slot. The record's stamp becomes the current time.
Status Collection::RecordModulePreset(int device, int preset,
                                      const std::optional<std::vector<uint8_t>> &dump) {
    const std::string now = Now();
    return ChangeSlots([&] { return ModuleRecord(device, now); },
                       [&](Bank &record) {
                           RequireSlot(preset);
                           bool added = false;
                           std::string problem;
                           record.slots[static_cast<size_t>(preset)] =
                               dump ? StoreModuleDump(*dump, device, preset, now, now, added,
                                                      problem)
                                    : kEmptySlot;
                       },
                       now);
}

} // namespace tw
