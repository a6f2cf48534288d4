#pragma once
// The ROM patch list: the chosen device's ROM table in the grid, the row action that
// auditions a ROM patch and makes it the copy source, and the poll that turns keyboard and
// navigator movement into that action.
//
// Reads from the editor state MidiChannel and DeviceIndex (for the patch names). Owns the ROM
// page (TRomPage: the grid, navigator, name, copy source and number fields, the poll timer),
// which the others ask for the copy source and the patch tree's place; reports in the output
// monitor line (TMidiMonitor); auditions through the transfer's program change (TTransfer).

#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class TPageTabs;
class TMidiMonitor;
class TTransfer;
class TUserDialogs;
struct TEditorState;
struct TRomPage;

namespace tw {
class TRomTable;
} // namespace tw

// The pages and parts the ROM list works on.
struct TRomListParts {
    TEditorState &State;
    TMidiMonitor &Monitor;
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    TRomPage &Rom;
    TUserDialogs &Dialogs;
    TTransfer &Transfer;
};

class TRomList : public QObject {
  public:
    explicit TRomList(const TRomListParts &parts);
    ~TRomList() override;

    // Binds the grid, the navigator and the poll to their handlers.
    void ConnectHandlers();
    // Locks its controls while a transfer runs (busy) and gives them back at its end.
    void LockForTransfer(bool busy);

    // Closes the table and opens this file; raises an error with the database message when
    // it cannot be opened.
    void OpenRomTable(const QString &file);
    // Column widths and options of the grid after a table has been opened.
    void SetUpRomGrid();
    // The row action: auditions the ROM patch of the table's current record and makes it the
    // copy source. The poll calls it with no column (-1).
    void DBGridROMpatchesCellClick(int column = -1);
    // Every 200 ms: runs the row action when the ROM page is shown and the current record
    // has changed since the last one handled.
    void TimerDBFTimer();
    void DBNavigator1Click(int button);
    // The table's current record number, 1-based; 0 while no table is open or no row is
    // current.
    int RomCurrentRecordNo() const;
    // The record the row action last handled.
    int RomRecordNo() const { return romRecordNo_; }

    // The ROM patch to copy, as its field says (the row chosen, or what the user typed).
    QString CopySourceText() const;
    void SetCopySource(int patch);
    // The ROM page names the current patch.
    void ShowPatchNumber(int patch);
    // Where the patch tree goes on the ROM page: right of the grid, left of the help text, as
    // high as the grid.
    QRect PatchTreeArea() const;

  private:
    TEditorState &state_;
    TMidiMonitor &monitor_;
    TPageTabs &tabs_;
    TRomPage &rom_;
    TUserDialogs &dialogs_;
    TTransfer &transfer_;

    // The ROM table of the chosen device (the table component behind the grid).
    std::unique_ptr<tw::TRomTable> romTable_;
    int romRecordNo_ = 0;
};
