#pragma once
// The main window. TMainForm keeps the window, builds its pages (layout.cpp) into one struct
// per page or strip (pages.h), owns the editor state that its parts share (editorstate.h)
// and one object per part of the window, and binds the controls that no single part owns.
// Each part is handed the pages and the other parts it works on, and holds its own state.

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

#include "app/window/editorstate.h"
#include "app/window/pages.h"
#include "app/window/ports.h"

class TAuxCommands;
class TBanksPage;
class TCollectionFile;
class TConnection;
class TFileManagement;
class TImageList;
class TKeyboard;
class TLibraryPage;
class TLiveEditing;
class TMidiMonitor;
class TPageTabs;
class TPatchTree;
class TParameterLocking;
class TEditBufferSender;
class THillClimbPage;
class TMorphPage;
class TSectionCopying;
class TPatchNaming;
class TPatchSheets;
class TPatchStore;
class TModuleSelfTest;
class TPlayback;
class TPresetWriting;
class TRomList;
class TSettings;
class QSettings;
class TShell;
class TShortcuts;
class TSoundDesign;
class TSyxLoading;
class TTransfer;
class TUserDialogs;
class TWriteGuard;

// How a window is built: the dialogs it shows its messages through (nullptr: the real
// message boxes) and the program folder it reads the ROM tables from (empty: the folder of
// the executable).
struct TMainFormOptions {
    TUserDialogs *Dialogs = nullptr;
    QString ProgramFolder;
    // The settings kept between runs (nullptr: the user's) and whether to forget them and
    // start from the defaults.
    QSettings *Settings = nullptr;
    bool ResetSettings = false;
    // The history of overwritten presets (empty: "history" in the user's data folder).
    QString HistoryFolder;
    // The user's documents folder, where an installed program keeps the user's files
    // (empty: the system's).
    QString DocumentsFolder;
    // The collection's database (empty: the one the command line uses as well).
    QString CollectionFile;
    // Chooses the MIDI service; called once, after the first paint and before the window
    // first reaches a MIDI port (empty: the service is chosen already).
    std::function<void()> SetUpMidi;
};

class TMainForm : public QMainWindow {
    Q_OBJECT

  public:
    // Builds what the window shows at its first paint (the menu, the strips, the page tabs
    // and the Info page) and places it. The rest of the start-up follows that paint.
    explicit TMainForm(const TMainFormOptions &options = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The rest of the window: the other pages, the parameter rows, the MIDI ports and every
    // handler; not yet what showing the window starts. Runs once.
    void CompleteCreate();
    // CompleteCreate, then what showing the window starts: the patch tree, the folder tree,
    // the device and the first detection. Runs once, by itself right after the first paint
    // (when the window first appears on a screen); a caller that needs the whole window at
    // once calls it.
    void CompleteStartUp();

  signals:
    // CompleteStartUp has run.
    void StartedUp();

  protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    // Tests and benches reach the parts through it (tests/app/windowprobe.h).
    friend class TWindowProbe;

    // What the first paint shows; then the rest.
    void BuildLayout();
    void BuildOtherPages();
    void BuildMenu();
    void BuildStrips();
    void BuildInfoPage();
    void BuildFileManagementPage();
    void BuildLibraryPage();
    void BuildCopyFromRomPage();
    void BuildParameterPages();
    void BuildMidiSettingsPage();
    void BuildDebugPage();
    void BuildAboutPage();
    void BuildComponents();
    void BuildSoundDesignControls();
    void BuildMutateControls();
    // Binds the window's own controls (closing, the device box) and the About commands, and
    // lets each part lock its controls while a transfer runs.
    void ConnectShellHandlers();
    // The window's frame while a transfer runs: the close commands, the page tabs, the cursor;
    // and the close asked for meanwhile, once the transfer has ended.
    void LockForTransfer(bool busy);
    // The wait cursor over the window while a transfer runs (layout.cpp).
    void ShowBusyCursor(bool busy);
    // Runs one handler; an error it raises is shown as every uncaught error is.
    template <class F> void Guard(F &&f);

    TUserDialogs *dialogs_ = nullptr;
    std::unique_ptr<TUserDialogs> ownDialogs_;

    TEditorState state_;
    TPorts ports_;
    TMenuBar menu_;
    TTopStrip top_;
    TBottomStrip bottom_;
    TNotebook notebook_;
    TInfoPage info_;
    TFilePage file_;
    TLibraryPageWidgets library_;
    TRomPage rom_;
    TParameterPages params_;
    TConnectionWidgets midi_;
    TDebugPage debug_;
    TMidiMonitorWidgets monitor_;
    TPatchTreeWidgets tree_;
    TTransferWidgets transferWidgets_;
    TPresetWritingWidgets presetWidgets_;
    TPlaybackWidgets playbackWidgets_;
    TPatchNamingWidgets naming_;
    TSyxLoadingWidgets syxWidgets_;
    TPatchSheetsActions sheetActions_;
    TWriteGuardActions guardActions_;
    TKeyboardActions keyboardActions_;
    TModuleSelfTestActions selfTestActions_;
    TAboutPage about_;
    TSoundDesignControls soundDesignControls_;
    std::unique_ptr<TImageList> imageListFilter_;
    std::unique_ptr<TImageList> imageListWaveshapes_;

    std::unique_ptr<TMidiMonitor> midiMonitor_;
    std::unique_ptr<TPageTabs> pageTabs_;
    std::unique_ptr<TPatchTree> patchTree_;
    std::unique_ptr<TLiveEditing> liveEditing_;
    std::unique_ptr<TPatchStore> patchStore_;
    std::unique_ptr<TTransfer> transfer_;
    std::unique_ptr<TPlayback> playback_;
    std::unique_ptr<TConnection> connection_;
    std::unique_ptr<TRomList> romList_;
    std::unique_ptr<TPresetWriting> presetWriting_;
    std::unique_ptr<TSyxLoading> syxLoading_;
    std::unique_ptr<TPatchNaming> patchNaming_;
    std::unique_ptr<TFileManagement> fileManagement_;
    std::unique_ptr<TAuxCommands> auxCommands_;
    std::unique_ptr<TShell> shell_;
    std::unique_ptr<TSoundDesign> soundDesign_;
    std::unique_ptr<TSettings> settings_;
    std::unique_ptr<TWriteGuard> writeGuard_;
    std::unique_ptr<TLibraryPage> libraryPage_;
    std::unique_ptr<TCollectionFile> collectionFile_;
    std::unique_ptr<TBanksPage> banksPage_;
    std::unique_ptr<TPatchSheets> patchSheets_;
    std::unique_ptr<TModuleSelfTest> moduleSelfTest_;
    std::unique_ptr<TKeyboard> keyboard_;
    std::unique_ptr<TShortcuts> shortcuts_;
    std::unique_ptr<TParameterLocking> parameterLocking_;
    std::unique_ptr<TEditBufferSender> editBufferSender_;
    std::unique_ptr<THillClimbPage> hillClimbPage_;
    std::unique_ptr<TMorphPage> morphPage_;
    std::unique_ptr<TSectionCopying> sectionCopying_;
    std::function<void()> setUpMidi_;
    bool created_ = false;
    bool startUpPosted_ = false;
    bool startUpBegun_ = false;
    bool startUpCompleted_ = false;
    // The window was asked to close while a transfer ran; it closes when the transfer ends.
    bool closeAfterTransfer_ = false;
};
