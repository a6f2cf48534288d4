// The MIDI connection: port lists, detection of the ports that reach the module, MIDI thru
// and the channel.

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTime>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "app/parts/connection.h"

#include "app/parts/midimonitor.h"
#include "app/parts/midithru.h"
#include "app/parts/patchstore.h"
#include "app/parts/playback.h"
#include "app/parts/transfer.h"
#include "app/parts/transferprogressview.h"
#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/pause.h"
#include "app/window/ports.h"
#include "midi/mididevices.h"
#include "midi/midilog.h"
#include "synth/connection.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

namespace {
// The output that Windows puts in every list: a software synthesizer, never the module.
const char *const kSoftwareSynthPort = "Microsoft GS Wavetable Synth";

// DetectedInPort is read by MIDI thru on the MIDI thread while the GUI thread writes it.
static_assert(std::atomic_ref<int8_t>::is_always_lock_free);
std::atomic_ref<int8_t> AtomicInPort(int8_t &field) {
    return std::atomic_ref<int8_t>(field);
}

// How often the port lists are compared with the platform's.
constexpr int kPortScanIntervalMs = 2000;

tw::TPortList ListOf(const TCheckGroup &group) {
    tw::TPortList list;
    const QStringList items = group.Items();
    for (int i = 0; i < items.size(); ++i) {
        list.Names.push_back(items[i].toStdString());
        list.Ticks.push_back(group.Checked(i));
    }
    return list;
}

void Show(TCheckGroup &group, const tw::TPortList &list) {
    QStringList items;
    for (const std::string &name : list.Names)
        items << QString::fromStdString(name);
    group.UpdateItems(items);
    for (size_t i = 0; i < list.Ticks.size(); ++i)
        group.SetChecked(static_cast<int>(i), list.Ticks[i]);
}
} // namespace

TConnection::TConnection(const TConnectionParts &parts)
    : state_(parts.State), midi_(parts.Midi), monitor_(parts.Monitor), ports_(parts.Ports),
      dialogs_(parts.Dialogs), store_(parts.Store), transfer_(parts.Transfer),
      playback_(parts.Playback), portScan_(new TEventTimer(this)) {
    portScan_->setObjectName(QStringLiteral("TimerPortScan"));
    portScan_->SetInterval(kPortScanIntervalMs);
}

void TConnection::CheckGroupInputMIDIItemClick(int index) {
    if (midi_.CheckGroupInputMIDI->Checked(index))
        ports_.In().OpenPort(index);
    else
        ports_.In().ClosePort(index);
}

void TConnection::CheckGroupOutputMIDIItemClick(int index) {
    if (midi_.CheckGroupOutputMIDI->Checked(index))
        ports_.Out().OpenPort(index);
    else
        ports_.Out().ClosePort(index);
}

void TConnection::ListPorts() {
    QStringList inputs, outputs;
    for (const std::string &name : ports_.In().DeviceList())
        inputs << QString::fromStdString(name);
    midi_.CheckGroupInputMIDI->SetItems(inputs);
    for (const std::string &name : ports_.Out().DeviceList())
        outputs << QString::fromStdString(name);
    midi_.CheckGroupOutputMIDI->SetItems(outputs);
}

void TConnection::OpenOutputsAtStart() {
    for (int i = 0; i < midi_.CheckGroupOutputMIDI->Count(); ++i) {
        if (midi_.CheckGroupOutputMIDI->Items()[i] == QLatin1String(kSoftwareSynthPort))
            continue;
        midi_.CheckGroupOutputMIDI->SetChecked(i, true);
        CheckGroupOutputMIDIItemClick(i);
    }
}

void TConnection::OpenInputsAtStart() {
    const int first = tw::ListenFirstInput(ports_.In().DeviceList(), listenFirst_);
    for (int i = 0; i < midi_.CheckGroupInputMIDI->Count(); ++i) {
        if (first >= 0 && i != first) {
            heldBackInputs_.push_back(i);
            continue;
        }
        midi_.CheckGroupInputMIDI->SetChecked(i, true);
        CheckGroupInputMIDIItemClick(i);
    }
    listenFirstRound_ = !heldBackInputs_.empty();
}

