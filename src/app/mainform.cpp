// Start-up, the editor state's first values, the device switch and closing.

#include "app/mainform.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <stdexcept>

#include "app/application.h"
#include "app/pictures.h"
#include "app/playback.h"
#include "app/userdialogs.h"
#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/imagelist.h"
#include "app/widgets/panel.h"
#include "app/widgets/picture.h"
#include "app/widgets/romgrid.h"
#include "app/widgets/shellviews.h"
#include "files/romtable.h"
#include "midi/mididevices.h"
#include "synth/devices.h"
#include "synth/sysexmemory.h"

namespace {
// The output that Windows puts in every list: a software synthesizer, never the module.
const char *const kSoftwareSynthPort = "Microsoft GS Wavetable Synth";

QString FrontPanelResource(const char *pictureResource) {
    const QString name = QString::fromLatin1(pictureResource);
    if (name == QLatin1String("SYNTH"))
        return QStringLiteral(":/pictures/synth_frontpanel.svg");
    if (name == QLatin1String("BASSII"))
        return QStringLiteral(":/pictures/bass2_frontpanel.svg");
    return {};
}
} // namespace

TMainForm::TMainForm(const TMainFormOptions &options, QWidget *parent) : QMainWindow(parent) {
    if (options.Dialogs) {
        dialogs_ = options.Dialogs;
    } else {
        ownDialogs_ = std::make_unique<TMessageBoxDialogs>(this);
        dialogs_ = ownDialogs_.get();
    }
    programFolder_ = options.ProgramFolder;
    playback_ = std::make_unique<TPlayback>(state_, bottom_, timers_, *dialogs_);
    InitPictures();

    // The window as designed, with its handlers bound.
    BuildLayout();
    ConnectShellHandlers();

    about_.StaticTextProgramName->setText(QString::fromStdString(tw::ProgramNameText()));
    about_.StaticTextProgramName->adjustSize();
    // The label keeps its place in the centre of the About page.
    about_.StaticTextProgramName->move(
        456 + QLabel(QStringLiteral("ProgramName")).sizeHint().width() / 2 -
            about_.StaticTextProgramName->width() / 2,
        152);
    setWindowTitle(windowTitle() + QStringLiteral("  ") + QString::fromLatin1(tw::kVersion) +
                   QStringLiteral("  ") + QString::fromStdString(tw::BuildDateText()));

    LoadingSyx = false;
    SendEnabled = true;
    state_.SysExExpected = 0;
    state_.DetectingConnection = false;
    state_.MidiChannel = 0;
    state_.DetectedInPort = -1;
    state_.DetectedOutPort = -1;
    SelectPatch(0);
    state_.PatchEdited = false;
    state_.SysExReceived = false;

    FormCreate();
}

TMainForm::~TMainForm() {
    // No message of the MIDI thread may reach a window that is gone.
    tw::MidiInput().SetOnShortMessage(nullptr);
    tw::MidiInput().SetOnSysExMessage(nullptr);
    if (TApplication::CurrentExceptionHandler())
        TApplication::SetExceptionHandler(nullptr);
}

void TMainForm::TakeHandedOverSysEx() {
    // One message per call, oldest first: a receipt that handles events meanwhile takes the
    // next message in a call of its own, as each message was posted by itself.
    std::pair<int, std::vector<uint8_t>> message;
    {
        std::lock_guard<std::mutex> guard(sysExInboxLock_);
        if (sysExInbox_.empty())
            return;
        message = std::move(sysExInbox_.front());
        sysExInbox_.pop_front();
    }
    Guard([&] { MidiInSysExReceived(message.first, message.second); });
}

bool TMainForm::ReceiveHandedOverBeforeTimeout() {
    // The window may have been kept busy (a loaded machine) while the port went on
    // delivering: the silence the timeout stands for is the port's, not the window's queue's.
    // Only what is waiting now is taken, so a flood arriving meanwhile cannot keep it here.
    if (!TransferActive)
        return false;
    size_t waiting = 0;
    {
        std::lock_guard<std::mutex> guard(sysExInboxLock_);
        waiting = sysExInbox_.size();
    }
    const uint64_t answers = SysExAnswers;
    for (size_t i = 0; i < waiting; ++i)
        TakeHandedOverSysEx();
    return SysExAnswers != answers;
}

