// Writing a RAM preset of the module: the edited sound into a preset, the current patch into
// another preset, a ROM patch into a RAM preset.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "app/parts/presetwriting.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/liveediting.h"
#include "app/parts/midimonitor.h"
#include "app/parts/pagetabs.h"
#include "app/parts/patchstore.h"
#include "app/parts/playback.h"
#include "app/parts/romlist.h"
#include "app/parts/transfer.h"
#include "app/parts/transferprogressview.h"
#include "app/parts/writeguard.h"
#include "app/widgets/eventtimer.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/pause.h"
#include "app/window/ports.h"
#include "midi/mididevices.h"
#include "params/valuenames.h"
#include "synth/presetwriting.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

namespace {

const QString kNoSourcePatchText =
    QStringLiteral("ERROR:\n\nplease first load Your PEAVEY Spectrum Synth RAM data into this "
                   "software\nby clicking the BUTTON "
                   "'LOAD all Patches from Synth\nOR load a single Patch from a SYX file !");

const QString kNoInputPortText =
    QStringLiteral("SORRY !!!  The program cannot find any MIDI Input Devices connected to Your "
                   "computer !\n\nYou can't receive "
                   "any MIDI data this way ...\n\nPlease contact Your local Musical Instruments "
                   "Dealer and buy a qualified MIDI "
                   "interface !\n\nDon't buy any cheap mess from EBAY / internet.\nSYSEX "
                   "transmission often fails with these cheap "
                   "MIDI Interfaces ..\n.. and please don't blame my program for these failing "
                   "cheap MIDI devices !");

const QString kNoPatchReceivedText =
    QStringLiteral("Error:  no Patch Data received from PEAVEY Spectrum Synth \n\nPlease check "
                   "Your MIDI connection !");

const QString kNoRomPatchText = QStringLiteral(
    "Please choose the ROM patch (64 - 255) to copy in the list of ROM patches first.");

// The ROM copy's view of the window. Every message goes to the one port named: a second
// module on another output must neither get the parameter change nor the store command,
// or it would write its own edit buffer over one of its presets.
class TWindowRomCopyHost final : public tw::TRomCopyHost {
  public:
    // The copy makes its target the current patch to receive its dump. Unless a copied patch
    // has been shown (which selects its node), the end of the copy, by whatever way, makes the
    // patch current again that the tree shows and the user chose. A copy that brings nothing
    // sends each module back to the program it was on when the copy began.
    TWindowRomCopyHost(const TPresetWritingParts &parts, uint8_t target)
        : f_(parts), chosenPatch_(parts.State.CurrentPatchNr), target_(target) {
        for (int port = 0; port < parts.Ports.Out().Count(); ++port)
            programsBefore_.push_back(parts.Transfer.SelectedProgram(port));
    }
    ~TWindowRomCopyHost() override {
        if (!copiedPatchShown_)
            f_.State.CurrentPatchNr = chosenPatch_;
    }
    TWindowRomCopyHost(const TWindowRomCopyHost &) = delete;
    TWindowRomCopyHost &operator=(const TWindowRomCopyHost &) = delete;

    void SendBankAndProgramChange(int port, int patch) override {
        f_.Transfer.SendBankAndProgramChange(port, f_.State.MidiChannel,
                                             static_cast<uint16_t>(patch));
    }

    void SendParameterChange(int port, uint16_t parameterNumber, int8_t value) override {
        f_.LiveEditing.TrackBar_SendSysEx(f_.State.MidiChannel, parameterNumber,
                                          static_cast<uint8_t>(value), port);
    }

    void SendStoreEditBuffer(int port) override {
        f_.Transfer.SendSYSEXsaveEditBuffer(f_.State.MidiChannel, port);
    }

    void RequestSinglePatch(int port, uint8_t patch) override {
        f_.Transfer.SendSYSEXdumpRequestSingle(f_.State.MidiChannel, patch, port);
        f_.Transfer.LogSysExOut(QStringLiteral("SYSEXstr_DumpRequest_singleRAMpatch Nr. ") +
                                QString::number(patch));
    }

    // No timeout of its own ends this wait: a reply that has not come by now is owed.
    void WaitForReply(int ms) override { f_.Transfer.WaitForReply(ms); }
    void SendDump(int port, const std::vector<uint8_t> &dump) override {
        f_.Transfer.SendPatchDump(port, dump);
    }

