// The MIDI connection: port lists, detection of the ports that reach the module, MIDI thru
// and the monitor lines.

#include "app/mainform.h"
#include "app/widgets/checkgroup.h"
#include "midi/mididevices.h"

void TMainForm::CheckGroupInputMIDIItemClick(int index) {
  if (CheckGroupInputMIDI->Checked(index)) tw::MidiInput().OpenPort(index);
  else tw::MidiInput().ClosePort(index);
}

void TMainForm::CheckGroupOutputMIDIItemClick(int index) {
  if (CheckGroupOutputMIDI->Checked(index)) tw::MidiOutput().OpenPort(index);
  else tw::MidiOutput().ClosePort(index);
}

void TMainForm::ButtonDetectMIDIconnectionClick() {
  // Not built yet: the probe that finds the output and input reaching the module (later
  // work fills this in). Until then every port stays as the lists show it.
}

void TMainForm::MidiInDataReceived(int, uint8_t, uint8_t, uint8_t) {
  // Not built yet: MIDI thru to the outputs and the input monitor (later work).
}

void TMainForm::ConnectConnectionHandlers() {
  // The remaining controls of the connection (the channel box) are wired here by later work.
}
