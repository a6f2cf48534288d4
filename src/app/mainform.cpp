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
#include "app/userdialogs.h"
#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/imagelist.h"
#include "app/widgets/panel.h"
#include "app/widgets/picture.h"
#include "app/widgets/romgrid.h"
#include "app/widgets/shellviews.h"
#include "files/filewrite.h"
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
    InitPictures();

    // The window as designed, with its handlers bound.
    BuildLayout();
    ConnectShellHandlers();

    StaticTextProgramName->setText(QString::fromStdString(tw::ProgramNameText()));
    StaticTextProgramName->adjustSize();
    // The label keeps its place in the centre of the About page.
    StaticTextProgramName->move(456 + QLabel(QStringLiteral("ProgramName")).sizeHint().width() / 2 -
                                    StaticTextProgramName->width() / 2,
                                152);
    setWindowTitle(windowTitle() + QStringLiteral("  ") + QString::fromLatin1(tw::kVersion) +
                   QStringLiteral("  ") + QString::fromStdString(tw::BuildDateText()));

    LoadingSyx = false;
    SendEnabled = true;
    SysExExpected = 0;
    DetectingConnection = false;
    MidiChannel = 0;
    DetectedInPort = -1;
    DetectedOutPort = -1;
    SelectPatch(0);
    PlayStep = 0;
    PatchEdited = false;
    SysExReceived = false;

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
    ExtendedNotebookMain->setCurrentIndex(0);
    setUpdatesEnabled(true);

    for (int row = 0; row < 274; ++row) {
        UpdateValueLabel(row);
        UpdateTypeImage(row);
    }

    SXMem = std::make_unique<tw::TSysExMemory>(64);
    SinglePatchMem = std::make_unique<tw::MemoryStream>();
    BufferMem = std::make_unique<tw::MemoryStream>();

    // The inputs are enumerated before the outputs: these are the first uses of both objects.
    QStringList inputs, outputs;
    for (const std::string &name : tw::MidiInput().DeviceList())
        inputs << QString::fromStdString(name);
    CheckGroupInputMIDI->SetItems(inputs);
    for (const std::string &name : tw::MidiOutput().DeviceList())
        outputs << QString::fromStdString(name);
    CheckGroupOutputMIDI->SetItems(outputs);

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

    for (int i = 0; i < CheckGroupOutputMIDI->Count(); ++i) {
        if (CheckGroupOutputMIDI->Items()[i] == QLatin1String(kSoftwareSynthPort))
            continue;
        CheckGroupOutputMIDI->SetChecked(i, true);
        CheckGroupOutputMIDIItemClick(i);
    }
    for (int i = 0; i < CheckGroupInputMIDI->Count(); ++i) {
        CheckGroupInputMIDI->SetChecked(i, true);
        CheckGroupInputMIDIItemClick(i);
    }

    ButtonSaveSoundToPresetNr->setEnabled(false);
    ExtendedNotebookMain->setTabVisible(ExtendedNotebookMain->indexOf(TabSheet_DEBUG), false);
    Panel_FileManagement->resize(848, Panel_FileManagement->height());
    MemoSYSEXDataBlock->hide();
    MemoDataInputLog->hide();
    MemoDataOutputLog->hide();

    ConnectConnectionHandlers();
    ConnectPlaybackHandlers();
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
    ExtendedNotebookSub1->setCurrentIndex(0);
    ExtendedNotebookSub2->setCurrentIndex(0);
    Edit_CopyFromROM->setText(QStringLiteral("64"));

    TreeViewPatches->clear();
    for (int patch = 0; patch < 64; ++patch)
        TreeViewPatches->addTopLevelItem(
            new QTreeWidgetItem(QStringList{EmptyPatchNodeText(patch)}));

    // The folder tree opens down to the program folder. Without the root that the folder's
    // path starts with the device stays unset until the user picks one; a folder missing on
    // the way only leaves the program folder's node unset.
    bool rootFound = false;
    ProgramFolderNode = OpenShellTreeAtProgramFolder(&rootFound);
    if (!rootFound)
        return;
    // The program folder is the chosen folder, so the file list shows its files.
    if (ProgramFolderNode.isValid()) {
        ShellTreeView1->setCurrentIndex(ProgramFolderNode);
        ShellTreeView1->scrollTo(ProgramFolderNode);
    }

    ComboBoxDevice->setCurrentIndex(0);
    try {
        ComboBoxDeviceChange();
    } catch (const std::exception &e) {
        // A missing table reads "Exception:  Database \"<file>\" not found"; any other fault
        // names its own reason rather than passing for a missing file.
        Dialogs().ShowMessage(QString::fromStdString(e.what()));
    }
}

