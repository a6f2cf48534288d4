#pragma once
// Patch transfer between the module and the patch store: the download of all RAM patches, the
// fetch of a patch selected in the tree, the single requests, the program selection, the
// receipt of every SysEx message and the controls while a transfer runs.
//
// Runs the module's protocol and keeps its state to itself: what is awaited, which patch was
// asked for, whether a reply has come and whether the detection's probes are out; the
// connection, preset writing and the write guard go through its senders and waits. Writes
// in the editor state CurrentPatchNr (SelectPatch), PatchEdited and the detected ports (when a
// probe is answered), and the dumps it receives into the store (TPatchStore); reads FamilyID
// and MidiChannel. Owns its controls wherever
// they are shown (TTransferWidgets: the patch number of the top strip, the download buttons,
// the debug page's requests, the progress bar and Cancel, the timeout timer); follows and moves
// the patch tree's choice (TPatchTree), reports in the monitor lines (TMidiMonitor), and says
// when a patch is chosen or shown (the ROM copy's target and the ROM page follow) and when a
// wait runs out;
// says when a transfer locks the controls and when it gives them back (BusyChanged), and each
// part locks its own.

#include <QColor>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "synth/readback.h"
#include "synth/transfer.h"

class TPatchTree;
class TMidiMonitor;
class QWidget;
class TLiveEditing;
class TPatchStore;
class TPlayback;
class TTransferProgressView;
class TPorts;
class TUserDialogs;
struct TEditorState;
struct TTransferWidgets;

namespace tw {
class MemoryStream;
} // namespace tw

// The pages and parts a transfer works on.
struct TTransferParts {
    TEditorState &State;
    TTransferWidgets &Widgets;
    TMidiMonitor &Monitor;
    TUserDialogs &Dialogs;
    TPatchStore &Store;
    TLiveEditing &LiveEditing;
    // A melody that plays stops before a transfer.
    TPlayback &Playback;
    // The window, where Escape cancels a transfer.
    QWidget &Window;
    // The MIDI ports it sends to and listens on.
    const TPorts &Ports;
    // The patch tree, whose choice it follows and moves.
    TPatchTree &Tree;
    // The outputs ticked in the port list (the connection's), ascending: a patch chosen is
    // selected on each.
    std::function<std::vector<int>()> TickedOutputs;
};

class TTransfer : public QObject {
    Q_OBJECT

  public:
    explicit TTransfer(const TTransferParts &parts);
    ~TTransfer() override;

    // Binds the transfer's buttons, the patch tree's selection and the timeout to their
    // handlers, and keeps the window from closing in the middle of a transfer.
    void ConnectHandlers();
    // Lets the MIDI thread hand over every complete SysEx message it receives.
    void ReceiveFromMidiInput();

    void ButtonLoadAllPatchesClick();
    void TreeViewPatchesSelectionChanged();
    void ButtonSysExDumpRequestSinglePatchClick();
    void ButtonTestSysExDumpRequestEditBufferClick();
    // The transfer timeout (TimerTimeout's event).
    void TimerCountdownOnEventDo();
    // Fetches, one by one, the slots the last download left empty; stops at the first that
    // does not come, saying which. After a cancelled download it first waits for the module
    // to fall silent, as the rest of its bank still fills empty slots.
    void ButtonLoadMissingPatchesClick();
    // Cancel (or Escape) while a transfer runs: the transfer ends as its timeout would end
    // it, whatever it waited for; what has arrived is kept. The dumps a cancelled download
    // still brings fill their slots while these are empty (the module goes on sending its
    // bank); other late answers are dropped. An operation that runs the transfer itself sees
    // CancelRequested() and stops.
    void CancelTransfer();
    bool CancelRequested() const { return cancelRequested_; }
    // Asks every open output for RAM preset `patch` and waits up to ms for the dump, which
    // goes into no slot: the backup before a write and the read-back after it. Only an
    // input that has never sent back a request of the program gives the answer (a loopback
    // would send back the very dump that was written). Call inside a transfer that the
    // caller runs (BeginTransfer(0) or a TTransferHold).
    std::optional<std::vector<uint8_t>> FetchPatch(uint8_t patch, int ms);
    // The same for the module's edit buffer (its dump names the preset selected).
    std::optional<std::vector<uint8_t>> FetchEditBuffer(int ms);
    // The bar and the Cancel button in the bottom strip.
    TTransferProgressView &ProgressView() { return *progressView_; }

