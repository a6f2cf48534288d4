// Patch transfer between the module and the patch store: the download of all RAM patches,
// the fetch of a patch selected in the tree, the single requests, the program selection, and
// the receipt of every SysEx message that arrives.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>

#include <algorithm>
#include <atomic>

#include "app/parts/transfer.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/liveediting.h"
#include "app/parts/midimonitor.h"
#include "app/parts/midithru.h"
#include "app/parts/patchstore.h"
#include "app/parts/patchtree.h"
#include "app/parts/playback.h"
#include "app/parts/transferprogressview.h"
#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/infobackground.h"
#include "app/widgets/panel.h"
#include "app/widgets/romgrid.h"
#include "app/widgets/shellviews.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/pause.h"
#include "app/window/ports.h"
#include "midi/memorystream.h"
#include "midi/mididevices.h"
#include "synth/connection.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"
#include "synth/transferprogress.h"

namespace {

QString LongTimeText() {
    return QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
}

QString Text(const std::string &s) {
    return QString::fromStdString(s);
}

} // namespace

TTransfer::TTransfer(const TTransferParts &parts)
    : state_(parts.State), w_(parts.Widgets), monitor_(parts.Monitor), ports_(parts.Ports),
      dialogs_(parts.Dialogs), store_(parts.Store), liveEditing_(parts.LiveEditing),
      playback_(parts.Playback), window_(parts.Window),
      singlePatchMem_(std::make_unique<tw::MemoryStream>()),
      bufferMem_(std::make_unique<tw::MemoryStream>()), tree_(parts.Tree),
      tickedOutputs_(parts.TickedOutputs) {}

TTransfer::~TTransfer() = default;

void TTransfer::ReceiveFromMidiInput() {
    // Runs on the MIDI thread: copies the message into the inbox and posts one call that
    // takes it out on the GUI thread. The call is posted by name and carries nothing, so the
    // bytes pass between the threads through the inbox alone, under the program's own lock
    // (which ThreadSanitizer sees; the event queue of Qt, not built with it, it cannot).
    ports_.In().SetOnSysExMessage([this](int port, tw::MemoryStream &stream) {
        {
            std::lock_guard<std::mutex> guard(sysExInboxLock_);
            sysExInbox_.emplace_back(port, stream.Bytes());
        }
        QMetaObject::invokeMethod(this, "TakeHandedOverSysEx", Qt::QueuedConnection);
    });
}

void TTransfer::TakeHandedOverSysEx() {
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
    Guard(dialogs_, [&] { MidiInSysExReceived(message.first, message.second); });
}

bool TTransfer::ReceiveHandedOverBeforeTimeout() {
    // The window may have been kept busy (a loaded machine) while the port went on
    // delivering: the silence the timeout stands for is the port's, not the window's queue's.
    // Only what is waiting now is taken, so a flood arriving meanwhile cannot keep it here.
    if (!transferActive_)
        return false;
    size_t waiting = 0;
    {
        std::lock_guard<std::mutex> guard(sysExInboxLock_);
        waiting = sysExInbox_.size();
    }
    const uint64_t answers = sysExAnswers_;
    for (size_t i = 0; i < waiting; ++i)
        TakeHandedOverSysEx();
    return sysExAnswers_ != answers;
}

// ---------------------------------------------------------------------------------------
// Handlers
// ---------------------------------------------------------------------------------------

void TTransfer::ButtonLoadAllPatchesClick() {
    if (TransferRunning())
        return;
    playback_.StopMelody();
    BeginTransfer(tw::kDownloadAllTimeoutMs);
    owedAnswers_.DownloadStarted();
    downloading_ = true;
    missingAfterDownload_ = false;
    progressView_->Begin(tw::kRamPatchCount, tw::TProgressKind::Patches);
    state_.PatchEdited = false;
    liveEditing_.RestartEditing();
    ports_.ForEachOpenOutput([&](int port) {
        sysExExpected_ = tw::SYSEX_msg_ALL_RAM_PATCHES;
        requestedPatchNr_ = -1;
        ports_.Out().SendSysExText(
            port, tw::SYSEXstr_DumpRequest_All_64_RAMpatches(state_.FamilyID, state_.MidiChannel));
        LogSysExOut("SYSEXstr_DumpRequest_All_64_RAMpatches");
    });
}

