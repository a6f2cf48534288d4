#pragma once
// The collection: one database of every patch the musician has, each sound kept once
// whatever its name, channel or patch number, with the names it came under, where it was
// seen, the musician's marks (favourite, hidden, reviewed, a comment) and its tags.
//
// The database is one SQLite file in write-ahead-log mode. Every imported file is stored in
// a transaction of its own, so that an import stopped at any point (even killed) leaves the
// files before it stored whole and nothing of the file it was in; the next import of the same
// files skips those that are stored and unchanged. A file that is not a database, one in use
// by another program and one of a newer schema are refused and never written.
//
// One Collection object serves one thread; a second thread (an import beside the window's
// list) opens the file again. Every call gives its fault back as a message, never throws.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "collection/naming.h"
#include "files/datetime.h"

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// Qt's `slots` keyword is a macro; a bank's `slots` must not be taken for it where a file of the
// window includes this after Qt's headers.
#pragma push_macro("slots")
#undef slots

namespace tw {

// Where the window and the command line keep the collection: collection.sqlite in the
// application data folder as the window's toolkit names it for organisation and application
// "Tonewright" ($XDG_DATA_HOME/Tonewright/Tonewright, or ~/.local/share/Tonewright/Tonewright
// without it; %APPDATA%\Tonewright\Tonewright on Windows).
std::filesystem::path DefaultCollectionPath();

// The schema the program writes; a file of a higher version is refused.
constexpr int kCollectionSchemaVersion = 2;

// A patch is known by the fingerprint of its sound (SoundFingerprint) as 16 lower-case hex
// digits; its ID is the first 12, and any unique prefix of 6 or more finds it.
constexpr size_t kPatchIdLength = 12;
constexpr size_t kShortestIdPrefix = 6;

// Where a sound was seen: a dump in a file, or a RAM preset of the module on a day.
struct PatchSource {
    std::string file; // the file's path as UTF-8; "" for the module
    int place = 0;    // index of the dump in the file from 0, or the module's preset 0-63
    std::string date; // the module's download, "YYYY-MM-DD hh:mm:ss"; "" for a file
    bool FromModule() const { return file.empty(); }
};

// "YYYY-MM-DD hh:mm:ss": the dates the collection keeps.
std::string CollectionDateText(const LocalDateTime &t);

// "PATH, dump N" or "module, preset N, DATE".
std::string SourceText(const PatchSource &source);

struct CollectionPatch {
    int64_t key = 0;         // the database's row, for the calls below
    std::string fingerprint; // 16 hex digits
    int device = 0;          // DeviceSynth or DeviceBass2
    std::string name;        // the name shown: the strongest the sound came with
    NameOrigin nameOrigin = NameOrigin::Default;
    std::vector<std::string> aliases; // every other name it came with, sorted
    std::vector<std::string> kinds;   // kinds it is filed under (by the user or the rules)
    std::vector<std::string> tags;    // the user's free words, sorted
    bool favourite = false;
    bool hidden = false;
    bool reviewed = false;
    std::string comment;
    std::string added; // "YYYY-MM-DD hh:mm:ss", local time
    std::vector<PatchSource> sources;

