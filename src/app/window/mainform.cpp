// The window: its parts built and bound to each other, its show and close events.

#include "app/window/mainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "app/application.h"
#include "app/dialogs/userdialogs.h"
#include "app/parts/auxcommands.h"
#include "app/parts/bankspage.h"
#include "app/parts/connection.h"
#include "app/parts/editbuffersender.h"
#include "app/parts/filemanagement.h"
#include "app/parts/hillclimbpage.h"
#include "app/parts/keyboard.h"
#include "app/parts/librarypage.h"
#include "app/parts/liveediting.h"
#include "app/parts/midimonitor.h"
#include "app/parts/moduleselftest.h"
#include "app/parts/morphpage.h"
#include "app/parts/pagetabs.h"
#include "app/parts/parameterlocking.h"
#include "app/parts/patchnaming.h"
#include "app/parts/patchsheets.h"
#include "app/parts/patchstore.h"
#include "app/parts/patchtree.h"
#include "app/parts/playback.h"
#include "app/parts/presetwriting.h"
#include "app/parts/romlist.h"
#include "app/parts/sectioncopying.h"
#include "app/parts/shell.h"
#include "app/parts/shortcuts.h"
#include "app/parts/sounddesign.h"
#include "app/parts/syxloading.h"
#include "app/parts/transfer.h"
#include "app/parts/writeguard.h"
#include "app/widgets/checkgroup.h"
#include "app/widgets/imagelist.h"
#include "app/widgets/picture.h"
#include "app/window/collectionfile.h"
#include "app/window/guard.h"
#include "app/window/pictures.h"
#include "app/window/settings.h"
#include "midi/mididevices.h"
#include "synth/devices.h"
#include "synth/sysexmemory.h"