    void SelectPatch(int patchNr);
    // Makes a patch current as choosing it in the tree does, without selecting it on the
    // module or showing it (the undo and redo of a show); -1 highlights no node.
    void MakePatchCurrent(int patchNr);
    // The status field of the bottom strip (the input monitor line): `text`, in the warning
    // colour when `warning`, with `detail` as its tool tip. The next text written into the
    // field, by whichever part, is shown in the usual colour again.
    void ShowStatus(const QString &text, bool warning, const QString &detail = QString());
    // The senders go to every open output, or to output `port` alone when it is given.
    void SendSYSEXdumpRequestSingle(uint8_t channel, uint8_t patchNr, int port = kEveryOutput);
    void SendSYSEXdumpRequestEditBuffer(uint8_t channel);
    void SendSYSEXsaveEditBuffer(uint8_t channel, int port = kEveryOutput);
    // A whole dump for the module to store as the preset its byte 8 names; a dump that comes
    // back meanwhile is taken as the answer of a single request.
    void SendPatchDump(int port, const std::vector<uint8_t> &dump);
    static constexpr int kEveryOutput = -1;
    void SendProgramChange(uint8_t channel, uint8_t patchNr);
    void SendBankAndProgramChange(int port, uint8_t channel, uint16_t patchNr);
    // The program last selected on output `port` by the program, or -1 when none has been.
    int SelectedProgram(int port) const;
    void LogSysExOut(const QString &text);
    void LogSysExOut(const std::string &text) { LogSysExOut(QString::fromStdString(text)); }
    void LogSysExOut(const char *text) { LogSysExOut(QString::fromUtf8(text)); }

    // A complete SysEx message handed over from the MIDI thread, on the GUI thread.
    void MidiInSysExReceived(int port, const std::vector<uint8_t> &message);
    // A transfer step is complete (kind 2, 3, 4; the patch of a single one).
    void WMSysExReceived(int kind, int patchNr);

    // Locks the controls (BusyChanged(true)) and, above 0, starts the timeout. With 0 the
    // caller runs the whole transfer itself and ends it with EndTransfer(); until then no
    // completion or timeout gives the controls back in the middle of it.
    void BeginTransfer(unsigned timeoutMs);
    // The transfer the caller ran itself is over: the controls come back (BusyChanged(false)).
    void EndTransfer();
    // Locks the controls at once, before the transfer that follows begins (the detection opens
    // its ports first).
    void LockControls();
    // Waits, handling events, until a transfer step has completed (WMSysExReceived) or ms have
    // run out; true when one completed.
    bool WaitForSysExCompletion(int ms);
    // Waits as WaitForSysExCompletion for the reply to the single request sent last, which no
    // timeout of its own ends: a reply that has not come by then is owed.
    void WaitForReply(int ms);

    // The protocol's state. What is awaited (tw::SYSEX_msg_...), and the patch a single
    // request asked for (-1: none), whose reply is stored there.
    uint8_t SysExExpected() const { return sysExExpected_; }
    int RequestedPatchNr() const { return requestedPatchNr_; }
    // A reply to the last request has been received (cleared by the caller that asks).
    bool SysExReceived() const { return sysExReceived_; }
    void ClearSysExReceived() { sysExReceived_ = false; }
    // The detection's probes are out.
    bool DetectingConnection() const { return detectingConnection_; }
    // What was awaited is given up: nothing is awaited and no patch is asked for (a detection
    // replaces a download that still runs).
    void StopAwaiting();
    // The detection's probes go out from now on (SendProbe), until one is answered.
    void BeginDetection();
    // A timeout left from an earlier wait is not the next one's.
    void StopTimeout();
    // The probe on output `port`: a request for the RAM patch of that number.
    void SendProbe(int port);

    // Shows stored patch `patchNr` as the current patch: its node text, the rows, the patch
    // numbers of the pages. `selectedOnModule`: a program change has just selected it.
    void ShowCurrentPatch(int patchNr, bool selectedOnModule);
    // The preset a ROM copy has filled becomes the selected node and the current patch.
    void ShowCopiedPatch(uint8_t patchNr);
    // A transfer is under way: a second one, a device switch or closing the window waits.
    bool TransferRunning() const;
    // Blocking operations of the window that handle events while they wait; the completion
    // and the timeout leave the controls to them (see TTransferHold).
    void HoldTransfer();
    void ReleaseTransfer();

    // The answers of requests that ran out of time, which may still come.
    tw::TOwedAnswers &OwedAnswers() { return owedAnswers_; }
    // What the debug page's edit-buffer request has collected.
    const tw::MemoryStream &BufferMem() const { return *bufferMem_; }
    // Completed transfer steps since start-up.
    uint64_t SysExCompletions() const { return sysExCompletions_; }
    // Messages that moved a transfer on (a dump stored or kept, a probe answered) since
    // start-up.
    uint64_t SysExAnswers() const { return sysExAnswers_; }
    // A transfer with a timeout is awaiting its end (completion or timeout).
    bool TransferActive() const { return transferActive_; }
    // BeginTransfer(0) has been called and its EndTransfer() has not.
    bool ControlsHeldByCaller() const { return controlsHeldByCaller_; }
    int TransferHolds() const { return transferHolds_; }

