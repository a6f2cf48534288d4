/*
 * Opens a ROM patch table through shapelib and serves its field names and records as trimmed text.
 * Open checks that the file exists, can be read and ends in .dbf before shapelib opens it, then
 * reads the code page mark to decide whether texts are converted from code page 1252. The Handle
 * owns the shapelib handle and closes it when the table is closed, replaced or moved over. While
 * closed, the counts are 0 and FieldNames and Record give empty lists, FieldNames because
 * FieldCount is then 0. Records are counted from 1 here and from 0 in shapelib.
 */
#include "files/romtable.h"

#include "files/codepage.h"
#include "files/filewrite.h"

#include <shapefil.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace tw {
namespace fs = std::filesystem;

const char *const kSynthRomTableFile = "PeaveySpectrumSynthPatches.dbf";
const char *const kBass2RomTableFile = "PeaveySpectrumBass2Patches.dbf";

const char *RomTableFileName(int deviceIndex) {
    switch (deviceIndex) {
    case 0:
        return kSynthRomTableFile;
    case 1:
        return kBass2RomTableFile;
    default:
        return nullptr;
    }
}

// The installed copy is taken only when nothing at all sits beside the program and the installed
// path exists. symlink_status does not follow links, so even a broken link beside the program is
// returned and its trouble reported. In every other case the path beside is returned, even when it
// is missing.
fs::path FindRomTable(const fs::path &programFolder, const std::string &fileName) {
    const fs::path beside = programFolder / fileName;
    const fs::path installed =
        (programFolder / ".." / "share" / "tonewright" / fileName).lexically_normal();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(beside, ec)) && fs::exists(installed, ec))
        return installed;
    return beside;
}

// Resetting handle_ runs this destructor, which closes the shapelib handle, so Close and a failed
// Open never leave a handle open.
struct TRomTable::Handle {
    DBFHandle dbf = nullptr;
    bool ansi = false; // texts in code page 1252, shown as UTF-8
    ~Handle() {
        if (dbf)
            DBFClose(dbf);
    }
};

namespace {

// Cuts white space (as isspace sees it) from both ends: "  Bell  " gives "Bell", a text of blanks
// gives "", and a null text gives "".
std::string Trimmed(const char *text) {
    if (!text)
        return {};
    std::string s(text);
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// The table opened by its name in UTF-8, which on Windows takes shapelib's UTF-8 file layer:
// its default one would read the name in the system's code page.
DBFHandle OpenDbf(const fs::path &file) {
#ifdef SHPAPI_UTF8_HOOKS
    SAHooks hooks;
    SASetupUtf8Hooks(&hooks);
    return DBFOpenLL(PathText(file).c_str(), "rb", &hooks);
#else
    return DBFOpen(PathText(file).c_str(), "rb");
#endif
}

// The extension is compared in ASCII lower case, so ".DBF" passes; a file without an extension
// gives "" and fails.
bool HasDbfExtension(const fs::path &file) {
    std::string ext = PathText(file.extension());
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".dbf";
}

} // namespace

TRomTable::TRomTable() = default;
TRomTable::~TRomTable() = default;
TRomTable::TRomTable(TRomTable &&) noexcept = default;
TRomTable &TRomTable::operator=(TRomTable &&) noexcept = default;

// Close runs first, so a failed Open also drops a table that was open before. The checks run in
// order (FileReadProblem, the extension, shapelib's own open) and only the first problem is
// reported. handle_ receives the handle only on success; on failure the local unique_ptr frees it
// on return.
RomTableResult TRomTable::Open(const fs::path &file) {
    Close();
    RomTableResult result;
    const std::string name = PathText(file.filename());
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        result.code = -1;
        result.message = "Exception:  Database \"" + name + "\" not found";
        return result;
    }
    // The library opens "<name without extension>.dbf", so a file of another extension
    // would silently open a different file.
    std::string problem = FileReadProblem(file);
    auto handle = std::make_unique<Handle>();
    if (problem.empty() && !HasDbfExtension(file))
        problem = "not a .dbf file";
    if (problem.empty()) {
        handle->dbf = OpenDbf(file);
        if (!handle->dbf)
            problem = "not a dBase table";
    }
    if (!problem.empty()) {
        result.code = -2;
        result.message = "Exception:  Database \"" + name + "\" cannot be read: " + problem;
        return result;
    }
    // Language driver 87 (and 3) is Windows ANSI; "UTF-8" (a .cpg file) or no mark is
    // taken as the program's own encoding.
    const char *codePage = DBFGetCodePage(handle->dbf);
    handle->ansi =
        codePage && (std::strcmp(codePage, "LDID/87") == 0 ||
                     std::strcmp(codePage, "LDID/3") == 0 || std::strcmp(codePage, "1252") == 0);
    handle_ = std::move(handle);
    file_ = file;
    return result;
}

void TRomTable::Close() {
    handle_.reset();
    file_.clear();
}

bool TRomTable::IsOpen() const {
    return handle_ && handle_->dbf;
}

int TRomTable::RecordCount() const {
    return IsOpen() ? DBFGetRecordCount(handle_->dbf) : 0;
}

int TRomTable::FieldCount() const {
    return IsOpen() ? DBFGetFieldCount(handle_->dbf) : 0;
}

std::vector<std::string> TRomTable::FieldNames() const {
    std::vector<std::string> names;
    for (int f = 0; f < FieldCount(); ++f) {
        // One byte more than shapelib's field name length, zero-filled, so the name always ends in
        // a zero byte.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(handle_->dbf, f, name, nullptr, nullptr);
        names.push_back(Trimmed(name));
    }
    return names;
}

// recordNo is checked against 1..RecordCount and read as shapelib row recordNo - 1: record 1 is
// row 0. Trimming comes before the 1252 conversion, and a null attribute gives "" without being
// read.
std::vector<std::string> TRomTable::Record(int recordNo) const {
    std::vector<std::string> values;
    if (!IsOpen() || recordNo < 1 || recordNo > RecordCount())
        return values;
    for (int f = 0; f < FieldCount(); ++f) {
        if (DBFIsAttributeNULL(handle_->dbf, recordNo - 1, f))
            values.emplace_back();
        else {
            std::string text = Trimmed(DBFReadStringAttribute(handle_->dbf, recordNo - 1, f));
            values.push_back(handle_->ansi ? Cp1252ToUtf8(text) : std::move(text));
        }
    }
    return values;
}

} // namespace tw