void TTransfer::TreeViewPatchesSelectionChanged() {
    if (!tree_.IsEnabled() || TransferRunning())
        return;
    const int index = tree_.ChosenNode();
    if (index < 0)
        return;

    TTransferHold hold(*this);
    SelectPatch(index);
    const int n = state_.CurrentPatchNr;
    if (state_.SXMem->Slot(state_.CurrentPatchNr).empty()) {
        sysExExpected_ = tw::SYSEX_msg_SINGLE_PATCH;
        playback_.StopMelody();
        BeginTransfer(tw::kSelectFetchTimeoutMs);
        SendSYSEXdumpRequestSingle(state_.MidiChannel, state_.CurrentPatchNr);
        WaitForSysExCompletion(tw::kSelectFetchWaitMs);
    }
    if (!state_.SXMem->Slot(n).empty()) {
        ShowCurrentPatch(n, true);
        return;
    }
    store_.ShowNode(n, TNodeText::StillEmpty);
    w_.EditRAMnumber->setText(QString::number(n));
    state_.PatchEdited = false;
}

void TTransfer::ShowCurrentPatch(int n, bool selectedOnModule) {
    emit PatchNumberShown(n);
    store_.ShowNode(n, TNodeText::Loaded);
    liveEditing_.ShowPatchInControls(n, selectedOnModule);
    monitor_.ShowOutput(QStringLiteral("Program-Change ") + QString::number(n));
    w_.EditRAMnumber->setText(QString::number(n));
    state_.PatchEdited = false;
}

void TTransfer::ShowCopiedPatch(uint8_t patchNr) {
    // The tree's own selection handler stays out of a running transfer.
    tree_.Choose(patchNr);
    SelectPatch(patchNr);
    ShowCurrentPatch(patchNr, false);
}

void TTransfer::ButtonSysExDumpRequestSinglePatchClick() {
    if (TransferRunning())
        return;
    playback_.StopMelody();
    BeginTransfer(tw::kDebugSingleTimeoutMs);
    SendSYSEXdumpRequestSingle(state_.MidiChannel, state_.CurrentPatchNr);
}

void TTransfer::ButtonTestSysExDumpRequestEditBufferClick() {
    if (TransferRunning())
        return;
    SendSYSEXdumpRequestEditBuffer(state_.MidiChannel);
}

void TTransfer::TimerCountdownOnEventDo() {
    if (ReceiveHandedOverBeforeTimeout())
        return;
    // What the transfer waited for may still come; it must not pass for a later answer. A
    // timeout that fires after its transfer has ended owes nothing.
    if (transferActive_)
        owedAnswers_.TimedOut(sysExExpected_, detectingConnection_, requestedPatchNr_,
                              ports_.Out().Count());
    // A detection or a download that runs out stops waiting, so a late answer is not stored.
    sysExExpected_ = tw::ExpectedAfterTimeout(detectingConnection_, sysExExpected_);
    detectingConnection_ = false;
    w_.TimerTimeout->SetEnabled(false);
    transferActive_ = false;
    EndTransferStep();
}

void TTransfer::ButtonLoadMissingPatchesClick() {
    if (TransferRunning())
        return;
    playback_.StopMelody();
    BeginTransfer(0);
    // However the fetch ends, the button stays for the slots still empty.
    struct End {
        TTransfer &transfer;
        ~End() {
            transfer.missingAfterDownload_ = !tw::MissingPatches(*transfer.state_.SXMem).empty();
            transfer.EndTransfer();
        }
    } end{*this};
    progressView_->Begin(static_cast<int>(tw::MissingPatches(*state_.SXMem).size()),
                         tw::TProgressKind::Patches);
    // A request now would wait behind the rest of a cancelled download's bank, and its answer
    // would come too late; those dumps fill their slots themselves meanwhile.
    if (owedAnswers_.CancelledBankOwes()) {
        if (!WaitForModuleSilence())
            return;
        owedAnswers_.BankSilent();
    }
    const std::vector<uint8_t> missing = tw::MissingPatches(*state_.SXMem);
    for (size_t i = 0; i < missing.size(); ++i) {
        const uint8_t n = missing[i];
        SendSYSEXdumpRequestSingle(state_.MidiChannel, n);
        LogSysExOut(QStringLiteral("SYSEXstr_DumpRequest_singleRAMpatch Nr. ") +
                    QString::number(n));
        const bool answered = WaitForSysExCompletion(tw::kSelectFetchTimeoutMs);
        if (cancelRequested_)
            return;
        if (!answered || state_.SXMem->Slot(n).empty()) {
            // A reply that comes later is the late answer of this request, stored nowhere.
            owedAnswers_.Add(n);
            sysExExpected_ = tw::SYSEX_msg_NONE;
            requestedPatchNr_ = -1;
            dialogs_.ShowMessage(Text(tw::MissingPatchStopText(
                n, static_cast<int>(tw::MissingPatches(*state_.SXMem).size()))));
            return;
        }
        store_.ShowNode(n, TNodeText::Loaded);
        progressView_->PatchStored(n);
    }
}