void TConnection::OpenHeldBackInputs() {
    for (int i : std::exchange(heldBackInputs_, {})) {
        if (i >= midi_.CheckGroupInputMIDI->Count() ||
            midi_.CheckGroupInputMIDI->Items()[i].isEmpty())
            continue; // the port has gone meanwhile
        midi_.CheckGroupInputMIDI->SetChecked(i, true);
        CheckGroupInputMIDIItemClick(i);
    }
}

void TConnection::EndStartUp() {
    if (std::exchange(listenFirstRound_, false))
        OpenHeldBackInputs();
}

void TConnection::ButtonDetectMIDIconnectionClick() {
    // Not inside an operation that is waiting for its reply (it would read the probe's answer
    // as its own). A transfer that waits in the event loop, such as the download, is given up:
    // the detection's state replaces its own, so its remaining dumps are stored nowhere.
    if (transfer_.TransferHolds() > 0 || transfer_.ControlsHeldByCaller())
        return;
    playback_.StopMelody();
    DetectMidiConnection();
}

void TConnection::DetectMidiConnection() {
    playback_.StopMelody();
    tw::TMidiOutput &out = ports_.Out();
    const int outputs = out.Count();

    TTransferHold hold(transfer_);
    // Only the first round of the first detection listens on the remembered input alone.
    const bool listeningFirst = std::exchange(listenFirstRound_, false);
    if (!listeningFirst)
        OpenHeldBackInputs();

    // The controls are locked at once, but the timeout starts only when the probes go out: on
    // a slow machine it could run out while the ports are opened and events handled, before
    // the detection waits for its answer, and leave it waiting for good. A timeout left from
    // an earlier transfer is not this one's.
    transfer_.StopTimeout();
    transfer_.LockControls();
    // A download still running is given up before any event is handled below: a dump it still
    // brings must not land in the store that a device switch has just emptied.
    transfer_.StopAwaiting();
    AtomicInPort(state_.DetectedInPort).store(-1);
    state_.DetectedOutPort = -1;
    for (int i = 0; i < midi_.CheckGroupOutputMIDI->Count(); ++i) {
        if (midi_.CheckGroupOutputMIDI->Items()[i].isEmpty())
            continue; // the port has gone
        midi_.CheckGroupOutputMIDI->SetChecked(i, true);
        CheckGroupOutputMIDIItemClick(i);
    }
    tw::WaitAndProcessEvents(0);

    // The output remembered from the last run is asked alone by the first detection after it
    // was given; every output is asked only when the module does not answer there.
    const std::vector<std::vector<int>> rounds =
        tw::ProbeRounds(out.DeviceList(), std::exchange(probeFirst_, std::string()));
    const std::vector<int> &ports = rounds.front();
    secondRoundOwed_ = rounds.size() > 1 || !heldBackInputs_.empty();
    transfer_.BeginTransfer(
        static_cast<unsigned>(tw::ProbeTimeoutMs(static_cast<int>(ports.size()))));
    if (!ports.empty())
        transfer_.ProgressView().Begin(static_cast<int>(ports.size()));
    transfer_.BeginDetection();
    for (int port : ports) {
        if (!out.IsPortOpen(port))
            continue;
        transfer_.SendProbe(port);
        if (!transfer_.DetectingConnection())
            break;
        tw::WaitAndProcessEvents(0);
    }
    monitor_.LogOutput(QString());
    tw::PauseMs(tw::ProbeSettleMs(outputs));
}

