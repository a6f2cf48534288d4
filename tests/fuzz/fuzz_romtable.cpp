// One ROM table file's bytes through the reader the window's ROM list uses: the file is opened,
// and the record count, the field names and the records (the first ones and the last) are read,
// as the grid reads them. A table cut short, a header with a wrong record count or header
// length, a field descriptor with a wrong size and any code-page byte must give a closed
// table or records of exactly the table's fields, texts in valid UTF-8 where the table says
// its code page is Windows ANSI; nothing may crash or read past what the file holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "files/romtable.h"
#include "framing.h"

namespace fs = std::filesystem;

namespace {

const fs::path &TableFile() {
    static const fs::path file = [] {
        const char *chosen = std::getenv("TW_FUZZ_TMPDIR");
        const fs::path base = chosen                   ? fs::path(chosen)
                              : fs::exists("/dev/shm") ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path();
        std::string pattern = (base / "tw-fuzz-dbf-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            twfuzz::Fail("cannot make the temporary folder");
        return fs::path(pattern) / "PeaveySpectrumSynthPatches.dbf";
    }();
    return file;
}

bool ValidUtf8(const std::string &s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t more = c < 0x80             ? 0
                            : (c & 0xE0) == 0xC0 ? 1
                            : (c & 0xF0) == 0xE0 ? 2
                            : (c & 0xF8) == 0xF0 ? 3
                                                 : 4;
        if (more == 4 || s.size() - i <= more)
            return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

// Byte 29 of a dBase header: the language driver; 87 and 3 are Windows ANSI.
bool AnsiTable(const uint8_t *data, size_t size) {
    return size > 29 && (data[29] == 0x57 || data[29] == 0x03);
}

void CheckRecord(const tw::TRomTable &table, int recordNo, bool ansi) {
    const std::vector<std::string> values = table.Record(recordNo);
    TWFUZZ_CHECK(static_cast<int>(values.size()) == table.FieldCount());
    if (!ansi)
        return;
    for (const std::string &v : values)
        TWFUZZ_CHECK(ValidUtf8(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const fs::path &file = TableFile();
    if (FILE *out = std::fopen(file.c_str(), "wb")) {
        if (size > 0)
            std::fwrite(data, 1, size, out);
        std::fclose(out);
    } else {
        twfuzz::Fail("cannot write the table file");
    }

    tw::TRomTable table;
    const tw::RomTableResult opened = table.Open(file);
    if (opened.code != 0) {
        TWFUZZ_CHECK(opened.code == -2 && !opened.message.empty());
        TWFUZZ_CHECK(!table.IsOpen() && table.RecordCount() == 0 && table.Record(1).empty());
        return 0;
    }
    TWFUZZ_CHECK(table.IsOpen());
    const int records = table.RecordCount();
    const int fields = table.FieldCount();
    TWFUZZ_CHECK(records >= 0 && fields >= 0);
    TWFUZZ_CHECK(static_cast<int>(table.FieldNames().size()) == fields);
    TWFUZZ_CHECK(table.Record(0).empty() && table.Record(-1).empty());
    if (records < 2147483647)
        TWFUZZ_CHECK(table.Record(records + 1).empty());
    const bool ansi = AnsiTable(data, size);
    // The grid shows 192 rows of a whole table; a header may claim far more than the file has.
    for (int r = 1; r <= records && r <= 256; ++r)
        CheckRecord(table, r, ansi);
    if (records > 256)
        CheckRecord(table, records, ansi);
    table.Close();
    TWFUZZ_CHECK(!table.IsOpen() && table.RecordCount() == 0);
    return 0;
}