QString TMainForm::ProgramFolder() const {
    QString folder =
        programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_;
    while (folder.size() > 1 &&
           (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString TMainForm::EmptyPatchNodeText(int patchNr) {
    return QString::number(patchNr) + QStringLiteral(" - empty");
}

void TMainForm::FormCreate() {
    move(x(), 0);
    TApplication::SetExceptionHandler(
        [this](const QString &message) { ApplicationException(message); });

    setUpdatesEnabled(false);
    CreateParameterControls();
    CreateModSource2Controls();
    notebook_.ExtendedNotebookMain->setCurrentIndex(0);
    setUpdatesEnabled(true);

    for (int row = 0; row < 274; ++row) {
        UpdateValueLabel(row);
        UpdateTypeImage(row);
    }

    state_.SXMem = std::make_unique<tw::TSysExMemory>(64);
    SinglePatchMem = std::make_unique<tw::MemoryStream>();
    BufferMem = std::make_unique<tw::MemoryStream>();

    // The inputs are enumerated before the outputs: these are the first uses of both objects.
    QStringList inputs, outputs;
    for (const std::string &name : tw::MidiInput().DeviceList())
        inputs << QString::fromStdString(name);
    midi_.CheckGroupInputMIDI->SetItems(inputs);
    for (const std::string &name : tw::MidiOutput().DeviceList())
        outputs << QString::fromStdString(name);
    midi_.CheckGroupOutputMIDI->SetItems(outputs);

    tw::MidiInput().SetOnShortMessage(
        [this](int port, uint8_t status, uint8_t data1, uint8_t data2) {
            MidiInDataReceived(port, status, data1, data2);
        });
    // Runs on the MIDI thread: copies the message into the inbox and posts one call that
    // takes it out on the GUI thread. The call is posted by name and carries nothing, so the
    // bytes pass between the threads through the inbox alone, under the program's own lock
    // (which ThreadSanitizer sees; the event queue of Qt, not built with it, it cannot).
    tw::MidiInput().SetOnSysExMessage([this](int port, tw::MemoryStream &stream) {
        {
            std::lock_guard<std::mutex> guard(sysExInboxLock_);
            sysExInbox_.emplace_back(port, stream.Bytes());
        }
        QMetaObject::invokeMethod(this, "TakeHandedOverSysEx", Qt::QueuedConnection);
    });

    for (int i = 0; i < midi_.CheckGroupOutputMIDI->Count(); ++i) {
        if (midi_.CheckGroupOutputMIDI->Items()[i] == QLatin1String(kSoftwareSynthPort))
            continue;
        midi_.CheckGroupOutputMIDI->SetChecked(i, true);
        CheckGroupOutputMIDIItemClick(i);
    }
    for (int i = 0; i < midi_.CheckGroupInputMIDI->Count(); ++i) {
        midi_.CheckGroupInputMIDI->SetChecked(i, true);
        CheckGroupInputMIDIItemClick(i);
    }

    top_.ButtonSaveSoundToPresetNr->setEnabled(false);
    notebook_.ExtendedNotebookMain->setTabVisible(
        notebook_.ExtendedNotebookMain->indexOf(notebook_.TabSheet_DEBUG), false);
    file_.Panel_FileManagement->resize(848, file_.Panel_FileManagement->height());
    file_.MemoSYSEXDataBlock->hide();
    debug_.MemoDataInputLog->hide();
    debug_.MemoDataOutputLog->hide();

    ConnectConnectionHandlers();
    playback_->ConnectHandlers();
    ConnectTransferHandlers();
    ConnectPresetWritingHandlers();
    ConnectRomListHandlers();
    ConnectSyxLoadingHandlers();
    ConnectRenamePatchHandlers();
    ConnectFileManagementHandlers();
}

void TMainForm::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (shown_ || event->spontaneous())
        return;
    shown_ = true;
    Guard([this] { FormShow(); });
}

void TMainForm::FormShow() {
    params_.ExtendedNotebookSub1->setCurrentIndex(0);
    params_.ExtendedNotebookSub2->setCurrentIndex(0);
    rom_.Edit_CopyFromROM->setText(QStringLiteral("64"));

    file_.TreeViewPatches->clear();
    for (int patch = 0; patch < 64; ++patch)
        file_.TreeViewPatches->addTopLevelItem(
            new QTreeWidgetItem(QStringList{EmptyPatchNodeText(patch)}));

    // The folder tree opens down to the program folder. Without the root that the folder's
    // path starts with the device stays unset until the user picks one; a folder missing on
    // the way only leaves the program folder's node unset.
    bool rootFound = false;
    state_.ProgramFolderNode = OpenShellTreeAtProgramFolder(&rootFound);
    if (!rootFound)
        return;
    // The program folder is the chosen folder, so the file list shows its files.
    if (state_.ProgramFolderNode.isValid()) {
        file_.ShellTreeView1->setCurrentIndex(state_.ProgramFolderNode);
        file_.ShellTreeView1->scrollTo(state_.ProgramFolderNode);
    }

    top_.ComboBoxDevice->setCurrentIndex(0);
    try {
        ComboBoxDeviceChange();
    } catch (const std::exception &e) {
        // A missing table reads "Exception:  Database \"<file>\" not found"; any other fault
        // names its own reason rather than passing for a missing file.
        Dialogs().ShowMessage(QString::fromStdString(e.what()));
    }
}

void TMainForm::ComboBoxDeviceChange() {
    const int index = top_.ComboBoxDevice->currentIndex();
    SetUpDeviceIndex = -1;
    SetWaveshapeLimits(index);

    playback_->StopSequences();

    const QString folder = ProgramFolder();
    const tw::DeviceInfo *device = tw::DeviceByIndex(index);
    if (device) {
        const bool familyChanged = state_.FamilyID != device->familyID;
        state_.FamilyID = device->familyID;
        try {
            OpenRomTable(folder + QLatin1Char('/') + QString::fromLatin1(device->romTableFile));
        } catch (...) {
            // The table is only the ROM list: without it the window must still never keep one
            // device's dumps, node texts or note offset under the other's family ID.
            if (familyChanged) {
                state_.NoteOffset = device->noteOffset;
                for (int patch = 0; patch < file_.TreeViewPatches->topLevelItemCount(); ++patch)
                    file_.TreeViewPatches->topLevelItem(patch)->setText(0,
                                                                        EmptyPatchNodeText(patch));
                state_.SXMem->ClearAll();
            }
            throw;
        }
        state_.NoteOffset = device->noteOffset;
        info_.ArchitectureCaption->setText(QString::fromLatin1(device->architectureCaption));
        info_.ArchitectureCaption->adjustSize();
        info_.ImageSynthFrontpanel->Load(FrontPanelResource(device->pictureResource));
    } else {
        state_.FamilyID.clear();
    }

    SetUpRomGrid();
    for (int patch = 0; patch < file_.TreeViewPatches->topLevelItemCount(); ++patch)
        file_.TreeViewPatches->topLevelItem(patch)->setText(0, EmptyPatchNodeText(patch));
    state_.SXMem->ClearAll();
    SetUpDeviceIndex = index;
    ButtonDetectMIDIconnectionClick();
}

void TMainForm::ActionMainForm_CloseExecute() {
    playback_->StopSequences();
    close();
}

void TMainForm::closeEvent(QCloseEvent *event) {
    FormClose();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormClose() {
    tw::MidiOutput().CloseAllPorts();
    tw::MidiInput().CloseAllPorts();
}

void TMainForm::ApplicationException(const std::exception &e) {
    ApplicationException(QString::fromUtf8(e.what()));
}

void TMainForm::ApplicationException(const QString &message) {
    Dialogs().ShowException(message);
}

void TMainForm::ConnectShellHandlers() {
    connect(bottom_.ButtonClose, &QPushButton::clicked, menu_.ActionMainForm_Close,
            &QAction::trigger);
    connect(menu_.ActionMainForm_Close, &QAction::triggered, this,
            [this] { Guard([this] { ActionMainForm_CloseExecute(); }); });
    connect(menu_.ActionHelp, &QAction::triggered, this,
            [this] { Guard([this] { ActionHelpExecute(); }); });
    // activated: a choice by the user (the start-up runs the switch itself). Qt reports a
    // pick of the item already shown as well; only a real change runs the switch, which
    // empties the store.
    connect(top_.ComboBoxDevice, &QComboBox::activated, this, [this](int index) {
        if (index != SetUpDeviceIndex)
            Guard([this] { ComboBoxDeviceChange(); });
    });
    connect(midi_.CheckGroupInputMIDI, &TCheckGroup::ItemClick, this,
            [this](int i) { Guard([this, i] { CheckGroupInputMIDIItemClick(i); }); });
    connect(midi_.CheckGroupOutputMIDI, &TCheckGroup::ItemClick, this,
            [this](int i) { Guard([this, i] { CheckGroupOutputMIDIItemClick(i); }); });
    connect(midi_.ButtonDetectMIDIconnection, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonDetectMIDIconnectionClick(); }); });
    connect(bottom_.ButtonPlayMIDImelody, &QPushButton::clicked, this,
            [this] { Guard([this] { playback_->ButtonPlayMIDImelodyClick(); }); });
    connect(bottom_.ButtonPlayMIDIchords, &QPushButton::clicked, this,
            [this] { Guard([this] { playback_->ButtonPlayMIDIchordsClick(); }); });
    connect(debug_.ButtonClearMemo1, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonClearMemo1Click(); }); });
    connect(debug_.ButtonClearMemo2, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonClearMemo2Click(); }); });
    connect(debug_.ButtonRaiseTestException, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonRaiseTestExceptionClick(); }); });
    connect(about_.ImageDonate, &TPicture::Clicked, this,
            [this] { Guard([this] { ButtonPaypalClick(); }); });
}
