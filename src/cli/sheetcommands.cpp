// The sheet commands: a patch sheet of one patch (or of two, compared) and the bank list of a
// bank file, as PDF, HTML, CSV or Markdown.

#include <algorithm>

#include "cli/commands.h"
#include "collection/collection.h"
#include "collection/naming.h"
#include "files/filewrite.h"
#include "files/library.h"
#include "sheets/sheetwriters.h"
#if TONEWRIGHT_HAVE_PDF
#include "sheetpdf/sheetpdf.h"
#endif

namespace tw::cli {

namespace fs = std::filesystem;

namespace {

SheetFormat FormatOption(const Options &options, const char *command) {
    const auto value = options.Value("--format");
    if (!value)
        throw CliError(std::string(command) + " needs --format pdf|html|csv|md (see " + command +
                       " --help)");
    const auto format = SheetFormatNamed(*value);
    if (!format)
        throw CliError("unknown format " + Quoted(*value) + " (pdf, html, csv or md)");
#if !TONEWRIGHT_HAVE_PDF
    if (*format == SheetFormat::Pdf)
        throw CliError("this build of tonewright-cli makes no PDF (it was built without Qt)");
#endif
    return *format;
}

std::string OutOption(const Options &options, const char *command) {
    const auto out = options.Value("--out");
    if (!out)
        throw CliError(std::string(command) + " needs --out FILE (see " + command + " --help)");
    return *out;
}

PaperSize PaperOption(const Options &options) {
    const std::string value = options.Value("--paper").value_or("a4");
    const auto paper = PaperSizeNamed(value);
    if (!paper)
        throw CliError("unknown paper size " + Quoted(value) + " (a4 or letter)");
    return *paper;
}

#if TONEWRIGHT_HAVE_PDF
std::vector<uint8_t> Pdf(const PatchSheet &sheet, PaperSize paper) {
    return PatchSheetPdf(sheet, paper);
}
std::vector<uint8_t> Pdf(const BankList &list, PaperSize paper) {
    return BankListPdf(list, paper);
}
#endif

// The document's bytes: PDF from the PDF library, the other formats from the writers.
template <typename Document>
std::vector<uint8_t> Rendered(const Document &document, SheetFormat format, PaperSize paper) {
    if (format != SheetFormat::Pdf) {
        const std::string text = SheetText(document, format);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
#if TONEWRIGHT_HAVE_PDF
    return Pdf(document, paper);
#else
    (void)paper;
    return {}; // FormatOption refuses PDF in this build
#endif
}

void WriteSheetFile(Env &env, const std::string &out, const std::vector<uint8_t> &bytes) {
    const WriteResult written = ReplaceFileWithBytes(env.Resolve(out), bytes);
    if (!written.ok)
        throw CliError(out + ": cannot be written: " + written.error);
}

// The dump of a file that a sheet is made of: the only one, or the one --index names.
size_t DumpIndex(const DumpFile &file, const std::optional<std::string> &index) {
    const size_t count = file.DumpCount();
    const std::string holds =
        "holds " + std::to_string(count) + (count == 1 ? " patch" : " patches");
    if (!index) {
        if (count == 1)
            return 0;
        throw CliError(file.label + ": " + holds + "; choose one with --index 0-" +
                       std::to_string(count - 1));
    }
    const bool number =
        !index->empty() && index->size() <= 6 &&
        std::all_of(index->begin(), index->end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!number)
        NumberArgument(*index, 0, static_cast<int>(count) - 1, "--index"); // says what it needs
    const size_t n = std::stoul(*index);
    if (n >= count)
        throw CliError(
            file.label + ": no patch at --index " + std::to_string(n) + "; the file " + holds +
            (count == 1 ? " (--index 0)" : " (--index 0-" + std::to_string(count - 1) + ")"));
    return n;
}

struct SheetInput {
    std::vector<uint8_t> dump;
    SheetPatch patch;
};

// The patch at the index of the file, checked for the device, with the name the collection
// would list it under (the dump's own, or the file's name for a dump without one alone in
// its file) and where it came from.
SheetInput ReadSheetInput(const DumpFile &file, size_t index, const DeviceInfo &device) {
    CheckDump(file, index, device);
    SheetInput input{file.Dump(index), {}};
    const bool alone = file.DumpCount() == 1;
    input.patch.name =
        ListedPatchName(PatchNameOf(input.dump), PathText(file.path.stem()), alone).text;
    input.patch.source = alone ? file.label : file.label + ", dump " + std::to_string(index);
    return input;
}

std::string CountText(size_t count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The kinds of each dump where the collection knows its sound: the collection of
// --collection (which must open), else the window's own where there is one.
std::vector<std::vector<std::string>> KindsOf(const std::vector<std::vector<uint8_t>> &dumps,
                                              const Options &options, Env &env, std::string &note) {
    const auto chosen = options.Value("--collection");
    const fs::path file = chosen ? env.Resolve(*chosen) : DefaultCollectionPath();
    std::error_code ec;
    if (!chosen && !fs::exists(file, ec))
        return {};
    CollectionOpenOptions open;
    open.create = false;
    CollectionOpen opened = Collection::Open(file, open);
    if (!opened.collection) {
        if (chosen)
            throw CliError(opened.error);
        note = "kinds left out: " + opened.error;
        return {};
    }
    return opened.collection->KindsOfSounds(dumps);
}

} // namespace

// ---- sheet ----------------------------------------------------------------------------------

int RunSheet(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--index", true},
                                 {"--compare", true},
                                 {"--format", true},
                                 {"--out", true},
                                 {"--paper", true},
                                 {"--device", true}});
    if (options.Positional().size() != 1)
        throw CliError("sheet needs exactly one FILE (see sheet --help)");
    const PaperSize paper = PaperOption(options);
    const SheetFormat format = FormatOption(options, "sheet");
    const std::string out = OutOption(options, "sheet");

