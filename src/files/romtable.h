#pragma once
// Read access to a ROM patch table (a dBase file that comes with the program, one record per ROM
// patch: record r is ROM patch r + 63). The window's grid shows every field with the field
// names as column titles; the program itself relies only on record order and count.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tw {

// The two table files.
extern const char *const kSynthRomTableFile; // "PeaveySpectrumSynthPatches.dbf"
extern const char *const kBass2RomTableFile; // "PeaveySpectrumBass2Patches.dbf"

// The table file of a device index (0 Synth, 1 Bass II); nullptr for other indexes.
const char *RomTableFileName(int deviceIndex);

// Where the program in programFolder reads the table file fileName: beside the program (a
// build tree, a folder the program was copied to) or else in ../share/tonewright of its folder
// (where it is installed). Whatever sits beside the program under that name is taken, so its
// trouble is reported rather than passed over. Found in neither place: the file beside the
// program, whose opening then reports it missing.
std::filesystem::path FindRomTable(const std::filesystem::path &programFolder,
                                   const std::string &fileName);

struct [[nodiscard]] RomTableResult {
    int code = 0; // 0 opened; -1 file missing; -2 file cannot be read as a table
    // -1: "Exception:  Database \"<file name>\" not found"; -2: "Exception:  Database
    // \"<file name>\" cannot be read: " and the reason ("Is a directory", "not a dBase
    // table", "Permission denied", ...).
    std::string message;
};

class TRomTable {
  public:
    TRomTable();
    ~TRomTable();
    TRomTable(const TRomTable &) = delete;
    TRomTable &operator=(const TRomTable &) = delete;
    TRomTable(TRomTable &&) noexcept;
    TRomTable &operator=(TRomTable &&) noexcept;

    // Closes any open table and opens this file. On failure the table stays closed.
    RomTableResult Open(const std::filesystem::path &file);
    void Close();
    bool IsOpen() const;
    const std::filesystem::path &File() const { return file_; }

    // 0 while closed.
    int RecordCount() const;
    int FieldCount() const;
    // In the table's field order.
    std::vector<std::string> FieldNames() const;
    // The field values of record recordNo (1-based) as text, blanks trimmed, an empty
    // field as ""; empty when closed or recordNo is out of range.
    std::vector<std::string> Record(int recordNo) const;

  private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::filesystem::path file_;
};

} // namespace tw
