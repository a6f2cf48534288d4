// The PDF sheets read back as a reader of the file sees them: their text through pdftotext,
// their pages and paper through pdfinfo.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "sheetpdf/sheetpainter.h"
#include "sheetpdf/sheetpdf.h"
#include "sheets/parametergroups.h"
#include "sheets/sheetfixture.h"
#include "sheets/sheetwriters.h"
#include "synth/devices.h"

namespace {

namespace fs = std::filesystem;
using namespace tw;
using twtest::SheetDump;

// Each test object gets its own temporary folder, and the destructor removes it with everything in
// it, so one test's PDFs never meet another's.
class SheetPdfTest : public ::testing::Test {
  protected:
    SheetPdfTest() {
        // The static atomic counter keeps folder names apart within one process, and the process
        // id keeps them apart between processes: process 4121's third test uses
        // tw-sheetpdf-4121-2.
        static std::atomic<int> counter{0};
        folder_ = fs::temp_directory_path() /
                  ("tw-sheetpdf-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder_);
    }
    ~SheetPdfTest() override {
        // The error_code overload of remove_all does not throw, so a folder that can't be removed
        // is left behind quietly instead of throwing from a destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // status is the command's exit code, or -1 when popen failed or the command did not end by
    // exiting; out is what it wrote to standard output.
    struct Run {
        int status;
        std::string out;
    };
    // Runs a command line through the shell; its standard output and exit status.
    static Run Shell(const std::string &command) {
        Run run{-1, {}};
        FILE *pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return run;
        char buffer[4096];
        // Appends only the n bytes each fread returned, and stops when fread returns 0 at end of
        // stream.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            run.out.append(buffer, n);
        // pclose waits for the command to end and returns its wait status, which the macros turn
        // into a plain exit code.
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    // Single quotes make the shell pass the path as one argument even when it holds spaces.
    static std::string Quote(const fs::path &path) { return "'" + path.string() + "'"; }

    // Creates or replaces the named file in the test's folder; the stream is a temporary, so the
    // file is closed before the path is returned.
    fs::path Write(const std::string &name, const std::vector<uint8_t> &bytes) const {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    struct Read {
        std::string text; // pages end with a form feed
        int pages = 0;
        // pdfinfo's combined output, searched for the paper name.
        std::string info;
    };
    // What a reader of the file finds in it. pdftotext and pdfinfo come with poppler-utils.
    Read ReadPdf(const fs::path &pdf) const {
        Read read;
        // The "-" sends the text to standard output, and 2>&1 folds any error message into it, so
        // a failing run shows that message.
        const Run text = Shell("pdftotext -enc UTF-8 " + Quote(pdf) + " - 2>&1");
        EXPECT_EQ(text.status, 0) << "pdftotext (poppler-utils) failed: " << text.out;
        read.text = text.out;
        // pdftotext ends every page with a form feed, so a two-page sheet holds two '\f'.
        read.pages = int(std::count(read.text.begin(), read.text.end(), '\f'));
        read.info = Shell("pdfinfo " + Quote(pdf) + " 2>&1").out;
        return read;
    }
    // Every call writes to the same sheet.pdf, and each read finishes before the next write.
    Read ReadPdf(const std::vector<uint8_t> &bytes) const {
        return ReadPdf(Write("sheet.pdf", bytes));
    }

    fs::path folder_;
};

bool Holds(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The name holds characters that need escaping in markup (<, >, &, ") and a two-byte UTF-8 letter,
// so the text read back shows whether each one comes through unchanged.
const std::string kName = "Fat <Lead> & \"Co\" \xC3\xA9";
// The UTF-8 ellipsis; not finding it shows no text was cut short.
const std::string kEllipsis = "\xE2\x80\xA6";

// A sheet of one patch: the name and every section title in the text, whole (nothing cut
// short), on one or two pages of the paper asked for, on either device.
TEST_F(SheetPdfTest, SheetOfOnePatchHoldsTheNameAndEverySectionTitleOnTwoPagesAtMost) {
    // Each case pairs a paper size with the text pdfinfo prints for it, and a device with the
    // model byte of its dumps.
    const struct {
        PaperSize paper;
        const char *paperName;
        int device;
        uint8_t model;
    } cases[] = {{PaperSize::A4, "(A4)", DeviceSynth, 0x09},
                 {PaperSize::Letter, "(letter)", DeviceBass2, 0x0E}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.paperName);
        const PatchSheet sheet = MakePatchSheet(SheetDump(c.model, kName, 11), c.device,
                                                {kName, "patches/lead.syx"}, "2024-05-01");
        const Read pdf = ReadPdf(PatchSheetPdf(sheet, c.paper));
        EXPECT_TRUE(Holds(pdf.text, kName)) << pdf.text.substr(0, 200);
        EXPECT_TRUE(Holds(pdf.text, "patches/lead.syx"));
        EXPECT_TRUE(Holds(pdf.text, "2024-05-01"));
        EXPECT_TRUE(Holds(pdf.text, sheet.device));
        for (const ParameterSection &section : ParameterSections()) {
            EXPECT_TRUE(Holds(pdf.text, section.title)) << section.title;
            EXPECT_TRUE(Holds(pdf.text, section.page)) << section.page;
        }
        EXPECT_FALSE(Holds(pdf.text, kEllipsis));
        EXPECT_GE(pdf.pages, 1);
        EXPECT_LE(pdf.pages, 2);
        EXPECT_TRUE(Holds(pdf.info, c.paperName)) << pdf.info;
    }
}

TEST_F(SheetPdfTest, SheetOfTwoPatchesHoldsBothNamesAndTheRowsThatDiffer) {
    const auto a = SheetDump(0x09, "First", 12);
    auto b = a;
    // Only parameter 174 of b changes, to 42, or to 43 if it already holds 42, so exactly one row
    // differs: Portamento's PortTime shows, and no other section such as Sample & Hold does.
    SetParameterValue(b, 174, static_cast<int8_t>(ParameterValue(a, 174) == 42 ? 43 : 42));
    const PatchSheet sheet =
        MakeComparedSheet(a, {"First", "a.syx"}, b, {"Second", "b.syx"}, DeviceSynth, "");
    const Read pdf = ReadPdf(PatchSheetPdf(sheet, PaperSize::A4));
    EXPECT_TRUE(Holds(pdf.text, "First vs. Second"));
    EXPECT_TRUE(Holds(pdf.text, "A: First"));
    EXPECT_TRUE(Holds(pdf.text, "B: Second"));
    EXPECT_TRUE(Holds(pdf.text, "Portamento"));
    EXPECT_TRUE(Holds(pdf.text, "PortTime"));
    EXPECT_FALSE(Holds(pdf.text, "Sample & Hold"));
    EXPECT_EQ(pdf.pages, 1);
}

TEST_F(SheetPdfTest, BankListPutsSixtyFourPresetsOnOnePage) {
    std::vector<std::vector<uint8_t>> dumps;
    for (unsigned i = 0; i < 64; ++i)
        dumps.push_back(SheetDump(0x09, "Preset " + std::to_string(i) + " <&>", i));
    // An emptied dump becomes a slot the list shows as "(empty)", with no name; the test below
    // expects every name but preset 9's.
    dumps[9].clear();
    const BankList list =
        MakeBankList(dumps, DeviceSynth, "bank.syx", "2024-05-01", {{"bass", "lead"}});
    const Read pdf = ReadPdf(BankListPdf(list, PaperSize::Letter));
    EXPECT_EQ(pdf.pages, 1);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(Holds(pdf.text, "Preset " + std::to_string(i) + " <&>"), i != 9) << i;
    EXPECT_TRUE(Holds(pdf.text, "(empty)"));
    EXPECT_TRUE(Holds(pdf.text, "bass, lead"));
    EXPECT_TRUE(Holds(pdf.info, "(letter)"));
}

// The window prints through the same drawing on its own application object and device.
TEST_F(SheetPdfTest, DrawingFillsAnyPagedDeviceOfAProgramWithAWindow) {
    // The application keeps argc and argv for its lifetime; the offscreen platform lets it start
    // without a display.
    int argc = 3;
    char name[] = "sheetpdf_tests", option[] = "-platform", platform[] = "offscreen";
    char *argv[] = {name, option, platform, nullptr};
    QGuiApplication app(argc, argv);
    const PatchSheet sheet = MakePatchSheet(SheetDump(0x09, "Printed", 13), DeviceSynth,
                                            {"Printed", "RAM preset 4"}, "");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    int pages = 0;
    {
        QPdfWriter writer(&buffer);
        // PaintPatchSheet returns the number of pages it drew, which the page count read back must
        // equal.
        pages = PaintPatchSheet(writer, sheet);
    }
    const QByteArray &bytes = buffer.data();
    const Read pdf = ReadPdf(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(pdf.pages, pages);
    EXPECT_TRUE(Holds(pdf.text, "RAM preset 4"));
    // The export while the window runs uses its application object.
    EXPECT_TRUE(Holds(ReadPdf(PatchSheetPdf(sheet, PaperSize::A4)).text, "Printed"));
    // The application object is still the test's own after the export, so the export neither
    // replaced nor destroyed it.
    EXPECT_EQ(QCoreApplication::instance(), &app);
}

#ifdef TONEWRIGHT_CLI_PATH
// tonewright-cli makes its PDFs on the offscreen platform, whatever display there is, and says
// nothing on its error stream but its own line.
TEST_F(SheetPdfTest, CommandLineWritesPdfSheetsAndBankLists) {
    const fs::path syx = Write("lead.syx", SheetDump(0x09, kName, 14));
    // Emptying QT_QPA_PLATFORM and DISPLAY for the command shows that the command line picks its
    // platform itself.
    const std::string cli = std::string("QT_QPA_PLATFORM= DISPLAY= ") + TONEWRIGHT_CLI_PATH;
    const fs::path sheet = folder_ / "lead.pdf";
    const Run made = Shell(cli + " sheet " + Quote(syx) + " --format pdf --paper letter --out " +
                           Quote(sheet) + " 2>&1");
    EXPECT_EQ(made.status, 0) << made.out;
    // With 2>&1 the whole output must be this one line, so any other message on the error stream
    // fails the test.
    EXPECT_EQ(made.out, sheet.string() + ": patch sheet of \"" + kName + "\", 275 parameters\n");
    const Read pdf = ReadPdf(sheet);
    EXPECT_TRUE(Holds(pdf.text, kName));
    EXPECT_TRUE(Holds(pdf.info, "(letter)"));

    const fs::path list = folder_ / "bank.pdf";
    const Run listed = Shell(cli + " bank-list " + Quote(syx) + " --format pdf --collection " +
                             Quote(folder_ / "none.sqlite") + " --out " + Quote(list) + " 2>&1");
    EXPECT_NE(listed.status, 0) << "a --collection that is not there is an error";
    // The failed run must not leave a PDF behind.
    EXPECT_FALSE(fs::exists(list));
    // XDG_DATA_HOME points at the test folder, so without --collection the command runs with the
    // test's own data directory.
    const Run listed2 = Shell("XDG_DATA_HOME=" + Quote(folder_) + " " + cli + " bank-list " +
                              Quote(syx) + " --format pdf --out " + Quote(list) + " 2>&1");
    EXPECT_EQ(listed2.status, 0) << listed2.out;
    EXPECT_EQ(listed2.out, list.string() + ": bank list of 1 preset\n");
    EXPECT_TRUE(Holds(ReadPdf(list).text, kName));
}
#endif

} // namespace
