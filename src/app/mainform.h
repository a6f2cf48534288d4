#pragma once
// The main window. TMainForm keeps the window and its handlers; the editor state that its
// parts share is a TEditorState (editorstate.h) and its widgets are built into one struct
// per page or strip (pages.h). Its definitions are split over files by subsystem inside
// src/app/; each subsystem has its own marked section below.

#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/editorstate.h"
#include "app/pages.h"
#include "app/playback.h"
#include "synth/transfer.h"

class QAction;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QWidget;

class TMyLabel;
class TMyEdit;
class TMyECSlider;

namespace tw {
class TSysExMemory;
class TRomTable;
class MemoryStream;
} // namespace tw

class TCheckGroup;
class TEventTimer;
class TImageList;
class TPanel;
class TPicture;
class TShellTreeView;
class TFileListBox;
class TRomGrid;
class TDBNavigator;
class TUserDialogs;

// >>> parameter controls and live editing: types
// The name label, value label, value edit and slider of one parameter row.
struct TParameterControlSet {
    QLabel *NameLabel;
    TMyLabel *ValueLabel;
    TMyEdit *ValueEdit;
    TMyECSlider *Slider;
};
// <<< parameter controls and live editing: types

// How a window is built: the dialogs it shows its messages through (nullptr: the real
// message boxes) and the program folder it reads the ROM tables from (empty: the folder of
// the executable).
struct TMainFormOptions {
    TUserDialogs *Dialogs = nullptr;
    QString ProgramFolder;
};

// Window messages posted to the main window (from the MIDI thread as well), handled on the
// GUI thread by the subsystem named.
inline constexpr int WM_USER = 1024;
inline constexpr int WM_MIDI_NOTE_OFF = WM_USER + 98;    // test playback
inline constexpr int WM_MIDI_IO_DETECTED = WM_USER + 99; // connection detection
inline constexpr int WM_SYSEX_RECEIVED = WM_USER + 101;  // patch transfer

class TMainForm : public QMainWindow {
    Q_OBJECT

