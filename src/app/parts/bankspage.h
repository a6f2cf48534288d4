#pragma once
// The Banks page: the banks of the collection, each the 64 presets the module is to hold, put
// together by dragging patches out of the collection's list onto the slots of a grid, and sent
// to the module where they differ from what it holds.
//
// Reads from the editor state FamilyID, MidiChannel, CurrentPatchNr and SXMem, and the window's
// device (DeviceIndex); a bank loaded into the store goes there through the patch
// store (TPatchStore), which sets the patch tree's node texts. Works on its own page (built
// here) and the transfer's progress bar; reaches the collection through the window's one
// connection (TCollectionFile); sends through the transfer (TTransfer), each write guarded
// (TWriteGuard: a backup before, a read-back after), and shows a loaded patch (TLiveEditing).
// Every change of a bank is one step of its undo; the module's record (the bank "The module")
// is kept true after every write, and a write of another page makes its preset "not known"
// there.

#include <QObject>
#include <QPalette>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/parts/bankspagewidgets.h"

class TPageTabs;
class QListWidgetItem;
class TCollectionFile;
class TLiveEditing;
class TPatchStore;
class TTransfer;
class TUserDialogs;
class TWriteGuard;
struct TEditorState;

// The collection's banks have a member named like a keyword of Qt's: its header is included
// only where that keyword is not used (bankspage.cpp).
namespace tw {
class Collection;
struct Bank;
} // namespace tw

// The pages and parts the Banks page works on.
class TPorts;

struct TBanksPageParts {
    TEditorState &State;
    // The window's pages, its own among them.
    TPageTabs &Tabs; // its TabSheet_Banks is the page
    TPatchStore &Store;
    TUserDialogs &Dialogs;
    TTransfer &Transfer;
    TLiveEditing &LiveEditing;
    TWriteGuard &WriteGuard;
    TCollectionFile &CollectionFile;
    // The folder .syx files are saved into and read from first.
    QString FileFolder;
    // The MIDI ports the send writes through.
    const TPorts &Ports;
};

class TBanksPage : public QObject {
  public:
    explicit TBanksPage(const TBanksPageParts &parts);
    ~TBanksPage() override;

    // Builds the page's widgets on its tab.
    void BuildPage();
    // Binds them to their handlers; the page reads the collection when it is first shown.
    void ConnectHandlers();
    TBanksPageWidgets &Widgets() { return w_; }

    // Reads the list of banks again and shows the chosen one (the collection is opened at the
    // first call; a refused one is said on the page).
    void Refresh();
    // Another device has another module: its record and its banks come first.
    void DeviceSwitched();
    // Chooses the bank of that id in the list (the module's record: its id, or 0 before it is
    // made); false when the list has none of that id.
    bool ChooseBank(int64_t id);
    // The bank shown, as last read; nullptr when none is.
    const tw::Bank *ShownBank() const { return shown_.get(); }

    // The page's actions, as their controls run them.
    void ButtonNewBankClick();
    void ButtonRenameBankClick();
    void ButtonDeleteBankClick();
    void ButtonSendBankToModuleClick();
    void ButtonSaveBankAsSyxClick();
    void ButtonLoadBankIntoStoreClick();
    void UndoBankChange();
    // The grid's requests: patches dropped onto a slot (the next ones onto the slots after
    // it), a slot moved onto another (the two swap), a slot emptied.
    void DropPatches(int slot, const std::vector<int64_t> &keys);
    void MoveSlot(int from, int to);
    void EmptySlot(int slot);
    // Undo steps kept for the bank shown.
    int UndoSteps() const;

  private:
    struct UndoStep {
        int64_t bank;
        std::vector<int64_t> before; // the bank's slots before the change
    };

    // The collection, or nullptr with the refusal said on the page.
    tw::Collection *Collection();
    // The device of the window (top strip): DeviceSynth or DeviceBass2; -1 for none.
    int WindowDevice() const;
    // The bank is of the window's device; otherwise that is said.
    bool OfWindowDevice(const tw::Bank &bank);
    void FillList(int64_t chooseId, int chooseDevice);
    void ShowChosen();
    void ShowBank(const tw::Bank &bank);
    void ListItemChanged(QListWidgetItem *item);
    // Runs a change of the shown bank as one undo step; false (said) when it was refused.
    bool ChangeShown(const std::vector<int64_t> &changed);
    void SayStatus(const QString &text, bool warning = false);
    // The line, and the same in a box where the musician must not miss it, with `details` below
    // it there.
    void SayInBox(const QString &text, const QString &details = {}, bool warning = true);
    // A message about the collection's fault or refusal, in a box.
    void SayRefusal(const QString &what, const std::string &error);
    // The bank shown is one of the musician's (not the module's record) and may be changed.
    bool ShownIsOwnBank() const;
    void UpdateButtons();
    // A free name for a new bank: the one typed, or "Bank n" (the file's name for a file).
    QString NewBankName(const QString &fallback);
    // Downloads the module's 64 presets into its record; false when nothing came or it was
    // cancelled (said).
    bool DownloadModule(int device);
    // A write of another part into `preset`: the module's record, where it is of this start,
    // no longer knows it. Before the page has opened the collection, the preset is kept until
    // it does.
    void PresetOverwritten(int preset);
    void ForgetOverwritten(tw::Collection &collection, int preset);

    TEditorState &state_;
    TPageTabs &tabs_;
    TPatchStore &store_;
    TUserDialogs &dialogs_;
    TTransfer &transfer_;
    TLiveEditing &liveEditing_;
    TWriteGuard &writeGuard_;
    TCollectionFile &collectionFile_;
    const QString fileFolder_;
    const TPorts &ports_;
    TBanksPageWidgets w_;
    QPalette statusPalette_; // the status line's own, for a line that is no warning

    // When this start of the program began: a record of the module older than that may be
    // out of date (the module may have been changed by hand since), so a send downloads first.
    const std::string startedAt_;
    std::unique_ptr<tw::Bank> shown_;
    std::unique_ptr<tw::Bank> shownModule_; // the record the shown bank is marked against
    std::vector<UndoStep> undo_;
    bool filling_ = false; // the list is being filled: its signals are not the user's
    bool opened_ = false;  // the page has reached the collection
    std::vector<int> overwrittenBeforeOpen_;
};
