#pragma once
// The application shell: the window's start-up (what its first paint shows; then its
// controls, the port lists, the folder tree and the first device), the device switch, closing, and
// the errors no handler caught.
//
// Writes in the editor state FamilyID and NoteOffset (the device switch), creates SXMem and
// empties it on a switch, and sets FileFolderNode at the first show; writes DeviceIndex as a switch
// begins and says so (DeviceSwitched). Owns the device box of the top strip and the Info page;
// asks the other parts for the rest of the start-up (the ports listed and opened, the file page
// fitted, the first sub-pages, the copy source) and calls the parts that set up each device
// (TLiveEditing, TRomList, TConnection) and stops the test playback (TPlayback).

#include <QObject>
#include <QString>

#include <exception>

class TPageTabs;
class TMidiMonitor;
class QMainWindow;
class TConnection;
class TFileManagement;
class TLiveEditing;
class TPlayback;
class TRomList;
class TTransfer;
class TPatchStore;
class TPorts;
class TUserDialogs;
struct TEditorState;
struct TInfoPage;
struct TTopStrip;

// The pages and parts the shell works on.
struct TShellParts {
    TEditorState &State;
    TTopStrip &Top;
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    TInfoPage &Info;
    TMidiMonitor &Monitor;
    TUserDialogs &Dialogs;
    // Every write into the store, with the node text that follows it.
    TPatchStore &Store;
    QMainWindow &Window;
    // The folder of the executable (or the one given in the options), no trailing separator.
    QString ProgramFolder;
    TLiveEditing &LiveEditing;
    TConnection &Connection;
    TTransfer &Transfer;
    TRomList &RomList;
    TFileManagement &FileManagement;
    TPlayback &Playback;
    // The MIDI ports it sends to and listens on.
    const TPorts &Ports;
};

class TShell : public QObject {
    Q_OBJECT

  public:
    explicit TShell(const TShellParts &parts);

    // What the window shows at its first paint: its place at the top edge of the screen, the
    // store button disabled, the debug page's tab hidden; and the errors that no handler
    // catches shown from then on.
    void FormCreate();
    // The rest of the building, once the window is on the screen: the parameter rows, the
    // store, the port lists with every port opened and the MIDI input bound, and the pages'
    // adjustments.
    void FormCreateControls();
    void FormShow();
    // A device switch clears the store and starts a detection: not inside a transfer.
    void LockForTransfer(bool busy);
    void FormClose();
    void ActionMainForm_CloseExecute();
    void ComboBoxDeviceChange();
    // The device's heading and front panel picture on the Info page.
    void ShowDevice(int deviceIndex);
    // Shows an error that a handler did not catch itself; the program goes on.
    void ApplicationException(const std::exception &e);
    void ApplicationException(const QString &message);

    // The device index the last device switch set up; -1 before it and after a failed one.
    int SetUpDeviceIndex() const { return setUpDeviceIndex_; }
    // Shows the device remembered from the last run in the device box, before the first switch.
    void ChooseDevice(int deviceIndex);

  signals:
    // A device switch begins: the editor state names the new device, nothing has been sent.
    void DeviceSwitched(int deviceIndex);

  private:
    TEditorState &state_;
    TTopStrip &top_;
    TPageTabs &tabs_;
    TInfoPage &info_;
    TMidiMonitor &monitor_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    TPatchStore &store_;
    QMainWindow &window_;
    const QString programFolder_;
    TLiveEditing &liveEditing_;
    TConnection &connection_;
    TTransfer &transfer_;
    TRomList &romList_;
    TFileManagement &fileManagement_;
    TPlayback &playback_;

    int setUpDeviceIndex_ = -1;
};