void TMainForm::ComboBoxDeviceChange() {
    const int index = ComboBoxDevice->currentIndex();
    SetUpDeviceIndex = -1;
    SetWaveshapeLimits(index);

    if (TimerMIDImelody->Enabled())
        ButtonPlayMIDImelodyClick();
    if (TimerMIDIchords->Enabled())
        ButtonPlayMIDIchordsClick();

    const QString folder = ProgramFolder();
    const tw::DeviceInfo *device = tw::DeviceByIndex(index);
    if (device) {
        const bool familyChanged = FamilyID != device->familyID;
        FamilyID = device->familyID;
        try {
            OpenRomTable(QString::fromStdString(tw::PathText(
                tw::FindRomTable(tw::PathFromText(folder.toStdString()), device->romTableFile))));
        } catch (...) {
            // The table is only the ROM list: without it the window must still never keep one
            // device's dumps, node texts or note offset under the other's family ID.
            if (familyChanged) {
                NoteOffset = device->noteOffset;
                for (int patch = 0; patch < TreeViewPatches->topLevelItemCount(); ++patch)
                    TreeViewPatches->topLevelItem(patch)->setText(0, EmptyPatchNodeText(patch));
                SXMem->ClearAll();
            }
            throw;
        }
        NoteOffset = device->noteOffset;
        StaticText1->setText(QString::fromLatin1(device->architectureCaption));
        StaticText1->adjustSize();
        ImageSynthFrontpanel->Load(FrontPanelResource(device->pictureResource));
    } else {
        FamilyID.clear();
    }

    SetUpRomGrid();
    for (int patch = 0; patch < TreeViewPatches->topLevelItemCount(); ++patch)
        TreeViewPatches->topLevelItem(patch)->setText(0, EmptyPatchNodeText(patch));
    SXMem->ClearAll();
    SetUpDeviceIndex = index;
    ButtonDetectMIDIconnectionClick();
}

void TMainForm::ActionMainForm_CloseExecute() {
    if (TimerMIDImelody->Enabled())
        ButtonPlayMIDImelodyClick();
    if (TimerMIDIchords->Enabled())
        ButtonPlayMIDIchordsClick();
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
    connect(ButtonClose, &QPushButton::clicked, ActionMainForm_Close, &QAction::trigger);
    connect(ActionMainForm_Close, &QAction::triggered, this,
            [this] { Guard([this] { ActionMainForm_CloseExecute(); }); });
    connect(ActionHelp, &QAction::triggered, this,
            [this] { Guard([this] { ActionHelpExecute(); }); });
    // activated: a choice by the user (the start-up runs the switch itself). Qt reports a
    // pick of the item already shown as well; only a real change runs the switch, which
    // empties the store.
    connect(ComboBoxDevice, &QComboBox::activated, this, [this](int index) {
        if (index != SetUpDeviceIndex)
            Guard([this] { ComboBoxDeviceChange(); });
    });
    connect(CheckGroupInputMIDI, &TCheckGroup::ItemClick, this,
            [this](int i) { Guard([this, i] { CheckGroupInputMIDIItemClick(i); }); });
    connect(CheckGroupOutputMIDI, &TCheckGroup::ItemClick, this,
            [this](int i) { Guard([this, i] { CheckGroupOutputMIDIItemClick(i); }); });
    connect(ButtonDetectMIDIconnection, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonDetectMIDIconnectionClick(); }); });
    connect(ButtonPlayMIDImelody, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonPlayMIDImelodyClick(); }); });
    connect(ButtonPlayMIDIchords, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonPlayMIDIchordsClick(); }); });
    connect(ButtonClearMemo1, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonClearMemo1Click(); }); });
    connect(ButtonClearMemo2, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonClearMemo2Click(); }); });
    connect(ButtonRaiseTestException, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonRaiseTestExceptionClick(); }); });
    connect(Image3, &TPicture::Clicked, this, [this] { Guard([this] { ButtonPaypalClick(); }); });
}