    std::string Id() const { return fingerprint.substr(0, kPatchIdLength); }
};

enum class HiddenFilter { Shown, All, OnlyHidden };
enum class CollectionSort { Name, Device, Added };

struct CollectionFilter {
    std::string text; // in the name, an alias, the comment or a tag, in any case; "" any
    int device = -1;  // DeviceSynth or DeviceBass2; -1 any
    std::string kind; // one of kKinds; "" any
    bool favouriteOnly = false;
    HiddenFilter hidden = HiddenFilter::Shown;
    bool otherNamesOnly = false; // "Same sound, other names": sounds with more than one name
    CollectionSort sort = CollectionSort::Name;
    bool descending = false;
};

struct ImportProblem {
    std::string path;   // the file or folder as UTF-8
    std::string reason; // one line
};

struct ImportOptions {
    // Called after each file: (files done, files found).
    std::function<void(size_t done, size_t found)> progress;
    // Set from any thread to stop after the file in progress.
    const std::atomic<bool> *cancel = nullptr;
};

struct ImportReport {
    size_t filesFound = 0;
    size_t filesStored = 0;              // files whose patches went in this time
    size_t filesUnchanged = 0;           // stored by an earlier import and unchanged since: skipped
    size_t patchesRead = 0;              // dumps stored this time, sounds known before included
    size_t patchesAdded = 0;             // sounds new to the collection
    std::vector<ImportProblem> problems; // each bad file or folder once, with its reason
    bool cancelled = false;
    std::string error; // the database failed and the import stopped; what was stored stays
};

template <typename T> struct CollectionResult {
    T value{};
    std::string error; // "" when the call did what it was asked
    bool ok() const { return error.empty(); }
};

struct Status {
    std::string error;
    bool ok() const { return error.empty(); }
};

struct SimilarPatch {
    int64_t key = 0;
    double distance = 0; // d(a, b) of collection/similarity.h, 0-1
};

// ---- Banks -----------------------------------------------------------------------------
// A bank is what the module's 64 RAM presets are to hold: a named list of 64 slots for one
// device, each slot a patch of the collection or empty. "The module" is a bank of its own per
// device, the record of what the module's presets hold as last downloaded or written; there a
// slot without a patch is a preset whose content is not known.

constexpr int kBankSlots = 64;
constexpr int64_t kEmptySlot = 0; // no patch: the keys of patches begin at 1
inline constexpr const char *kModuleBankName = "The module";

struct Bank {
    int64_t id = 0; // the database's row; 0 for a module's record not made yet
    std::string name;
    int device = 0; // DeviceSynth or DeviceBass2
    bool module = false;
    std::string changed; // "YYYY-MM-DD hh:mm:ss" of the last change; "" never
    std::vector<int64_t> slots = std::vector<int64_t>(kBankSlots, kEmptySlot);

    int Filled() const;
};

struct CollectionOpenOptions {
    bool create = true;       // make the file (and its folders) when it is not there
    int busyTimeoutMs = 5000; // how long to wait for another program's write to end
    // The clock read once per import or edit for the dates kept; empty: the local clock.
    std::function<LocalDateTime()> clock;
};

class Collection;
struct CollectionOpen {
    std::unique_ptr<Collection> collection; // null when refused
    std::string error;                      // "PATH: reason"
};

class Collection {
  public:
    static CollectionOpen Open(const std::filesystem::path &file,
                               const CollectionOpenOptions &options = {});
    ~Collection();
    Collection(const Collection &) = delete;
    Collection &operator=(const Collection &) = delete;

    const std::filesystem::path &File() const { return file_; }

    // ---- Filling it ----------------------------------------------------------------------

    // Files are stored whatever their names; folders give the .syx files under them.
    ImportReport Import(const std::vector<std::filesystem::path> &paths,
                        const ImportOptions &options = {});
    // The module's RAM patches as downloaded (index = preset), in one transaction; slots that
    // are not a whole dump of either device are listed as problems.
    ImportReport AddModulePatches(const std::vector<std::vector<uint8_t>> &presets,
                                  const LocalDateTime &downloaded);

    // ---- Reading it ----------------------------------------------------------------------

