#pragma once
// The patch sheet of the patch in the editor (printed, or saved as PDF, HTML, CSV or Markdown)
// and the bank list of the store's 64 RAM patches, with their kinds where the collection holds
// their sounds. The sheet shows the sound as the rows show it, edits included.
//
// Reads from the editor state ShownPatchNr, CurrentPatchNr, PatchEdited and SXMem. Works on the
// File menu's sheet commands; says where a file went in the transfer's status field and shows
// its messages through the dialogs.

#include <QObject>
#include <QString>

#include <string>
#include <vector>

#include "sheets/patchsheet.h"
#include "sheets/sheetwriters.h"

class TCollectionFile;
class TSoundDesign;
class TTransfer;
class TUserDialogs;
struct TEditorState;
struct TPatchSheetsActions;

// The pages and parts the sheets work on.
struct TPatchSheetsParts {
    TEditorState &State;
    TPatchSheetsActions &Actions;
    TUserDialogs &Dialogs;
    TTransfer &Transfer;
    TSoundDesign &SoundDesign;
    TCollectionFile &CollectionFile;
    // Where the file dialogs start.
    QString FileFolder;
};

class TPatchSheets : public QObject {
  public:
    explicit TPatchSheets(const TPatchSheetsParts &parts);

    void ConnectHandlers();
    // Locks its controls while a transfer runs (busy) and gives them back at its end.
    void LockForTransfer(bool busy);

    void PrintPatchSheetClick();
    void ExportPatchSheetClick();
    void ExportBankListClick();

    // The filters of the export dialogs, in the order of tw::SheetFormat.
    static QStringList SheetFilters();

  private:
    // The sheet of the sound in the rows; false (and said) when the rows show no patch.
    bool MakeSheet(tw::PatchSheet &sheet);
    // Asks for the file and writes the document's bytes in the format its filter chose; the
    // note follows what the status field says of the file written.
    template <typename Document>
    void Export(const Document &document, const QString &caption, const QString &suggested,
                const QString &what, const QString &note);

    TEditorState &state_;
    TPatchSheetsActions &actions_;
    TUserDialogs &dialogs_;
    TTransfer &transfer_;
    TSoundDesign &soundDesign_;
    TCollectionFile &collectionFile_;
    QString fileFolder_;
};