  public:
    explicit TMainForm(const TMainFormOptions &options = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    // ===================================================================================
    // Application shell: start-up, editor state, device switch, closing (mainform.cpp)
    // ===================================================================================
    void FormCreate();
    void FormShow();
    void FormClose();
    void ActionMainForm_CloseExecute();
    void ComboBoxDeviceChange();
    // Shows an error that a handler did not catch itself; the program goes on.
    void ApplicationException(const std::exception &e);
    void ApplicationException(const QString &message);

    // Runs one handler; an error it raises reaches ApplicationException, as every error a
    // handler does not catch itself does.
    template <class F> void Guard(F &&f) {
        try {
            f();
        } catch (const std::exception &e) {
            ApplicationException(e);
        } catch (...) {
            ApplicationException(QStringLiteral("Unknown error"));
        }
    }

    TUserDialogs &Dialogs() const { return *dialogs_; }
    // The folder of the executable (or the one given in the options), no trailing separator.
    QString ProgramFolder() const;

    // The program's own state, kept by the window until its subsystems hold it.
    std::unique_ptr<tw::MemoryStream> SinglePatchMem;
    std::unique_ptr<tw::MemoryStream> BufferMem;
    bool LoadingSyx = false;
    // The device index the last device switch set up; -1 before it and after a failed one.
    int SetUpDeviceIndex = -1;

    // The text of a patch tree node before anything is known of the patch.
    static QString EmptyPatchNodeText(int patchNr);

    // The shared editor state and the widgets of each page, for the tests and main.cpp.
    TEditorState &State() { return state_; }
    const TEditorState &State() const { return state_; }
    TMenuBar &MenuBar() { return menu_; }
    const TMenuBar &MenuBar() const { return menu_; }
    TTopStrip &TopStrip() { return top_; }
    const TTopStrip &TopStrip() const { return top_; }
    TBottomStrip &BottomStrip() { return bottom_; }
    const TBottomStrip &BottomStrip() const { return bottom_; }
    TNotebook &Notebook() { return notebook_; }
    const TNotebook &Notebook() const { return notebook_; }
    TInfoPage &InfoPage() { return info_; }
    const TInfoPage &InfoPage() const { return info_; }
    TFilePage &FilePage() { return file_; }
    const TFilePage &FilePage() const { return file_; }
    TRomPage &RomPage() { return rom_; }
    const TRomPage &RomPage() const { return rom_; }
    TParameterPages &ParameterPages() { return params_; }
    const TParameterPages &ParameterPages() const { return params_; }
    TMidiSettingsPage &MidiSettingsPage() { return midi_; }
    const TMidiSettingsPage &MidiSettingsPage() const { return midi_; }
    TDebugPage &DebugPage() { return debug_; }
    const TDebugPage &DebugPage() const { return debug_; }
    TAboutPage &AboutPage() { return about_; }
    const TAboutPage &AboutPage() const { return about_; }
    TTimers &Timers() { return timers_; }
    TPlayback &Playback() { return *playback_; }
    const TTimers &Timers() const { return timers_; }

    // Shows a page whose tab may be hidden (the debug page).
    void ShowPage(QWidget *page);
    bool IsTabVisible(QWidget *page) const;

    // ===================================================================================
    // Auxiliary commands (auxcommands.cpp)
    // ===================================================================================
    void ActionHelpExecute();
    void ButtonPaypalClick();
    void ButtonClearMemo1Click();
    void ButtonClearMemo2Click();
    void ButtonRaiseTestExceptionClick();

    // ===================================================================================
    // parameter controls and live editing (parametercontrols.cpp, liveediting.cpp)
    // ===================================================================================
    // >>> parameter controls and live editing
    std::array<TParameterControlSet, 274> ParameterControls{};
    std::array<TParameterControlSet, 14> ModSource2Controls{};
    void CreateParameterControls();
    void CreateModSource2Controls();
    void SetWaveshapeLimits(int deviceIndex);
    void UpdateValueLabel(int parameterNumber);
    void UpdateTypeImage(int row);
    void ShowPatchInControls(int patchNr);
    void ParameterSliderChange(TMyECSlider *);
    void ModSource2SliderChange(TMyECSlider *);
    void TrackBar_SendSysEx(uint8_t channel, uint16_t parameterNumber, uint8_t valueByte);
    bool SendEnabled = true;
    bool PatchEdited = false;
    // Builds rows first..last of the parameter table on one container, run base line `top`.
    void CreateParameterRows(std::array<TParameterControlSet, 274> &controls, int first, int last,
                             int top, QWidget *container);
    // Builds Mod Source 2 row r on one container at base line `top`.
    void CreateModSource2Row(std::array<TParameterControlSet, 14> &controls, int row, int top,
                             QWidget *container);
    // The page or panel of the window a layout entry names (index of tw::RowContainer).
    QWidget *ParameterRowContainer(int container) const;
    // Dots per inch of the window's coordinates, which the rows are placed and sized for.
    int ControlDensity() const;
    // Shows or hides the two oscillator-pair pages for a program type.
    void ShowOscillatorPages(int programType);
    // <<< parameter controls and live editing

    // ===================================================================================
    // MIDI connection (connection.cpp): port lists, detection, MIDI thru, monitors
    // ===================================================================================
    void CheckGroupInputMIDIItemClick(int index);
    void CheckGroupOutputMIDIItemClick(int index);
    void ButtonDetectMIDIconnectionClick();
    // The input's short messages; runs on the MIDI thread.
    void MidiInDataReceived(int port, uint8_t status, uint8_t data1, uint8_t data2);
    // Wires the connection page's remaining controls; called once by FormCreate.
    void ConnectConnectionHandlers();
    // >>> connection: members
    void DetectMidiConnection();
    // WM_MIDI_IO_DETECTED: the probe's answer has come.
    void WMMidiIODetected();
    void SpinEdit_MIDIchannelChange();
    // <<< connection: members

    // ===================================================================================
    // Patch transfer (transfer.cpp)
    // ===================================================================================
    void SelectPatch(int patchNr);
    // A complete SysEx message handed over from the MIDI thread, on the GUI thread.
    void MidiInSysExReceived(int port, const std::vector<uint8_t> &message);
    void ConnectTransferHandlers();
    // >>> transfer: members
    void ButtonLoadAllPatchesClick();
    void TreeViewPatchesSelectionChanged();
    void ButtonSysExDumpRequestSinglePatchClick();
    void ButtonTestSysExDumpRequestEditBufferClick();
    // The transfer timeout (TimerTimeout's event).
    void TimerCountdownOnEventDo();
    void SendSYSEXdumpRequestSingle(uint8_t channel, uint8_t patchNr);
    void SendSYSEXdumpRequestEditBuffer(uint8_t channel);
    void SendSYSEXsaveEditBuffer(uint8_t channel);
    void SendProgramChange(uint8_t channel, uint8_t patchNr);
    void SendBankAndProgramChange(int port, uint8_t channel, uint16_t patchNr);
    // WM_SYSEX_RECEIVED: a transfer step is complete (kind 2, 3, 4; the patch of a single one).
    void WMSysExReceived(int kind, int patchNr);
    // Disables the editing controls and, above 0, starts the timeout. With 0 the caller runs
    // the whole transfer itself and ends it with EnableEditControls(true); until then no
    // completion or timeout enables the controls in the middle of it.
    void BeginTransfer(unsigned timeoutMs);
    void EnableEditControls(bool enable);
    void LogSysExOut(const QString &text);
    void LogSysExOut(const std::string &text) { LogSysExOut(QString::fromStdString(text)); }
    void LogSysExOut(const char *text) { LogSysExOut(QString::fromUtf8(text)); }
    // Waits, handling events, until a transfer step has completed (WMSysExReceived) or ms have
    // run out; true when one completed.
    bool WaitForSysExCompletion(int ms);
    // A transfer is under way: a second one, a device switch or closing the window waits.
    bool TransferRunning() const;
    // The answers of requests that ran out of time, which may still come.
    tw::TOwedAnswers OwedAnswers;
    // Completed transfer steps since start-up.
    uint64_t SysExCompletions = 0;
    // Messages that moved a transfer on (a dump stored or kept, a probe answered) since start-up.
    uint64_t SysExAnswers = 0;
    // Before the timeout ends a transfer: receives the SysEx messages the MIDI thread handed
    // over before it ran out; true when one of them moved the transfer on, so it goes on.
    bool ReceiveHandedOverBeforeTimeout();
    // A transfer with a timeout is awaiting its end (completion or timeout).
    bool TransferActive = false;
    // BeginTransfer(0) has been called and its EnableEditControls(true) has not.
    bool ControlsHeldByCaller = false;
    // Blocking operations of this window that handle events while they wait; the completion
    // and the timeout leave the controls to them.
    int TransferHolds = 0;
    bool EnableAfterHold = false;
    // The window was asked to close while a transfer ran; it closes when the transfer ends.
    bool CloseAfterTransfer = false;
    void HoldTransfer();
    void ReleaseTransfer();
    // The end of a transfer step: enables the controls unless an operation holds them.
    void EndTransferStep();
    void ShowInfoBackground(bool info);
    // <<< transfer: members

    // ===================================================================================
    // RAM preset writing (presetwriting.cpp)
    // ===================================================================================
    void ConnectPresetWritingHandlers();
    // >>> preset writing: members
    void ButtonSaveSoundToPresetNrClick();
    void ButtonSendRAMpatchToPresetNrClick();
    void ButtonCopyFromROMtoRAMClick();
    // <<< preset writing: members

    // ===================================================================================
    // ROM patch list (romlist.cpp)
    // ===================================================================================
    // The ROM table of the chosen device (the table component behind the grid).
    std::unique_ptr<tw::TRomTable> Dbf1;
    int RomRecordNo = 0;
    // Closes the table and opens this file; raises an error with the database message when
    // it cannot be opened.
    void OpenRomTable(const QString &file);
    // Column widths and options of the grid after a table has been opened.
    void SetUpRomGrid();
    void ConnectRomListHandlers();
    // >>> rom list: members
    // The row action: auditions the ROM patch of the table's current record and makes it the
    // copy source. The poll calls it with no column (-1).
    void DBGridROMpatchesCellClick(int column = -1);
    // Every 200 ms: runs the row action when the ROM page is shown and the current record
    // has changed since the last one handled.
    void TimerDBFTimer();
    void DBNavigator1Click(int button);
    // The table's current record number, 1-based; 0 while no table is open or no row is current.
    int RomCurrentRecordNo() const;
    // <<< rom list: members

    // ===================================================================================
    // .syx loading and saving (syxloading.cpp)
    // ===================================================================================
    void ConnectSyxLoadingHandlers();
    // >>> syx loading: members
    void Button_Load_SYX_fileClick();
    void FileListBox1DblClick();
    void ButtonSaveAsSYXfilesClick();
    // The MIDI file export (smfexport.cpp).
    void ButtonSaveAsMIDIfileClick();
    // A message of the file layer, whose line break is "\r", in a message box.
    void ShowFileMessage(const std::string &text);
    // After a split: re-reads the program folder's node and selects its new subfolder (the
    // caller gives the folder tree the focus once the controls are enabled again).
    void SelectSplitSubfolder(const QString &subfolderName);
    // <<< syx loading: members

    // ===================================================================================
    // Patch naming (renamepatch.cpp)
    // ===================================================================================
    QPersistentModelIndex RightClickedNode;
    QString RightClickedNodeText;
    void ConnectRenamePatchHandlers();
    // >>> rename patch: members
    // The right-button part of TreeViewPatchesMouseDown (at: the press in the tree's viewport).
    void TreeViewPatchesRightMouseDown(const QPoint &at);
    // Where the rename menu opens for a press at y in the tree, in global coordinates.
    QPoint RenameMenuPoint(int y) const;
    void PopupMenuItemRenamePatchClick();
    void ButtonTestWritePatchNameClick();
    // <<< rename patch: members

    // ===================================================================================
    // File-management page (filemanagement.cpp)
    // ===================================================================================
    void ConnectFileManagementHandlers();
    // >>> file management: members
    void ShellTreeView1Change(const QString &folder);
    void FileListBox1Change();
    void TreeView_SetParentToFileManagement();
    void TreeView_SetParentToCopyROMtoRAM();
    // A press in the patch tree (x, y in the tree's viewport); the right button opens the
    // rename menu.
    void TreeViewPatchesMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                  int y);
    void MemoSYSEXDataBlockDblClick();
    // Expands the folder tree from its root "/" down to the program folder, one level per
    // folder name, and returns the node reached (invalid when not even the root is there).
    // Selects nothing.
    QPersistentModelIndex OpenShellTreeAtProgramFolder(bool *rootFound = nullptr);
    // <<< file management: members

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    TEditorState state_;
    TMenuBar menu_;
    TTopStrip top_;
    TBottomStrip bottom_;
    TNotebook notebook_;
    TInfoPage info_;
    TFilePage file_;
    TRomPage rom_;
    TParameterPages params_;
    TMidiSettingsPage midi_;
    TDebugPage debug_;
    TAboutPage about_;
    TTimers timers_;
    std::unique_ptr<TPlayback> playback_;

    void BuildLayout();
    void BuildMenu();
    void BuildStrips();
    void BuildInfoPage();
    void BuildFileManagementPage();
    void BuildCopyFromRomPage();
    void BuildParameterPages();
    void BuildMidiSettingsPage();
    void BuildDebugPage();
    void BuildAboutPage();
    void BuildComponents();
    void ConnectShellHandlers();
    // Takes the oldest SysEx message that the MIDI thread handed over and receives it.
    Q_INVOKABLE void TakeHandedOverSysEx();

    std::unique_ptr<TImageList> imageListFilter_;
    std::unique_ptr<TImageList> imageListWaveshapes_;
    TUserDialogs *dialogs_ = nullptr;
    std::unique_ptr<TUserDialogs> ownDialogs_;
    QString programFolder_;
    bool shown_ = false;
    // SysEx messages (with their input port) handed over by the MIDI thread, oldest first.
    std::mutex sysExInboxLock_;
    std::deque<std::pair<int, std::vector<uint8_t>>> sysExInbox_;
};