    void SetCurrentPatch(uint8_t patch) override { f_.State.CurrentPatchNr = patch; }
    bool SysExReceived() const override { return f_.Transfer.SysExReceived(); }
    void ClearSysExReceived() override { f_.Transfer.ClearSysExReceived(); }

    // The copied preset becomes the selected node, and everything a selection of it shows
    // follows: the tree's own handler stays out of a running transfer.
    void ShowCopiedPatch(uint8_t patch, const std::string &) override {
        copiedPatchShown_ = true;
        f_.Transfer.ShowCopiedPatch(patch);
    }

    void ShowCurrentPatchInControls() override {
        f_.LiveEditing.ShowPatchInControls(f_.State.CurrentPatchNr);
    }
    void ClearPatchEdited() override { f_.State.PatchEdited = false; }

    void SelectProgramBefore(int port) override {
        const int program = port >= 0 && static_cast<size_t>(port) < programsBefore_.size()
                                ? programsBefore_[static_cast<size_t>(port)]
                                : -1;
        if (program < 0)
            return; // no program was selected there: nothing to go back to
        f_.Transfer.SendBankAndProgramChange(port, f_.State.MidiChannel,
                                             static_cast<uint16_t>(program));
        f_.Monitor.LogOutput(
            QStringLiteral("ROM copy into preset %1 failed on %2: the module is back on program %3")
                .arg(target_)
                .arg(QString::fromStdString(f_.Ports.Out().PortName(port)))
                .arg(program));
    }

    bool Cancelled() const override { return f_.Transfer.CancelRequested(); }
    void Pause(int ms) override {
        tw::PauseUnlessCancelled(ms, [this] { return f_.Transfer.CancelRequested(); });
    }
    void Wait(int ms) override { tw::WaitAndProcessEvents(ms); }

  private:
    const TPresetWritingParts &f_;
    const uint8_t chosenPatch_;
    const uint8_t target_;
    std::vector<int> programsBefore_; // by output port; -1: none selected there
    bool copiedPatchShown_ = false;
};

} // namespace

TPresetWriting::TPresetWriting(const TPresetWritingParts &parts)
    : parts_(parts), state_(parts.State), w_(parts.Widgets), tabs_(parts.Tabs),
      romList_(parts.RomList), ports_(parts.Ports), dialogs_(parts.Dialogs), store_(parts.Store),
      transfer_(parts.Transfer), playback_(parts.Playback), writeGuard_(parts.WriteGuard) {}

void TPresetWriting::ButtonSaveSoundToPresetNrClick() {
    emit StoreAboutToRun();
    // The store command would end the state a running transfer waits in.
    if (transfer_.TransferRunning())
        return;
    playback_.StopMelody();
    THandlerTransfer handlerTransfer(transfer_);
    const uint8_t target = static_cast<uint8_t>(w_.SpinEdit_EditBuffer->value());
    if (!writeGuard_.KeepBeforeWrite(target))
        return;
    // What the preset is to hold: the edited sound, as the module's edit buffer has it now.
    std::vector<uint8_t> edited =
        transfer_.FetchEditBuffer(kWriteGuardWaitMs).value_or(std::vector<uint8_t>{});
    if (edited.size() > tw::PatchNumberOffset)
        edited[tw::PatchNumberOffset] = target;
    transfer_.SendProgramChange(state_.MidiChannel, target);
    transfer_.SendSYSEXsaveEditBuffer(state_.MidiChannel);
    if (!edited.empty())
        writeGuard_.ReadBackAfterWrite(target, edited);
    else
        writeGuard_.NothingToReadBack(target);
}

void TPresetWriting::ButtonSendRAMpatchToPresetNrClick() {
    if (transfer_.TransferRunning())
        return;
    const int target = w_.SpinEdit_TargetPatchNumber->value();
    if (!state_.SXMem->HasDump(state_.CurrentPatchNr)) {
        dialogs_.ShowMessage(kNoSourcePatchText);
        return;
    }
    if (target < 0 || target >= state_.SXMem->PatchCount())
        return;
    THandlerTransfer handlerTransfer(transfer_);
    // Without the module's answer the copy is made in the store alone, as without an output.
    const bool write = writeGuard_.KeepBeforeWrite(static_cast<uint8_t>(target));
    if (transfer_.CancelRequested())
        return;
    std::vector<uint8_t> sent;
    const int result =
        store_.SendPatchToPreset(state_.CurrentPatchNr, static_cast<uint16_t>(target),
                                 [&](const std::vector<uint8_t> &dump) {
                                     sent = dump;
                                     if (!write)
                                         return;
                                     ports_.SendSysExStreamToOpenOutputs(dump);
                                 });
    if (result != tw::PRESETWRITE_OK)
        return;
    if (write)
        writeGuard_.ReadBackAfterWrite(static_cast<uint8_t>(target), sent);
}

