// Start-up, the device switch, closing, and the errors no handler caught.

#include "app/parts/shell.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpinBox>

#include "app/application.h"
#include "app/dialogs/userdialogs.h"
#include "app/parts/connection.h"
#include "app/parts/filemanagement.h"
#include "app/parts/liveediting.h"
#include "app/parts/midimonitor.h"
#include "app/parts/pagetabs.h"
#include "app/parts/patchstore.h"
#include "app/parts/playback.h"
#include "app/parts/romlist.h"
#include "app/parts/transfer.h"
#include "app/widgets/checkgroup.h"
#include "app/widgets/panel.h"
#include "app/widgets/picture.h"
#include "app/widgets/shellviews.h"
#include "app/window/editorstate.h"
#include "app/window/pages.h"
#include "app/window/ports.h"
#include "files/filewrite.h"
#include "files/romtable.h"
#include "midi/mididevices.h"
#include "synth/devices.h"
#include "synth/sysexmemory.h"

namespace {
QString FrontPanelResource(const char *pictureResource) {
    const QString name = QString::fromLatin1(pictureResource);
    if (name == QLatin1String("SYNTH"))
        return QStringLiteral(":/pictures/synth_frontpanel.svg");
    if (name == QLatin1String("BASSII"))
        return QStringLiteral(":/pictures/bass2_frontpanel.svg");
    return {};
}
} // namespace

TShell::TShell(const TShellParts &parts)
    : state_(parts.State), top_(parts.Top), tabs_(parts.Tabs), info_(parts.Info),
      monitor_(parts.Monitor), ports_(parts.Ports), dialogs_(parts.Dialogs), store_(parts.Store),
      window_(parts.Window), programFolder_(parts.ProgramFolder), liveEditing_(parts.LiveEditing),
      connection_(parts.Connection), transfer_(parts.Transfer), romList_(parts.RomList),
      fileManagement_(parts.FileManagement), playback_(parts.Playback) {}

void TShell::FormCreate() {
    window_.move(window_.x(), 0);
    TApplication::SetExceptionHandler(
        [this](const QString &message) { ApplicationException(message); });
    tabs_.SetTabVisible(TPage::Debug, false);
}

void TShell::FormCreateControls() {
    // The rows go on pages that are not shown, so the window on the screen is not drawn
    // again for them.
    liveEditing_.CreateParameterControls();
    liveEditing_.CreateModSource2Controls();
    tabs_.Show(TPage::Info);

    for (int row = 0; row < 274; ++row) {
        liveEditing_.UpdateValueLabel(row);
        liveEditing_.UpdateTypeImage(row);
    }

    store_.Create();

    connection_.ListPorts();

    ports_.In().SetOnShortMessage([this](int port, uint8_t status, uint8_t data1, uint8_t data2) {
        connection_.MidiInDataReceived(port, status, data1, data2);
    });
    transfer_.ReceiveFromMidiInput();

    connection_.OpenOutputsAtStart();
    connection_.OpenInputsAtStart(); // the remembered input first

    fileManagement_.FitPage();
    monitor_.HideLogs();
}

void TShell::FormShow() {
    liveEditing_.ShowFirstSubPages();
    romList_.SetCopySource(64);

    store_.CreateNodes();

    // The folder tree opens down to the file folder. Without the root that the folder's path
    // starts with the device stays unset until the user picks one; a folder missing on the way
    // only leaves the file folder's node unset.
    bool rootFound = false;
    state_.FileFolderNode = fileManagement_.OpenShellTreeAtFileFolder(&rootFound);
    if (!rootFound)
        return;
    // The file folder is the chosen folder, so the file list shows its files.
    if (state_.FileFolderNode.isValid()) {
        fileManagement_.ShowFolder(state_.FileFolderNode);
    }

    // The device box shows the device remembered from the last run, else the first.
    try {
        ComboBoxDeviceChange();
    } catch (const std::exception &e) {
        // A missing table reads "Exception:  Database \"<file>\" not found"; any other fault
        // names its own reason rather than passing for a missing file.
        dialogs_.ShowMessage(QString::fromStdString(e.what()));
    }
}

void TShell::ComboBoxDeviceChange() {
    const int index = top_.ComboBoxDevice->currentIndex();
    state_.DeviceIndex = index;
    setUpDeviceIndex_ = -1;
    emit DeviceSwitched(index);
    liveEditing_.SetWaveshapeLimits(index);
    // Edits of one device are nothing to undo on the other (the clamps above included), and
    // the rows show no patch of it.
    state_.ShownPatchNr = -1;
    liveEditing_.RestartEditing();

    playback_.StopSequences();

    const QString folder = programFolder_;
    const tw::DeviceInfo *device = tw::DeviceByIndex(index);
    if (device) {
        const bool familyChanged = state_.FamilyID != device->familyID;
        state_.FamilyID = device->familyID;
        try {
            romList_.OpenRomTable(QString::fromStdString(tw::PathText(
                tw::FindRomTable(tw::PathFromText(folder.toStdString()), device->romTableFile))));
        } catch (...) {
            // The table is only the ROM list: without it the window must still never keep one
            // device's dumps, node texts or note offset under the other's family ID.
            if (familyChanged) {
                state_.NoteOffset = device->noteOffset;
                store_.ClearAll();
            }
            throw;
        }
        state_.NoteOffset = device->noteOffset;
        ShowDevice(index);
    } else {
        state_.FamilyID.clear();
    }

    romList_.SetUpRomGrid();
    store_.ClearAll();
    setUpDeviceIndex_ = index;
    connection_.ButtonDetectMIDIconnectionClick();
}

void TShell::ShowDevice(int deviceIndex) {
    const tw::DeviceInfo *device = tw::DeviceByIndex(deviceIndex);
    if (!device)
        return;
    info_.ArchitectureCaption->setText(QString::fromLatin1(device->architectureCaption));
    info_.ArchitectureCaption->adjustSize();
    info_.ImageSynthFrontpanel->Load(FrontPanelResource(device->pictureResource));
}

void TShell::ChooseDevice(int deviceIndex) {
    top_.ComboBoxDevice->setCurrentIndex(deviceIndex);
    state_.DeviceIndex = top_.ComboBoxDevice->currentIndex();
}

void TShell::ActionMainForm_CloseExecute() {
    playback_.StopSequences();
    window_.close();
}

void TShell::FormClose() {
    ports_.Out().CloseAllPorts();
    ports_.In().CloseAllPorts();
}

void TShell::ApplicationException(const std::exception &e) {
    ApplicationException(QString::fromUtf8(e.what()));
}

void TShell::ApplicationException(const QString &message) {
    dialogs_.ShowException(message);
}

void TShell::LockForTransfer(bool busy) {
    top_.ComboBoxDevice->setEnabled(!busy);
}
