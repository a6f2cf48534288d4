// The File menu's patch sheet and bank list: each format as its filter chooses it, read back as
// a reader of the file would; the sheet of the sound the rows show; a failed write and an
// export with nothing to export said as such.

// Before Qt's headers: Qt defines "slots" as a word of its own, and a bank has slots.
#include "collection/collection.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTreeWidget>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>

#include "../sheets/sheetfixture.h"
#include "app/parts/liveediting.h"
#include "app/parts/patchsheets.h"
#include "app/widgets/myecslider.h"
#include "app/window/collectionfile.h"
#include "files/datetime.h"
#include "params/parameters.h"
#include "sheets/parametergroups.h"
#include "synth/patchname.h"
#include "synth/sysexmemory.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

std::string ReadFile(const QString &file) {
    std::ifstream in(file.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of a PDF file as pdftotext (poppler-utils) reads it.
std::string PdfText(const QString &file) {
    const std::string command = "pdftotext -enc UTF-8 '" + file.toStdString() + "' - 2>&1";
    std::string out;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "pdftotext failed: " << out;
    return out;
}

// A patch of the module, every value inside its range, named.
std::vector<uint8_t> NamedPatch(int patch, const std::string &name) {
    std::vector<uint8_t> dump = tw::GeneratedPatch(0, patch);
    tw::EncodePatchName(dump, name);
    return dump;
}

class PatchSheetsTest : public WindowTest {
  protected:
    QAction *Menu_File_ExportPatchSheet() const {
        return Find<QAction>("Menu_File_ExportPatchSheet");
    }
    QAction *Menu_File_PrintPatchSheet() const {
        return Find<QAction>("Menu_File_PrintPatchSheet");
    }
    QAction *Menu_File_ExportBankList() const { return Find<QAction>("Menu_File_ExportBankList"); }

    TMainForm &OpenWithPatch() {
        TWindowProbe w(Open());
        WaitForDetection();
        EXPECT_TRUE(w.State().SXMem->FillSlot(3, NamedPatch(3, "Glass Pad")));
        w.State().CurrentPatchNr = 3;
        w.LiveEditing().ShowPatchInControls(3);
        return w.Form();
    }
    QString Out(const QString &name) const { return folder.filePath(name); }
    // The export chosen in the dialog: the file typed and the filter picked.
    void Choose(const QString &file, int filter) { dialogs.FilesToSave.push_back({file, filter}); }
    // Everything the test's folder holds, hidden files as well.
    QStringList FolderEntries() const {
        return QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// Every parameter once, with the value box's value and the value label's text as the window's
// row shows them, and a move of a slider in the sheet at once.
TEST_F(PatchSheetsTest, TheCsvSheetHoldsEveryParameterOnceAsTheRowsShowIt) {
    TWindowProbe w(OpenWithPatch());
    w.LiveEditing().MoveSlider(2, 5, false);
    Choose(Out(QStringLiteral("sheet")), 2); // no extension: the filter's is added
    Menu_File_ExportPatchSheet()->trigger();
    ASSERT_TRUE(dialogs.Messages.isEmpty())
        << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs.SaveFilters, TPatchSheets::SheetFilters());

    const std::string csv = ReadFile(Out(QStringLiteral("sheet.csv")));
    ASSERT_FALSE(csv.empty());
    std::map<int, std::vector<std::string>> rows; // by parameter number
    size_t records = 0;
    for (const auto &r : twtest::ReadCsv(csv)) {
        ++records;
        if (records == 1 || r.size() < 6)
            continue; // the header line
        const int number = std::stoi(r[2]);
        EXPECT_TRUE(rows.emplace(number, r).second) << "parameter " << number << " twice";
    }
    size_t expected = 0;
    for (const tw::ParameterSection &section : tw::ParameterSections())
        for (int number : section.numbers) {
            ++expected;
            ASSERT_TRUE(rows.count(number)) << "parameter " << number << " missing";
            const auto &controls = w.LiveEditing();
            const TParameterControlSet &set =
                number < tw::ParameterCount
                    ? controls.ParameterControls()[static_cast<size_t>(number)]
                    : controls.ModSource2Controls()[tw::CoupledModSource2Row];
            EXPECT_EQ(rows[number][5], set.ValueLabel->text().toStdString())
                << "parameter " << number;
            EXPECT_EQ(rows[number][4], set.ValueEdit->text().toStdString())
                << "parameter " << number;
        }
    EXPECT_EQ(rows.size(), expected);
    EXPECT_EQ(rows[2][4], "5"); // the move, not the stored value
}

// The filter chooses the format; the name of the patch and where it comes from on top.
TEST_F(PatchSheetsTest, EachFilterWritesItsFormat) {
    OpenWithPatch();
    struct Case {
        int filter;
        const char *file;
        const char *begins; // what the format's first bytes are
    };
    for (const Case &c : {Case{0, "sheet.pdf", "%PDF"}, Case{1, "sheet.html", "<!DOCTYPE html>"},
                          Case{3, "sheet.md", "#"}}) {
        SCOPED_TRACE(c.file);
        Choose(Out(QString::fromLatin1(c.file)), c.filter);
        Menu_File_ExportPatchSheet()->trigger();
        EXPECT_TRUE(dialogs.Messages.isEmpty());
        const std::string bytes = ReadFile(Out(QString::fromLatin1(c.file)));
        EXPECT_EQ(bytes.rfind(c.begins, 0), 0u) << bytes.substr(0, 40);
        const std::string text = c.filter == 0 ? PdfText(Out(QString::fromLatin1(c.file))) : bytes;
        EXPECT_NE(text.find("Glass Pad"), std::string::npos);
        EXPECT_NE(text.find("RAM preset 3"), std::string::npos);
        EXPECT_NE(text.find("Spectrum Synth"), std::string::npos);
        EXPECT_TRUE(EditMidiMonIn()->text().contains(QStringLiteral("saved as")));
    }
}

TEST_F(PatchSheetsTest, PrintingDrawsTheSheetOnThePrinterChosen) {
    OpenWithPatch();
    dialogs.PrintAnswer = false;
    Menu_File_PrintPatchSheet()->trigger();
    EXPECT_EQ(dialogs.PrintDialogs, 1);

    dialogs.PrintAnswer = true;
    dialogs.PrintFile = Out(QStringLiteral("printed.pdf"));
    Menu_File_PrintPatchSheet()->trigger();
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    const std::string text = PdfText(dialogs.PrintFile);
    EXPECT_NE(text.find("Glass Pad"), std::string::npos);
    for (const tw::ParameterSection &section : tw::ParameterSections())
        EXPECT_NE(text.find(section.title), std::string::npos) << section.title;
}

// Nothing in the rows: nothing to ask a file for. An empty store: no bank list.
TEST_F(PatchSheetsTest, WithNothingToExportItSaysSo) {
    Open();
    WaitForDetection();
    const QStringList before = FolderEntries();
    for (QAction *a :
         {Menu_File_ExportPatchSheet(), Menu_File_PrintPatchSheet(), Menu_File_ExportBankList()}) {
        SCOPED_TRACE(a->text().toStdString());
        dialogs.Clear();
        Choose(Out(QStringLiteral("sheet.csv")), 2);
        a->trigger();
        ASSERT_EQ(dialogs.Messages.size(), 1);
        EXPECT_TRUE(dialogs.Messages[0].contains(a == Menu_File_ExportBankList()
                                                     ? QStringLiteral("no RAM patches")
                                                     : QStringLiteral("No patch is shown")));
        EXPECT_TRUE(dialogs.SaveCaptions.isEmpty());
        EXPECT_EQ(dialogs.PrintDialogs, 0);
    }
    EXPECT_EQ(FolderEntries(), before);
}

// The place taken by a folder of that name: the message says why, and no half-written file is
// left beside it.
TEST_F(PatchSheetsTest, AFailedWriteIsSaidAndLeavesNoFile) {
    OpenWithPatch();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sheet.csv")));
    const QStringList before = FolderEntries();
    Choose(Out(QStringLiteral("sheet.csv")), 2);
    Menu_File_ExportPatchSheet()->trigger();
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(
        dialogs.Messages[0].startsWith(QStringLiteral("The patch sheet could not be written to")))
        << dialogs.Messages[0].toStdString();
    EXPECT_EQ(FolderEntries(), before);
    EXPECT_TRUE(QFileInfo(Out(QStringLiteral("sheet.csv"))).isDir());
    EXPECT_FALSE(EditMidiMonIn()->text().contains(QStringLiteral("saved as")));
}

// The store's 64 places, filled or not, with the kinds the collection files the sounds under.
TEST_F(PatchSheetsTest, TheBankListHoldsTheStoresPresetsWithTheirKinds) {
    TWindowProbe w(Open());
    WaitForDetection();
    const auto pad = NamedPatch(5, "Warm Strings");
    ASSERT_TRUE(w.State().SXMem->FillSlot(0, NamedPatch(0, "Solo Lead")));
    ASSERT_TRUE(w.State().SXMem->FillSlot(5, pad));
    tw::Collection *collection = w.CollectionFile().Get();
    ASSERT_TRUE(collection);
    collection->AddModulePatches({pad}, tw::CurrentLocalDateTime());
    const auto keys = collection->Find({});
    ASSERT_TRUE(keys.ok());
    ASSERT_EQ(keys.value.size(), 1u);
    ASSERT_TRUE(collection->AddTag(keys.value, "pad").ok());

    Choose(Out(QStringLiteral("bank.csv")), 2);
    Menu_File_ExportBankList()->trigger();
    ASSERT_TRUE(dialogs.Messages.isEmpty())
        << dialogs.Messages.join(QLatin1Char('\n')).toStdString();
    const auto records = twtest::ReadCsv(ReadFile(Out(QStringLiteral("bank.csv"))));
    ASSERT_EQ(records.size(), 65u); // the header and the 64 presets
    EXPECT_EQ(records[1][1], "Solo Lead");
    EXPECT_EQ(records[1][2], "");
    EXPECT_EQ(records[6][1], "Warm Strings");
    EXPECT_NE(records[6][2].find("pad"), std::string::npos) << records[6][2];
    EXPECT_NE(records[6][2].find("strings"), std::string::npos) << records[6][2]; // by its name

    Choose(Out(QStringLiteral("bank.pdf")), 0);
    Menu_File_ExportBankList()->trigger();
    const std::string text = PdfText(Out(QStringLiteral("bank.pdf")));
    EXPECT_NE(text.find("Warm Strings"), std::string::npos);
}

// A download locks the sheet commands with the other controls.
TEST_F(PatchSheetsTest, TheCommandsAreLockedWhileATransferRuns) {
    TWindowProbe w(Open());
    WaitForDetection();
    w.Transfer().BeginTransfer(0);
    for (QAction *a :
         {Menu_File_ExportPatchSheet(), Menu_File_PrintPatchSheet(), Menu_File_ExportBankList()})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    w.Transfer().EndTransfer();
    EXPECT_TRUE(Menu_File_ExportBankList()->isEnabled());
}

} // namespace