void TConnection::WMMidiIODetected() {
    secondRoundOwed_ = false;
    // The module has answered on the remembered input: the keyboards may come in now.
    OpenHeldBackInputs();
    monitor_.ShowInput(QStringLiteral("WM_MIDI_IO_DETECTED received at ") +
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
        const QString line = QString::fromStdString(tw::EchoLogLine(ports_.In().PortName(port)));
        QMetaObject::invokeMethod(
            this, [this, line] { monitor_.LogInput(line); }, Qt::QueuedConnection);
    }
    if (!d.Forward)
        return;
    tw::TMidiOutput &out = ports_.Out();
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

void TConnection::ChooseChannel(int channel) {
    midi_.SpinEdit_MIDIchannel->setValue(channel + 1);
}

void TConnection::SpinEdit_MIDIchannelChange() {
    state_.MidiChannel = static_cast<uint8_t>(midi_.SpinEdit_MIDIchannel->value() - 1);
    emit ChannelChanged();
    store_.SetChannel(state_.MidiChannel);
}

void TConnection::RescanPorts() {
    // A detection started now would take the reply of the operation as its answer, and a
    // nested event loop (a dialog) is no place to start one.
    if (transfer_.TransferHolds() > 0 || transfer_.ControlsHeldByCaller() ||
        QApplication::activeModalWidget())
        return;
    const tw::TPortList inputs = ListOf(*midi_.CheckGroupInputMIDI);
    const tw::TPortList outputs = ListOf(*midi_.CheckGroupOutputMIDI);
    tw::RescanMidiPorts(); // closes the ports that have gone
    const std::vector<std::string> inputNames = ports_.In().DeviceList();
    const std::vector<std::string> outputNames = ports_.Out().DeviceList();
    if (inputNames == inputs.Names && outputNames == outputs.Names)
        return;
    const tw::TPortRescan r = tw::RescanPortLists(inputs, outputs, inputNames, outputNames,
                                                  state_.DetectedInPort, state_.DetectedOutPort);
    Show(*midi_.CheckGroupInputMIDI, r.Inputs);
    Show(*midi_.CheckGroupOutputMIDI, r.Outputs);
    for (size_t i = 0; i < r.Inputs.Ticks.size(); ++i)
        if (r.Inputs.Ticks[i] && !ports_.In().IsPortOpen(static_cast<int>(i)))
            CheckGroupInputMIDIItemClick(static_cast<int>(i));
    AtomicInPort(state_.DetectedInPort).store(static_cast<int8_t>(r.DetectedInPort));
    state_.DetectedOutPort = static_cast<int8_t>(r.DetectedOutPort);
    tw::MidiThru().UpdatePorts(inputNames, outputNames);
    if (r.Detect)
        DetectMidiConnection();
}

void TConnection::ShowMidiLog() {
    for (const tw::TMidiLogLine &line : tw::TakeMidiLogLines()) {
        const QString text = QString::fromStdString(line.Text);
        if (line.Side == tw::MidiLogSide::Input)
            monitor_.LogInput(text);
        else
            monitor_.LogOutput(text);
    }
}

void TConnection::ConnectHandlers() {
    // Thru starts afresh on the ports listed now; nothing is passed on before the detection.
    tw::MidiThru().SetPorts(ports_.In().DeviceList(), ports_.Out().DeviceList());
    ConnectGuarded(dialogs_, midi_.SpinEdit_MIDIchannel, &QSpinBox::valueChanged, this,
                   &TConnection::SpinEdit_MIDIchannelChange);
    ConnectGuarded(dialogs_, midi_.CheckGroupInputMIDI, &TCheckGroup::ItemClick, this,
                   &TConnection::CheckGroupInputMIDIItemClick);
    ConnectGuarded(dialogs_, midi_.CheckGroupOutputMIDI, &TCheckGroup::ItemClick, this,
                   &TConnection::CheckGroupOutputMIDIItemClick);
    ConnectGuarded(dialogs_, midi_.ButtonDetectMIDIconnection, &QPushButton::clicked, this,
                   &TConnection::ButtonDetectMIDIconnectionClick);
    ConnectGuarded(dialogs_, &transfer_, &TTransfer::MidiIODetected, this,
                   &TConnection::WMMidiIODetected);
    // A first round that found nothing is followed by the round over every output once the
    // transfer's own timeout handler has ended it (hence queued), unless something else has
    // started meanwhile.
    ConnectGuarded(
        dialogs_, &transfer_, &TTransfer::TimeoutCame, this,
        [this] {
            if (std::exchange(secondRoundOwed_, false) && state_.DetectedOutPort < 0 &&
                !transfer_.TransferRunning())
                DetectMidiConnection();
            else
                OpenHeldBackInputs();
        },
        Qt::QueuedConnection);
    ConnectGuarded(dialogs_, midi_.ButtonRescanPorts, &QPushButton::clicked, this, [this] {
        RescanPorts();
        ShowMidiLog();
    });
    ConnectGuarded(dialogs_, portScan_, &TEventTimer::Timer, this, [this] {
        ShowMidiLog();
        RescanPorts();
        ShowMidiLog();
    });
    portScan_->SetEnabled(true);
    ShowMidiLog();
}

std::vector<int> TConnection::TickedOutputs() const {
    std::vector<int> ticked;
    for (int port = 0; port < midi_.CheckGroupOutputMIDI->Count(); ++port)
        if (midi_.CheckGroupOutputMIDI->Checked(port))
            ticked.push_back(port);
    return ticked;
}