void TPresetWriting::ButtonCopyFromROMtoRAMClick() {
    if (transfer_.TransferRunning())
        return;
    if (ports_.In().Count() == 0) {
        tabs_.Show(TPage::Settings);
        QApplication::beep();
        dialogs_.ShowMessage(kNoInputPortText);
        return;
    }
    bool isNumber = false;
    const int rom = romList_.CopySourceText().trimmed().toInt(&isNumber);
    if (!isNumber || rom < tw::kFirstRomPatch || rom > tw::kLastRomPatch) {
        dialogs_.ShowMessage(kNoRomPatchText);
        return;
    }

    THandlerTransfer handlerTransfer(transfer_);
    // A melody that plays is stopped first, and its last notes are let go before the copy.
    const bool melody = playback_.MelodyPlaying();
    if (melody)
        playback_.StopMelody();
    QCoreApplication::processEvents();
    if (melody)
        tw::PauseMs(100);

    tw::RomCopyRequest request;
    request.romPatch = rom;
    request.target = static_cast<uint8_t>(w_.SpinEdit_CopyToRAM->value());
    request.name = tw::RomPatchName(state_.DeviceIndex, rom);
    // The bar, and Cancel with it, from the backup's fetch on.
    const std::vector<int> ports = ports_.OpenOutputs();
    transfer_.ProgressView().Begin(static_cast<int>(ports.size()));
    if (!writeGuard_.KeepBeforeWrite(request.target))
        return;
    bool copied = false;
    {
        TWindowRomCopyHost host(parts_, request.target);
        copied = store_.CopyRomPatchToRam(host, ports, request);
    }
    if (transfer_.CancelRequested())
        return;
    if (!copied) {
        dialogs_.ShowMessage(kNoPatchReceivedText);
        return;
    }
    transfer_.ProgressView().Step();
    writeGuard_.ReadBackAfterWrite(request.target, state_.SXMem->Slot(request.target));
}

void TPresetWriting::ConnectHandlers() {
    ConnectGuarded(dialogs_, w_.ButtonSaveSoundToPresetNr, &QPushButton::clicked, this,
                   &TPresetWriting::ButtonSaveSoundToPresetNrClick);
    ConnectGuarded(dialogs_, w_.ButtonSendRAMpatchToPresetNr, &QPushButton::clicked, this,
                   &TPresetWriting::ButtonSendRAMpatchToPresetNrClick);
    ConnectGuarded(dialogs_, w_.ButtonCopyFromROMtoRAM, &QPushButton::clicked, this,
                   &TPresetWriting::ButtonCopyFromROMtoRAMClick);
    w_.ButtonSaveSoundToPresetNr->installEventFilter(this);
}

void TPresetWriting::LockForTransfer(bool busy) {
    w_.SpinEdit_TargetPatchNumber->setEnabled(!busy);
    w_.ButtonCopyFromROMtoRAM->setEnabled(!busy);
    const bool currentHoldsData = state_.CurrentPatchNr < state_.SXMem->PatchCount() &&
                                  !state_.SXMem->Slot(state_.CurrentPatchNr).empty();
    w_.ButtonSendRAMpatchToPresetNr->setEnabled(currentHoldsData && !busy);
    // Storing the edit buffer follows the edit: with nothing edited it would write a preset
    // over with the sound the module last selected.
    w_.ButtonSaveSoundToPresetNr->setEnabled(state_.PatchEdited && !busy);
}

void TPresetWriting::ShowEditedState() {
    w_.ButtonSaveSoundToPresetNr->setEnabled(state_.PatchEdited);
}

bool TPresetWriting::StoreEnabled() const {
    return w_.ButtonSaveSoundToPresetNr->isEnabled();
}

void TPresetWriting::SetCopyTarget(int patch) {
    w_.SpinEdit_CopyToRAM->setValue(patch);
}

bool TPresetWriting::eventFilter(QObject *watched, QEvent *event) {
    if (watched == w_.ButtonSaveSoundToPresetNr && event->type() == QEvent::EnabledChange)
        emit StoreEnabledChanged();
    return false;
}
