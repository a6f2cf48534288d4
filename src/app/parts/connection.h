#pragma once
// The MIDI connection: the port lists of the MIDI Settings page, the detection of the ports
// that reach the module, MIDI thru and the module's channel.
//
// Writes in the editor state MidiChannel (the channel box) and the detected ports; the
// probes go out through the transfer, which runs the protocol; reads FamilyID and SXMem
// (whose dumps follow the channel). Owns the port lists, the detect and rescan buttons and the
// channel box (TConnectionWidgets), and says when the channel changes; reports in the monitor
// lines and logs (TMidiMonitor); a detection runs as a transfer (TTransfer), whose timeout
// ends its first round. The port lists follow the ports that come and go: on "Rescan ports"
// and every 2 s (the platform tells of no change), owning the timer that does it.

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

class TMidiMonitor;
class TEventTimer;
class TPlayback;
class TTransfer;
class TPatchStore;
class TPorts;
class TUserDialogs;
struct TEditorState;
struct TConnectionWidgets;

// The pages and parts the connection works on.
struct TConnectionParts {
    TEditorState &State;
    TConnectionWidgets &Midi;
    TMidiMonitor &Monitor;
    TUserDialogs &Dialogs;
    // Every write into the store, with the node text that follows it.
    TPatchStore &Store;
    TTransfer &Transfer;
    // A melody that plays stops before a detection.
    TPlayback &Playback;
    // The MIDI ports it sends to and listens on.
    const TPorts &Ports;
};

class TConnection : public QObject {
    Q_OBJECT

  public:
    explicit TConnection(const TConnectionParts &parts);

    // Binds the channel box, the port lists and their buttons, starts MIDI thru on the ports
    // listed now and the comparison of the port lists.
    void ConnectHandlers();

    void CheckGroupInputMIDIItemClick(int index);
    void CheckGroupOutputMIDIItemClick(int index);
    void ButtonDetectMIDIconnectionClick();
    void DetectMidiConnection();
    // The probe's answer has come.
    void WMMidiIODetected();
    // The input's short messages; runs on the MIDI thread.
    void MidiInDataReceived(int port, uint8_t status, uint8_t data1, uint8_t data2);
    void SpinEdit_MIDIchannelChange();
    // Shows the channel (0-based) remembered from the last run in the channel box.
    void ChooseChannel(int channel);
    // The next detection asks the output of this name alone first (the one the module was
    // found on in the last run); an empty name or one no longer listed asks every output.
    void ProbeFirstAt(const std::string &outputName) { probeFirst_ = outputName; }
    // The input the module answered on in the last run: the start-up opens it alone, and the
    // first detection listens there first (tw::ListenFirstInput). Give it before the start-up
    // opens the inputs.
    void ListenFirstAt(const std::string &inputName) { listenFirst_ = inputName; }
    // The start-up's opening of the inputs: every input is ticked and opened, the remembered
    // one alone at first when there is one. The others follow once the first detection is
    // over (its answer, or its first round's timeout), and before any other detection.
    void OpenInputsAtStart();
    // The port lists as the ports name them; the inputs are listed first (the first uses of both
    // port objects).
    void ListPorts();
    // Opens every output at the start, but the software synthesizer that Windows lists.
    void OpenOutputsAtStart();
    // The outputs ticked in the port list, ascending.
    std::vector<int> TickedOutputs() const;
    // The start-up is over: inputs still held back for a first detection that did not run (no
    // device could be set up) are opened now.
    void EndStartUp();
    // Lists the ports again and brings the page up to them (tw::RescanPortLists): the store
    // and the ports that stay are left as they are. Not while an operation waits for a reply.
    void RescanPorts();
    // Moves the MIDI drivers' lines (tw::TakeMidiLogLines) into the debug page's logs; done at
    // start and with every comparison of the port lists.
    void ShowMidiLog();
    // Runs ShowMidiLog and RescanPorts every 2 s.
    TEventTimer &PortScanTimer() { return *portScan_; }

  signals:
    // The module's channel has changed in the editor state; nothing has been sent on it yet.
    void ChannelChanged();

  private:
    // Ticks and opens the inputs the start-up held back, those that are still listed.
    void OpenHeldBackInputs();

    TEditorState &state_;
    TConnectionWidgets &midi_;
    TMidiMonitor &monitor_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    TPatchStore &store_;
    TTransfer &transfer_;
    TPlayback &playback_;

    std::string probeFirst_;
    std::string listenFirst_;
    // The inputs not yet opened while the first detection listens on the remembered one.
    std::vector<int> heldBackInputs_;
    // The next detection is the first, which listens on the remembered input alone.
    bool listenFirstRound_ = false;
    // The first round asked the remembered output alone, or listened on the remembered input
    // alone; its timeout starts the second round.
    bool secondRoundOwed_ = false;
    TEventTimer *portScan_;
};
