// Before Qt's headers: Qt defines "slots" as a word of its own, and a bank has slots.
#include "collection/collection.h"

#include "app/parts/patchsheets.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPrinter>

#include "app/dialogs/userdialogs.h"
#include "app/parts/sounddesign.h"
#include "app/parts/transfer.h"
#include "app/window/collectionfile.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "files/datetime.h"
#include "files/filewrite.h"
#include "files/syxfiles.h"
#include "sheetpdf/sheetpainter.h"
#include "sheetpdf/sheetpdf.h"
#include "synth/patchname.h"
#include "synth/sounddesign.h"
#include "synth/sysexmemory.h"

namespace {

// Three lists share one index: kFormats, kExtensions and the entries of SheetFilters. Export turns
// the filter the user chose into an index into the first two, so all three must keep the same
// order. For example, index 2 is CSV, "csv" and "CSV table (*.csv)".
constexpr tw::SheetFormat kFormats[] = {tw::SheetFormat::Pdf, tw::SheetFormat::Html,
                                        tw::SheetFormat::Csv, tw::SheetFormat::Markdown};
const char *const kExtensions[] = {"pdf", "html", "csv", "md"};

// The paper of the user's country: Letter where the measures are American, else A4.
tw::PaperSize UsersPaper() {
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem
               ? tw::PaperSize::Letter
               : tw::PaperSize::A4;
}

// The date printed on each sheet and bank list. It is read once for each document made.
std::string Today() {
    return tw::DateText(tw::CurrentLocalDateTime());
}

// PDF is drawn from the sheet on the user's paper size. Every other format is text from SheetText,
// written byte for byte as SheetText returns it.
std::vector<uint8_t> Bytes(const tw::PatchSheet &sheet, tw::SheetFormat format) {
    if (format == tw::SheetFormat::Pdf)
        return tw::PatchSheetPdf(sheet, UsersPaper());
    const std::string text = tw::SheetText(sheet, format);
    return {text.begin(), text.end()};
}

// Does the same for the bank list. Export picks this overload or the one above from its Document
// type.
std::vector<uint8_t> Bytes(const tw::BankList &list, tw::SheetFormat format) {
    if (format == tw::SheetFormat::Pdf)
        return tw::BankListPdf(list, UsersPaper());
    const std::string text = tw::SheetText(list, format);
    return {text.begin(), text.end()};
}

} // namespace

TPatchSheets::TPatchSheets(const TPatchSheetsParts &parts)
    : state_(parts.State), actions_(parts.Actions), dialogs_(parts.Dialogs),
      transfer_(parts.Transfer), soundDesign_(parts.SoundDesign),
      collectionFile_(parts.CollectionFile), fileFolder_(parts.FileFolder) {}

// These three actions are the same ones LockForTransfer disables while a transfer runs.
void TPatchSheets::ConnectHandlers() {
    ConnectGuarded(dialogs_, actions_.Menu_File_PrintPatchSheet, &QAction::triggered, this,
                   &TPatchSheets::PrintPatchSheetClick);
    ConnectGuarded(dialogs_, actions_.Menu_File_ExportPatchSheet, &QAction::triggered, this,
                   &TPatchSheets::ExportPatchSheetClick);
    ConnectGuarded(dialogs_, actions_.Menu_File_ExportBankList, &QAction::triggered, this,
                   &TPatchSheets::ExportBankListClick);
}

// The index of the chosen entry becomes the format index in Export, so the order must match
// kFormats and kExtensions.
QStringList TPatchSheets::SheetFilters() {
    return {QStringLiteral("PDF document (*.pdf)"), QStringLiteral("HTML page (*.html)"),
            QStringLiteral("CSV table (*.csv)"), QStringLiteral("Markdown text (*.md)")};
}

// A sheet is only made from a slot that holds a dump. A null store, a ShownPatchNr of -1 or 64, or
// an empty slot gives the message and false.
bool TPatchSheets::MakeSheet(tw::PatchSheet &sheet) {
    const int shown = state_.ShownPatchNr;
    if (!state_.SXMem || shown < 0 || shown >= state_.SXMem->PatchCount() ||
        !state_.SXMem->HasDump(static_cast<uint16_t>(shown))) {
        dialogs_.ShowMessage(QStringLiteral("No patch is shown in the editor. Choose a patch in "
                                            "the patch tree first; its sheet lists the sound "
                                            "the editor shows."));
        return false;
    }
    // The stored dump with the rows' edits in it; a value outside its range that no edit
    // touched stays as the dump holds it, as the row's value box shows it.
    const int device = state_.DeviceIndex;
    // The slot's dump is copied. The edits are applied to this copy, so the sheet shows the edited
    // sound while the store keeps its stored dump.
    std::vector<uint8_t> sound = state_.SXMem->Slot(static_cast<uint16_t>(shown));
    if (state_.PatchEdited)
        tw::ApplyChanges(sound, tw::CompareSounds(sound, soundDesign_.EditedSound(), device),
                         tw::ChangeSide::New);
    tw::SheetPatch patch;
    patch.name = tw::DecodePatchName(sound);
    // For example, preset 5 with edits gives "RAM preset 5, edited".
    patch.source = "RAM preset " + std::to_string(shown) + (state_.PatchEdited ? ", edited" : "");
    sheet = tw::MakePatchSheet(sound, device, patch, Today());
    return true;
}