    const DumpFile file = ReadDumpFile(env, options.Positional()[0]);
    RequireDumps(file);
    const DeviceInfo &device = ResolveDevice(options, file);
    const size_t index = DumpIndex(file, options.Value("--index"));
    const SheetInput input = ReadSheetInput(file, index, device);
    const std::string date = DateText(env.Now());

    PatchSheet sheet;
    if (const auto compare = options.Value("--compare")) {
        const DumpFile other = ReadDumpFile(env, *compare);
        RequireDumps(other);
        // The patch at the same place of a bank, or the only one of a single-patch file; both
        // for the same device, else their values do not mean the same.
        const size_t otherIndex =
            other.DumpCount() == 1 ? 0 : DumpIndex(other, std::to_string(index));
        const SheetInput second = ReadSheetInput(other, otherIndex, device);
        sheet = MakeComparedSheet(input.dump, input.patch, second.dump, second.patch, device.index,
                                  date);
    } else {
        sheet = MakePatchSheet(input.dump, device.index, input.patch, date);
    }

    WriteSheetFile(env, out, Rendered(sheet, format, paper));
    env.out << out << ": patch sheet of " << Quoted(sheet.patch.name)
            << (sheet.other
                    ? " and " + Quoted(sheet.other->name) + ", " +
                          CountText(sheet.RowCount(), "parameter differs", "parameters differ")
                    : ", " + CountText(sheet.RowCount(), "parameter", "parameters"))
            << "\n";
    return kExitOk;
}

// ---- bank-list ------------------------------------------------------------------------------

int RunBankList(const std::vector<std::string> &args, Env &env) {
    const Options options(args, {{"--format", true},
                                 {"--out", true},
                                 {"--paper", true},
                                 {"--collection", true},
                                 {"--device", true}});
    if (options.Positional().size() != 1)
        throw CliError("bank-list needs exactly one FILE (see bank-list --help)");
    const PaperSize paper = PaperOption(options);
    const SheetFormat format = FormatOption(options, "bank-list");
    const std::string out = OutOption(options, "bank-list");

    const DumpFile file = ReadDumpFile(env, options.Positional()[0]);
    RequireDumps(file);
    const DeviceInfo &device = ResolveDevice(options, file);
    std::vector<std::vector<uint8_t>> dumps;
    for (size_t i = 0; i < file.DumpCount(); ++i) {
        CheckDump(file, i, device);
        dumps.push_back(file.Dump(i));
    }
    std::string note;
    const auto kinds = KindsOf(dumps, options, env, note);
    const BankList list = MakeBankList(dumps, device.index, file.label, DateText(env.Now()), kinds);

    WriteSheetFile(env, out, Rendered(list, format, paper));
    env.out << out << ": bank list of " << CountText(list.entries.size(), "preset", "presets")
            << (note.empty() ? "" : " (" + note + ")") << "\n";
    return kExitOk;
}

} // namespace tw::cli