namespace {
// The folder of the executable (or the one given), no trailing separator.
QString ProgramFolderOf(const QString &given) {
    QString folder = given.isEmpty() ? QCoreApplication::applicationDirPath() : given;
    while (folder.size() > 1 &&
           (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}
} // namespace

template <class F> void TMainForm::Guard(F &&f) {
    ::Guard(*dialogs_, std::forward<F>(f));
}

TMainForm::TMainForm(const TMainFormOptions &options, QWidget *parent) : QMainWindow(parent) {
    if (options.Dialogs) {
        dialogs_ = options.Dialogs;
    } else {
        ownDialogs_ = std::make_unique<TMessageBoxDialogs>(this);
        dialogs_ = ownDialogs_.get();
    }
    const QString programFolder = ProgramFolderOf(options.ProgramFolder);
    settings_ = std::make_unique<TSettings>(TSettingsParts{state_, *this, ports_, options.Settings,
                                                           options.ResetSettings, programFolder,
                                                           options.DocumentsFolder});
    const QString fileFolder = settings_->FileFolder();
    collectionFile_ = std::make_unique<TCollectionFile>(
        std::filesystem::path(options.CollectionFile.toStdU16String()));
    TUserDialogs &dialogs = *dialogs_;
    midiMonitor_ = std::make_unique<TMidiMonitor>(monitor_);
    pageTabs_ = std::make_unique<TPageTabs>(notebook_);
    patchTree_ = std::make_unique<TPatchTree>(tree_);
    liveEditing_ = std::make_unique<TLiveEditing>(
        TLiveEditingParts{state_, *pageTabs_, params_, *midiMonitor_, dialogs, *this, ports_});
    playback_ =
        std::make_unique<TPlayback>(state_, playbackWidgets_, *midiMonitor_, ports_, dialogs);
    patchStore_ = std::make_unique<TPatchStore>(state_, *patchTree_);
    TPatchStore &store = *patchStore_;
    transfer_ = std::make_unique<TTransfer>(TTransferParts{
        state_, transferWidgets_, *midiMonitor_, dialogs, store, *liveEditing_, *playback_, *this,
        ports_, *patchTree_, [this] { return connection_->TickedOutputs(); }});
    writeGuard_ = std::make_unique<TWriteGuard>(
        TWriteGuardParts{state_, guardActions_, *midiMonitor_, dialogs, store, *transfer_,
                         options.HistoryFolder, ports_});
    connection_ = std::make_unique<TConnection>(TConnectionParts{
        state_, midi_, *midiMonitor_, dialogs, store, *transfer_, *playback_, ports_});
    romList_ = std::make_unique<TRomList>(
        TRomListParts{state_, *midiMonitor_, *pageTabs_, rom_, dialogs, *transfer_});
    presetWriting_ = std::make_unique<TPresetWriting>(
        TPresetWritingParts{state_, presetWidgets_, *midiMonitor_, *pageTabs_, *romList_, dialogs,
                            store, *transfer_, *liveEditing_, *playback_, *writeGuard_, ports_});
    patchNaming_ = std::make_unique<TPatchNaming>(
        TPatchNamingParts{state_, *pageTabs_, naming_, dialogs, store, *transfer_, *this,
                          *writeGuard_, ports_, *patchTree_});
    fileManagement_ = std::make_unique<TFileManagement>(
        TFileManagementParts{state_, *pageTabs_, file_, *romList_, dialogs, *transfer_,
                             *patchNaming_, fileFolder, *patchTree_});
    syxLoading_ = std::make_unique<TSyxLoading>(
        TSyxLoadingParts{state_, syxWidgets_, dialogs, store, *transfer_, *liveEditing_, fileFolder,
                         *writeGuard_, ports_, *patchTree_, *fileManagement_});
    auxCommands_ = std::make_unique<TAuxCommands>(debug_, *midiMonitor_, about_, dialogs);
    shell_ = std::make_unique<TShell>(TShellParts{
        state_, top_, *pageTabs_, info_, *midiMonitor_, dialogs, store, *this, programFolder,
        *liveEditing_, *connection_, *transfer_, *romList_, *fileManagement_, *playback_, ports_});
    soundDesign_ = std::make_unique<TSoundDesign>(
        TSoundDesignParts{state_, *presetWriting_, soundDesignControls_, *midiMonitor_, dialogs,
                          *transfer_, *liveEditing_, ports_});
    libraryPage_ = std::make_unique<TLibraryPage>(
        TLibraryPageParts{state_, *pageTabs_, library_, dialogs, *transfer_, *syxLoading_,
                          *fileManagement_, *collectionFile_});
    banksPage_ = std::make_unique<TBanksPage>(
        TBanksPageParts{state_, *pageTabs_, store, dialogs, *transfer_, *liveEditing_, *writeGuard_,
                        *collectionFile_, fileFolder, ports_});
    patchSheets_ = std::make_unique<TPatchSheets>(TPatchSheetsParts{
        state_, sheetActions_, dialogs, *transfer_, *soundDesign_, *collectionFile_, fileFolder});
    moduleSelfTest_ = std::make_unique<TModuleSelfTest>(TModuleSelfTestParts{
        state_, selfTestActions_, dialogs, *transfer_, *writeGuard_, *this, fileFolder, ports_});
    parameterLocking_ = std::make_unique<TParameterLocking>(
        TParameterLockingParts{*pageTabs_, dialogs, *liveEditing_, settings_->Kept()});
    soundDesign_->SetLocks(&parameterLocking_->Locks());
    editBufferSender_ = std::make_unique<TEditBufferSender>(state_, ports_, dialogs);
    const TExplorePageParts exploring{state_,
                                      *pageTabs_,
                                      dialogs,
                                      *transfer_,
                                      *playback_,
                                      *soundDesign_,
                                      *parameterLocking_,
                                      *editBufferSender_,
                                      *collectionFile_};
    hillClimbPage_ = std::make_unique<THillClimbPage>(exploring);
    morphPage_ = std::make_unique<TMorphPage>(exploring);
    sectionCopying_ = std::make_unique<TSectionCopying>(
        TSectionCopyingParts{state_, *pageTabs_, dialogs, *liveEditing_, *soundDesign_});
    // What one part shows of another's: the store button follows the rows' edited state, the
    // ROM copy's target and the ROM page's number follow the patch the transfer makes current.
    connect(liveEditing_.get(), &TLiveEditing::EditedStateChanged, presetWriting_.get(),
            &TPresetWriting::ShowEditedState);
    connect(transfer_.get(), &TTransfer::CopyTargetChosen, presetWriting_.get(),
            &TPresetWriting::SetCopyTarget);
    connect(transfer_.get(), &TTransfer::PatchNumberShown, romList_.get(),
            &TRomList::ShowPatchNumber);
    InitPictures();
    setUpMidi_ = options.SetUpMidi;

    // What the first paint shows, in its place: the window as designed up to the Info page,
    // FormCreate's adjustments of it, the device and the window's place from the last run.
    BuildLayout();
    pageTabs_->ConnectHandlers();
    keyboard_ = std::make_unique<TKeyboard>(
        TKeyboardParts{state_, keyboardActions_, dialogs, *playback_, *this, settings_->Kept()});
    setWindowTitle(windowTitle() + QStringLiteral("  ") + QString::fromLatin1(tw::kVersion) +
                   QStringLiteral("  ") + QString::fromStdString(tw::BuildDateText()));
    shell_->FormCreate();
    keyboard_->RestoreShown();
    settings_->RestoreBeforeShow(*shell_, *connection_);
    shell_->ShowDevice(state_.DeviceIndex);
}

void TMainForm::CompleteCreate() {
    if (created_)
        return;
    created_ = true;
    if (setUpMidi_)
        setUpMidi_();

    // The rest of the window as designed, with its handlers bound.
    BuildOtherPages();
    banksPage_->BuildPage();
    ConnectShellHandlers();

    about_.StaticTextProgramName->setText(QString::fromStdString(tw::ProgramNameText()));
    about_.StaticTextProgramName->adjustSize();
    // The label keeps its place in the centre of the About page.
    about_.StaticTextProgramName->move(
        456 + QLabel(QStringLiteral("ProgramName")).sizeHint().width() / 2 -
            about_.StaticTextProgramName->width() / 2,
        152);

    transfer_->SelectPatch(0);

    // The first detection asks the output, and listens on the input, where the module answered
    // in the last run first; the inputs are opened with that in mind.
    connection_->ProbeFirstAt(settings_->Remembered().OutputPort.toStdString());
    connection_->ListenFirstAt(settings_->Remembered().InputPort.toStdString());
    shell_->FormCreateControls();
    // After the rows exist, and before preset writing: a store while comparing first brings
    // the edited sound back.
    soundDesign_->ConnectHandlers();
    connection_->ConnectHandlers();
    playback_->ConnectHandlers();
    midiMonitor_->ConnectHandlers();
    patchTree_->ConnectHandlers();
    transfer_->ConnectHandlers();
    presetWriting_->ConnectHandlers();
    romList_->ConnectHandlers();
    syxLoading_->ConnectHandlers();
    patchNaming_->ConnectHandlers();
    fileManagement_->ConnectHandlers();

    writeGuard_->ConnectHandlers();
    // Menu Edit holds commands from here on.
    menu_.Menu_Edit->menuAction()->setVisible(true);
    libraryPage_->ConnectHandlers();
    banksPage_->ConnectHandlers();
    patchSheets_->ConnectHandlers();
    moduleSelfTest_->ConnectHandlers();
    keyboard_->ConnectHandlers();
    shortcuts_ = std::make_unique<TShortcuts>(TShortcutsParts{
        TShortcutTargets{menu_.Menu_File, menu_.Menu_Patch, menu_.Menu_View, menu_.Menu_Help,
                         keyboardActions_.Menu_View_Keyboard, transferWidgets_.ButtonLoadAllPatches,
                         transferWidgets_.ButtonSysExDumpRequestSinglePatch,
                         presetWidgets_.ButtonSaveSoundToPresetNr,
                         presetWidgets_.ButtonSendRAMpatchToPresetNr,
                         soundDesignControls_.ButtonCompare, soundDesignControls_.ButtonMutate,
                         playbackWidgets_.ButtonSendMIDINote, soundDesignControls_.ActionUndo,
                         soundDesignControls_.ActionRedo},
        *pageTabs_, *dialogs_, *playback_, *keyboard_, *fileManagement_, *this, *patchTree_});
    shortcuts_->ConnectHandlers();
    parameterLocking_->ConnectHandlers(*menu_.Menu_Edit);
    hillClimbPage_->ConnectHandlers();
    morphPage_->ConnectHandlers();
    sectionCopying_->ConnectHandlers(*menu_.Menu_Edit);
}

void TMainForm::CompleteStartUp() {
    // Once, also when it is called while the first detection handles events.
    if (startUpBegun_)
        return;
    startUpBegun_ = true;
    Guard([this] { CompleteCreate(); });
    Guard([this] { shell_->FormShow(); });
    Guard([this] { connection_->EndStartUp(); });
    Guard([this] { settings_->RestoreLoadFolder(*fileManagement_); });
    Guard([this] { settings_->RestoreLibraryFolder(*libraryPage_); });
    startUpCompleted_ = true;
    emit StartedUp();
}

TMainForm::~TMainForm() {
    // No message of the MIDI thread may reach a window that is gone.
    if (created_) {
        ports_.In().SetOnShortMessage(nullptr);
        ports_.In().SetOnSysExMessage(nullptr);
    }
    if (TApplication::CurrentExceptionHandler())
        TApplication::SetExceptionHandler(nullptr);
}

bool TMainForm::event(QEvent *event) {
    const bool handled = QMainWindow::event(event);
    // The rest of the start-up follows the first paint, so that the window is on the screen
    // while it runs.
    if (event->type() == QEvent::Paint && !startUpPosted_) {
        startUpPosted_ = true;
        QMetaObject::invokeMethod(this, &TMainForm::CompleteStartUp, Qt::QueuedConnection);
    }
    return handled;
}

void TMainForm::closeEvent(QCloseEvent *event) {
    // The window does not close in the middle of a transfer; it closes once the transfer ends.
    if (created_ && transfer_->TransferRunning()) {
        closeAfterTransfer_ = true;
        event->ignore();
        return;
    }
    // A window closed before its start-up ended has no ports open and nothing new to keep.
    if (created_) {
        keyboard_->EndAllNotes();
        shell_->FormClose();
        settings_->Store(*libraryPage_, *fileManagement_);
    }
    QMainWindow::closeEvent(event);
}

void TMainForm::ConnectShellHandlers() {
    connect(bottom_.ButtonClose, &QPushButton::clicked, menu_.ActionMainForm_Close,
            &QAction::trigger);
    ConnectGuarded(*dialogs_, menu_.ActionMainForm_Close, &QAction::triggered, shell_.get(),
                   &TShell::ActionMainForm_CloseExecute);
    // activated: a choice by the user (the start-up runs the switch itself). Qt reports a
    // pick of the item already shown as well; only a real change runs the switch, which
    // empties the store.
    ConnectGuarded(*dialogs_, top_.ComboBoxDevice, &QComboBox::activated, shell_.get(),
                   [this](int index) {
                       if (index != shell_->SetUpDeviceIndex())
                           shell_->ComboBoxDeviceChange();
                   });
    auxCommands_->ConnectHandlers(*menu_.ActionHelp);

    // A switch of device or channel: held notes go off first, undone values would go to the
    // old module, and the Banks page shows the other module's record.
    ConnectGuarded(*dialogs_, shell_.get(), &TShell::DeviceSwitched, keyboard_.get(),
                   &TKeyboard::EndAllNotes);
    ConnectGuarded(*dialogs_, connection_.get(), &TConnection::ChannelChanged, keyboard_.get(),
                   &TKeyboard::EndAllNotes);
    ConnectGuarded(*dialogs_, connection_.get(), &TConnection::ChannelChanged, liveEditing_.get(),
                   &TLiveEditing::RestartEditing);
    ConnectGuarded(*dialogs_, shell_.get(), &TShell::DeviceSwitched, banksPage_.get(),
                   &TBanksPage::DeviceSwitched);

    // While a transfer runs each part locks its own controls; the window locks its frame.
    for (auto lock : std::initializer_list<std::function<void(bool)>>{
             [this](bool busy) { LockForTransfer(busy); },
             [this](bool busy) { shell_->LockForTransfer(busy); },
             [this](bool busy) { playback_->LockForTransfer(busy); },
             [this](bool busy) { auxCommands_->LockForTransfer(busy); },
             [this](bool busy) { presetWriting_->LockForTransfer(busy); },
             [this](bool busy) { syxLoading_->LockForTransfer(busy); },
             [this](bool busy) { fileManagement_->LockForTransfer(busy); },
             [this](bool busy) { romList_->LockForTransfer(busy); },
             [this](bool busy) { patchSheets_->LockForTransfer(busy); },
             [this](bool busy) { moduleSelfTest_->LockForTransfer(busy); },
             [this](bool busy) { keyboard_->LockForTransfer(busy); }})
        connect(transfer_.get(), &TTransfer::BusyChanged, this, lock);
}

void TMainForm::LockForTransfer(bool busy) {
    menu_.Menu_File_Close->setEnabled(!busy);
    bottom_.ButtonClose->setEnabled(!busy);
    pageTabs_->SetEnabled(!busy);
    ShowBusyCursor(busy);
    if (!busy && closeAfterTransfer_ && !transfer_->TransferRunning()) {
        closeAfterTransfer_ = false;
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    }
}