  signals:
    // The probe's answer has come (posted, so it arrives after the receipt has ended).
    void MidiIODetected();
    // The controls are locked (true) while a transfer runs, and given back (false) at its end;
    // each part locks and unlocks its own. Said every time they are given back, also when
    // they were not locked, so that a control that depends on the store follows it.
    void BusyChanged(bool busy);
    // The wait of a transfer or a detection has run out (before the transfer's own handler).
    void TimeoutCame();
    // Patch n is chosen: the ROM copy targets it from now on.
    void CopyTargetChosen(int n);
    // Patch n is shown as the current patch: the ROM page names it.
    void PatchNumberShown(int n);

  private:
    friend class TTransferTestAccess;
    // Sends `text` to output `port`, or to every open output for kEveryOutput.
    void SendText(int port, const std::string &text);
    // Locks or gives back the transfer's own controls and says so to the others.
    void SetBusy(bool busy);
    // The patch tree's background: the info colour while a transfer runs.
    void ShowInfoBackground(bool info);
    // Takes the oldest SysEx message that the MIDI thread handed over and receives it.
    Q_INVOKABLE void TakeHandedOverSysEx();
    // Before the timeout ends a transfer: receives the SysEx messages the MIDI thread handed
    // over before it ran out; true when one of them moved the transfer on, so it goes on.
    bool ReceiveHandedOverBeforeTimeout();
    // Sends a request through `send` and waits for its answer as FetchPatch does.
    template <class Send> std::optional<std::vector<uint8_t>> FetchAnswer(Send &&send, int ms);
    // The end of a transfer step: enables the controls unless an operation holds them.
    void EndTransferStep();
    // Waits, handling events, until nothing has come from the module for a second; false when
    // Cancel stopped the wait.
    bool WaitForModuleSilence();
    // Whether the last download left slots empty, shown by "Load missing patches".
    void UpdateMissingAfterDownload();

    TEditorState &state_;
    TTransferWidgets &w_;
    TMidiMonitor &monitor_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    TPatchStore &store_;
    TLiveEditing &liveEditing_;
    TPlayback &playback_;
    QWidget &window_;

    // The last single patch received, stored at its completion.
    std::unique_ptr<tw::MemoryStream> singlePatchMem_;
    uint8_t sysExExpected_ = 0;
    int requestedPatchNr_ = -1;
    bool sysExReceived_ = false;
    bool detectingConnection_ = false;
    std::unique_ptr<TTransferProgressView> progressView_;
    // FetchPatch waits: the answer is kept in fetched_ instead of a slot.
    bool fetchOnly_ = false;
    std::optional<std::vector<uint8_t>> fetched_;
    tw::TEchoingInputs echoingInputs_;
    bool cancelRequested_ = false;
    // A download runs (or has run and its end has not yet given the controls back).
    bool downloading_ = false;
    // The last download ended with empty slots: "Load missing patches" may fetch them.
    bool missingAfterDownload_ = false;
    std::unique_ptr<tw::MemoryStream> bufferMem_;
    tw::TOwedAnswers owedAnswers_;
    // The program last selected on each output (-1: none yet).
    std::vector<int> selectedPrograms_;
    uint64_t sysExCompletions_ = 0;
    uint64_t sysExAnswers_ = 0;
    // SysEx messages received since start-up: the silence of the module is that this stays.
    uint64_t sysExMessages_ = 0;
    bool transferActive_ = false;
    bool controlsHeldByCaller_ = false;
    int transferHolds_ = 0;
    bool enableAfterHold_ = false;
    // SysEx messages (with their input port) handed over by the MIDI thread, oldest first.
    std::mutex sysExInboxLock_;
    std::deque<std::pair<int, std::vector<uint8_t>>> sysExInbox_;
    TPatchTree &tree_;
    const std::function<std::vector<int>()> tickedOutputs_;
};

// A transfer that a handler runs itself (BeginTransfer(0)): the controls come back however it
// ends, an error included.
class THandlerTransfer {
  public:
    explicit THandlerTransfer(TTransfer &transfer) : transfer_(transfer) {
        transfer_.BeginTransfer(0);
    }
    ~THandlerTransfer() { transfer_.EndTransfer(); }
    THandlerTransfer(const THandlerTransfer &) = delete;
    THandlerTransfer &operator=(const THandlerTransfer &) = delete;

  private:
    TTransfer &transfer_;
};

// A blocking operation of the window: while it waits, completions leave the controls alone;
// when it ends, by any way, the controls come back if its transfer has ended meanwhile.
class TTransferHold {
  public:
    explicit TTransferHold(TTransfer &transfer) : transfer_(transfer) { transfer_.HoldTransfer(); }
    ~TTransferHold() { transfer_.ReleaseTransfer(); }
    TTransferHold(const TTransferHold &) = delete;
    TTransferHold &operator=(const TTransferHold &) = delete;

  private:
    TTransfer &transfer_;
};
