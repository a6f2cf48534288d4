// One .syx file's bytes through everything that reads a file: the load's size rules and header
// check, the patch name (also from the older place, and its move), a rename, and the split of
// a longer file into a temporary folder.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "files/filewrite.h"
#include "files/syxfiles.h"
#include "framing.h"
#include "synth/patchname.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"

#if defined(TW_FUZZ_WITH_CLI)
#include <sstream>

#include "cli/cli.h"
#endif

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kTarget = 5;
constexpr uint8_t kChannel = 3;

const fs::path &ProgramFolder() {
    static const fs::path folder = [] {
        // scripts/fuzz.sh names a folder it removes afterwards; by hand, memory if there is any.
        const char *chosen = std::getenv("TW_FUZZ_TMPDIR");
        const fs::path base = chosen                   ? fs::path(chosen)
                              : fs::exists("/dev/shm") ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path();
        std::string pattern = (base / "tw-fuzz-syx-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            twfuzz::Fail("cannot make the temporary program folder");
        return fs::path(pattern);
    }();
    return folder;
}

std::string Trimmed(const std::string &s) {
    auto blank = [](unsigned char c) { return c <= 0x20 || c == 0x7F; };
    size_t first = 0, last = s.size();
    while (first < last && blank(static_cast<unsigned char>(s[first])))
        ++first;
    while (last > first && blank(static_cast<unsigned char>(s[last - 1])))
        --last;
    return s.substr(first, last - first);
}

void CheckLoad(const std::vector<uint8_t> &bytes, const std::string &familyID) {
    const tw::SyxLoad load = tw::ExamineSyxBytes(bytes, "fuzz.syx", familyID, kTarget, kChannel);
    TWFUZZ_CHECK(load.patchCount == bytes.size() / tw::DumpSize);
    if (bytes.size() < tw::DumpSize) {
        TWFUZZ_CHECK(load.kind == tw::SyxLoadKind::TooShort && !load.message.empty());
        return;
    }
    if (bytes.size() > tw::DumpSize) {
        TWFUZZ_CHECK(load.kind == tw::SyxLoadKind::MultiPatch && load.bytes == bytes);
        return;
    }
    const tw::HeaderCheck check = tw::CheckSysExHeader(&bytes, familyID);
    if (check.code != 0) {
        TWFUZZ_CHECK(check.code <= -100 && check.code >= -104 && !check.message.empty());
        TWFUZZ_CHECK(load.kind == tw::SyxLoadKind::NotForDevice && load.message == check.message);
        return;
    }
    TWFUZZ_CHECK(bytes[0] == 0xF0 && bytes[7] == 0x00);
    TWFUZZ_CHECK(load.kind == tw::SyxLoadKind::Patch && load.bytes.size() == tw::DumpSize);
    for (size_t k = 0; k < tw::DumpSize; ++k) {
        const uint8_t want = k == tw::PatchNumberOffset ? kTarget
                             : k == tw::ChannelOffset   ? kChannel
                                                        : bytes[k];
        TWFUZZ_CHECK(load.bytes[k] == want);
    }
}

// The name read and written in a store slot: only the name places may change.
void CheckNames(const std::vector<uint8_t> &dump) {
    tw::TSysExMemory store(64);
    TWFUZZ_CHECK(store.FillSlot(kTarget, dump, kTarget));
    const std::vector<uint8_t> before = store.Slot(kTarget);
    const bool oldPlace = tw::HasOldPlaceName(before);

    std::string name;
    const int read = store.GetPatchName(kTarget, name);
    TWFUZZ_CHECK(read == (oldPlace ? tw::PATCHNAME_MOVED : tw::PATCHNAME_OK));
    TWFUZZ_CHECK(name.size() <= tw::NameCellCount && name == Trimmed(name));
    const std::vector<uint8_t> &after = store.Slot(kTarget);
    TWFUZZ_CHECK(after.size() == tw::DumpSize && !tw::HasOldPlaceName(after));
    const size_t changedFrom = oldPlace ? tw::OldNameOffset : tw::DumpSize;
    for (size_t k = 0; k < tw::DumpSize; ++k) {
        if (k < changedFrom || k >= tw::NameAreaOffset + 2 * tw::NameCellCount)
            TWFUZZ_CHECK(after[k] == before[k]);
    }
    // A second read finds the same name where the first one left it.
    std::string again;
    TWFUZZ_CHECK(store.GetPatchName(kTarget, again) == tw::PATCHNAME_OK && again == name);

    // Writing the name back keeps every byte outside the name area.
    const std::vector<uint8_t> moved = store.Slot(kTarget);
    TWFUZZ_CHECK(store.SetPatchName(kTarget, name) == tw::PATCHNAME_OK);
    const std::vector<uint8_t> &renamed = store.Slot(kTarget);
    for (size_t k = 0; k < tw::DumpSize; ++k) {
        if (k < tw::NameAreaOffset || k >= tw::NameAreaOffset + 2 * tw::NameMaxBytes)
            TWFUZZ_CHECK(renamed[k] == moved[k]);
        else
            TWFUZZ_CHECK(renamed[k] <= 0x0F);
    }
    TWFUZZ_CHECK(store.GetPatchName(kTarget, again) == tw::PATCHNAME_OK);
    // Cell 39 is never written: after a name of the full 39 bytes, what it holds is read on.
    std::string written = tw::FitPatchName(name);
    const size_t cell39 = tw::NameAreaOffset + 2 * tw::NameMaxBytes;
    const uint8_t last = tw::DecodeNameCell(renamed[cell39], renamed[cell39 + 1]);
    if (written.size() == tw::NameMaxBytes && last > 31)
        written += static_cast<char>(last);
    TWFUZZ_CHECK(again == Trimmed(written));
    // The other slots stay empty.
    for (uint16_t i = 0; i < store.PatchCount(); ++i)
        TWFUZZ_CHECK(i == kTarget || store.Slot(i).empty());
}

void CheckSplit(const std::vector<uint8_t> &bytes) {
    const tw::LocalDateTime now{2021, 1, 17, 14, 5, 9};
    const tw::SplitResult split =
        tw::SplitMultiPatchSyxFile(ProgramFolder(), "dumps.syx", bytes, now);
    const size_t count = bytes.size() / tw::DumpSize;
    TWFUZZ_CHECK(split.code == 0 && split.files.size() == count);
    size_t entries = 0;
    for (const auto &entry : fs::directory_iterator(split.folder)) {
        (void)entry;
        ++entries;
    }
    TWFUZZ_CHECK(entries == count); // no temporary file left
    for (size_t i = 0; i < count; ++i) {
        const tw::ReadResult read = tw::ReadWholeFile(split.files[i]);
        TWFUZZ_CHECK(read.ok);
        TWFUZZ_CHECK(std::equal(read.bytes.begin(), read.bytes.end(),
                                bytes.begin() + static_cast<std::ptrdiff_t>(i * tw::DumpSize)) &&
                     read.bytes.size() == tw::DumpSize);
    }
    std::error_code ec;
    fs::remove_all(split.folder, ec);
}

#if defined(TW_FUZZ_WITH_CLI)
// The command line's info and params read the same file: status 0, or 2 with one error line.
void CheckCli(const std::vector<uint8_t> &bytes) {
    const fs::path file = ProgramFolder() / "input.syx";
    TWFUZZ_CHECK(tw::WriteBytesToFile(file, bytes).ok);
    tw::cli::CliContext context;
    context.workingFolder = ProgramFolder();
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"info", "input.syx"},
             {"info", "--json", "input.syx"},
             {"params", "input.syx"},
             {"params", "--device", "bass2", "--json", "input.syx"}}) {
        std::ostringstream out, err;
        const int status = tw::cli::RunCli(args, out, err, context);
        TWFUZZ_CHECK(status == tw::cli::kExitOk || status == tw::cli::kExitError);
        if (status == tw::cli::kExitError)
            TWFUZZ_CHECK(!err.str().empty());
    }
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const tw::HeaderCheck none = tw::CheckSysExHeader(nullptr, "0209");
    TWFUZZ_CHECK(none.code == tw::SYSEX_CHECK_NO_STREAM);
    for (const char *family : {"0209", "020E"})
        CheckLoad(bytes, family);
    if (bytes.size() == tw::DumpSize)
        CheckNames(bytes);
    // Every whole dump of a longer file is what the split writes; keep the disk work bounded.
    if (bytes.size() > tw::DumpSize && bytes.size() <= 8 * tw::DumpSize)
        CheckSplit(bytes);
#if defined(TW_FUZZ_WITH_CLI)
    CheckCli(bytes);
#endif
    return 0;
}