void TPatchSheets::PrintPatchSheetClick() {
    tw::PatchSheet sheet;
    if (!MakeSheet(sheet))
        return;
    // The page size follows the same locale rule as the PDF export.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(UsersPaper() == tw::PaperSize::Letter ? QPageSize(QPageSize::Letter)
                                                              : QPageSize(QPageSize::A4));
    printer.setDocName(QString::fromStdString(sheet.patch.name));
    // When the print dialog is declined, nothing is painted and no message appears.
    if (!dialogs_.AskPrint(printer))
        return;
    tw::PaintPatchSheet(printer, sheet);
    // Errors are only seen through the printer's state after painting.
    if (printer.printerState() == QPrinter::Error)
        dialogs_.ShowMessage(QStringLiteral("The patch sheet could not be printed."));
    else
        transfer_.ShowStatus(QStringLiteral("Patch sheet printed"), false);
}

void TPatchSheets::ExportPatchSheetClick() {
    tw::PatchSheet sheet;
    if (!MakeSheet(sheet))
        return;
    // The suggested file name has no extension here; Export adds ".pdf". An unnamed patch is
    // suggested as "Patch sheet".
    const std::string name = sheet.patch.name.empty() ? "Patch sheet" : sheet.patch.name;
    Export(sheet, QStringLiteral("Export patch sheet"),
           QString::fromStdString(tw::SanitizeFileName(name)), QStringLiteral("patch sheet"),
           QString());
}

void TPatchSheets::ExportBankListClick() {
    std::vector<std::vector<uint8_t>> dumps;
    bool any = false;
    // Each slot gets one entry, an empty vector where no dump is held, so each position stays its
    // patch number. With no store the loop is skipped, any stays false and the message is shown.
    for (uint16_t i = 0; state_.SXMem && i < state_.SXMem->PatchCount(); ++i) {
        const bool held = state_.SXMem->HasDump(i);
        dumps.push_back(held ? state_.SXMem->Slot(i) : std::vector<uint8_t>());
        any = any || held;
    }
    if (!any) {
        dialogs_.ShowMessage(QStringLiteral("The editor holds no RAM patches yet. Load them "
                                            "from the module (or from a .syx file) first."));
        return;
    }
    std::vector<std::vector<std::string>> kinds;
    QString note;
    // When the collection cannot be opened, the list is still made with no kinds. The status text
    // then ends with the collection's error.
    if (tw::Collection *collection = collectionFile_.Get())
        kinds = collection->KindsOfSounds(dumps);
    else
        note = QStringLiteral(" (kinds left out: %1)")
                   .arg(QString::fromStdString(collectionFile_.Error()));
    const tw::BankList list =
        tw::MakeBankList(dumps, state_.DeviceIndex, "RAM presets of the module", Today(), kinds);
    Export(list, QStringLiteral("Export bank list"),
           QStringLiteral("Bank list ") + QString::fromStdString(list.date),
           QStringLiteral("bank list"), note);
}

template <typename Document>
void TPatchSheets::Export(const Document &document, const QString &caption,
                          const QString &suggested, const QString &what, const QString &note) {
    // The dialog starts in fileFolder_ with the suggested name plus ".pdf".
    const QStringList filters = SheetFilters();
    const TChosenFile chosen = dialogs_.ChooseFileToSave(
        caption, QDir(fileFolder_).filePath(suggested + QStringLiteral(".pdf")), filters);
    // An empty file name means the dialog was cancelled.
    if (chosen.File.isEmpty())
        return;
    // The filter chooses the format; without one the file's extension does.
    QString file = chosen.File;
    const QString suffix = QFileInfo(file).suffix().toLower();
    // The chosen filter sets the format. Without one, a known suffix does. Failing both, the
    // format is PDF. For example, "notes.md" with no filter gives Markdown, and "notes.txt" with
    // no filter becomes "notes.txt.pdf".
    int format = chosen.Filter;
    for (int i = 0; format < 0 && i < 4; ++i)
        if (suffix == QLatin1String(kExtensions[i]))
            format = i;
    if (format < 0 || format >= 4)
        format = 0;
    const QString extension = QLatin1String(kExtensions[format]);
    // The suffix was lowercased, so "A.PDF" saved as PDF keeps its name. "a.pdf" saved as HTML
    // becomes "a.pdf.html".
    if (suffix != extension)
        file += QLatin1Char('.') + extension;

    // The path goes through UTF-16 so names outside ASCII reach the file system intact.
    const tw::WriteResult written = tw::ReplaceFileWithBytes(
        std::filesystem::path(file.toStdU16String()), Bytes(document, kFormats[format]));
    if (!written.ok) {
        dialogs_.ShowMessage(
            QStringLiteral("The %1 could not be written to %2: %3")
                .arg(what, QDir::toNativeSeparators(file), QString::fromStdString(written.error)));
        return;
    }
    // The first letter is capitalised for the status line, so "bank list" gives "Bank list saved
    // as …".
    QString done = what;
    done[0] = done[0].toUpper();
    transfer_.ShowStatus(
        done + QStringLiteral(" saved as ") + QDir::toNativeSeparators(file) + note, false);
}

// A busy state of true disables all three sheet commands; false enables them again.
void TPatchSheets::LockForTransfer(bool busy) {
    for (QAction *a : {actions_.Menu_File_PrintPatchSheet, actions_.Menu_File_ExportPatchSheet,
                       actions_.Menu_File_ExportBankList})
        a->setEnabled(!busy);
}
