// The MIDI connection: port lists, detection of the ports that reach the module, MIDI thru
// and the channel.

#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTime>

#include <atomic>

#include "app/connection.h"

#include "app/editorstate.h"
#include "app/guard.h"
#include "app/midithru.h"
#include "app/pages.h"
#include "app/pause.h"
#include "app/transfer.h"
#include "app/transferprogressview.h"
#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "midi/mididevices.h"
#include "synth/connection.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

namespace {
// DetectedInPort is read by MIDI thru on the MIDI thread while the GUI thread writes it.
static_assert(std::atomic_ref<int8_t>::is_always_lock_free);
std::atomic_ref<int8_t> AtomicInPort(int8_t &field) {
    return std::atomic_ref<int8_t>(field);
}
} // namespace

TConnection::TConnection(const TConnectionParts &parts)
    : state_(parts.State), top_(parts.Top), bottom_(parts.Bottom), midi_(parts.Midi),
      debug_(parts.Debug), timers_(parts.Timers), dialogs_(parts.Dialogs),
      transfer_(parts.Transfer) {}

void TConnection::CheckGroupInputMIDIItemClick(int index) {
    if (midi_.CheckGroupInputMIDI->Checked(index))
        tw::MidiInput().OpenPort(index);
    else
        tw::MidiInput().ClosePort(index);
}

void TConnection::CheckGroupOutputMIDIItemClick(int index) {
    if (midi_.CheckGroupOutputMIDI->Checked(index))
        tw::MidiOutput().OpenPort(index);
    else
        tw::MidiOutput().ClosePort(index);
}

void TConnection::ButtonDetectMIDIconnectionClick() {
    // Not inside an operation that is waiting for its reply (it would read the probe's answer
    // as its own). A transfer that waits in the event loop, such as the download, is given up:
    // the detection's state replaces its own, so its remaining dumps are stored nowhere.
    if (transfer_.TransferHolds() > 0 || transfer_.ControlsHeldByCaller())
        return;
    timers_.TimerMIDImelody->SetEnabled(false);
    DetectMidiConnection();
}

void TConnection::DetectMidiConnection() {
    timers_.TimerMIDImelody->SetEnabled(false);
    tw::TMidiOutput &out = tw::MidiOutput();
    const int outputs = out.Count();

    TTransferHold hold(transfer_);

    // The controls are locked at once, but the timeout starts only when the probes go out: on
    // a slow machine it could run out while the ports are opened and events handled, before
    // the detection waits for its answer, and leave it waiting for good. A timeout left from
    // an earlier transfer is not this one's.
    timers_.TimerTimeout->SetEnabled(false);
    transfer_.EnableEditControls(false);
    // A download still running is given up before any event is handled below: a dump it still
    // brings must not land in the store that a device switch has just emptied.
    state_.SysExExpected = tw::SYSEX_msg_NONE;
    state_.RequestedPatchNr = -1;
    AtomicInPort(state_.DetectedInPort).store(-1);
    state_.DetectedOutPort = -1;
    for (int i = 0; i < midi_.CheckGroupOutputMIDI->Count(); ++i) {
        midi_.CheckGroupOutputMIDI->SetChecked(i, true);
        CheckGroupOutputMIDIItemClick(i);
    }
    tw::WaitAndProcessEvents(0);

    transfer_.BeginTransfer(static_cast<unsigned>(tw::ProbeTimeoutMs(outputs)));
    if (outputs > 0)
        transfer_.ProgressView().Begin(outputs);
    state_.DetectingConnection = true;
    state_.SysExExpected = tw::SYSEX_msg_SINGLE_PATCH;
    for (int port = 0; port < outputs; ++port) {
        if (!out.IsPortOpen(port))
            continue;
        out.SendSysExText(
            port, tw::SYSEXstr_DumpRequest_singleRAMpatch(state_.FamilyID, state_.MidiChannel,
                                                          static_cast<uint8_t>(port)));
        if (!state_.DetectingConnection)
            break;
        tw::WaitAndProcessEvents(0);
    }
    debug_.MemoDataOutputLog->appendPlainText(QString());
    tw::PauseMs(tw::ProbeSettleMs(outputs));
}

void TConnection::WMMidiIODetected() {
    bottom_.EditMidiMonIn->setText(
        QStringLiteral("WM_MIDI_IO_DETECTED received at ") +
        QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat));
    for (int port :
         tw::OutputsToClose(midi_.CheckGroupOutputMIDI->Count(), state_.DetectedOutPort)) {
        midi_.CheckGroupOutputMIDI->SetChecked(port, false);
        CheckGroupOutputMIDIItemClick(port);
    }
}

void TConnection::MidiInDataReceived(int port, uint8_t status, uint8_t data1, uint8_t data2) {
    tw::TMidiThru &thru = tw::MidiThru();
    const tw::TMidiThru::Decision d =
        thru.Receive(port, status, data1, data2, AtomicInPort(state_.DetectedInPort).load());
    if (d.FirstEcho) {
        const QString line =
            QString::fromStdString(tw::EchoLogLine(tw::MidiInput().DeviceList()[port]));
        QMetaObject::invokeMethod(
            this, [this, line] { debug_.MemoDataInputLog->appendPlainText(line); },
            Qt::QueuedConnection);
    }
    if (!d.Forward)
        return;
    tw::TMidiOutput &out = tw::MidiOutput();
    for (int i = 0; i < out.Count(); ++i) {
        if (!out.IsPortOpen(i) || !thru.SendsTo(port, i))
            continue;
        try {
            out.SendShortMessage(i, status, data1, data2);
        } catch (...) {
            // A failing output must not stop the others or the input thread.
        }
    }
}

void TConnection::SpinEdit_MIDIchannelChange() {
    state_.MidiChannel = static_cast<uint8_t>(top_.SpinEdit_MIDIchannel->value() - 1);
    tw::SetStoredDumpChannels(*state_.SXMem, state_.MidiChannel);
}

void TConnection::ConnectHandlers() {
    // Thru starts afresh on the ports listed now; nothing is passed on before the detection.
    tw::MidiThru().SetPorts(tw::MidiInput().DeviceList(), tw::MidiOutput().DeviceList());
    connect(top_.SpinEdit_MIDIchannel, &QSpinBox::valueChanged, this,
            [this] { Guard(dialogs_, [this] { SpinEdit_MIDIchannelChange(); }); });
}