bool TTransfer::WaitForModuleSilence() {
    constexpr int kSliceMs = 10;
    tw::TSilenceWait silence(tw::kDownloadSilenceTimeoutMs, tw::kDownloadAllTimeoutMs);
    uint64_t heard = sysExMessages_;
    while (!silence.Done() && !cancelRequested_) {
        const int slice = silence.NextSliceMs(kSliceMs);
        tw::WaitAndProcessEvents(slice);
        silence.Waited(slice);
        if (sysExMessages_ != heard) {
            heard = sysExMessages_;
            silence.Heard();
        }
    }
    return !cancelRequested_;
}

void TTransfer::UpdateMissingAfterDownload() {
    missingAfterDownload_ = !tw::MissingPatches(*state_.SXMem).empty();
    if (!TransferRunning())
        w_.ButtonLoadMissingPatches->setEnabled(missingAfterDownload_);
}

void TTransfer::CancelTransfer() {
    if (!TransferRunning())
        return;
    cancelRequested_ = true;
    // What the transfer still waited for is owed from now on, as after its timeout.
    if (transferActive_)
        owedAnswers_.TimedOut(sysExExpected_, detectingConnection_, requestedPatchNr_,
                              ports_.Out().Count());
    else if (sysExExpected_ == tw::SYSEX_msg_SINGLE_PATCH)
        owedAnswers_.Add(requestedPatchNr_);
    // The module goes on sending its bank, and those dumps are its presets all the same.
    if (sysExExpected_ == tw::SYSEX_msg_ALL_RAM_PATCHES && !detectingConnection_)
        owedAnswers_.DownloadCancelled();
    sysExExpected_ = tw::SYSEX_msg_NONE;
    requestedPatchNr_ = -1;
    detectingConnection_ = false;
    w_.TimerTimeout->SetEnabled(false);
    transferActive_ = false;
    progressView_->End();
    monitor_.LogInput(QStringLiteral("--> transfer cancelled"));
    EndTransferStep();
}