    CollectionResult<size_t> Count();
    // The keys of the patches the filter keeps, in its order.
    CollectionResult<std::vector<int64_t>> Find(const CollectionFilter &filter);
    // The patches of these keys, in the same order; a key that names none is left out.
    CollectionResult<std::vector<CollectionPatch>> Patches(const std::vector<int64_t> &keys);
    // The key of an ID: 6 to 16 hex digits, any case, that begin one fingerprint only.
    CollectionResult<int64_t> KeyOfId(const std::string &id);
    // The kinds of each dump's sound where the collection holds it (none where it does not), at
    // the dump's place: what a bank list shows beside the names.
    std::vector<std::vector<std::string>>
    KindsOfSounds(const std::vector<std::vector<uint8_t>> &dumps);
    // The dump as kept, carrying the name shown (a default name leaves the dump's own).
    CollectionResult<std::vector<uint8_t>> Dump(int64_t key);
    // The nearest patches of the same device, nearest first (hidden ones left out).
    CollectionResult<std::vector<SimilarPatch>> Similar(int64_t key, size_t count = 20);
    // The same for a dump that need not be in the collection (the patch in the editor): its
    // own sound, where the collection holds it, is left out.
    CollectionResult<std::vector<SimilarPatch>> SimilarTo(const std::vector<uint8_t> &dump,
                                                          size_t count = 20);

    // ---- The musician's marks ------------------------------------------------------------
    // Each call changes every patch of keys in one transaction.

    Status SetFavourite(const std::vector<int64_t> &keys, bool on);
    Status SetHidden(const std::vector<int64_t> &keys, bool on);
    Status SetReviewed(const std::vector<int64_t> &keys, bool on);
    Status SetComment(const std::vector<int64_t> &keys, const std::string &comment);
    // A kind added or removed by the user is never changed by the rules afterwards.
    Status AddTag(const std::vector<int64_t> &keys, const std::string &tag);
    Status RemoveTag(const std::vector<int64_t> &keys, const std::string &tag);

    // ---- Banks ---------------------------------------------------------------------------
    // Every change is one transaction. Slots are 0-63; a key of kEmptySlot empties a slot.
    // Only patches of the bank's device go into its slots.

    // The module's records first (Synth, then Bass II, those made), then the musician's banks
    // in name order.
    CollectionResult<std::vector<Bank>> Banks();
    CollectionResult<Bank> LoadBank(int64_t id);
    // The record of what the module's presets hold; a bank with id 0 and every slot empty
    // before the first download or write.
    CollectionResult<Bank> ModuleBank(int device);
    // The musician's bank of that name, in any case (kModuleBankName is none of them).
    CollectionResult<int64_t> FindBank(const std::string &name);
    // A new bank with these slots (kBankSlots of them; fewer are filled up with empty ones).
    CollectionResult<int64_t> CreateBank(const std::string &name, int device,
                                         const std::vector<int64_t> &slots = {});
    // A new bank of the dumps of a .syx file of up to 64 dumps of one device, all of them
    // stored into the collection as an import would, in the same transaction. Each dump goes
    // into the slot its patch number (byte 8) names where those are all different and below
    // 64, as in a bank saved from the module; otherwise into slots 0, 1, ... in file order.
    // With a device (not -1), a file of the other device is refused.
    CollectionResult<int64_t>
    CreateBankFromFile(const std::string &name, const std::filesystem::path &file, int device = -1);
    // The first 64 patches the filter keeps (its device set to the bank's), or with a seed 64
    // of them drawn at random (all of them, shuffled, where there are fewer), as slots 0-63.
    CollectionResult<std::vector<int64_t>> SlotsFromFilter(CollectionFilter filter, int device,
                                                           std::optional<uint32_t> seed = {});
    // The bank as the bytes of one .syx file: the dumps of its filled slots in slot order, each
    // carrying the name shown and its slot as its patch number (byte 8), so that a bank made
    // from the file has them where they were; `empty` gets the slots left out.
    CollectionResult<std::vector<uint8_t>> BankFileBytes(const Bank &bank,
                                                         std::vector<uint8_t> &empty);
    Status SetBankSlot(int64_t bank, int slot, int64_t key);
    // The patch of slot `from` goes to slot `to`, and the one that was there to `from`, so that
    // a drag onto a filled slot loses nothing.
    Status MoveBankSlot(int64_t bank, int from, int to);
    // All 64 slots at once (an undo).
    Status SetBankSlots(int64_t bank, const std::vector<int64_t> &slots);
    // The bank's name as NormalisedBankName makes it; refused where another bank has it.
    Status RenameBank(int64_t bank, const std::string &name);
    Status DeleteBank(int64_t bank);

    // What a download of all RAM presets brought (index = preset; a slot that did not come or
    // is no whole dump of the device left empty), into the collection as AddModulePatches does
    // and into the module's record, whose other presets become unknown, in one transaction.
    Status RecordModuleDownload(int device, const std::vector<std::vector<uint8_t>> &presets,
                                const LocalDateTime &downloaded);
    // What one preset of the module holds now, as the module answered for it; nullopt: not
    // known (a write not verified). The dump goes into the collection as well, dated now.
    Status RecordModulePreset(int device, int preset,
                              const std::optional<std::vector<uint8_t>> &dump);

    // A bank name as stored: trimmed; "" and the reason in error for a text that is no name.
    static std::string NormalisedBankName(const std::string &text, std::string &error);

    // A tag as stored: one word, its letters in lower case; "" and the reason in error for a
    // text that is no tag.
    static std::string NormalisedTag(const std::string &text, std::string &error);

  private:
    struct Statements;
    struct Orders;
    Collection(std::filesystem::path file, std::unique_ptr<SQLite::Database> db,
               const CollectionOpenOptions &options);
    std::string Now() const;
    std::string Fault(const std::exception &e) const;

    // Inside a transaction of the caller's.
    void ApplyChangedRules();
    std::vector<std::string> NamesOf(int64_t key);
    void ApplyRules(int64_t key);
    void RefreshSearch(int64_t key);
    static std::string SearchText(const std::string &name, const std::vector<std::string> &aliases,
                                  const std::string &comment, const std::vector<std::string> &tags);
    // Stores one checked dump (its name at the current place) seen at source; its key, or 0
    // and the reason in problem when it cannot be. added tells whether the sound is new.
    int64_t StoreDump(const std::vector<uint8_t> &dump, int device, const ListedName &name,
                      const PatchSource &source, const std::string &now, bool &added,
                      std::string &problem);

    void ImportFile(const std::filesystem::path &file, const std::string &now,
                    ImportReport &report);
    // The place of every key in the whole list in that order, indexed by key.
    const std::vector<uint32_t> &Ranks(CollectionSort sort);
    // Banks, inside a transaction of the caller's. A refusal throws CollectionRefusal.
    std::optional<Bank> ReadBank(int64_t id);
    // One of the musician's banks, to change: a refusal for the module's record.
    Bank BankToChange(int64_t id);
    // Checks the bank's patches (there, of its device), then replaces its slots.
    void WriteSlots(const Bank &bank, const std::string &changed);
    // A bank name checked and not taken by another bank than `except`.
    std::string FreeBankName(const std::string &text, int64_t except = 0);
    // A new bank's row, its name checked and not taken yet; its id.
    int64_t InsertBank(const std::string &name, int device);
    // The module's record of the device, made when missing.
    Bank ModuleRecord(int device, const std::string &now);
    // One transaction: the bank, changed, its slots written with the date of the change.
    Status ChangeSlots(const std::function<Bank()> &bank, const std::function<void(Bank &)> &change,
                       const std::string &changed);
    Status ChangeBank(int64_t id, const std::function<void(Bank &)> &change);
    // Stores what the module sent for a preset, when it is one whole dump of the device (-1:
    // of either); its key, or 0 and the reason in problem.
    int64_t StoreModuleDump(const std::vector<uint8_t> &dump, int device, int preset,
                            const std::string &date, const std::string &now, bool &added,
                            std::string &problem);
    Status SetFlag(SQLite::Statement &update, const std::vector<int64_t> &keys, bool on);
    Status ChangeTag(const std::vector<int64_t> &keys, const std::string &tag, bool add);

    std::filesystem::path file_;
    std::unique_ptr<SQLite::Database> db_;
    std::unique_ptr<Statements> statements_;
    std::unique_ptr<Orders> orders_;
    std::function<LocalDateTime()> clock_;
};

} // namespace tw

#pragma pop_macro("slots")