template <class Send>
std::optional<std::vector<uint8_t>> TTransfer::FetchAnswer(Send &&send, int ms) {
    fetched_.reset();
    fetchOnly_ = true;
    send();
    const int requested = requestedPatchNr_;
    const bool answered = WaitForSysExCompletion(ms);
    fetchOnly_ = false;
    if (!answered || !fetched_) {
        // An answer that comes later must not be stored as the current patch.
        if (!cancelRequested_)
            owedAnswers_.Add(requested);
        sysExExpected_ = tw::SYSEX_msg_NONE;
        requestedPatchNr_ = -1;
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> answer = std::move(fetched_);
    fetched_.reset();
    return answer;
}

std::optional<std::vector<uint8_t>> TTransfer::FetchPatch(uint8_t patch, int ms) {
    return FetchAnswer([&] { SendSYSEXdumpRequestSingle(state_.MidiChannel, patch); }, ms);
}

std::optional<std::vector<uint8_t>> TTransfer::FetchEditBuffer(int ms) {
    return FetchAnswer([&] { SendSYSEXdumpRequestEditBuffer(state_.MidiChannel); }, ms);
}

// ---------------------------------------------------------------------------------------
// Senders
// ---------------------------------------------------------------------------------------

void TTransfer::SendText(int port, const std::string &text) {
    if (port == kEveryOutput)
        ports_.SendSysExTextToOpenOutputs(text);
    else
        ports_.Out().SendSysExText(port, text);
}

void TTransfer::SendSYSEXdumpRequestSingle(uint8_t channel, uint8_t patchNr, int port) {
    try {
        state_.PatchEdited = false;
        sysExExpected_ = tw::SYSEX_msg_SINGLE_PATCH;
        requestedPatchNr_ = patchNr;
        owedAnswers_.Requested(patchNr);
        const std::string text =
            tw::SYSEXstr_DumpRequest_singleRAMpatch(state_.FamilyID, channel, patchNr);
        std::vector<uint8_t> request;
        tw::SysExTextToStream(text, request);
        echoingInputs_.RequestSent(request);
        SendText(port, text);
    } catch (...) {
        dialogs_.ShowMessage(QStringLiteral("EXCEPTION in TMainForm.SendSYSEXdumpRequestSingle()"));
    }
}

void TTransfer::SendSYSEXdumpRequestEditBuffer(uint8_t channel) {
    try {
        state_.PatchEdited = false;
        sysExExpected_ = tw::SYSEX_msg_EDIT_BUFFER;
        requestedPatchNr_ = -1;
        const std::string text = tw::SYSEXstr_DumpRequest_EditBuffer(state_.FamilyID, channel);
        ports_.SendSysExTextToOpenOutputs(text);
    } catch (...) {
        dialogs_.ShowMessage(
            QStringLiteral("EXCEPTION in TMainForm.SendSYSEXdumpRequestEditBuffer()"));
    }
}

void TTransfer::SendSYSEXsaveEditBuffer(uint8_t channel, int port) {
    try {
        state_.PatchEdited = false;
        sysExExpected_ = tw::SYSEX_msg_SAVE_EDIT_BUFFER;
        requestedPatchNr_ = -1;
        SendText(port, tw::SYSEXstr_SaveEditBuffer(state_.FamilyID, channel));
    } catch (...) {
        dialogs_.ShowMessage(QStringLiteral("EXCEPTION in TMainForm.SendSYSEXsaveEditBuffer()"));
    }
}

void TTransfer::SendPatchDump(int port, const std::vector<uint8_t> &dump) {
    sysExExpected_ = tw::SYSEX_msg_SINGLE_PATCH;
    ports_.Out().SendSysExStream(port, dump);
}

void TTransfer::WaitForReply(int ms) {
    if (!WaitForSysExCompletion(ms))
        owedAnswers_.Add(requestedPatchNr_);
}

void TTransfer::StopAwaiting() {
    sysExExpected_ = tw::SYSEX_msg_NONE;
    requestedPatchNr_ = -1;
}

void TTransfer::BeginDetection() {
    detectingConnection_ = true;
    sysExExpected_ = tw::SYSEX_msg_SINGLE_PATCH;
}

void TTransfer::SendProbe(int port) {
    ports_.Out().SendSysExText(
        port, tw::SYSEXstr_DumpRequest_singleRAMpatch(state_.FamilyID, state_.MidiChannel,
                                                      static_cast<uint8_t>(port)));
}

void TTransfer::SendProgramChange(uint8_t channel, uint8_t patchNr) {
    state_.PatchEdited = false;
    ports_.ForEachOpenOutput([&](int port) { SendBankAndProgramChange(port, channel, patchNr); });
}

void TTransfer::SendBankAndProgramChange(int port, uint8_t channel, uint16_t patchNr) {
    tw::TMidiOutput &out = ports_.Out();
    if (!out.IsPortOpen(port))
        return;
    if (selectedPrograms_.size() <= static_cast<size_t>(port))
        selectedPrograms_.resize(static_cast<size_t>(port) + 1, -1);
    selectedPrograms_[static_cast<size_t>(port)] = patchNr;
    for (const std::vector<uint8_t> &m :
         tw::BankAndProgramChangeBytes(channel, static_cast<uint8_t>(patchNr)))
        ports_.SendShortMessage(port, m[0], m.size() > 1 ? m[1] : 0, m.size() > 2 ? m[2] : 0);
}

int TTransfer::SelectedProgram(int port) const {
    return port >= 0 && static_cast<size_t>(port) < selectedPrograms_.size()
               ? selectedPrograms_[static_cast<size_t>(port)]
               : -1;
}

void TTransfer::SelectPatch(int patchNr) {
    // The editor's patch and the copy target follow the selection even without any output,
    // so that a file load or a rename lands in the slot the tree shows.
    state_.CurrentPatchNr = static_cast<uint8_t>(patchNr);
    emit CopyTargetChosen(patchNr);
    const std::vector<int> outputs = tickedOutputs_();
    for (auto port = outputs.rbegin(); port != outputs.rend(); ++port)
        SendBankAndProgramChange(*port, state_.MidiChannel, static_cast<uint16_t>(patchNr));
}

void TTransfer::MakePatchCurrent(int patchNr) {
    // The tree's selection handler stays out: it would select the patch on the module and
    // show its stored dump.
    TTransferHold hold(*this);
    if (patchNr < 0 || patchNr >= tree_.NodeCount()) {
        tree_.ChooseOrClear(-1);
        return;
    }
    state_.CurrentPatchNr = static_cast<uint8_t>(patchNr);
    emit CopyTargetChosen(patchNr);
    tree_.Choose(patchNr);
    emit PatchNumberShown(patchNr);
    w_.EditRAMnumber->setText(QString::number(patchNr));
}

void TTransfer::ShowStatus(const QString &text, bool warning, const QString &detail) {
    monitor_.ShowStatus(text, warning, detail);
}

void TTransfer::LogSysExOut(const QString &text) {
    monitor_.ShowOutput(QStringLiteral("SysEx ") + text);
}

// ---------------------------------------------------------------------------------------
// Receipt and completion
// ---------------------------------------------------------------------------------------

void TTransfer::MidiInSysExReceived(int port, const std::vector<uint8_t> &message) {
    // An input that sends back the program's requests would send back a written dump as well:
    // while a backup or a read-back waits, no dump of such an input is the module's answer.
    const bool echo = echoingInputs_.Check(port, message);
    if (fetchOnly_ && !echo && echoingInputs_.Echoes(port) && tw::IsPatchDumpMessage(message)) {
        monitor_.LogInput(
            QStringLiteral("--> dump on input %1 dropped: that input sends back what it is sent")
                .arg(port));
        return;
    }
    sysExReceived_ = true;
    const bool detecting = detectingConnection_;
    tw::SysExContext context;
    context.FamilyID = state_.FamilyID;
    context.RequestedPatchNr = requestedPatchNr_;
    context.Owed = &owedAnswers_;
    context.Store = state_.SXMem.get();
    ++sysExMessages_;
    const tw::SysExDecision d = tw::ClassifySysEx(sysExExpected_, detecting, message, context);
    sysExExpected_ = d.NextExpected;
    switch (d.Action) {
    case tw::SysExAction::ProbeAnswer:
    case tw::SysExAction::StoreBankDump:
    case tw::SysExAction::DropBankDump:
    case tw::SysExAction::KeepSinglePatch:
    case tw::SysExAction::AppendEditBuffer:
        ++sysExAnswers_;
        break;
    default:
        break;
    }
    owedAnswers_.Received(message);
    // The download's timeout counts from its last dump.
    if (d.RestartTimeoutMs > 0 && transferActive_ && w_.TimerTimeout->Enabled())
        w_.TimerTimeout->SetInterval(d.RestartTimeoutMs);

    if (d.LogLine) {
        if (d.Action == tw::SysExAction::DropBankDump)
            monitor_.LogInput(Text(tw::DroppedBankDumpLogLine(d.PatchNr, message.size())));
        else if (d.Action == tw::SysExAction::LateSinglePatch)
            monitor_.LogInput(Text(tw::LateAnswerLogLine(d.PatchNr)));
        else if (d.Action == tw::SysExAction::StoreLateBankDump)
            monitor_.LogInput(Text(tw::LateBankDumpLogLine(d.PatchNr)));
        else if (d.Action == tw::SysExAction::OtherDeviceDump)
            monitor_.LogInput(
                Text(tw::OtherDeviceDumpLogLine(d.NextExpected, message, state_.FamilyID)));
        else
            monitor_.LogInput(Text(tw::UnexpectedSysExLogLine(bufferMem_->Size())));
    }

    switch (d.Action) {
    case tw::SysExAction::ProbeAnswer: {
        detectingConnection_ = false;
        transferActive_ = false;
        EndTransferStep();
        std::atomic_ref<int8_t>(state_.DetectedInPort).store(static_cast<int8_t>(port));
        state_.DetectedOutPort = static_cast<int8_t>(d.PatchNr);
        QMetaObject::invokeMethod(
            this, [this] { emit MidiIODetected(); }, Qt::QueuedConnection);
        break;
    }
    case tw::SysExAction::StoreBankDump: {
        store_.StoreBankDump(message);
        tree_.Choose(d.SelectNode);
        progressView_->PatchStored(d.PatchNr);
        break;
    }
    case tw::SysExAction::StoreLateBankDump: {
        // The tree's selection stays: a move would select a patch on the module.
        store_.StoreBankDump(message);
        progressView_->PatchStored(d.PatchNr);
        UpdateMissingAfterDownload();
        break;
    }
    case tw::SysExAction::KeepSinglePatch:
        singlePatchMem_->Assign(message);
        break;
    case tw::SysExAction::AppendEditBuffer:
        if (fetchOnly_) {
            singlePatchMem_->Assign(message);
            break;
        }
        bufferMem_->Seek(bufferMem_->Size());
        bufferMem_->Write(message.data(), message.size());
        bufferMem_->Seek(0);
        break;
    default:
        break;
    }
    // What arrives during the detection is never used further.
    if (detecting)
        sysExReceived_ = false;

    if (d.CompletionKind != 0) {
        const int kind = d.CompletionKind;
        // A single patch goes into the slot that was asked for, even if the selection has moved on.
        const int patch = kind == tw::SYSEX_msg_SINGLE_PATCH
                              ? (requestedPatchNr_ >= 0 ? requestedPatchNr_ : state_.CurrentPatchNr)
                              : 0;
        QMetaObject::invokeMethod(
            this, [this, kind, patch] { Guard(dialogs_, [&] { WMSysExReceived(kind, patch); }); },
            Qt::QueuedConnection);
    }
}

void TTransfer::WMSysExReceived(int kind, int patchNr) {
    // A completion posted for a step that has ended meanwhile (its wait ran out, and a new
    // transfer of another kind has begun) is not the new transfer's: it would store the last
    // single patch received, of whatever device, into a slot, and end the new wait.
    if (tw::CompletionIsStale(kind, sysExExpected_))
        return;
    monitor_.ShowInput(QStringLiteral("SYSEX received at ") + LongTimeText());
    if (fetchOnly_ && (sysExExpected_ == tw::SYSEX_msg_SINGLE_PATCH ||
                       sysExExpected_ == tw::SYSEX_msg_EDIT_BUFFER)) {
        fetched_ = singlePatchMem_->Bytes();
    } else if (tw::CompletionStoresSinglePatch(sysExExpected_) && patchNr >= 0 &&
               patchNr < state_.SXMem->PatchCount()) {
        store_.Store(static_cast<uint16_t>(patchNr), singlePatchMem_->Bytes(),
                     TNodeText::SinglePatch);
        monitor_.ShowInput(QStringLiteral("SYSEX_msg_SINGLE_PATCH received - ProgramNr: ") +
                           QString::number(patchNr));
    }
    sysExExpected_ = tw::SYSEX_msg_NONE;
    requestedPatchNr_ = -1;
    transferActive_ = false;
    ++sysExCompletions_;
    EndTransferStep();
}

// ---------------------------------------------------------------------------------------
// Controls during a transfer
// ---------------------------------------------------------------------------------------

void TTransfer::BeginTransfer(unsigned timeoutMs) {
    // A reply still owed to an earlier request must not land in the patch this one targets.
    requestedPatchNr_ = -1;
    cancelRequested_ = false;
    if (timeoutMs > 0) {
        w_.TimerTimeout->SetInterval(static_cast<int>(timeoutMs));
        w_.TimerTimeout->SetEnabled(true);
        transferActive_ = true;
    } else {
        controlsHeldByCaller_ = true;
    }
    SetBusy(true);
}

void TTransfer::EndTransfer() {
    controlsHeldByCaller_ = false;
    SetBusy(false);
}

void TTransfer::LockControls() {
    SetBusy(true);
}

bool TTransfer::TransferRunning() const {
    return transferHolds_ > 0 || controlsHeldByCaller_ || transferActive_;
}

void TTransfer::HoldTransfer() {
    ++transferHolds_;
}

void TTransfer::ReleaseTransfer() {
    if (transferHolds_ > 0)
        --transferHolds_;
    if (transferHolds_ == 0 && enableAfterHold_) {
        enableAfterHold_ = false;
        EndTransferStep();
    }
}

void TTransfer::EndTransferStep() {
    if (transferHolds_ > 0) {
        enableAfterHold_ = true;
        return;
    }
    if (controlsHeldByCaller_)
        return;
    SetBusy(false);
}

void TTransfer::ShowInfoBackground(bool info) {
    tree_.ShowInfoBackground(info);
}

void TTransfer::SetBusy(bool busy) {
    const bool enable = !busy;
    // The download moved the highlight along its dumps; at its end the tree and the rows
    // agree again. The tree is still disabled here, so its handler selects and shows nothing.
    if (enable && downloading_ && !TransferRunning()) {
        const int node = tw::NodeAfterDownload(state_.CurrentPatchNr, state_.ShownPatchNr);
        tree_.ChooseOrClear(node);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{w_.ButtonSysExDumpRequestSinglePatch,
                                                       w_.ButtonTestSysExDumpRequestEditBuffer,
                                                       w_.ButtonLoadAllPatches, w_.EditRAMnumber})
        w->setEnabled(enable);
    tree_.SetEnabled(enable);
    if (enable && !TransferRunning()) {
        if (downloading_) {
            downloading_ = false;
            missingAfterDownload_ = !tw::MissingPatches(*state_.SXMem).empty();
        }
        if (progressView_)
            progressView_->End();
    }
    w_.ButtonLoadMissingPatches->setEnabled(enable && missingAfterDownload_);
    ShowInfoBackground(busy);
    emit BusyChanged(busy);
}

bool TTransfer::WaitForSysExCompletion(int ms) {
    constexpr int kSliceMs = 10;
    const uint64_t start = sysExCompletions_;
    for (int waited = 0; sysExCompletions_ == start && !cancelRequested_ && waited < ms;
         waited += kSliceMs)
        tw::WaitAndProcessEvents(std::min(kSliceMs, ms - waited));
    return sysExCompletions_ != start;
}

void TTransfer::ConnectHandlers() {
    progressView_ = std::make_unique<TTransferProgressView>(w_, monitor_, window_);
    ConnectGuarded(dialogs_, progressView_.get(), &TTransferProgressView::CancelRequested, this,
                   &TTransfer::CancelTransfer);
    ConnectGuarded(dialogs_, w_.ButtonLoadMissingPatches, &QPushButton::clicked, this,
                   &TTransfer::ButtonLoadMissingPatchesClick);
    ConnectGuarded(dialogs_, w_.ButtonLoadAllPatches, &QPushButton::clicked, this,
                   &TTransfer::ButtonLoadAllPatchesClick);
    ConnectGuarded(dialogs_, &tree_, &TPatchTree::SelectionChanged, this,
                   &TTransfer::TreeViewPatchesSelectionChanged);
    ConnectGuarded(dialogs_, w_.ButtonSysExDumpRequestSinglePatch, &QPushButton::clicked, this,
                   &TTransfer::ButtonSysExDumpRequestSinglePatchClick);
    ConnectGuarded(dialogs_, w_.ButtonTestSysExDumpRequestEditBuffer, &QPushButton::clicked, this,
                   &TTransfer::ButtonTestSysExDumpRequestEditBufferClick);
    // The others hear of a timeout before the transfer's own handler has ended the wait.
    connect(w_.TimerTimeout, &TEventTimer::Timer, this, &TTransfer::TimeoutCame);
    ConnectGuarded(dialogs_, w_.TimerTimeout, &TEventTimer::Timer, this,
                   &TTransfer::TimerCountdownOnEventDo);
}

void TTransfer::StopTimeout() {
    w_.TimerTimeout->SetEnabled(false);
}
